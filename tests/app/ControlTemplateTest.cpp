// Control desks: the template canvases each kind gets, their settings and
// graphics, the library items all control desks share, the names that follow
// the desk and the one change the command makes.

#include "CanvasTestSupport.h"

#include "support/TestSupport.h"

#include "model/graphics/DLBezier.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

namespace {

using platform::Point;
using platform::Rect;

// Gives each test a fresh document and helpers to add control desks and look up what their
// templates contain.
class ControlTemplateTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
    }
    // Adds a desk through the document's command and picks it up as the selected desk, so it
    // relies on the command selecting what it adds. Closing the undo group makes each added desk
    // one undo step.
    std::shared_ptr<DLDesk> addDesk(qint64 control)
    {
        document->addNewDeskForControl(control);
        document->undoManager().endAutomaticGrouping();
        return document->selectedDesk();
    }
    // Finds a template canvas by its key, which stays fixed when the desk and the canvas names
    // change. An unknown key gives null, and most callers dereference the result directly, so the
    // key must belong to the desk's kind.
    static std::shared_ptr<DLCanvas> special(const DLDesk& desk, const QString& key)
    {
        for (const auto& [name, canvas] : desk.specialCanvases())
            if (name == key)
                return canvas;
        return nullptr;
    }
    // Keeps the order of the desk's list, so comparing the result checks the order of the
    // templates too.
    static QStringList keys(const DLDesk& desk)
    {
        QStringList list;
        for (const auto& entry : desk.specialCanvases())
            list << entry.first;
        return list;
    }
    // Collects the canvas's shapes of class T in their existing order; shapes of a class derived
    // from T count as well.
    template <class T>
    static std::vector<std::shared_ptr<T>> graphicsOf(const DLCanvas& canvas)
    {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& graphic : canvas.allShapes())
            if (auto typed = std::dynamic_pointer_cast<T>(graphic))
                out.push_back(typed);
        return out;
    }
    int colorsNamed(const QString& name) const
    {
        int count = 0;
        // Each match adds one, so a result above 1 reveals that a second desk duplicated an item
        // instead of sharing it.
        for (const auto& color : document->library()->colors())
            count += color->name() == name;
        return count;
    }

    // One document per test, so the desks added within a test share one library.
    std::shared_ptr<DLDocument> document;
};

TEST_F(ControlTemplateTest, EveryKindGetsItsCanvasesAndBoundedSets)
{
    struct Case {
        qint64 kind;
        QStringList keys;
        // May be smaller than the number of keys: kind 6 has ten canvases but just three in its
        // set, while kind 11 has all eleven.
        std::size_t boundedCanvases;  // canvases in the one bounded set; 0 for no set
    };
    const std::vector<Case> cases = {
        {1, {"Selected", "Highlighted", "Normal"}, 3},
        {2, {}, 0},
        {3, {"Progress", "Track"}, 0},
        {4, {"On", "Off"}, 0},
        {5, {"Thumb Normal", "Thumb Highlighted", "Track Minimum", "Track Maximum"}, 0},
        {6,
         {"Selected", "Highlighted", "Normal", "Selected / Normal", "Normal / Normal", "Normal / Selected",
          "Selected / Highlighted", "Highlighted / Selected", "Normal / Highlighted", "Highlighted / Normal"},
         3},
        {7, {"Normal", "Disabled"}, 2},
        {8, {"Background", "Background Shadow"}, 2},
        {9, {"Background", "Background Shadow", "Selection Indicator"}, 0},
        {10, {"Background", "Background Shadow", "Back Indicator", "Back Indicator Mask"}, 4},
        {11,
         {"Background", "Scope Bar Background", "Search Field Background", "Search Field Background - Disabled",
          "Scope Button - Normal", "Scope Button - Selected", "Normal / Normal", "Selected / Normal",
          "Normal / Selected", "Search Icon - Normal", "Clear Icon - Normal"},
         11},
        {12, {"Highlighted", "Normal"}, 2},
        {13, {"Highlighted", "Normal"}, 2},
    };
    // The desks pile up in one document, so each later kind is built with the earlier kinds'
    // library items already present.
    for (const Case& c : cases) {
        const auto desk = addDesk(c.kind);
        EXPECT_EQ(keys(*desk), c.keys) << c.kind;
        EXPECT_EQ(desk->canvases().size(), std::size_t(c.keys.size())) << c.kind;
        // Both lists must hold the same canvases in the same order. The loop stops at the shorter
        // one, since a size mismatch above doesn't end the test.
        for (std::size_t i = 0; i < desk->canvases().size() && i < desk->specialCanvases().size(); ++i)
            EXPECT_EQ(desk->canvases()[i], desk->specialCanvases()[i].second) << c.kind;
        if (c.boundedCanvases == 0) {
            EXPECT_TRUE(desk->setsOfBoundedCanvases().empty()) << c.kind;
        } else {
            // An ASSERT, because front() on an empty list would be undefined.
            ASSERT_EQ(desk->setsOfBoundedCanvases().size(), 1u) << c.kind;
            EXPECT_EQ(desk->setsOfBoundedCanvases().front().size(), c.boundedCanvases) << c.kind;
        }
        for (const auto& canvas : desk->canvases()) {
            EXPECT_TRUE(canvas->isFlipped());
            EXPECT_EQ(canvas->usage(), 2u);
            // The origin sits 15 from the left and 15 short of the canvas's height: a canvas 60
            // high has it at (15, 45).
            EXPECT_EQ(canvas->origin(), (Point{15, canvas->height() - 15})) << canvas->name().toStdString();
            EXPECT_FALSE(canvas->allShapes().empty()) << canvas->name().toStdString();
        }
    }
}

