// Scrollers, text cells, lines and small views: the scroller knob that
// brightens under the pointer (and the platform's look with overlay
// scrollers), the vertically centred text and its field editor, the plain
// cell's characters, the lines' placement, and the view controller that
// takes a placeholder's place.

#include "artwork/DLLooksmith.h"
#include "platform/Nib.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/TextFieldCell.h"
#include "ui/chrome/DLBoxes.h"
#include "ui/chrome/DLScrollers.h"
#include "ui/chrome/DLSmallViews.h"
#include "ui/chrome/DLTextFieldCells.h"
#include "ui/chrome/DLViewController.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::View;

// The pixel of a rendered view at (x, y) of its space, y up.
QRgb pixelAt(const QImage& image, double x, double y)
{
    // Image rows count from the top, so y is turned over: in an image 100 high, y 85 is row 99 -
    // 85 = 14. Fractions are cut off, which picks the pixel that contains the point.
    return image.pixel(int(x), int(image.height() - 1 - int(y)));
}

// Sets the preferred scroller style for the length of a scope. The preference is shared by all
// scrollers, so it must not leak into later tests. The destructor sets Legacy rather than the
// earlier value, so nested scopes would not restore each other.
struct PreferredStyleScope {
    explicit PreferredStyleScope(platform::ui::ScrollerStyle style)
    {
        platform::ui::Scroller::setPreferredScrollerStyle(style);
    }
    ~PreferredStyleScope() { platform::ui::Scroller::setPreferredScrollerStyle(platform::ui::ScrollerStyle::Legacy); }
};

TEST(ChromeViews, TheScrollerKnobBrightensUnderThePointer)
{
    DLVerticalScroller scroller(Rect(0, 0, 15, 100));
    scroller.setKnobProportion(0.3);
    scroller.setDoubleValue(0);  // the knob at the top: y 70…100
    const Rect knob = scroller.rectForPart(platform::ui::ScrollerPart::Knob);
    // A proportion of 0.3 of the 100-high slot gives a knob 30 high, and value 0 puts it at the
    // top, which is y 70 because y counts upwards.
    EXPECT_EQ(knob, Rect(0, 70, 15, 30));
    EXPECT_EQ(scroller.knobDrawingRect(), Rect(4, 70, 8, 30));

    // The global pointer and the event are given the same place, so the outcome does not depend on
    // which of them the scroller reads. The pointer is moved first, since the handler runs at
    // once.
    const auto pointAt = [&](double x, double y) {
        const QPointF global = scroller.mapToGlobal(scroller.widgetPointForPoint(Point{x, y}));
        platform::ui::setPointerGlobalPosition(Point(global.x(), global.y()));
        Event moved = Event::mouse(EventType::MouseMoved, Point{x, y});
        scroller.mouseMoved(moved);
    };
    const QImage resting = scroller.renderedImage();
    pointAt(7.5, 85);
    EXPECT_TRUE(scroller.isHovered());
    const QImage hovered = scroller.renderedImage();
    // Still over the scroller but below the knob, which starts at y 70: hovering belongs to the
    // knob and not to the whole slot.
    pointAt(7.5, 30);
    EXPECT_FALSE(scroller.isHovered());
    const QImage left = scroller.renderedImage();
    platform::ui::resetPointerGlobalPosition();

    // Hovered, the knob's gradient is highlighted further: more opaque, so
    // the knob stands out more against the slot; off the knob it is restored.
    const QRgb slot = pixelAt(resting, 7, 30);
    // The three columns lie inside the drawn knob, which spans x 4 to 12. The contrast with the
    // slot is compared as a distance in grey, so the test holds whether the knob is lighter or
    // darker than the slot.
    for (const double x : {5.0, 7.0, 10.0}) {
        EXPECT_GT(std::abs(qGray(pixelAt(hovered, x, 85)) - qGray(slot)),
                  std::abs(qGray(pixelAt(resting, x, 85)) - qGray(slot)) + 10)
            << x;
        EXPECT_EQ(pixelAt(left, x, 85), pixelAt(resting, x, 85)) << x;
    }
    // Column 1 lies left of the drawn knob, so hovering must leave it unchanged.
    EXPECT_EQ(pixelAt(hovered, 1, 85), pixelAt(resting, 1, 85));
    // The slot has a light line at its left edge.
    EXPECT_NE(pixelAt(resting, 0, 30), pixelAt(resting, 7, 30));
}

