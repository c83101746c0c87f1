// Android: Drawables. One canvas as an Android vector-drawable document:
// vector, group, clip-path and path elements with their fill, stroke and
// gradient attributes. The rules are in Drawables.rules; here are the
// three that compute: a two-circle radial gradient reduced to the one
// circle the format knows, its stops reversed when the larger circle is the
// start, and the colour of an averaged midpoint stop.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QUrl>

#include <cmath>
#include <vector>

namespace {

const DGTree* drawablesBound(const DGRuleBindingsPtr& bindings, QStringView name)
{
    return bindings ? bindings->value(name) : nullptr;
}

// CircularGradientOptions{startPoint, middlePoint, endPoint, startRadius,
// endRadius} → {didFlip, radius, smallRadius, centerPoint, middlePoint}:
// the larger circle's radius and centre; equal radii do not flip. Radii
// that are not numbers leave the options as they are (no gradient
// attributes are written for them).
DGTreeRef drawablesRadialToOneCircle(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const double s = drawablesBound(bindings, u"startRadius") ? drawablesBound(bindings, u"startRadius")->real() : NAN;
    const double e = drawablesBound(bindings, u"endRadius") ? drawablesBound(bindings, u"endRadius")->real() : NAN;
    const DGTree* start = drawablesBound(bindings, u"startPoint");
    const DGTree* end = drawablesBound(bindings, u"endPoint");
    const DGTree* middle = drawablesBound(bindings, u"middlePoint");
    if (!std::isfinite(s) || !std::isfinite(e) || !start || !end || !middle)
        return DGTreeRef::retain(tree);
    const bool didFlip = s > e;
    return DGNode::createWithChildren(u"CircularGradientOptions",
                                      {{DGKey("didFlip"), DGBooleanWithBool(didFlip)},
                                       {DGKey("radius"), DGNumberWithReal(didFlip ? s : e)},
                                       {DGKey("smallRadius"), DGNumberWithReal(s < e ? s : e)},
                                       {DGKey("centerPoint"), DGTreeRef::retain(didFlip ? start : end)},
                                       {DGKey("middlePoint"), DGTreeRef::retain(middle)}});
}

// DrawablesGradientItemsMaybeFlip{fill, options} → DrawablesGradientItems
// {fill}; for a flipped radial gradient the colours are reversed and each
// location L (taken from the far end) becomes ((R − r)(1 − L) + r) / R, the
// stop's distance from the centre as a fraction of the larger radius.
DGTreeRef drawablesGradientItemsMaybeFlip(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGKey fillKey("fill"), colorsKey("colors"), locationsKey("locations");
    const DGTree* fill = drawablesBound(bindings, u"fill");
    const DGTree* didFlip = drawablesBound(bindings, u"didFlip");
    const DGNode* gradient = fill ? fill->asNode() : nullptr;
    DGTreeRef result = DGTreeRef::retain(fill);
    const double R = drawablesBound(bindings, u"radius") ? drawablesBound(bindings, u"radius")->real() : NAN;
    const double r = drawablesBound(bindings, u"smallRadius") ? drawablesBound(bindings, u"smallRadius")->real() : NAN;
    // A larger radius of 0 cannot be flipped (both radii would be 0).
    if (gradient && didFlip && didFlip->boolean() && std::isfinite(R) && std::isfinite(r) && R > 0) {
        const DGTree* colorsTree = gradient->child(colorsKey);
        const DGTree* locationsTree = gradient->child(locationsKey);
        DGRef<DGNode> flipped = DGRef<DGNode>::retain(gradient);
        if (colorsTree) {
            const DGRef<DGSequence> colors = colorsTree->asSequence();
            const std::size_t n = colors->count();
            flipped = flipped->nodeWithKey(colorsKey, DGSequence::createWithCount(n, [&](std::size_t i) {
                return DGTreeRef::retain(colors->at(std::int64_t(n - 1 - i)));
            }));
        }
        if (locationsTree) {
            const DGRef<DGSequence> locations = locationsTree->asSequence();
            const std::size_t m = locations->count();
            flipped = flipped->nodeWithKey(locationsKey, DGSequence::createWithCount(m, [&](std::size_t i) {
                const DGTree* old = locations->at(std::int64_t(m - 1 - i));
                const double L = old ? old->real() : NAN;
                if (!std::isfinite(L))
                    return DGTreeRef::retain(old);
                return DGNumberWithReal(((R - r) * (1 - L) + r) / R);
            }));
        }
        result = flipped;
    } else if (gradient && didFlip && !didFlip->boolean() && std::isfinite(R) && std::isfinite(r) && r > 0 && r < R) {
        // Unflipped with a start circle of some size: the model's stops run
        // from the small circle to the large one, the format's from the
        // centre, so location L lies at (r + (R − r) L) / R; written as it
        // stands, the whole gradient would shift towards the centre.
        if (const DGTree* locationsTree = gradient->child(locationsKey)) {
            const DGRef<DGSequence> locations = locationsTree->asSequence();
            result = DGRef<DGNode>::retain(gradient)->nodeWithKey(
                locationsKey, DGSequence::createWithCount(locations->count(), [&](std::size_t i) {
                    const DGTree* old = locations->at(std::int64_t(i));
                    const double L = old ? old->real() : NAN;
                    if (!std::isfinite(L))
                        return DGTreeRef::retain(old);
                    return DGNumberWithReal((r + (R - r) * L) / R);
                }));
        }
    }
    return DGNode::createWithChildren(u"DrawablesGradientItems", {{fillKey, result}});
}

// DrawablesAverageColor{first, second} → the library colour whose sRGB
// components are the means of the two stops' (what the gradient shows at
// the midpoint of two stops, which the format cannot move); anything but
// two library colours gives the first colour.
DGTreeRef drawablesAverageColor(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGKey componentsKey("components");
    static const DGKey channels[] = {DGKey("red"), DGKey("green"), DGKey("blue"), DGKey("alpha")};
    const DGTree* first = drawablesBound(bindings, u"first");
    const DGTree* second = drawablesBound(bindings, u"second");
    const DGNode* a = first ? first->asNode(u"LibraryColor") : nullptr;
    const DGNode* b = second ? second->asNode(u"LibraryColor") : nullptr;
    const DGTree* componentsA = DGNodeChildForKey(a, componentsKey);
    const DGTree* componentsB = DGNodeChildForKey(b, componentsKey);
    const DGNode* ca = componentsA ? componentsA->asNode() : nullptr;
    const DGNode* cb = componentsB ? componentsB->asNode() : nullptr;
    if (!ca || !cb)
        return DGTreeRef::retain(first);
    std::vector<DGNodeEntry> entries;
    for (const DGKey& channel : channels) {
        const double x = DGNodeRealForKey(ca, channel);
        const double y = DGNodeRealForKey(cb, channel);
        entries.push_back({channel, DGNumberWithReal((x + y) / 2)});
    }
    const DGTreeRef components = DGNode::createWithChildren(DGNode_classForType(u"ColorRGB"), entries);
    return DGNode::createWithChildren(u"LibraryColor", {{componentsKey, components}});
}

} // namespace

class DGModule_Drawables : public DGRuleFileModule {
public:
    DGModule_Drawables() : DGRuleFileModule(QStringLiteral("android/Drawables.rules")) {}
    QString name() const override { return QStringLiteral("Android: Drawables"); }
    // isDrawables is asked only for an Android configuration.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isAndroid() && configuration->isDrawables();
    }

protected:
    // The header comment's application name and web address, read each
    // time the map is built.
    DGRuleFile::Parameters parameters() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return {{QStringLiteral("applicationName"), DGString::createWithString(configuration->applicationName())},
                {QStringLiteral("applicationURL"),
                 DGString::createWithString(configuration->applicationURL().toString(QUrl::FullyEncoded))}};
    }
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("drawablesRadialToOneCircle"), drawablesRadialToOneCircle},
                 {QStringLiteral("drawablesGradientItemsMaybeFlip"), drawablesGradientItemsMaybeFlip},
                 {QStringLiteral("drawablesAverageColor"), drawablesAverageColor}},
                {}};
    }
};

DG_MODULE(DGModule_Drawables)