TEST_F(ControlTemplateTest, TemplateCanvasesTakeSizePositionOriginAndInsets)
{
    const auto button = addDesk(1);
    const auto normal = special(*button, QStringLiteral("Normal"));
    // The rectangle is the canvas's place on the desk; its height of 60 gives the origin checked
    // next, 60 - 15 = 45.
    EXPECT_EQ(normal->bounds(), Rect(0, 200, 136, 60));
    EXPECT_EQ(normal->origin(), (Point{15, 45}));
    EXPECT_EQ(normal->scissorsMode(), 3u);
    EXPECT_EQ(normal->capTopEffectivePosition(), 14);
    EXPECT_EQ(normal->capLeftEffectivePosition(), 19);
    EXPECT_EQ(normal->capBottomEffectivePosition(), 14);
    EXPECT_EQ(normal->capRightEffectivePosition(), 19);

    // The dividers are made with insets, then lose their caps.
    const auto segmented = addDesk(6);
    const auto divider = special(*segmented, QStringLiteral("Normal / Selected"));
    EXPECT_EQ(divider->bounds(), Rect(463, 198, 59, 59));
    EXPECT_EQ(divider->scissorsMode(), 0u);
    EXPECT_TRUE(divider->hasZeroCaps());
    // The segment backgrounds keep their insets; it is the dividers that end up without caps.
    EXPECT_EQ(special(*segmented, QStringLiteral("Normal"))->capLeftEffectivePosition(), 5);

    // Template canvases may lie below the desk's origin.
    const auto tabBar = addDesk(9);
    EXPECT_EQ(special(*tabBar, QStringLiteral("Selection Indicator"))->bounds(), Rect(80, -120, 190, 69));
    EXPECT_EQ(special(*tabBar, QStringLiteral("Background Shadow"))->capTopEffectivePosition(), 39);
}

