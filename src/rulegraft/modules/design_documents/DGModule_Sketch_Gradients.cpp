// Sketch: Gradients. A design document's linear and circular gradients
// become drawing-context calls, an angular one a warning (the drawing
// rules are in SketchGradients.rules). The handlers here walk stop lists:
// the splitting into the two parallel lists a gradient object is made of,
// and the weeding out of stops nothing can be drawn with.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"

namespace {

const DGKey& colorKey()
{
    static const DGKey key(u"color");
    return key;
}

const DGKey& locationKey()
{
    static const DGKey key(u"location");
    return key;
}

const DGKey& stopsKey()
{
    static const DGKey key(u"stops");
    return key;
}

// A tree as a list: a sequence's elements, a single tree as one.
QList<DGTreeRef> stopElements(const DGTree* tree)
{
    QList<DGTreeRef> elements;
    if (!tree)
        return elements;
    const DGRef<DGSequence> sequence = tree->asSequence();
    for (const DGTree* element : *sequence)
        elements.append(DGTreeRef::retain(element));
    return elements;
}

// A stop something can be drawn with: a stop node that has a colour.
bool isUsableStop(const DGTree* element)
{
    const DGNode* stop = element ? element->asNode(u"SketchGradientStop") : nullptr;
    return stop && stop->child(colorKey());
}

// The colours and the locations of the usable stops, in stop order. A stop
// without a location is spaced as a gradient without locations spaces its
// colours, by its place among the usable stops (0 for a lone one): a gap
// in the list of numbers would leave code that does not compile.
DGTreeRef splitStops(const DGTree*, DGRuleBindingsPtr& bindings)
{
    QList<DGTreeRef> stops;
    for (const DGTreeRef& element : stopElements(bindings ? bindings->value(u"stops") : nullptr))
        if (isUsableStop(element.get()))
            stops.append(element);
    QList<DGTreeRef> colors, locations;
    const qsizetype count = stops.size();
    for (qsizetype i = 0; i < count; ++i) {
        const DGNode* stop = stops[i]->asNode();
        colors.append(DGNode::createWithChildren(u"ColorFromSketchColor", {{colorKey(), DGTreeRef::retain(stop->child(colorKey()))}}));
        const DGTree* location = stop->child(locationKey());
        locations.append(location ? DGTreeRef::retain(location) : DGNumber::createWithReal(count > 1 ? double(i) / double(count - 1) : 0));
    }
    return DGNode::createWithChildren(u"SketchGradientComponents", {{DGKey(u"colors"), DGSequence::createWithChildren(colors)},
                                                                    {DGKey(u"locations"), DGSequence::createWithChildren(locations)}});
}

// The drawing request with its gradient's unusable stops left out (all of
// them when none is usable); the request itself when every stop is usable.
DGTreeRef dropUnusableStops(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const QList<DGTreeRef> stops = stopElements(bindings ? bindings->value(u"stops") : nullptr);
    QList<DGTreeRef> usable;
    for (const DGTreeRef& element : stops)
        if (isUsableStop(element.get()))
            usable.append(element);
    const DGNode* request = tree ? tree->asNode() : nullptr;
    static const DGKey gradientKey(u"gradient");
    const DGNode* gradient = request && request->child(gradientKey) ? request->child(gradientKey)->asNode() : nullptr;
    if (usable.size() == stops.size() || !gradient)
        return DGTreeRef::retain(tree);
    const DGRef<DGNode> weeded = gradient->nodeWithKey(stopsKey(), DGSequence::createWithChildren(usable));
    return request->nodeWithKey(gradientKey, weeded);
}

} // namespace

class DGModule_Sketch_Gradients : public DGRuleFileModule {
public:
    DGModule_Sketch_Gradients() : DGRuleFileModule(QStringLiteral("design_documents/SketchGradients.rules")) {}
    QString name() const override { return QStringLiteral("Sketch: Gradients"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSketch(); }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("ruleForSplittingGradientStops"), splitStops},
                 {QStringLiteral("ruleForDroppingUnusableStops"), dropUnusableStops}},
                {}};
    }
};

DG_MODULE(DGModule_Sketch_Gradients)
