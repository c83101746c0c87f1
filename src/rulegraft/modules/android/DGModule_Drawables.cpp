// Android: Drawables. One canvas as an Android vector-drawable document:
// vector, group, clip-path and path elements with their fill, stroke and
// gradient attributes. The rules are in Drawables.rules; here are the
// ones that compute: a two-circle radial gradient reduced to the one
// circle the format knows, its stops reversed when the larger circle is the
// start, the colour of an averaged midpoint stop; and, for speed, the
// outlines' path data and the lists of sections and attributes put
// together without a second walk.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGPattern.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QUrl>

#include <cmath>
#include <utility>
#include <vector>

namespace {

const DGTree* drawablesBound(const DGRuleBindingsPtr& bindings, QStringView name)
{
    return bindings ? bindings->value(name) : nullptr;
}

// CircularGradientOptions{startPoint, middlePoint, endPoint, startRadius,
// endRadius} → {didFlip, radius, smallRadius, centerPoint, middlePoint}:
// the larger circle's radius and centre; equal radii do not flip; or
// {paintsNothing: true} where our renderer paints nothing. Radii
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
    // Two circles of no size, or two equal circles about one centre: our
    // renderer paints nothing between them, the format would paint the
    // whole circle (or refuse a radius of 0).
    if ((s == 0 && e == 0) || (s == e && start->isEqual(end)))
        return DGNode::createWithChildren(u"CircularGradientOptions", {{DGKey("paintsNothing"), DGBooleanWithBool(true)}});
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

// The rewriter walks every rule's result again, to the leaves, for what
// the rule made. The lists below are put together from trees composed
// before their rule was tried (children are composed first), among the
// joining NewLine markers; no composing rule of this target is tried on a
// sequence or a NewLine, so that walk would change nothing. With a document
// of groups it would walk every shape once more per list a shape ends up
// in. The list goes back as a placeholder bound to it, which the rewriter
// puts in place as it stands.
DGTreeRef drawablesSettled(DGTreeRef list, DGRuleBindingsPtr& bindings)
{
    static const QString name = QStringLiteral("drawablesSettledList");
    if (!bindings)
        bindings = DGRuleBindings::make();
    bindings->insert(name, std::move(list));
    static const DGTree* const placeholder = DGTree::keepForever(DGPattern::bindingNamed(name));
    return DGTreeRef::retain(placeholder);
}

// DrawablesConcatenation{sequences?}: what ConcatenateSequences makes (one
// level opened: each element's elements, a tree that is no sequence as the
// sequence of it; the empty list for a missing one).
DGTreeRef drawablesConcatenation(const DGTree*, DGRuleBindingsPtr& bindings)
{
    QList<DGTreeRef> elements;
    if (const DGTree* sequences = drawablesBound(bindings, u"sequences")) {
        const DGRef<DGSequence> outer = sequences->asSequence();
        for (const DGTree* element : *outer) {
            const DGRef<DGSequence> inner = element->asSequence();
            for (const DGTree* item : *inner)
                elements.append(DGTreeRef::retain(item));
        }
    }
    return drawablesSettled(DGSequence::createWithChildren(elements), bindings);
}

// DrawablesSectionList{sections?}: what SectionList makes, the sections
// with a NewLine between each two. A list that is missing or holds nothing
// goes to SectionList itself, which says so in a comment.
DGTreeRef drawablesSectionList(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGKey sectionsKey("sections");
    const DGTree* sections = drawablesBound(bindings, u"sections");
    if (DGTreeIsEmpty(sections)) {
        if (!sections)
            return DGNode::createWithChildren(u"SectionList", {});
        return DGNode::createWithChildren(u"SectionList", {{sectionsKey, DGTreeRef::retain(sections)}});
    }
    static const DGTree* const newLine = DGTree::keepForever(DGNode::create(DGTreeClass::NewLine()));
    const DGRef<DGSequence> list = sections->asSequence();
    const std::size_t count = list->count();
    return drawablesSettled(DGSequence::createWithCount(2 * count - 1,
                                                        [&](std::size_t i) {
                                                            return DGTreeRef::retain(i % 2 ? newLine : list->at(std::int64_t(i / 2)));
                                                        }),
                            bindings);
}

// The text the SVG path module's unparsing rules make of composed path
// instructions, as one flat list of leaves: the command letters and the
// spaces and commas between the coordinates as shared strings, each
// coordinate the number leaf itself, so the printer writes it as it writes
// any number. Per instruction those rules build a template, a point node
// and their sequences, each walked in the unparsing phase and again by the
// printer; an outline of a few dozen points was most of the drawable.
class DrawablesPathText {
public:
    // False for anything but instruction lists whose points are PathPoint
    // nodes with number coordinates: those are left to the unparsing rules.
    bool add(const DGTree* path)
    {
        std::vector<std::pair<const DGSequence*, std::size_t>> open;
        auto visit = [&](const DGTree* tree) {
            if (tree->kind() == DGTreeClass::Kind::Sequence) {
                open.emplace_back(static_cast<const DGSequence*>(tree), 0);
                return true;
            }
            return instruction(tree);
        };
        if (!visit(path))
            return false;
        while (!open.empty()) {
            auto& [sequence, index] = open.back();
            if (index == sequence->count()) {
                open.pop_back();
                continue;
            }
            if (!visit(sequence->at(std::int64_t(index++))))
                return false;
        }
        return true;
    }