TEST_F(ControlTemplateTest, RectanglesCarryTitleTextOnlyWithATextColor)
{
    const auto button = addDesk(1);
    const auto library = document->library();
    // The helpers hand back shared pointers, so the shapes found stay valid after the temporaries
    // in this expression are gone.
    const auto selected = graphicsOf<DLRoundedRectangle>(*special(*button, QStringLiteral("Selected")));
    ASSERT_EQ(selected.size(), 1u);
    const auto& title = selected.front();
    EXPECT_EQ(title->text(), QStringLiteral("Title"));
    EXPECT_EQ(title->font(), DLFont::iosSystemFont());
    EXPECT_EQ(title->fontSize(), 18);
    EXPECT_EQ(title->verticalAlignment(), 1);
    EXPECT_EQ(title->fontColor(), library->whiteColor());
    EXPECT_EQ(title->cornerRadius(), 14);
    EXPECT_EQ(title->strokeWidth(), 1);
    EXPECT_EQ(title->displayWidth(), 105);
    EXPECT_EQ(title->displayHeight(), 29);
    // A stroke is centred on its path, so with width 1 an edge at 0.5 covers 0 to 1 and falls on
    // whole points.
    EXPECT_EQ(title->displayAnchorX(), 0.5);
    EXPECT_EQ(title->displayAnchorY(), 0.5);
    // A missing shadow is an object that answers isNull(), not a null pointer, so it can be asked
    // directly.
    EXPECT_TRUE(title->fillOuterShadow()->isNull());

    // The track is the counterpart without a text colour: it has no text and keeps the default
    // font instead of the iOS system font.
    const auto progress = graphicsOf<DLRoundedRectangle>(*special(*addDesk(3), QStringLiteral("Track")));
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_TRUE(progress.front()->text().isEmpty());
    EXPECT_EQ(progress.front()->font(), DLFont::defaultFont());
    EXPECT_TRUE(progress.front()->strokeColor()->isNull());

    // Ovals carry the knob shadow.
    const auto on = special(*addDesk(4), QStringLiteral("On"));
    const auto knobs = graphicsOf<DLOval>(*on);
    ASSERT_EQ(knobs.size(), 1u);
    EXPECT_EQ(knobs.front()->fillOuterShadow()->name(), QStringLiteral("Switch Knob Shadow"));
    EXPECT_EQ(knobs.front()->fill(), library->whiteColor());
}

TEST_F(ControlTemplateTest, PathsAreMirroredCopiesOfOneSharedPath)
{
    const auto bar = addDesk(10);
    const auto indicator = graphicsOf<DLBezier>(*special(*bar, QStringLiteral("Back Indicator")));
    // The indicator is the same chevron stroked twice, with widths 7 and 5; just the second is
    // checked for the selection colour.
    ASSERT_EQ(indicator.size(), 2u);
    EXPECT_EQ(indicator[0]->strokeWidth(), 7);
    EXPECT_EQ(indicator[1]->strokeWidth(), 5);
    EXPECT_EQ(indicator[1]->strokeColor()->name(), QStringLiteral("TabBar Selection Color"));
    for (const auto& chevron : indicator) {
        EXPECT_EQ(chevron->lineCapStyle(), quint64(platform::LineCapStyle::Round));
        // The y-down path (top-left corner (40.5, 24.5)) is mirrored into the
        // y-up model, where the flipped canvas shows it where it was drawn.
        EXPECT_EQ(chevron->anchorX(), 40.5);
        // Mirroring negates y, so 24.5 in the drawing is stored as -24.5, and the flipped canvas's
        // display value turns it back into 24.5.
        EXPECT_EQ(chevron->anchorY(), -24.5);
        EXPECT_EQ(chevron->displayAnchorY(), 24.5);
        // The frame is relative to the anchor: it starts at x = 0 although the anchor is at 40.5,
        // and it reaches from y = -30 up to 0 because the path hangs below its top-left corner.
        EXPECT_EQ(chevron->cachedFrame(), Rect(0, -30, 15, 30));
    }
    // The mask is built from the same path, so its frame must match the indicator's exactly.
    EXPECT_EQ(graphicsOf<DLBezier>(*special(*bar, QStringLiteral("Back Indicator Mask"))).front()->cachedFrame(),
              indicator[0]->cachedFrame());

    const auto clear = graphicsOf<DLBezier>(*special(*addDesk(11), QStringLiteral("Clear Icon - Normal")));
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(clear.front()->fill(), document->library()->grayColor());
    // The circle's extremes lie between its end points and control points.
    const double height = clear.front()->cachedFrame().size.height;
    // The end points span 27.8 - 17.2 = 10.6 and the control points 30.73 - 14.27 = 16.46. A
    // Bezier curve stays within the hull of its points, so the height can't exceed the larger
    // span, and the bulge takes it beyond the smaller.
    EXPECT_GT(height, 27.8 - 17.2);
    EXPECT_LE(height, 30.73 - 14.27);
}

