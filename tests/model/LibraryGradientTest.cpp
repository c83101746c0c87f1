// Library gradients: stops and midpoints, the drawing gradient, adding and
// removing stops, the stop setters with undo, replacement, import,
// equivalence, distance and the "colorSteps" archive form.

#include "LibraryColorTestSupport.h"

#include "model/library/DLGradient.h"
#include "model/library/DLGradientColor.h"
#include "model/library/DLImage.h"
#include "platform/Assert.h"

#include <array>
#include <functional>

using platform::Color;
using platform::RGBA;

namespace {

// Gives each test a black-to-red gradient in the library of a fresh document. The set-up closes
// its undo groups, so the first undo in a test takes back the test's own edit and not the creation
// of the gradient.
class LibraryGradientTest : public LibraryColorTest {
protected:
    void SetUp() override
    {
        LibraryColorTest::SetUp();
        black = addColor(QStringLiteral("Black"), rgba(0, 0, 0));
        red = addColor(QStringLiteral("Red"), rgba(1, 0, 0));
        gradient = library->addGradientWithName(QStringLiteral("Ramp"), black, red);
        endEvent();
    }
    // The stops of the drawing gradient as (location, red, alpha).
    std::vector<std::array<double, 3>> drawnStops() const
    {
        // Red and alpha are enough to tell the stops apart, because the fixture's two colours
        // differ in red alone. The triples are compared exactly, without a tolerance.
        std::vector<std::array<double, 3>> out;
        for (const auto& stop : gradient->nsGradient().stops())
            out.push_back({stop.location, stop.color.srgbRed(), stop.color.alphaComponent()});
        return out;
    }

