// Shapes. Every shape graphic of an Apple drawing method as one commented
// section: visibility, saved state, transform, transparency layer, the
// bounding rectangle when used, and the path, fill, stroke and text
// requests. The rules are in Shapes.rules; the two that ask the autoresizer
// (a transform's origin and a bounding rectangle inside a resizing frame)
// are here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/math/DGAutoresizer.h"
#include "rulegraft/modules/DGRuleFile.h"

namespace {

// Only a node counts as a resizing frame: the null leaf means the graphic
// follows none, as does a missing binding.
const DGNode* shapesAutoresizingNode(const DGRuleBindingsPtr& bindings)
{
    const DGTree* tree = bindings ? bindings->value(u"autoresizing") : nullptr;
    return tree ? tree->asNode() : nullptr;
}

// ApplyShapeOffset: inside a resizing frame a translation to the origin as
// the autoresizer places it, each argument on a line of its own (a missing
// coordinate counts as 0); elsewhere the translation to the fixed origin,
// which the transforms module leaves out for (0, 0). An origin driven by an
// expression is not autoresized: the autoresizer hands it back as it is.
DGTreeRef shapesOffsetWithAutoresizing(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    static const DGKey offsetKey(u"offset");
    static const DGKey xKey(u"x");
    static const DGKey yKey(u"y");
    static const DGKey isMultilineKey(u"isMultiline");
    const DGTree* offset = bindings ? bindings->value(u"offset") : nullptr;
    if (!offset)
        return DGTreeRef::retain(tree);
    if (const DGNode* autoresizing = shapesAutoresizingNode(bindings)) {
        const DGTreeRef placed = DGAutoresizer::autoresizedPoint(offset, autoresizing, u"Point");
        const DGNode* point = placed ? placed->asNode() : nullptr;
        const DGTree* x = point ? point->child(xKey) : nullptr;
        const DGTree* y = point ? point->child(yKey) : nullptr;
        return DGNode::createWithChildren(u"ApplyTransformWithoutOptimizations",
                                          {{xKey, x ? DGTreeRef::retain(x) : DGNumberWithInteger(0)},
                                           {yKey, y ? DGTreeRef::retain(y) : DGNumberWithInteger(0)},
                                           {isMultilineKey, DGBooleanWithBool(true)}});
    }
    return DGNode::createWithChildren(u"ApplyTransform", {{offsetKey, DGTreeRef::retain(offset)}});
}

// MakeAutoresizingBounds: the rectangle as the autoresizer places it in its
// resizing frame, or the rectangle itself when the graphic follows none.
DGTreeRef shapesAutoresizedBounds(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGTree* rectangle = bindings ? bindings->value(u"rectangle") : nullptr;
    if (!rectangle)
        return DGTreeRef::retain(tree);
    const DGNode* autoresizing = shapesAutoresizingNode(bindings);
    if (!autoresizing || !rectangle->asNode())
        return DGTreeRef::retain(rectangle);
    DGTreeRef placed = DGAutoresizer::autoresizedRectangle(rectangle, autoresizing);
    return placed ? placed : DGTreeRef::retain(rectangle);
}

} // namespace

class DGModule_Shapes : public DGRuleFileModule {
public:
    DGModule_Shapes() : DGRuleFileModule(QStringLiteral("apple_drawing/Shapes.rules")) {}
    QString name() const override { return QStringLiteral("Shapes"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isUIKitOrAppKit() && configuration->isDrawlume();
    }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("ruleForShapeOffsetWithAutoresizing"), shapesOffsetWithAutoresizing},
                 {QStringLiteral("autoresizedBounds"), shapesAutoresizedBounds}},
                {}};
    }
};

DG_MODULE(DGModule_Shapes)