TEST_F(ControlTemplateTest, ControlDesksShareTheTemplateItems)
{
    // Two desks of the same kind ask for the same library items, so the second must find those the
    // first one added.
    const auto first = addDesk(1);
    const auto second = addDesk(1);
    for (const char* name : {"Base Color", "Highlighted Color", "Selected Color"})
        EXPECT_EQ(colorsNamed(QString::fromLatin1(name)), 1) << name;
    const auto fillOf = [&](const DLDesk& desk) {
        return graphicsOf<DLRoundedRectangle>(*special(desk, QStringLiteral("Highlighted"))).front()->fill();
    };
    // Compares pointers: both desks use the very same colour object, so editing it changes both,
    // which equal copies would not do.
    EXPECT_EQ(fillOf(*first), fillOf(*second));

    // Calibrated components are stored as sRGB; derived colours follow the base.
    const auto base = first->iosBaseColor();
    EXPECT_EQ(base->identifier(), QStringLiteral("baseColor"));
    // The expected value goes through the same conversion from calibrated to sRGB, so the test
    // doesn't hard-code converted numbers; the small tolerance absorbs rounding.
    const auto expected = platform::Color::colorWithCalibratedRed(0.031, 0.478, 1.0).srgbComponents();
    const auto stored = base->basicNSColor().srgbComponents();
    EXPECT_EQ(base->basicNSColor().colorSpace(), platform::ColorSpace::SRGB);
    EXPECT_NEAR(stored.red, expected.red, 1e-6);
    EXPECT_NEAR(stored.green, expected.green, 1e-6);
    EXPECT_NEAR(stored.blue, expected.blue, 1e-6);
    const auto highlighted = first->iosHighlightedColor();
    // The derived colour points to the base colour itself and stores an operation and an amount,
    // here a highlight of 0.6, which is how it can follow a later change of the base.
    EXPECT_EQ(highlighted->parentColor(), base);
    EXPECT_EQ(highlighted->operation(), int(DLColor::Highlight));
    EXPECT_EQ(highlighted->operationAmount(), 0.6);
    EXPECT_EQ(first->iosSelectedColor()->operationAmount(), 0.2);

    const auto gradient = addDesk(8)->iosToolbarShadowGradient();
    EXPECT_EQ(gradient->name(), QStringLiteral("Toolbar Shadow Gradient"));
    // Building the gradient also adds the colours it uses to the library, each under its own name
    // and, as checked here, once.
    EXPECT_EQ(colorsNamed(QStringLiteral("Toolbar Shadow Gradient Top Color")), 1);
    const auto shadow = addDesk(5)->iosKnobShadow();
    EXPECT_EQ(shadow->name(), QStringLiteral("Knob Shadow"));
}

TEST_F(ControlTemplateTest, ItemsOfAnotherClassOrDeletedAreAddedAgain)
{
    // A variable holding the colour's identifier is not reused.
    document->library()->addVariableWithName(QStringLiteral("Base Color"), 0);
    const auto desk = addDesk(1);
    const auto base = desk->iosBaseColor();
    ASSERT_TRUE(base);
    EXPECT_NE(base->name(), QStringLiteral("Base Color"));
    // The name is taken as well, so the new colour gets "Base Color" followed by a space and a
    // suffix.
    EXPECT_TRUE(base->name().startsWith(QStringLiteral("Base Color "))) << base->name().toStdString();
    // The variable keeps its identifier; adding the colour neither replaces nor removes it.
    EXPECT_TRUE(std::dynamic_pointer_cast<DLVariable>(document->library()->itemWithIdentifier(QStringLiteral("baseColor"))));

    // Copied before the progress desk is added. The erase below drops the track colour in case the
    // copy already holds it, so the list lacks it either way.
    auto withoutTrack = document->library()->colors();
    addDesk(3);
    // Asked of the button desk, although the progress desk is the one that uses it: the items
    // belong to the library, not to a single desk.
    const auto track = desk->iosTrackColor();
    withoutTrack.erase(std::remove(withoutTrack.begin(), withoutTrack.end(), track), withoutTrack.end());
    document->library()->setColors(withoutTrack);
    // Asking again adds a new colour. The local pointer keeps the deleted one alive, so the new
    // object can't reuse its address and the comparison is reliable.
    EXPECT_NE(desk->iosTrackColor(), track);
    EXPECT_EQ(colorsNamed(QStringLiteral("Track Color")), 1);
}