TEST(ChromeViews, WithOverlayScrollersTheScrollerLooksLikeThePlatforms)
{
    const PreferredStyleScope overlay(platform::ui::ScrollerStyle::Overlay);
    DLVerticalScroller ours(Rect(0, 0, 15, 100));
    platform::ui::Scroller theirs(Rect(0, 0, 15, 100));
    // The cast gives both entries the same pointer type, which the braced list needs to deduce its
    // element type.
    for (platform::ui::Scroller* s : {static_cast<platform::ui::Scroller*>(&ours), &theirs}) {
        s->setKnobProportion(0.4);
        s->setDoubleValue(0.5);
    }
    // Only ours is hovered, so equal images show that the brightening is left out in the overlay
    // style.
    ours.setIsHovered(true);
    EXPECT_EQ(ours.renderedImage(), theirs.renderedImage());
}

TEST(ChromeViews, AScrollViewShowsItsDrawnScrollerInPlaceOfTheBuiltInOne)
{
    DLScrollView scrollView(Rect(0, 0, 100, 100));
    scrollView.awakeFromNib();
    auto* document = new View(Rect(0, 0, 85, 400));
    document->setFlipped(true);
    scrollView.setDocumentView(document);
    auto* scroller = new DLVerticalScroller();
    scrollView.setVerticalScroller(scroller);
    // In the built-in scroller's place at the right edge.
    EXPECT_EQ(scroller->frame().maxX(), 100);
    EXPECT_EQ(scroller->frame().minY(), 0);
    EXPECT_EQ(scroller->frame().height(), 100);
    // 100 visible of 400 gives 0.25. The remaining 300 are the scrolling range, so scrolling to
    // 150 gives 0.5.
    EXPECT_DOUBLE_EQ(scroller->knobProportion(), 0.25);
    scrollView.contentView()->scrollToPoint(Point{0, 150});
    EXPECT_DOUBLE_EQ(scroller->doubleValue(), 0.5);
    // Dragging the knob (25 long, 75 to travel) 15 points down scrolls a
    // fifth of the way further; a press in the slot above it pages back.
    EXPECT_EQ(scroller->rectForPart(platform::ui::ScrollerPart::Knob), Rect(0, 37.5, 12, 25));
    // Mouse events carry window coordinates, so points given in the scroller's space are converted
    // first.
    const auto at = [&](EventType type, Point p) {
        return Event::mouse(type, scroller->convertPointToView(p, nullptr), 0, 1, scroller->window());
    };
    {
        // mouseDown() follows the drag in a loop of its own and returns after the release, so the
        // later events have to be queued before the press is sent. The empty script afterwards
        // proves that both were taken.
        platform::ui::EventScript script({at(EventType::LeftMouseDragged, Point{6, 40}),
                                          at(EventType::LeftMouseUp, Point{6, 35})});
        Event press = at(EventType::LeftMouseDown, Point{6, 50});
        scroller->mouseDown(press);
        EXPECT_TRUE(script.isEmpty());
    }
    // The pointer goes from y 50 to 35. 15 of 75 points of travel is 0.2, so 0.5 becomes 0.7, and
    // 0.7 of the 300 range is 210.
    EXPECT_NEAR(scroller->doubleValue(), 0.7, 1e-9);
    EXPECT_EQ(scrollView.contentView()->bounds().origin.y, 210);
    // At 0.7 the knob covers y 22.5 to 47.5, so 95 is in the slot above it. The page goes back by
    // 75 rather than the full 100 visible: 210 - 75 = 135, and 135 / 300 = 0.45.
    Event slot = at(EventType::LeftMouseDown, Point{6, 95});
    scroller->mouseDown(slot);
    EXPECT_NEAR(scroller->doubleValue(), 0.45, 1e-9);
    EXPECT_EQ(scrollView.contentView()->bounds().origin.y, 135);

    // Taking the scroller out detaches it without deleting it, so the test has to delete it.
    scrollView.setVerticalScroller(nullptr);
    EXPECT_EQ(scroller->superview(), nullptr);
    delete scroller;
}

