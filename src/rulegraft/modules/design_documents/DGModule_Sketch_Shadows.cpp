// Sketch: Shadows. The outer and inner shadows of a design document's
// shape layers become drawing statements, and shadows measured in a
// layer's own space are set in the drawing's base space. Loaded when the
// input is a design document. The maps and cleanups are in
// SketchShadows.rules; how far a layer's strokes reach past the path edge
// is measured here, since it walks the stroke list.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <cmath>

// Named, so that no unity batch meets these helpers beside another module's.
namespace sketchshadows {
namespace {

// The widest reach of the strokes inside and outside the path edge: an
// outside stroke reaches out by its width, an inside one in by its width,
// any other (centred, or of no known position) half its width each way. A
// width that is not a number changes nothing; neither extreme drops below
// zero, whatever a width says.
DGTreeRef strokeWidthExtremes(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGKey widthKey(u"width"), positionKey(u"position");
    double inner = 0, outer = 0;
    const DGTree* strokes = bindings ? bindings->value(QStringView(u"strokes")) : nullptr;
    if (strokes) {
        const DGRef<DGSequence> list = strokes->asSequence();
        for (const DGTree* element : *list) {
            const DGNode* stroke = element->asNode();
            const DGTree* widthTree = stroke ? stroke->child(widthKey) : nullptr;
            const double width = widthTree ? widthTree->real() : 0;
            const DGTree* position = stroke ? stroke->child(positionKey) : nullptr;
            const QString type = position && position->asNode() ? QString(position->treeClass()->type()) : QString();
            double candidateInner, candidateOuter;
            if (type == u"SketchStrokePositionOutside") {
                candidateInner = 0;
                candidateOuter = width;
            } else if (type == u"SketchStrokePositionInside") {
                candidateInner = width;
                candidateOuter = 0;
            } else {
                candidateInner = candidateOuter = width * 0.5;
            }
            if (!std::isnan(candidateInner) && candidateInner > inner)
                inner = candidateInner;
            if (!std::isnan(candidateOuter) && candidateOuter > outer)
                outer = candidateOuter;
        }
    }
    return DGNode::createWithChildren(u"SketchStrokeWidthExtremes", {{DGKey(u"innerWidth"), DGNumber::createWithReal(inner)},
                                                                     {DGKey(u"outerWidth"), DGNumber::createWithReal(outer)}});
}

} // namespace
} // namespace sketchshadows

class DGModule_Sketch_Shadows : public DGRuleFileModule {
public:
    DGModule_Sketch_Shadows() : DGRuleFileModule(QStringLiteral("design_documents/SketchShadows.rules")) {}
    QString name() const override { return QStringLiteral("Sketch: Shadows"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSketch(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("ruleForStrokeWidthExtremes"), sketchshadows::strokeWidthExtremes}}, {}};
    }
};

DG_MODULE(DGModule_Sketch_Shadows)
