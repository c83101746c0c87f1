// Style transfer between path graphics, mirroring, the library items a path
// graphic uses with their fallbacks on removal, moving into another
// document's library, attributes, limits and inspector boxes.

#include "PathGraphicTestSupport.h"

#include "expressions/KXValueType.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"

namespace {

using platform::Point;

// Checks how a path graphic passes on its style and holds its library items. The tests paste
// styles between shapes and labels, mirror graphics, remove or replace the items they use, and
// import one into a second document, then read the properties back. The remaining tests compare
// attributes, limits and inspector answers with fixed expectations. setNamesOf turns an item set
// into sorted names, so that two sets compare equal whatever their iteration order.
QStringList setNamesOf(const DLLibraryItemSet& items)
{
    // A list and not a set of names, so two different items that share a name still count as two.
    QStringList names;
    for (const auto& item : items)
        names.append(item->name());
    names.sort();
    return names;
}

} // namespace

TEST_F(PathGraphicTest, ShapeStyleOntoShapeCopiesFillStrokeAndTextSettings)
{
    auto gradient = library->addGradientWithName(QStringLiteral("G"), library->blackColor(), library->grayColor());
    auto source = addGraphic();
    source->setFill(gradient);
    source->setFillGradientType(1);
    source->setStrokeColor(library->blackColor());
    source->setStrokeWidth(4);
    source->setStrokePatternGap(7);
    source->setFontSize(30);
    source->setVerticalAlignment(1);
    // The miter limit and the horizontal inset are set on the source to show further down that a
    // paste does not bring them along.
    source->setMiterLimit(3);
    source->setTextInsetHorizontal(9);

    auto target = addGraphic();
    // Values the paste must leave alone; the source still has its own defaults for both.
    target->setLineJoinStyle(2);
    target->setTextInsetVertical(4);
    // Ends the setup's undo group, so that the undo below takes back the paste and not the two
    // settings above.
    endEvent();
    target->takeStyleFromGraphic(*source);
    EXPECT_EQ(target->fill(), gradient);
    EXPECT_EQ(target->fillGradientType(), 1);
    EXPECT_EQ(target->strokeColor(), library->blackColor());
    EXPECT_EQ(target->strokeWidth(), 4);
    EXPECT_EQ(target->strokePatternGap(), 7);
    EXPECT_EQ(target->fontSize(), 30);
    EXPECT_EQ(target->verticalAlignment(), 1);
    EXPECT_TRUE(target->text().isEmpty());
    // Line settings and insets are the target's own.
    EXPECT_EQ(target->miterLimit(), 10);
    EXPECT_EQ(target->lineJoinStyle(), 2u);
    // Still the default, although the source has 9.
    EXPECT_EQ(target->textInsetHorizontal(), 0);
    EXPECT_EQ(target->textInsetVertical(), 4);
    // One paste, undone as a whole.
    endEvent();
    document->undoManager().undo();
    // A single undo returns fill, stroke width and font size to their defaults together, so the
    // many setters of one paste form one step.
    EXPECT_EQ(target->fill(), library->grayColor());
    EXPECT_EQ(target->strokeWidth(), 1);
    EXPECT_EQ(target->fontSize(), 12);
}