    DGTreeRef take() const
    {
        return DGSequence::createWithCount(m_pieces.size(), [&](std::size_t i) { return DGTreeRef::retain(m_pieces[i]); });
    }

private:
    struct Vocabulary {
        const DGTreeClass* moveTo = DGNode_classForType(u"PathMoveTo");
        const DGTreeClass* lineTo = DGNode_classForType(u"PathAddLineTo");
        const DGTreeClass* curveTo = DGNode_classForType(u"PathAddCurveTo");
        const DGTreeClass* close = DGNode_classForType(u"PathClosePath");
        const DGTreeClass* point = DGNode_classForType(u"PathPoint");
        DGKey pointKey{"point"}, control1{"control1"}, control2{"control2"}, x{"x"}, y{"y"};
        // The texts of PathsSVG.rules: "M x,y ", "L x,y ", "C x1,y1 x2,y2 x,y ", "Z".
        const DGTree* move = text(u"M ");
        const DGTree* line = text(u"L ");
        const DGTree* curve = text(u"C ");
        const DGTree* closing = text(u"Z");
        const DGTree* comma = text(u",");
        const DGTree* space = text(u" ");
        static const DGTree* text(QStringView characters)
        {
            return DGTree::keepForever(DGString::createWithString(characters.toString()));
        }
    };
    static const Vocabulary& vocabulary()
    {
        static const Vocabulary v;
        return v;
    }

    bool instruction(const DGTree* tree)
    {
        const Vocabulary& v = vocabulary();
        const DGNode* node = tree->asNode();
        if (!node)
            return false;
        const DGTreeClass* c = node->treeClass();
        if (c == v.close) {
            m_pieces.push_back(v.closing);
            return true;
        }
        if (c == v.moveTo || c == v.lineTo) {
            const DGNumber *x = nullptr, *y = nullptr;
            if (!coordinates(node->child(v.pointKey), x, y))
                return false;
            m_pieces.insert(m_pieces.end(), {c == v.moveTo ? v.move : v.line, x, v.comma, y, v.space});
            return true;
        }
        if (c == v.curveTo) {
            const DGNumber *x1 = nullptr, *y1 = nullptr, *x2 = nullptr, *y2 = nullptr, *x = nullptr, *y = nullptr;
            if (!coordinates(node->child(v.control1), x1, y1) || !coordinates(node->child(v.control2), x2, y2)
                || !coordinates(node->child(v.pointKey), x, y))
                return false;
            m_pieces.insert(m_pieces.end(),
                            {v.curve, x1, v.comma, y1, v.space, x2, v.comma, y2, v.space, x, v.comma, y, v.space});
            return true;
        }
        return false;
    }

    static bool coordinates(const DGTree* tree, const DGNumber*& x, const DGNumber*& y)
    {
        const Vocabulary& v = vocabulary();
        const DGNode* point = tree ? tree->asNode() : nullptr;
        if (!point || point->treeClass() != v.point)
            return false;
        const DGTree* xTree = point->child(v.x);
        const DGTree* yTree = point->child(v.y);
        x = xTree ? xTree->asNumber() : nullptr;
        y = yTree ? yTree->asNumber() : nullptr;
        return x && y;
    }

    // Borrowed from the path (and the shared texts) until take().
    std::vector<const DGTree*> m_pieces;
};

// DrawablesPathData{path}: the pathData text of composed instructions (see
// above); other paths stay as they are, for the unparsing rules.
DGTreeRef drawablesPathData(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGTree* path = drawablesBound(bindings, u"path");
    DrawablesPathText text;
    if (!path || !text.add(path))
        return DGTreeRef::retain(tree);
    // Strings and numbers only: nothing for the composing rules.
    return drawablesSettled(text.take(), bindings);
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
                 {QStringLiteral("drawablesAverageColor"), drawablesAverageColor},
                 {QStringLiteral("drawablesConcatenation"), drawablesConcatenation},
                 {QStringLiteral("drawablesSectionList"), drawablesSectionList},
                 {QStringLiteral("drawablesPathData"), drawablesPathData}},
                {}};
    }
};

DG_MODULE(DGModule_Drawables)