TEST_F(ControlTemplateTest, TemplateNamesFollowTheDesk)
{
    const auto desk = addDesk(1);
    // A template's name is the desk's name, " - " and the key, so renaming the desk to "Ok" turns
    // "Button - Normal" into "Ok - Normal" while the key stays "Normal".
    EXPECT_EQ(special(*desk, QStringLiteral("Normal"))->name(), QStringLiteral("Button - Normal"));
    EXPECT_EQ(special(*desk, QStringLiteral("Highlighted"))->name(), QStringLiteral("Button - Highlighted"));
    desk->setName(QStringLiteral("Ok"));
    EXPECT_EQ(special(*desk, QStringLiteral("Normal"))->name(), QStringLiteral("Ok - Normal"));
    EXPECT_EQ(special(*desk, QStringLiteral("Selected"))->name(), QStringLiteral("Ok - Selected"));

    // A second button desk's templates get names of their own.
    const auto second = addDesk(1);
    EXPECT_NE(second->name(), desk->name());
    EXPECT_NE(special(*second, QStringLiteral("Normal"))->name(), QStringLiteral("Ok - Normal"));
}

TEST_F(ControlTemplateTest, CapsMoveTogetherInTheBoundedSet)
{
    // This kind keeps all eleven canvases in one bounded set, so a cap moved on one of them must
    // show on every canvas of the desk.
    const auto desk = addDesk(11);
    const auto background = special(*desk, QStringLiteral("Background"));
    background->setCapLeftEffectivePosition(30);
    int moved = 0;
    // The count includes the background itself, so 11 means that the other ten followed.
    for (const auto& canvas : desk->canvases())
        moved += canvas->capLeftPosition() == background->capLeftPosition();
    EXPECT_EQ(moved, 11);
}

TEST_F(ControlTemplateTest, OneUndoRemovesTheWholeDesk)
{
    // Sizes are taken before the desk is added, so the test doesn't depend on what a new document
    // already contains.
    const std::size_t desks = document->desks().size();
    const std::size_t colors = document->library()->colors().size();
    addDesk(6);
    ASSERT_EQ(document->desks().size(), desks + 1);
    // The desk, its ten canvases and the library colours made for them were recorded as one step,
    // so a single undo must bring both counts back.
    document->undoManager().undo();
    EXPECT_EQ(document->desks().size(), desks);
    EXPECT_EQ(document->library()->colors().size(), colors);
}

TEST_F(ControlTemplateTest, StepperAndUnknownKindsBuildNothing)
{
    // Kind 2 is a known control without templates, so it gives an empty desk and, unlike the
    // unknown kind below, needs no expected assertion.
    const auto stepper = addDesk(2);
    EXPECT_TRUE(stepper->canvases().empty());
    EXPECT_TRUE(stepper->specialCanvases().empty());

    // Both guards have to exist before the desk is made: one collects the log lines, the other
    // announces that a soft assertion is expected.
    testsupport::LogCapture log;
    testsupport::ExpectSoftAssertions expected;
    // 14 is one past the last kind in the table above. The desk is made directly rather than by
    // the command, and it still comes back as an object, just without canvases.
    const auto unknown = DLDesk::deskWithDocument(document, 14);
    EXPECT_TRUE(unknown->canvases().empty());
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Unknown Control")));
}

} // namespace
