// Library. Library items and frames in Apple drawing code: short reference
// forms, declarations of a drawing method's own items, value types,
// identifiers, the style class's item caches, types, values and property
// expressions, references printed as identifiers or style-class
// properties, and frames declared as (autoresized) rectangles. The rules
// are in Library.rules; the frame rule, which asks the autoresizer, is here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/math/DGAutoresizer.h"
#include "rulegraft/modules/DGRuleFile.h"

namespace {

// A local frame: a section titled with its name that declares its
// rectangle, as the autoresizer places it in the enclosing frame or group
// (the rectangle itself when the frame follows none).
DGTreeRef libraryFrameDeclaration(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    static const DGKey titleKey(u"title"), extraLineKey(u"extraLine"), contentKey(u"content");
    static const DGKey identifierKey(u"identifier"), typeKey(u"type"), valueKey(u"value");
    const DGTree* name = bindings ? bindings->value(u"name") : nullptr;
    const DGTree* identifier = bindings ? bindings->value(u"identifier") : nullptr;
    const DGTree* type = bindings ? bindings->value(u"type") : nullptr;
    const DGTree* value = bindings ? bindings->value(u"value") : nullptr;
    if (!name || !identifier || !type || !value || !value->asNode())
        return DGTreeRef::retain(tree);
    const DGTree* autoresizingTree = bindings->value(u"autoresizing");
    const DGNode* autoresizing = autoresizingTree ? autoresizingTree->asNode() : nullptr;
    DGTreeRef rectangle = autoresizing ? DGAutoresizer::autoresizedRectangle(value, autoresizing) : DGTreeRef();
    if (!rectangle)
        rectangle = DGTreeRef::retain(value);
    const DGTreeRef declaration = DGNode::createWithChildren(
        u"Declaration", {{identifierKey, DGTreeRef::retain(identifier)}, {typeKey, DGTreeRef::retain(type)}, {valueKey, rectangle}});
    return DGNode::createWithChildren(u"CommentedSection", {{titleKey, DGTreeRef::retain(name)},
                                                            {extraLineKey, DGBooleanWithBool(false)},
                                                            {contentKey, declaration}});
}

} // namespace

class DGModule_Library : public DGRuleFileModule {
public:
    DGModule_Library() : DGRuleFileModule(QStringLiteral("apple_drawing/Library.rules")) {}
    QString name() const override { return QStringLiteral("Library"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("ruleForAutoresizingOfFrames"), libraryFrameDeclaration}}, {}};
    }
};

DG_MODULE(DGModule_Library)