TEST_F(PathGraphicTest, TextLabelStyleOntoShapeBringsOnlyWhatTheLabelPaints)
{
    auto label = addGraphic();
    label->setText(QStringLiteral("Label"));
    // Text together with no fill is what makes this graphic a label for the transfer; a graphic
    // with a fill is treated as a shape.
    label->setFill(library->nullItem());
    label->setFontSize(40);
    auto shape = addGraphic();
    shape->setFill(library->blackColor());
    shape->setStrokeColor(library->grayColor());
    // The label has no stroke colour yet, so it paints nothing but its text. The shape keeps its
    // own fill and stroke, and its font size stays 12 instead of becoming 40.
    shape->takeStyleFromGraphic(*label);
    EXPECT_EQ(shape->fill(), library->blackColor());
    EXPECT_EQ(shape->strokeColor(), library->grayColor());
    EXPECT_TRUE(shape->text().isEmpty());
    EXPECT_EQ(shape->fontSize(), 12);

    // A label that paints a stroke brings the stroke, still no fill or text.
    label->setStrokeColor(library->blackColor());
    // A width other than the default of 1 shows that the width travels together with the colour.
    label->setStrokeWidth(5);
    shape->takeStyleFromGraphic(*label);
    EXPECT_EQ(shape->strokeColor(), library->blackColor());
    EXPECT_EQ(shape->strokeWidth(), 5);
    EXPECT_EQ(shape->fill(), library->blackColor());
    EXPECT_TRUE(shape->text().isEmpty());

    // A shape's style onto a label changes nothing here.
    label->takeStyleFromGraphic(*addGraphic());
    EXPECT_EQ(label->text(), QStringLiteral("Label"));
    // The fresh shape has the grey default fill and a stroke width of 1; neither may reach the
    // label.
    EXPECT_TRUE(label->fill()->isNull());
    EXPECT_EQ(label->strokeWidth(), 5);
}

TEST_F(PathGraphicTest, MirroringTurnsGradientAngleCentresAndAlignments)
{
    struct Case {
        double angle;
        bool vertical, horizontal;
        double mirrored;
    };
    // The vertical flag mirrors left and right and turns an angle a into 180 - a; the horizontal
    // flag turns it into -a. Results stay above -180 and up to 180: for -90 with the vertical
    // flag, 180 + 90 = 270 becomes -90. With both flags 90 becomes 90 and then -90.
    const Case cases[] = {
        {-90, true, false, -90}, {-90, false, true, 90}, {0, true, false, 180}, {180, true, false, 0},
        {90, true, true, -90},    {45, false, true, -45}, {-135, true, false, -45},
        {0, false, true, 0},
    };
    for (const Case& c : cases) {
        // A new graphic for each case, because a flip changes the stored angle and centres and
        // would add up.
        auto g = addGraphic();
        g->setFillGradientAngle(c.angle);
        g->flipVertical(c.vertical, c.horizontal);
        EXPECT_NEAR(g->fillGradientAngle(), c.mirrored, 1e-9) << c.angle << " v " << c.vertical << " h " << c.horizontal;
        // The centres start at (5, 5) and (-5, -5). The vertical flag negates x and the horizontal
        // flag negates y.
        EXPECT_EQ(g->fillGradientStartCenter(), Point(c.vertical ? -5 : 5, c.horizontal ? -5 : 5));
        EXPECT_EQ(g->fillGradientEndCenter(), Point(c.vertical ? 5 : -5, c.horizontal ? 5 : -5));
    }
    struct Alignment {
        quint64 horizontal;
        qint64 vertical;
        quint64 mirroredHorizontal;
        qint64 mirroredVertical;
    };
    // Left and right swap as 0 and 1, top and bottom as 0 and 2. The centred codes stay, and they
    // differ: 2 horizontally but 1 vertically.
    const Alignment alignments[] = {{0, 0, 1, 2}, {1, 2, 0, 0}, {2, 1, 2, 1}};
    for (const Alignment& a : alignments) {
        auto g = addGraphic();
        g->setHorizontalAlignment(a.horizontal);
        g->setVerticalAlignment(a.vertical);
        g->flipVertical(true, true);
        EXPECT_EQ(g->horizontalAlignment(), a.mirroredHorizontal);
        EXPECT_EQ(g->verticalAlignment(), a.mirroredVertical);
    }
}