    std::shared_ptr<DLColor> black;
    std::shared_ptr<DLColor> red;
    std::shared_ptr<DLGradient> gradient;
};

TEST_F(LibraryGradientTest, MidpointsBecomeStopsOfTheDrawingGradient)
{
    // Two colours without locations are placed at 0 and 1, with one midpoint between them. A
    // midpoint's location is a fraction of its gap, not a position on the whole gradient.
    ASSERT_EQ(gradient->mainColors().size(), 2u);
    ASSERT_EQ(gradient->linearitySteps().size(), 1u);
    EXPECT_EQ(gradient->linearitySteps()[0]->location(), 0.5);
    EXPECT_EQ(gradient->linearitySteps()[0]->gradient(), gradient);
    EXPECT_EQ(gradient->mainColors()[0]->gradient(), gradient);
    EXPECT_EQ(gradient->nsGradient().colorSpace(), platform::ColorSpace::SRGB);
    // A centred midpoint is left out of the drawing gradient, since plain interpolation already
    // gives the half-and-half mix there.
    EXPECT_EQ(drawnStops(), (std::vector<std::array<double, 3>>{{0, 0, 1}, {1, 1, 1}}));
    EXPECT_EQ(gradient->allGradientStepsIncludingLinearitiesInMiddle(true).size(), 3u) << "centred ones on request";
    EXPECT_EQ(gradient->gradientLocationForLinearityStepWithIndex(0), 0.5);

    // A drawn midpoint has the even mix of its neighbours, so red is (0 + 1) / 2 = 0.5 wherever it
    // sits. The fraction 1.5 is cut to 1, which leaves two stops at location 1, the mix before the
    // red one.
    const struct {
        const char* name;
        double midpoint;
        std::vector<std::array<double, 3>> stops;
    } cases[] = {
        {"a quarter", 0.25, {{0, 0, 1}, {0.25, 0.5, 1}, {1, 1, 1}}},
        {"limited to the gap", 1.5, {{0, 0, 1}, {1, 0.5, 1}, {1, 1, 1}}},
        {"within 0.001 of the centre adds nothing", 0.5005, {{0, 0, 1}, {1, 1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one gradient, so each starts from the midpoint the row before left. The
        // group is closed before the action name is read.
        gradient->linearitySteps()[0]->setLocation(c.midpoint);
        endEvent();
        EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Gradient Linearity Step Location"));
        EXPECT_EQ(drawnStops(), c.stops);
    }
    // The last row left the midpoint practically centred. It has to be off centre again to be
    // listed when the argument is false.
    gradient->linearitySteps()[0]->setLocation(0.25);
    const auto steps = gradient->allGradientStepsIncludingLinearitiesInMiddle(false);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1]->color()->name(), QString());
    EXPECT_FALSE(steps[1]->color()->library()) << "a mix colour of no library";
    EXPECT_TRUE(isNearRGBA(steps[1]->color()->nsColor(), {0.5, 0, 0, 1}));
}

TEST_F(LibraryGradientTest, AddingAndRemovingStopsKeepsOneMidpointPerGap)
{
    const auto oldMidpoint = gradient->linearitySteps()[0];
    // The fraction 0.25 stays with this midpoint when its gap changes. Once the gap runs from 0 to
    // 0.5, its place on the gradient is 0 + 0.5 * 0.25 = 0.125, as checked below.
    oldMidpoint->setLocation(0.25);
    const auto blue = addColor(QStringLiteral("Blue"), rgba(0, 0, 1));
    // Left of both stops: the new midpoint goes last, so the old one now
    // lies between the new stop and the former first stop.
    const auto left = DLGradientStep::gradientColorWithColor(blue, 0);
    // Moving black to 0.5 first makes room at the left, so the stops end up as blue 0, black 0.5
    // and red 1.
    gradient->mainColors()[0]->setLocation(0.5);
    ASSERT_TRUE(gradient->addColor(left));
    endEvent();
    EXPECT_EQ(gradient->mainColors().size(), 3u);
    ASSERT_EQ(gradient->linearitySteps().size(), 2u);
    EXPECT_EQ(gradient->linearitySteps()[0], oldMidpoint);
    EXPECT_EQ(gradient->linearitySteps()[1]->location(), 0.5);
    EXPECT_EQ(left->gradient(), gradient);
    EXPECT_EQ(gradient->colors(), (std::vector<std::shared_ptr<DLColor>>{blue, black, red}));
    EXPECT_EQ(gradient->locations(), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(gradient->gradientLocationForLinearityStepWithIndex(0), 0.125);
    EXPECT_TRUE(gradient->isDerivedFromColor(blue));

    // Inside the range: inserted at the stop's index.
    const auto middle = DLGradientStep::gradientColorWithColor(blue, 0.75);
    ASSERT_TRUE(gradient->addColor(middle));
    endEvent();
    EXPECT_EQ(gradient->linearitySteps().size(), 3u);
    EXPECT_EQ(gradient->linearitySteps()[0], oldMidpoint);

    // Both added stops use blue, so the gradient stops being derived from it once the two are
    // gone. The removals share one undo group because the event ends after the second, and a
    // single undo therefore brings back four stops.
    ASSERT_TRUE(gradient->removeColor(left));
    ASSERT_TRUE(gradient->removeColor(middle));
    endEvent();
    EXPECT_EQ(gradient->colors(), (std::vector<std::shared_ptr<DLColor>>{black, red}));
    EXPECT_EQ(gradient->linearitySteps().size(), 1u);
    EXPECT_FALSE(gradient->isDerivedFromColor(blue));

    // One undo per user action: the removal of the middle stop comes back.
    undo().undo();
    EXPECT_EQ(gradient->mainColors().size(), 4u);
    EXPECT_EQ(gradient->linearitySteps().size(), 3u);
    EXPECT_EQ(drawnStops().size(), 5u) << "four stops and the off-centre midpoint";
}

TEST_F(LibraryGradientTest, RefusedEditsChangeNothing)
{
    // Its first stop belongs to another gradient, although it uses the same library colour as a
    // stop of the tested one. Membership goes by the stop object, not by its colour.
    const auto other = library->addGradientWithName(QStringLiteral("Other"), red, black);
    const auto foreign = other->mainColors()[0];
    const auto present = gradient->mainColors()[0];
    const struct {
        const char* name;
        std::function<bool()> edit;
    } cases[] = {
        {"removing from a two-stop gradient", [&] { return gradient->removeColor(present); }},
        {"removing a stop of another gradient", [&] { return gradient->removeColor(foreign); }},
        {"adding a stop that is already there", [&] { return gradient->addColor(present); }},
        {"adding nothing", [&] { return gradient->addColor(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.edit());
        EXPECT_EQ(gradient->mainColors().size(), 2u);
        EXPECT_EQ(gradient->linearitySteps().size(), 1u);
        EXPECT_EQ(drawnStops().size(), 2u);
    }

    // Adds 126 stops at 0.01 to 0.635, which with the first two makes 128, the most a gradient
    // takes. Location 0.9 is still free, so the next one is refused for the count alone.
    for (int i = 2; i < 128; ++i)
        ASSERT_TRUE(gradient->addColor(DLGradientStep::gradientColorWithColor(red, i / 200.0))) << i;
    EXPECT_FALSE(gradient->addColor(DLGradientStep::gradientColorWithColor(red, 0.9))) << "the 129th stop";
    EXPECT_EQ(gradient->mainColors().size(), 128u);
    EXPECT_EQ(gradient->linearitySteps().size(), 127u);
}

TEST_F(LibraryGradientTest, StopSettersUndoAndFollowTheirColours)
{
    const auto stop = gradient->sortedMainColors()[1];
    // The explicit group joins the three moves into one action, so a single undo returns to 1 and
    // not to 0.8.
    undo().beginUndoGrouping();
    for (double location : {0.9, 0.8, 0.7})
        stop->setLocation(location);
    undo().endUndoGrouping();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Gradient Color Location"));
    EXPECT_EQ(gradient->locations().back(), 0.7);
    undo().undo();
    EXPECT_EQ(gradient->locations().back(), 1);

    // The limited location 0 ties with the black stop. Sorting must then keep the stored order, or
    // the two colours would swap places.
    gradient->setLocation(-3, stop);
    EXPECT_EQ(stop->location(), 0) << "limited through the gradient";
    EXPECT_EQ(gradient->sortedMainColors().back(), stop) << "equal locations keep their stored order";
    // Back at 1, so that sampling the gradient at location 1 below reads this stop's colour.
    gradient->setLocation(1, stop);
    endEvent();

    const auto green = addColor(QStringLiteral("Green"), rgba(0, 1, 0));
    stop->setColor(green);
    endEvent();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Gradient Color"));
    EXPECT_TRUE(isNearRGBA(gradient->nsGradient().interpolatedColorAtLocation(1), {0, 1, 0, 1}));
    // The link also runs backwards: a colour lists the gradients whose stops use it, and the entry
    // must go when the stop changes colour.
    EXPECT_EQ(green->derivedItems(), (std::vector<std::shared_ptr<DLLibraryItem>>{gradient}));
    // The stop refers to the library colour instead of holding its value, so editing the colour
    // must show in the drawing gradient without touching the stop.
    green->setBasicNSColor(rgba(0, 0, 1));
    endEvent();
    EXPECT_TRUE(isNearRGBA(gradient->nsGradient().interpolatedColorAtLocation(1), {0, 0, 1, 1}));
    // The first undo restores green's value and the second gives the stop its red back. Green
    // itself stays in the library, because it was added in an earlier group.
    undo().undo();
    undo().undo();
    EXPECT_EQ(stop->color(), red);
    EXPECT_TRUE(green->derivedItems().empty());
}

TEST_F(LibraryGradientTest, ReplacedStopColoursTakeTheColourOrTheAlertColour)
{
    const auto image = library->addImageWithName(QStringLiteral("Picture"));
    const auto blue = addColor(QStringLiteral("Blue"), rgba(0, 0, 1));
    // An image cannot colour a stop, so the library's alert colour takes the place of red.
    gradient->replaceLibraryItem(red, image);
    EXPECT_EQ(gradient->colors().back(), library->alertColor());
    gradient->replaceLibraryItem(black, blue);
    EXPECT_EQ(gradient->colors().front(), blue);
    // Red left the gradient with the first replacement, so this call finds no stop to change.
    gradient->replaceLibraryItem(red, blue);
    EXPECT_EQ(gradient->colors(), (std::vector<std::shared_ptr<DLColor>>{blue, library->alertColor()}))
        << "a colour it does not use changes nothing";
}

TEST_F(LibraryGradientTest, EquivalenceAndDistance)
{
    // Builds gradients that are not added to the library. The start is fixed at black and 0, so a
    // row can differ only in name, end colour, end location or midpoint.
    auto make = [&](const QString& name, const std::shared_ptr<DLColor>& end, double location, double midpoint) {
        auto made = DLGradient::gradientWithName(name, {black, end}, {0.0, location});
        made->linearitySteps()[0]->setLocation(midpoint);
        return made;
    };
    const auto reference = make(QStringLiteral("Ramp"), red, 1, 0.5);
    // A separate object with red's value and a numbered name. The rows show that a trailing number
    // in a name does not count, for colours and gradients alike, while a different word does.
    const auto otherRed = DLColor::colorWithName(QStringLiteral("Red 2"), rgba(1, 0, 0));
    const struct {
        const char* name;
        std::shared_ptr<DLGradient> other;
        bool equivalent;
    } cases[] = {
        {"the same stops", make(QStringLiteral("Ramp 2"), red, 1, 0.5), true},
        {"equivalent stop colours", make(QStringLiteral("Ramp"), otherRed, 1, 0.5), true},
        {"locations within 0.001", make(QStringLiteral("Ramp"), red, 0.9995, 0.5), true},
        {"another location", make(QStringLiteral("Ramp"), red, 0.9, 0.5), false},
        {"another midpoint", make(QStringLiteral("Ramp"), red, 1, 0.3), false},
        {"another name", make(QStringLiteral("Fade"), red, 1, 0.5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked in both directions, as equivalence has to be symmetric.
        EXPECT_EQ(reference->isEquivalentTo(*c.other), c.equivalent);
        EXPECT_EQ(c.other->isEquivalentTo(*reference), c.equivalent);
    }
    EXPECT_EQ(DLGradient::matchFitnessBetweenGradient1(reference->nsGradient(), reference->nsGradient()), 0);
    // Locations 0, 0, 1, 1: equal at the start, black against red at the end.
    const auto toBlack = make(QStringLiteral("Ramp"), black, 1, 0.5);
    // With d as the distance from red to black, the mean over the four locations is (0 + 0 + d +
    // d) / 4 = d / 2.
    EXPECT_NEAR(DLGradient::matchFitnessBetweenGradient1(reference->nsGradient(), toBlack->nsGradient()),
                DLColor::matchFitnessBetweenColor1(rgba(1, 0, 0), rgba(0, 0, 0)) / 2, 1e-12);
}

TEST_F(LibraryGradientTest, ImportPutsTheImportedStopColoursBack)
{
    // The foreign red matches the fixture's red in name and value, while green has no counterpart
    // here. One import thus covers both merging and adding.
    const auto otherLibrary = foreignLibrary();
    const auto foreignRed = otherLibrary->addColorWithName(QStringLiteral("Red"), rgba(1, 0, 0));
    const auto foreignGreen = otherLibrary->addColorWithName(QStringLiteral("Green"), rgba(0, 1, 0));
    const auto foreign = otherLibrary->addGradientWithName(QStringLiteral("Foreign"), foreignRed, foreignGreen);

    const auto imported = std::dynamic_pointer_cast<DLGradient>(foreign->importedToLibrary(*library));
    endEvent();
    // Import moves the same object into the new library instead of copying it. Its stops must
    // therefore be pointed at colours of that library, or they would keep using those of the other
    // document.
    ASSERT_EQ(imported, foreign);
    EXPECT_EQ(imported->library(), library);
    ASSERT_EQ(imported->colors().size(), 2u);
    EXPECT_EQ(imported->colors()[0], red) << "merged into the equivalent colour";
    EXPECT_EQ(imported->colors()[1]->library(), library) << "added";
    // Black, red and the added green; a second red would make four.
    EXPECT_EQ(library->colors().size(), 3u);
}

TEST_F(LibraryGradientTest, ArchiveStoresStopsAndMiddleEntries)
{
    gradient->mainColors()[0]->setLocation(0.3);
    gradient->linearitySteps()[0]->setLocation(0.25);
    // Stops and midpoints alternate in the archive form. A middle entry holds both its place on
    // the gradient, 0.3 + 0.7 * 0.25 = 0.475, and the fraction 0.25 within its gap.
    const auto entries = gradient->oldGradientColors();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_FALSE((*entries)[0]->isMiddleColor());
    EXPECT_TRUE((*entries)[1]->isMiddleColor());
    EXPECT_EQ((*entries)[1]->color()->name(), QStringLiteral("DLGradientMidColor"));
    EXPECT_FALSE((*entries)[1]->color()->library());
    EXPECT_DOUBLE_EQ((*entries)[1]->location(), 0.3 + 0.7 * 0.25);
    EXPECT_EQ((*entries)[1]->interRatio(), 0.25);
    EXPECT_EQ((*entries)[2]->color(), red);

    const auto back = roundTrip(gradient);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->mainColors().size(), 2u);
    ASSERT_EQ(back->linearitySteps().size(), 1u);
    // Locations pass through single precision, so 0.3 returns as the widened float and would not
    // equal the double 0.3. The midpoint's 0.25 is exact in binary and compares equal as it is.
    EXPECT_EQ(back->locations(), (std::vector<double>{double(0.3f), 1}));
    EXPECT_EQ(back->linearitySteps()[0]->location(), 0.25);
    EXPECT_EQ(back->mainColors()[0]->gradient(), back);
    EXPECT_EQ(back->colors()[1]->name(), QStringLiteral("Red"));
    EXPECT_EQ(back->nsGradient().numberOfColorStops(), 3);

    // Counts that disagree store nothing usable and enumerate nothing.
    const auto broken = DLGradient::gradientWithName(QStringLiteral("Broken"), {black, red}, {0.0, 1.0});
    // Two stops need one midpoint, and now there is none. The archive form is then null, and the
    // gradient read back still exists but has no stops.
    broken->setLinearitySteps({});
    EXPECT_FALSE(broken->oldGradientColors());
    EXPECT_TRUE(broken->allGradientStepsIncludingLinearitiesInMiddle(true).empty());
    const auto brokenBack = roundTrip(broken);
    ASSERT_TRUE(brokenBack);
    EXPECT_TRUE(brokenBack->mainColors().empty());
    {
        // A single stop sets off soft assertions, which this scope expects; the braces end it
        // before the next check. The result here is an empty list, unlike the null for disagreeing
        // counts.
        testsupport::ExpectSoftAssertions expected;
        const auto single = DLGradient::gradientWithName(QStringLiteral("Single"), {black}, {0.5});
        EXPECT_TRUE(single->oldGradientColors()->empty());
    }
    // Unequal numbers of colours and locations break a hard precondition, so this throws instead
    // of continuing.
    EXPECT_THROW(DLGradient::gradientWithName(QStringLiteral("Uneven"), {black, red}, {0.0}),
                 platform::PreconditionFailure);
}

// The float keys are 32-bit in the file: Python's plistlib reads the
// widened single-precision values.
TEST_F(LibraryGradientTest, PythonReadsSinglePrecisionLocations)
{
    DL_REQUIRE_TOOL(havePython(), "/usr/bin/python3");
    gradient->mainColors()[0]->setLocation(0.3);
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(gradient);
    // A keyed archive is a property list whose "$objects" table is addressed by index, so the
    // script follows references from the root to the "colorSteps" entries. Python's repr shows
    // enough digits to tell a widened float from a double; a stored double would print as 0.3.
    const QString script = QStringLiteral(R"PY(
import plistlib, sys
p = plistlib.loads(sys.stdin.buffer.read())
objs = p["$objects"]
root = objs[p["$top"]["root"].data]
for ref in objs[root["colorSteps"].data]["NS.objects"]:
    entry = objs[ref.data]
    print(repr(entry["location"]), repr(entry["interRatio"]), entry["isMiddleColor"])
)PY");
    QByteArray output;
    ASSERT_TRUE(runPython(script, data, &output));
    // The midpoint is centred, so drawing would skip it, yet it is archived at (0.3 + 1) / 2 =
    // 0.65 in single precision. Ordinary stops carry the ratio 0.5.
    EXPECT_EQ(QString::fromUtf8(output).trimmed(),
              QStringLiteral("0.30000001192092896 0.5 False\n0.6499999761581421 0.5 True\n1.0 0.5 False"));
}

} // namespace