// A cell whose text needs a fixed height.
class FixedHeightCell : public DLVerticallyCenteredTextfieldCell {
public:
    explicit FixedHeightCell(double height) : m_height(height) {}
    // Replaces the measured text height, so the expected rectangles do not depend on the fonts
    // installed.
    Size cellSizeForBounds(const Rect& bounds) const override { return Size{bounds.width(), m_height}; }

private:
    double m_height;
};

TEST(ChromeViews, CentredTextAndItsFieldEditorSitInTheMiddle)
{
    const struct {
        Rect bounds;
        double needs;
        Rect centred;
    } cases[] = {
        {{0, 0, 100, 22}, 17, {2, 3, 96, 17}},
        {{0, 0, 100, 21}, 16, {2, 3, 96, 16}},   // 2.5 rounds away from zero
        {{0, 10, 100, 22}, 22, {2, 10, 96, 22}}, // as tall: unchanged
        {{0, 0, 100, 22}, 30, {2, 0, 96, 22}},   // taller: unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedHeightCell(c.needs).drawingRectForBounds(c.bounds), c.centred) << c.needs;

    View view(Rect(0, 0, 100, 22));
    FixedHeightCell cell(17);
    cell.setObjectValue(Value(QStringLiteral("Name")));
    QLineEdit* editor = cell.editWithFrame(view.bounds(), view);
    ASSERT_NE(editor, nullptr);
    // The flag is already down once editWithFrame() has returned, although the editor is still
    // open.
    EXPECT_FALSE(cell.isEditingOrSelecting());
    // Where the text is drawn: the centred rectangle (y 3, 17 high), less the
    // platform's side margins.
    EXPECT_EQ(editor->geometry(), view.widgetRectForRect(Rect(4, 3, 92, 17)).toAlignedRect());
    editor->setText(QStringLiteral("Renamed"));
    // Ending the edit writes the editor's text into the cell and lets go of the editor, so the
    // pointer obtained above must not be used after this.
    cell.endEditing();
    EXPECT_EQ(cell.stringValue(), QStringLiteral("Renamed"));
    EXPECT_EQ(cell.fieldEditor(), nullptr);

    // The last two arguments are start and length: three characters from index 1 of "Renamed" are
    // "ena".
    QLineEdit* selecting = cell.selectWithFrame(view.bounds(), view, 1, 3);
    EXPECT_EQ(selecting->geometry(), view.widgetRectForRect(Rect(4, 3, 92, 17)).toAlignedRect());
    EXPECT_EQ(selecting->selectedText(), QStringLiteral("ena"));
}

TEST(ChromeViews, APlainCellKeepsOnlyTheCharactersOfAnAttributedValue)
{
    platform::TextAttributes bold;
    bold.font = platform::Font::boldSystemFont(20);
    // Only the attributed string is reduced to its text. Numbers and null pass through with their
    // type, which is compared separately so that 12.5 turned into a string would fail.
    const struct {
        Value given;
        Value stored;
    } cases[] = {
        {Value(std::make_shared<platform::ui::AttributedStringObject>(platform::AttributedString(QStringLiteral("Bold"), bold))),
         Value(QStringLiteral("Bold"))},
        {Value(QStringLiteral("plain")), Value(QStringLiteral("plain"))},
        {Value(12.5), Value(12.5)},
        {Value(), Value()},
    };
    for (const auto& c : cases) {
        DLPlainTextFieldCell cell;
        cell.setObjectValue(c.given);
        EXPECT_EQ(cell.objectValue().type(), c.stored.type());
        EXPECT_TRUE(cell.objectValue().isEqual(c.stored)) << c.stored.toString().toStdString();
    }
}

TEST(ChromeViews, LinesSitTwoPointsInAndTheLightLineFadesAtItsEnds)
{
    DLDarkVerticalLine dark(Rect(0, 0, 10, 30));
    const QImage d = dark.renderedImage();
    // The line is one pixel wide at x 2, so the columns on either side stay transparent.
    EXPECT_EQ(qAlpha(pixelAt(d, 2, 15)), 255);
    EXPECT_EQ(qAlpha(pixelAt(d, 1, 15)), 0);
    EXPECT_EQ(qAlpha(pixelAt(d, 3, 15)), 0);

    DLLightHorizontalLine light(Rect(0, 0, 100, 6));
    const QImage l = light.renderedImage();
    EXPECT_EQ(qAlpha(pixelAt(l, 50, 3)), 0);
    // An alpha of 26 out of 255 is about a tenth, reached in the middle; near both ends the line
    // has almost vanished.
    EXPECT_NEAR(qAlpha(pixelAt(l, 50, 2)), 26, 2);
    EXPECT_LT(qAlpha(pixelAt(l, 1, 2)), 3);
    EXPECT_LT(qAlpha(pixelAt(l, 98, 2)), 3);

    DLStripeBarHeader header(Rect(0, 0, 100, 20));
    EXPECT_EQ(header.title(), QStringLiteral("Title"));
}

TEST(ChromeViews, TheOverlayVeilsItsWholeBounds)
{
    DLOverlayView veil(Rect(0, 0, 40, 20));
    EXPECT_FALSE(veil.isOpaque());
    const QImage image = veil.renderedImage();
    // Two opposite corners and the middle are sampled, each at the centre of a pixel.
    for (const auto& [x, y] : {std::pair{0.5, 0.5}, std::pair{20.0, 10.0}, std::pair{39.5, 19.5}}) {
        const QRgb p = pixelAt(image, x, y);
        EXPECT_NEAR(qAlpha(p), 0.3 * 255, 1) << x << ", " << y;
        // Premultiplied or not, the grey is even across the channels.
        EXPECT_EQ(qRed(p), qGreen(p));
        EXPECT_EQ(qGreen(p), qBlue(p));
    }
}

// Counts its awakenings. The name given to the base class must match the one the test registers
// its builder under, or no view would be found to load.
class PanelController : public DLViewController {
public:
    PanelController() : DLViewController(QStringLiteral("ChromeViewsTestPanel")) {}
    int wakes = 0;
    void awakeFromNib() override
    {
        ++wakes;
        DLViewController::awakeFromNib();
    }
};

TEST(ChromeViews, AControllerTakesItsPlaceholdersPlace)
{
    platform::Nib::registerBuilder(QStringLiteral("ChromeViewsTestPanel"), [](platform::NibLoader& nib) {
        auto* owner = nib.owner<PanelController>();
        auto view = nib.create<View>(QStringLiteral("view"), Rect(0, 0, 40, 40));
        nib.connect([owner, raw = view.get()] { owner->setView(raw); });
    });
    View window(Rect(0, 0, 200, 200));
    auto* before = new View(Rect(0, 0, 10, 10));
    auto* placeholder = new View(Rect(10, 20, 120, 80));
    auto* after = new View(Rect(0, 0, 10, 10));
    window.addSubview(before);
    window.addSubview(placeholder);
    window.addSubview(after);
    // An unusual mask, so that finding it on the new view shows it was copied from the
    // placeholder.
    placeholder->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable | platform::ui::Autoresizing::MinYMargin);
    // Becomes null when the view is deleted, which lets the test observe the deletion without
    // touching freed memory.
    QPointer<View> placeholderGuard(placeholder);

    PanelController controller;
    controller.setViewToSubstitute(placeholder);
    // Loads the view by the controller's name, gives it the placeholder's frame and mask and puts
    // it at the placeholder's index. Loading wakes the controller again as the owner, and that
    // second call must not substitute anything.
    controller.awakeFromNib();
    View* own = controller.view();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->superview(), &window);
    EXPECT_EQ(own->frame(), Rect(10, 20, 120, 80));
    EXPECT_EQ(own->autoresizingMask(),
              platform::ui::Autoresizing::WidthSizable | platform::ui::Autoresizing::MinYMargin);
    // In the placeholder's place among its siblings.
    const auto subviews = window.subviews();
    ASSERT_EQ(subviews.size(), 3u);
    EXPECT_EQ(subviews[1], own);
    EXPECT_EQ(controller.viewToSubstitute(), nullptr);
    EXPECT_EQ(controller.wakes, 2);  // once more by its own file, which did nothing
    // The placeholder is deleted later, through the event queue. No event loop runs in the test,
    // so the pending deletions are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(placeholderGuard.isNull());

    // Without a placeholder nothing is loaded or moved.
    PanelController plain;
    plain.awakeFromNib();
    EXPECT_FALSE(plain.isViewLoaded());
    // The registration is shared beyond this test and has to be taken back.
    platform::Nib::unregisterBuilder(QStringLiteral("ChromeViewsTestPanel"));
}

} // namespace