TEST_F(PathGraphicTest, UsedItemsAreTheItemsOfTheEightAttributes)
{
    auto g = addGraphic();
    // Eight attributes but three items on a fresh graphic: grey for the fill, black for the text,
    // and the one null item shared by the stroke colour and the five shadows.
    EXPECT_EQ(setNamesOf(g->usedLibraryItems()),
              setNamesOf({library->grayColor(), library->blackColor(), library->nullItem()}));
    // This call also fills the cache. Without it the checks after the change could not show that
    // an outdated set is dropped.
    EXPECT_EQ(setNamesOf(g->cachedUsedLibraryItems()), setNamesOf(g->usedLibraryItems()));
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), library->blackColor(), 1, 1, 1, 1);
    g->setStrokeShadow(shadow);
    EXPECT_TRUE(g->usesLibraryItem(shadow)) << "the cache is dropped by the change";
    EXPECT_EQ(setNamesOf(g->cachedUsedLibraryItems()), setNamesOf(g->usedLibraryItems())) << "the kept set follows it";
}

TEST_F(PathGraphicTest, RemovedItemsFallBackToAlertColourOrNoItem)
{
    auto gradient = library->addGradientWithName(QStringLiteral("G"), library->blackColor(), library->grayColor());
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), library->blackColor(), 1, 1, 1, 1);
    auto colour = library->addColorWithName(QStringLiteral("Ink"), platform::Color::blueColor());
    auto g = addGraphic();
    // The gradient sits in one place, the shadow and the colour in two each, so a removal has to
    // visit every attribute and not stop at the first match.
    g->setFill(gradient);
    g->setStrokeShadow(shadow);
    g->setTextOuterShadow(shadow);
    g->setStrokeColor(colour);
    g->setFontColor(colour);
    // What the canvas passes on when the library drops the items.
    for (const DLPathGraphic::ItemPtr& removed : {DLPathGraphic::ItemPtr(gradient), DLPathGraphic::ItemPtr(shadow),
                                                   DLPathGraphic::ItemPtr(colour)})
        g->replaceLibraryItem(removed, nullptr);
    // The fallback depends on the attribute and not on the removed item: the fill held a gradient
    // and still gets the alert colour, while shadow attributes get the null item.
    EXPECT_EQ(g->fill(), library->alertColor());
    EXPECT_TRUE(g->strokeShadow()->isNull());
    EXPECT_TRUE(g->textOuterShadow()->isNull());
    EXPECT_EQ(g->strokeColor(), library->alertColor());
    EXPECT_EQ(g->fontColor(), library->alertColor());

    // A replacement takes every place of the replaced item.
    auto blue = library->addColorWithName(QStringLiteral("Blue"), platform::Color::blueColor());
    // The alert colour now stands in three places, left there by the removals, and one call has to
    // change them all.
    g->replaceLibraryItem(library->alertColor(), blue);
    EXPECT_EQ(g->fill(), blue);
    EXPECT_EQ(g->strokeColor(), blue);
    EXPECT_EQ(g->fontColor(), blue);
}

TEST_F(PathGraphicTest, ImportIntoAnotherDocumentUsesThatLibrarysItems)
{
    auto ink = library->addColorWithName(QStringLiteral("Ink"), platform::Color::blueColor());
    auto g = addGraphic();
    g->setFill(ink);
    // Takes the graphic out of its first group before it joins another; the local pointer keeps it
    // alive in between.
    canvas->rootGroup()->removeGraphics({g});

    auto other = newDocument();
    auto otherCanvas = other->allCanvases().front();
    g->importToCanvas(otherCanvas, other->library(), otherCanvas->rootGroup(), {});
    // Ink is the one colour added. The black text colour was matched to the target's own black and
    // not copied in as a further item.
    ASSERT_EQ(other->library()->colors().size(), 1u);
    // Compares the items themselves, so keeping a pointer to the first library's Ink would fail
    // even though the names agree.
    EXPECT_EQ(g->fill(), other->library()->colors().front());
    EXPECT_EQ(g->fill()->name(), QStringLiteral("Ink"));
    EXPECT_EQ(g->fontColor(), other->library()->blackColor()) << "system colours map onto the target's";
    EXPECT_TRUE(g->strokeColor()->isNull());
}

TEST_F(PathGraphicTest, AttributesLimitsAndStyleProperties)
{
    auto g = addGraphic();
    struct Expected {
        const char* name;
        const char* description;
        std::vector<int> types;
    };
    // The order is part of the expectation, because the list is compared index by index. The fill
    // accepts three types, the others one each.
    const Expected expected[] = {
        {"strokeWidth", "Stroke Width", {KXTypeNumber}},
        {"strokePatternDash", "Stroke Pattern Dash", {KXTypeNumber}},
        {"strokePatternGap", "Stroke Pattern Gap", {KXTypeNumber}},
        {"strokePatternPhase", "Stroke Pattern Phase", {KXTypeNumber}},
        {"text", "Text", {KXTypeString}},
        {"fontSize", "Text Size", {KXTypeNumber}},
        {"fill", "Fill", {KXTypeColor, KXTypeGradient, KXTypeImage}},
        {"strokeColor", "Stroke", {KXTypeColor}},
        {"fontColor", "Text Color", {KXTypeColor}},
        {"fillInnerShadow", "Fill Inner Shadow", {KXTypeShadow}},
        {"fillOuterShadow", "Fill Outer Shadow", {KXTypeShadow}},
        {"strokeShadow", "Stroke Shadow", {KXTypeShadow}},
        {"textOuterShadow", "Text Outer Shadow", {KXTypeShadow}},
        {"textInnerShadow", "Text Inner Shadow", {KXTypeShadow}},
    };
    const DLGraphicAttributeList all = g->attributes();
    // The qualified call skips the override and gives the length of the inherited part, which
    // comes first in the full list.
    const size_t inherited = g->DLRectangularGraphic::attributes().size();
    // An ASSERT, as the loop below indexes the list and must not run past its end.
    ASSERT_EQ(all.size(), inherited + std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& attribute = all[inherited + i];
        EXPECT_EQ(attribute->name(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(attribute->description(), QString::fromLatin1(expected[i].description));
        EXPECT_EQ(attribute->types(), expected[i].types) << expected[i].name;
    }
    // The gap is an attribute and a paste copies it, yet it is not listed as a style property.
    EXPECT_FALSE(g->styleProperties().contains(QStringLiteral("strokePatternGap")));
    EXPECT_TRUE(g->styleProperties().contains(QStringLiteral("textInnerShadow")));
    // Lower limits: -1 is raised to 0 and a font size of 2 to 3. A size of 1e9 passes unchanged,
    // so there is no upper limit up to there.
    EXPECT_EQ(g->limitValue(-1, QStringLiteral("fillGradientEndRadius")), 0);
    EXPECT_EQ(g->limitValue(2, QStringLiteral("fontSize")), 3);
    EXPECT_EQ(g->limitValue(1e9, QStringLiteral("fontSize")), 1e9);
}

TEST_F(PathGraphicTest, AClipOffersNeitherStyleNorTextBox)
{
    auto g = addGraphic();
    for (const char* protocol :
         {"DLStyleProtocol", "DLTextProtocol", "DLShadowProtocol", "DLBlendingProtocol", "DLVisibilityProtocol"})
        EXPECT_TRUE(g->wantsInspectorForProtocol(QString::fromLatin1(protocol))) << protocol;

    auto group = std::make_shared<ClippingGroup>();
    group->initWithCanvas(canvas);
    canvas->rootGroup()->addGraphic(group);
    auto label = DLGraphic::graphicWithCanvas<DLPathGraphic>(canvas);
    group->addGraphic(label);
    label->setText(QStringLiteral("Clip"));
    // The group keeps a weak pointer to its clip, so the label has to be one of its graphics to
    // stay alive. It is added before it is named.
    group->setClip(label);
    // Being the clip decides this, not the content: the label has text and is still refused the
    // text box, while shadows remain on offer.
    EXPECT_FALSE(label->wantsInspectorForProtocol(QStringLiteral("DLStyleProtocol")));
    EXPECT_FALSE(label->wantsInspectorForProtocol(QStringLiteral("DLTextProtocol")));
    EXPECT_TRUE(label->wantsInspectorForProtocol(QStringLiteral("DLShadowProtocol")));
}
