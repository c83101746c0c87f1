// The template canvases of a new control desk, kind by kind, and the library
// items (colours, gradient, shadows) all control desks of a document share.
// The canvases draw in y-down coordinates with the origin 15 points inside
// the top-left corner; the keys of specialCanvases are the names the
// generated style class hands the images to the control by.

#include "model/document/DLDesk.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Assert.h"
#include "platform/BezierPath.h"

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

using Item = std::shared_ptr<DLLibraryItem>;

// The library item with the identifier when it is a T, else the one `add` makes.
template <class T, class Add>
std::shared_ptr<T> templateItem(DLDesk& desk, const char* identifier, Add&& add)
{
    // Without a document there is no library to look in or add to, so the result is null and `add`
    // is not called.
    auto document = desk.document();
    if (!document)
        return nullptr;
    DLLibrary& library = *document->library();
    // An item that has the identifier but is not a T fails the cast and is treated as absent.
    // `add` is not given the identifier, only its own display name, so a later call finds the new
    // item again only if the library files it under this identifier. Keep each pair in step, such
    // as "baseColor" with "Base Color".
    if (auto existing = std::dynamic_pointer_cast<T>(library.itemWithIdentifier(QString::fromLatin1(identifier))))
        return existing;
    return add(library);
}

std::shared_ptr<DLColor> templateColor(DLDesk& desk, const char* identifier, const char* name, double red,
                                       double green, double blue, double alpha)
{
    // The lambda may capture by reference because templateItem calls it before returning or not at
    // all. The components are used only when the item is first made: a colour already in the
    // library wins, whatever values are passed here.
    return templateItem<DLColor>(desk, identifier, [&](DLLibrary& library) {
        return library.addColorWithName(QString::fromLatin1(name),
                                        platform::Color::colorWithCalibratedRed(red, green, blue, alpha));
    });
}

// A colour derived from the base colour by the highlight operation.
std::shared_ptr<DLColor> highlightedBaseColor(DLDesk& desk, const char* identifier, const char* name, double amount)
{
    return templateItem<DLColor>(desk, identifier, [&](DLLibrary& library) {
        // Asked for inside the lambda, so the base colour is looked up, or added to the library,
        // only when the derived colour has to be made.
        auto base = desk.iosBaseColor();
        // The base value is just the starting value. The parent, operation and amount set next are
        // what tie the colour to the base colour.
        auto color = library.addColorWithName(QString::fromLatin1(name), base->nsColor());
        color->setParentColor(base);
        color->setOperation(DLColor::Highlight);
        color->setOperationAmount(amount);
        return color;
    });
}

std::shared_ptr<DLShadow> templateShadow(DLDesk& desk, const char* identifier, const char* name, double yOffset,
                                         double opacity)
{
    return templateItem<DLShadow>(desk, identifier, [&](DLLibrary& library) {
        // The template shadows share the library's black and the 2.5; only the vertical offset and
        // the opacity differ between them.
        return library.addShadowWithName(QString::fromLatin1(name), library.blackColor(), 0, yOffset, 2.5, opacity);
    });
}

// Shared by every kind: the canvases, the items and the sets they are put in.
struct Templates {
    // A reference, so a Templates object must not outlive its desk. The setup methods keep it as a
    // local variable.
    DLDesk& desk;
    // Passed wherever a shape takes no fill, stroke, text colour or shadow, so the add methods get
    // a real item and not a null pointer.
    Item none;
    Item white;
    Item gray;
    // Filled by canvas() in call order. The desk learns the keys only when finish() or
    // finishKeepingBoundedSets() hands the list over, so each setup has to end with one of them.
    DLDesk::SpecialCanvases special;

    explicit Templates(DLDesk& d) : desk(d)
    {
        // The document is dereferenced unchecked, so the desk must already belong to one when a
        // setup method creates its Templates.
        const auto& library = desk.document()->library();
        none = library->nullItem();
        white = library->whiteColor();
        gray = library->grayColor();
    }
    std::shared_ptr<DLCanvas> canvas(const char* key, Size size, Point position, double top = 0, double left = 0,
                                     double bottom = 0, double right = 0)
    {
        // This picks the overload with caps even when the caller names none, so the zeros replace
        // the default cap positions.
        auto canvas = desk.addCanvasWithSize(size, position, top, left, bottom, right);
        special.emplace_back(QString::fromLatin1(key), canvas);
        return canvas;
    }
    // Stores the keys; `bound` lists the canvases sharing their caps (by key).
    void finish(std::initializer_list<const char*> bound)
    {
        // Replaces the desk's whole list with the pairs gathered here.
        desk.setSpecialCanvases(special);
        DLDesk::CanvasSet set;
        // A key that matches no gathered canvas is skipped without a report, so a misspelt name
        // merely leaves its canvas out of the group. The names must repeat those given to canvas()
        // exactly.
        for (const char* key : bound)
            for (const auto& [name, canvas] : special)
                if (name == QLatin1String(key))
                    set.insert(canvas);
        // There is at most one group. An empty `bound` list stores no groups at all, not one group
        // with nothing in it, and thereby drops the sets the desk had before.
        desk.setSetsOfBoundedCanvases(set.empty() ? DLDesk::CanvasGroups{} : DLDesk::CanvasGroups{set});
    }
    // Unlike finish({}), this leaves the desk's present sets of bounded canvases as they are.
    void finishKeepingBoundedSets() { desk.setSpecialCanvases(special); }
};

} // namespace

// ---- canvases ----------------------------------------------------------------------------------

std::shared_ptr<DLCanvas> DLDesk::addCanvasWithSize(Size size, Point position)
{
    // The size has to be set before the origin, which is worked out from the canvas height. The
    // canvas joins the desk only after its basic settings are in place.
    auto canvas = DLCanvas::canvasWithDesk(self());
    canvas->setIsFlipped(true);
    canvas->setSize(size);
    canvas->setPosition(position);
    canvas->setUsage(2);
    // For a canvas 60 high this gives (15, 45): the height counts up from the bottom edge, so 45
    // lies 15 below the top.
    canvas->setOrigin(Point{15, canvas->height() - 15});
    canvas->setScissorsMode(3);
    canvas->setDefaultCapPositions();
    addCanvas(canvas);
    return canvas;
}

std::shared_ptr<DLCanvas> DLDesk::addCanvasWithSize(Size size, Point position, double top, double left,
                                                    double bottom, double right)
{
    // The short overload sets default caps and adds the canvas to the desk; the four caps then
    // overwrite those defaults on a canvas that is already part of it.
    auto canvas = addCanvasWithSize(size, position);
    canvas->setCapTopEffectivePosition(top);
    canvas->setCapLeftEffectivePosition(left);
    canvas->setCapBottomEffectivePosition(bottom);
    canvas->setCapRightEffectivePosition(right);
    return canvas;
}

// ---- setup by kind -----------------------------------------------------------------------------

void DLDesk::setupCanvases()
{
    // Values 0 and 1 share the button templates. An unknown value adds no canvases and, once
    // reported, still leaves the switch for the name sync below.
    switch (m_control) {
    case 0:
    case 1: setupCanvasesForUIButton(); break;
    case 2: setupCanvasesForUIStepper(); break;
    case 3: setupCanvasesForUIProgressView(); break;
    case 4: setupCanvasesForUISwitch(); break;
    case 5: setupCanvasesForUISlider(); break;
    case 6: setupCanvasesForUISegmentedControl(); break;
    case 7: setupCanvasesForUITextField(); break;
    case 8: setupCanvasesForUIToolbar(); break;
    case 9: setupCanvasesForUITabBar(); break;
    case 10: setupCanvasesForUINavigationBar(); break;
    case 11: setupCanvasesForUISearchBar(); break;
    case 12: setupCanvasesForUIBarButtonItem(); break;
    case 13: setupCanvasesForUIBarButtonItemBack(); break;
    default:
        platform::softAssertionFailed(QStringLiteral("Unknown Control - cannot setup canvases in desk."));
        break;
    }
    // Has to follow the switch, since the setup methods are what store the special canvases whose
    // names are synced.
    syncNamesOfSpecialCanvasesWithDeskName();
}

void DLDesk::setupCanvasesForUIButton()
{
    Templates t(*this);
    const Item base = iosBaseColor();
    struct Row {
        const char* key;
        double y;
        Item fill, stroke, text;
    };
    // The selected colour is requested twice in the first row: the first request may add it to the
    // library, the second then finds that same item.
    const Row rows[] = {
        {"Selected", 0, iosSelectedColor(), iosSelectedColor(), t.white},
        {"Highlighted", 100, iosHighlightedColor(), base, base},
        {"Normal", 200, t.none, base, base},
    };
    // The half-point inset puts the 1-point stroke on whole points. The rectangle from 0.5 to
    // 105.5 is painted from 0 to 106, which is the canvas width of 136 less a margin of 15 on each
    // side; the height works alike, 30 out of 60.
    for (const Row& row : rows)
        t.canvas(row.key, Size{136, 60}, Point{0, row.y}, 14, 19, 14, 19)
            ->addRectangleWithBounds(Rect(0.5, 0.5, 105, 29), 14, row.fill, row.stroke, 1, row.text, 18);
    t.finish({"Selected", "Highlighted", "Normal"});
}

void DLDesk::setupCanvasesForUIStepper()
{
    // A stepper's images come from the system: nothing to draw.
}

void DLDesk::setupCanvasesForUIProgressView()
{
    Templates t(*this);
    t.canvas("Progress", Size{180, 32}, Point{0, 0})
        ->addRectangleWithBounds(Rect(0, 0, 150, 2), 0, iosBaseColor(), t.none, 1, t.none, 18);
    // The y of 62 is the 32 of the canvas above plus a gap of 30.
    t.canvas("Track", Size{180, 32}, Point{0, 62})
        ->addRectangleWithBounds(Rect(0, 0, 150, 2), 0, iosTrackColor(), t.none, 1, t.none, 18);
    // The empty list clears any bounded sets, so the two canvases keep independent caps.
    t.finish({});
}

void DLDesk::setupCanvasesForUISwitch()
{
    Templates t(*this);
    const Item stroke = iosSwitchStrokeColor();
    const Item knobShadow = iosSwitchKnobShadow();
    auto on = t.canvas("On", Size{81, 61}, Point{0, 0});
    on->addRectangleWithBounds(Rect(0, 0, 51, 31), 20, iosSwitchColor(), t.none, 1, t.none, 18);
    // With its stroke the knob reaches from 22 to 49, 2 points short of the right end at 51. The
    // knob of the Off canvas mirrors this, reaching from 2 to 29.
    on->addOvalWithBounds(Rect(22.5, 2.5, 26, 26), t.white, stroke, 1, knobShadow);
    auto off = t.canvas("Off", Size{81, 61}, Point{0, 91});
    // The inset of 1 makes up for the 2-point stroke: the painted area is 0 to 51 by 0 to 31, the
    // same outline as the strokeless On rectangle.
    off->addRectangleWithBounds(Rect(1, 1, 49, 29), 20, t.white, stroke, 2, t.none, 18);
    off->addOvalWithBounds(Rect(2.5, 2.5, 26, 26), t.white, stroke, 1, knobShadow);
    t.finish({});
}

void DLDesk::setupCanvasesForUISlider()
{
    Templates t(*this);
    const Item knobShadow = iosKnobShadow();
    // The canvas leaves 34 by 34 inside its margins, so the 28-point oval has 3 points free on
    // each side.
    t.canvas("Thumb Normal", Size{64, 64}, Point{11, 0})
        ->addOvalWithBounds(Rect(3, 3, 28, 28), t.white, t.none, 1, knobShadow);
    t.canvas("Thumb Highlighted", Size{64, 64}, Point{105, 0})
        ->addOvalWithBounds(Rect(3, 3, 28, 28), t.gray, t.none, 1, knobShadow);
    t.canvas("Track Minimum", Size{180, 32}, Point{0, 94})
        ->addRectangleWithBounds(Rect(0, 0, 150, 2), 0, iosSelectedColor(), t.none, 1, t.none, 18);
    t.canvas("Track Maximum", Size{180, 32}, Point{0, 156})
        ->addRectangleWithBounds(Rect(0, 0, 150, 2), 0, iosTrackColor(), t.none, 1, t.none, 18);
    // The thumbs and the tracks differ in size, and no group is formed here; sets the desk already
    // has stay in force.
    t.finishKeepingBoundedSets();
}

void DLDesk::setupCanvasesForUISegmentedControl()
{
    Templates t(*this);
    const Item base = iosBaseColor();
    const Item highlighted = iosHighlightedColor();
    // This rectangle has no stroke and fills 195 by 29 itself. The two stroked ones below are 194
    // by 28 at a half-point inset, so all three paint the same outline.
    t.canvas("Selected", Size{225, 59}, Point{0, 0}, 5, 5, 5, 5)
        ->addRectangleWithBounds(Rect(0, 0, 195, 29), 3, base, t.none, 1, t.white, 14);
    t.canvas("Highlighted", Size{225, 59}, Point{0, 99}, 5, 5, 5, 5)
        ->addRectangleWithBounds(Rect(0.5, 0.5, 194, 28), 3, highlighted, base, 1, base, 14);
    t.canvas("Normal", Size{225, 59}, Point{0, 198}, 5, 5, 5, 5)
        ->addRectangleWithBounds(Rect(0.5, 0.5, 194, 28), 3, t.none, base, 1, base, 14);

    // A divider shows the states of the segments on both sides of it.
    enum State { Normal, Selected, Highlighted };
    // Indexed by State, so the order must follow the enum: Normal, Selected, Highlighted.
    const Item fills[] = {t.white, base, highlighted};
    struct Divider {
        const char* key;
        State left, right;
        double x, y;
    };
    // The pairs Selected / Selected and Highlighted / Highlighted have no canvas. The positions
    // form a grid with steps of 99, the canvas size of 59 plus a gap of 40.
    const Divider dividers[] = {
        {"Selected / Normal", Selected, Normal, 265, 198},
        {"Normal / Normal", Normal, Normal, 364, 198},
        {"Normal / Selected", Normal, Selected, 463, 198},
        {"Selected / Highlighted", Selected, Highlighted, 265, 99},
        {"Highlighted / Selected", Highlighted, Selected, 463, 99},
        {"Normal / Highlighted", Normal, Highlighted, 265, 0},
        {"Highlighted / Normal", Highlighted, Normal, 463, 0},
    };
    for (const Divider& divider : dividers) {
        auto canvas = t.canvas(divider.key, Size{59, 59}, Point{divider.x, divider.y}, 0, 14, 0, 13);
        // Overrides the mode that addCanvasWithSize sets, so it must come after the canvas is
        // made.
        canvas->setScissorsMode(0);
        // The two rectangles meet at x = 14.5, where their strokes fall together into one line
        // from 14 to 15. The canvas spans -15 to 44, so the outer strokes, at -16 to -15 and 44 to
        // 45, fall just outside it and only the middle line shows.
        canvas->addRectangleWithBounds(Rect(-15.5, 0.5, 30, 28), 0, fills[divider.left], base, 1, t.none, 14);
        canvas->addRectangleWithBounds(Rect(14.5, 0.5, 30, 28), 0, fills[divider.right], base, 1, t.none, 14);
    }
    // The dividers stay out of the group because their caps, 14 on the left and 13 on the right,
    // differ from the 5 of the segments.
    t.finish({"Normal", "Selected", "Highlighted"});
}

void DLDesk::setupCanvasesForUITextField()
{
    Templates t(*this);
    const Item stroke = iosTextFieldBorderColor();
    const Item black = document()->library()->blackColor();
    t.canvas("Normal", Size{127, 60}, Point{0, 90})
        ->addRectangleWithBounds(Rect(0.5, 0.5, 96, 29), 8, t.white, stroke, 1, black, 14);
    t.canvas("Disabled", Size{127, 60}, Point{0, 0})
        ->addRectangleWithBounds(Rect(0.5, 0.5, 96, 29), 8, iosTextFieldDisabledFillColor(), stroke, 1, black, 14);
    // Both states have the same size and outline, so one group can hold them with common caps.
    t.finish({"Normal", "Disabled"});
}

void DLDesk::setupCanvasesForUIToolbar()
{
    Templates t(*this);
    t.canvas("Background", Size{350, 74}, Point{0, 120})
        ->addRectangleWithBounds(Rect(0, 0, 320, 44), 0, iosToolbarFillColor(), t.none, 0, t.none, 0);
    // Same size as the background, so the two can share their caps; the gradient spans the full
    // height of 44.
    t.canvas("Background Shadow", Size{350, 74}, Point{0, 0})
        ->addRectangleWithBounds(Rect(0, 0, 320, 44), 0, iosToolbarShadowGradient(), t.none, 0, t.none, 0);
    t.finish({"Background", "Background Shadow"});
}

void DLDesk::setupCanvasesForUITabBar()
{
    Templates t(*this);
    t.canvas("Background", Size{350, 79}, Point{0, 120})
        ->addRectangleWithBounds(Rect(0, 0, 320, 49), 0, iosToolbarFillColor(), t.none, 0, t.none, 0);
    // The gradient fills only the last 10 of the 49 points, from y = 39 down. The top cap of 39
    // equals that start, so change the two together.
    t.canvas("Background Shadow", Size{350, 79}, Point{0, 0}, 39, 0, 0, 0)
        ->addRectangleWithBounds(Rect(0, 39, 320, 10), 0, iosToolbarShadowGradient(), t.none, 0, t.none, 0);
    // The caps of 5 are one more than the corner radius of 4.
    t.canvas("Selection Indicator", Size{190, 69}, Point{80, -120}, 5, 5, 5, 5)
        ->addRectangleWithBounds(Rect(0, 0, 160, 39), 4, iosTabBarSelectionColor(), t.none, 0, t.none, 0);
    // The shadow's top cap of 39 is its own, so the canvases are not bound to each other here.
    t.finishKeepingBoundedSets();
}

void DLDesk::setupCanvasesForUINavigationBar()
{
    Templates t(*this);
    t.canvas("Background", Size{350, 79}, Point{0, 120})
        ->addRectangleWithBounds(Rect(0, 0, 320, 49), 0, iosToolbarFillColor(), t.none, 0, t.none, 0);
    t.canvas("Background Shadow", Size{350, 79}, Point{0, 0})
        ->addRectangleWithBounds(Rect(0, 0, 320, 49), 0, iosToolbarShadowGradient(), t.none, 0, t.none, 0);
    // An open path with its tip at the left: two 45-degree strokes of 15 by 15 points meeting at
    // (40.5, 39.5).
    platform::BezierPath chevron;
    chevron.moveToPoint(Point{55.5, 54.5});
    chevron.lineToPoint(Point{40.5, 39.5});
    chevron.lineToPoint(Point{55.5, 24.5});
    chevron.setLineCapStyle(platform::LineCapStyle::Round);
    auto indicator = t.canvas("Back Indicator", Size{110, 79}, Point{360, 120});
    // The white stroke goes in first, underneath. At 7 wide against 5 it leaves a white rim of 1
    // point on each side of the coloured chevron.
    indicator->addBezierPath(chevron, t.none, t.white, 7, t.none);
    indicator->addBezierPath(chevron, t.none, iosTabBarSelectionColor(), 5, t.none);
    // The mask uses the wider stroke, so it covers the white rim of the indicator as well as its
    // coloured middle.
    t.canvas("Back Indicator Mask", Size{110, 79}, Point{360, 0})->addBezierPath(chevron, t.none, t.white, 7, t.none);
    t.finish({"Background", "Background Shadow", "Back Indicator", "Back Indicator Mask"});
}

void DLDesk::setupCanvasesForUISearchBar()
{
    Templates t(*this);
    const Item fill = iosToolbarFillColor();
    const Item base = iosBaseColor();
    const Size wide{350, 74};
    const Size square{74, 74};
    // With a 1-point stroke this paints 7 to 312 across and 7 to 36 down inside the 320 by 44 bar,
    // leaving 7 points free at the left and top and 8 at the right and bottom.
    const Rect field(7.5, 7.5, 304, 28);
    t.canvas("Background", wide, Point{0, 120})
        ->addRectangleWithBounds(Rect(0, 0, 320, 44), 0, fill, t.none, 0, t.none, 0);
    // The wide canvases go up in steps of 104, the height of 74 plus a gap of 30: 120, 16, -88 and
    // so on to the dividers at -504.
    t.canvas("Scope Bar Background", wide, Point{0, 16})
        ->addRectangleWithBounds(Rect(0, 0, 320, 44), 0, fill, t.none, 0, t.none, 0);
    t.canvas("Search Field Background", wide, Point{0, -88})
        ->addRectangleWithBounds(field, 4, t.white, fill, 1, t.none, 0);
    t.canvas("Search Field Background - Disabled", wide, Point{0, -192})
        ->addRectangleWithBounds(field, 4, iosSearchFieldDisabledFillColor(), fill, 1, t.none, 0);
    t.canvas("Scope Button - Normal", wide, Point{0, -296})->addRectangleWithBounds(field, 4, t.white, fill, 1, fill, 18);
    // Swaps the colours of the normal button: the bar colour becomes the fill and white the text.
    t.canvas("Scope Button - Selected", wide, Point{0, -400})
        ->addRectangleWithBounds(field, 4, fill, fill, 1, t.white, 18);

    struct Divider {
        const char* key;
        double x;
        bool leftFilled, rightFilled;
    };
    const Divider dividers[] = {
        {"Normal / Normal", 0, false, false},
        {"Selected / Normal", 138, true, false},
        {"Normal / Selected", 276, false, true},
    };
    // As in the segmented control, the halves meet in the middle, here at x = 22.5, and their
    // outer edges at -19.5 and 64.5 lie beyond the canvas, which spans -15 to 59.
    for (const Divider& divider : dividers) {
        auto canvas = t.canvas(divider.key, square, Point{divider.x, -504});
        canvas->addRectangleWithBounds(Rect(-19.5, 7.5, 42, 29), 0, divider.leftFilled ? base : t.none, base, 1,
                                       t.none, 14);
        // A strokeless bar over the shared edge, 22 to 23 across. It runs from 8 to 36, exactly
        // between the horizontal strokes of the halves at 7 to 8 and 36 to 37.
        canvas->addRectangleWithBounds(Rect(22, 8, 1, 28), 0, base, t.none, 1, t.none, 14);
        canvas->addRectangleWithBounds(Rect(22.5, 7.5, 42, 29), 0, divider.rightFilled ? base : t.none, base, 1,
                                       t.none, 14);
    }

    auto search = t.canvas("Search Icon - Normal", square, Point{380, 120});
    platform::BezierPath handle;
    // The handle starts 4.5 right of and 4.5 below the ring's centre at (20.5, 21.5), about 6.4
    // away. The ring's 2-point stroke reaches out to 6.5, so the two join without a gap.
    handle.moveToPoint(Point{25, 26});
    handle.lineToPoint(Point{28, 29});
    handle.setLineCapStyle(platform::LineCapStyle::Round);
    search->addBezierPath(handle, t.none, t.gray, 3, t.none);
    search->addOvalWithBounds(Rect(15, 16, 11, 11), t.none, t.gray, 2, t.none);

    platform::BezierPath clear;
    // Takes the end point first and then the two control points, the order curveToPoint expects.
    auto curve = [&clear](Point end, Point c1, Point c2) { clear.curveToPoint(end, c1, c2); };
    // The outline of the cross. The control points lie on the lines between the end points, so
    // these curves are in effect straight. It runs from the top right over the top left and bottom
    // left to the bottom right, anticlockwise on screen.
    clear.moveToPoint(Point{24.36, 18.93});
    curve(Point{21.54, 21.76}, Point{24.36, 18.93}, Point{23.0, 20.29});
    curve(Point{18.71, 18.93}, Point{20.07, 20.29}, Point{18.71, 18.93});
    clear.lineToPoint(Point{18.0, 19.64});
    curve(Point{20.83, 22.46}, Point{18.0, 19.64}, Point{19.36, 21.0});
    curve(Point{18.0, 25.29}, Point{19.36, 23.93}, Point{18.0, 25.29});
    clear.lineToPoint(Point{18.71, 26.0});
    curve(Point{21.54, 23.17}, Point{18.71, 26.0}, Point{20.07, 24.64});
    curve(Point{24.36, 26.0}, Point{23.0, 24.64}, Point{24.36, 26.0});
    clear.lineToPoint(Point{25.07, 25.29});
    curve(Point{22.24, 22.46}, Point{25.07, 25.29}, Point{23.71, 23.93});
    curve(Point{25.07, 19.64}, Point{23.71, 21.0}, Point{25.07, 19.64});
    clear.lineToPoint(Point{24.36, 18.93});
    clear.closePath();
    // A second subpath: a circle of radius 7.5 around (21.5, 22.5), made of four quarter arcs that
    // start on the diagonals. It runs clockwise, against the cross, so the cross stays a hole in
    // the disc under the nonzero as well as the even-odd rule. Reversing just one of them would
    // fill the cross in under the nonzero rule.
    clear.moveToPoint(Point{26.8, 17.2});
    curve(Point{26.8, 27.8}, Point{29.73, 20.13}, Point{29.73, 24.87});
    curve(Point{16.2, 27.8}, Point{23.87, 30.73}, Point{19.13, 30.73});
    curve(Point{16.2, 17.2}, Point{13.27, 24.87}, Point{13.27, 20.13});
    curve(Point{26.8, 17.2}, Point{19.13, 14.27}, Point{23.87, 14.27});
    clear.closePath();
    t.canvas("Clear Icon - Normal", square, Point{484, 120})->addBezierPath(clear, t.gray, t.none, 0, t.none);

    // Every canvas of this kind is in the one group, the icons and dividers included. A canvas
    // added above joins it only if its key is repeated here.
    t.finish({"Background", "Scope Bar Background", "Search Field Background", "Search Field Background - Disabled",
              "Scope Button - Normal", "Scope Button - Selected", "Normal / Normal", "Selected / Normal",
              "Normal / Selected", "Search Icon - Normal", "Clear Icon - Normal"});
}

void DLDesk::setupCanvasesForUIBarButtonItem()
{
    Templates t(*this);
    const Item base = iosBaseColor();
    // The painted area is 44 wide but runs from 4 to 40 of the 44 points of height. The top and
    // bottom caps of 9 are those 4 blank points plus the 5 used at the sides.
    t.canvas("Highlighted", Size{74, 74}, Point{0, 0}, 9, 5, 9, 5)
        ->addRectangleWithBounds(Rect(0.5, 4.5, 43, 35), 4, iosHighlightedColor(), base, 1, base, 18);
    t.canvas("Normal", Size{74, 74}, Point{0, 100}, 9, 5, 9, 5)
        ->addRectangleWithBounds(Rect(0.5, 4.5, 43, 35), 4, base, base, 1, t.white, 18);
    t.finish({"Highlighted", "Normal"});
}

void DLDesk::setupCanvasesForUIBarButtonItemBack()
{
    // The back button starts with the same canvases, keys and caps as the plain item, so a change
    // there alters both kinds.
    setupCanvasesForUIBarButtonItem();
}

// ---- shared library items ----------------------------------------------------------------------

std::shared_ptr<DLColor> DLDesk::iosBaseColor()
{
    // The highlighted and selected colours take this item as their parent, and most control kinds
    // draw with it directly or through them.
    return templateColor(*this, "baseColor", "Base Color", 0.031, 0.478, 1.0, 1.0);
}

std::shared_ptr<DLColor> DLDesk::iosHighlightedColor()
{
    // Made from the base colour with an amount of 0.6; the selected colour differs only in its
    // identifier, name and amount of 0.2.
    return highlightedBaseColor(*this, "highlightedColor", "Highlighted Color", 0.6);
}

std::shared_ptr<DLColor> DLDesk::iosSelectedColor()
{
    return highlightedBaseColor(*this, "selectedColor", "Selected Color", 0.2);
}

std::shared_ptr<DLColor> DLDesk::iosTrackColor()
{
    return templateColor(*this, "trackColor", "Track Color", 0.718, 0.718, 0.718, 1.0);
}

std::shared_ptr<DLShadow> DLDesk::iosKnobShadow()
{
    // Kept as an item apart from the switch's knob shadow, so the slider thumbs and the switch can
    // be adjusted separately.
    return templateShadow(*this, "knobShadow", "Knob Shadow", -1, 0.3);
}

std::shared_ptr<DLColor> DLDesk::iosSwitchColor()
{
    return templateColor(*this, "switchColor", "Switch Color", 0.251, 0.816, 0.31, 1.0);
}

std::shared_ptr<DLColor> DLDesk::iosSwitchStrokeColor()
{
    return templateColor(*this, "switchStrokeColor", "Switch Stroke Color", 0.866, 0.866, 0.866, 1.0);
}

std::shared_ptr<DLShadow> DLDesk::iosSwitchKnobShadow()
{
    return templateShadow(*this, "switchKnobShadow", "Switch Knob Shadow", -4, 0.25);
}

std::shared_ptr<DLColor> DLDesk::iosTextFieldBorderColor()
{
    return templateColor(*this, "textfieldStrokeColor", "Textfield Stroke Color", 0.75, 0.75, 0.75, 1.0);
}

std::shared_ptr<DLColor> DLDesk::iosTextFieldDisabledFillColor()
{
    return templateColor(*this, "textfieldDisabledFillColor", "Textfield Disabled Fill Color", 0.98, 0.98, 0.98,
                         1.0);
}

std::shared_ptr<DLColor> DLDesk::iosToolbarFillColor()
{
    // Also the border colour of the search fields and scope buttons, and the text colour of the
    // normal scope button, not just a bar fill.
    return templateColor(*this, "toolbarFillColor", "Toolbar Fill Color", 0.502, 0.749, 0.992, 1.0);
}

std::shared_ptr<DLColor> DLDesk::iosSearchFieldDisabledFillColor()
{
    return templateColor(*this, "searchFieldDisabledColor", "Search Field Disabled Color", 0.825, 0.913, 1.0, 1.0);
}

std::shared_ptr<DLColor> DLDesk::iosToolbarShadowGradientTopColor()
{
    // Black with zero alpha, so the gradient fades by opacity alone and its hue stays the same
    // from end to end.
    return templateColor(*this, "toolbarShadowGradientTopColor", "Toolbar Shadow Gradient Top Color", 0, 0, 0, 0);
}

std::shared_ptr<DLColor> DLDesk::iosToolbarShadowGradientBottomColor()
{
    return templateColor(*this, "toolbarShadowGradientBottomColor", "Toolbar Shadow Gradient Bottom Color", 0, 0, 0,
                         0.6);
}

std::shared_ptr<DLGradient> DLDesk::iosToolbarShadowGradient()
{
    // The end colours are looked up or made only when the gradient itself is missing; an existing
    // gradient is returned with the colours it has.
    return templateItem<DLGradient>(*this, "toolbarShadowGradient", [this](DLLibrary& library) {
        const Item top = iosToolbarShadowGradientTopColor();
        const Item bottom = iosToolbarShadowGradientBottomColor();
        // Colours and positions pair up by index: the clear top colour at 0.0, the 0.6 black at
        // 1.0.
        return library.addGradientWithName(QStringLiteral("Toolbar Shadow Gradient"), {top, bottom}, {0.0, 1.0});
    });
}

std::shared_ptr<DLColor> DLDesk::iosTabBarSelectionColor()
{
    // Shared by the tab bar's selection indicator and the coloured chevron of the navigation bar,
    // so editing the item recolours both.
    return templateColor(*this, "tabBarSelectionColor", "TabBar Selection Color", 0.256, 0.663, 1.0, 1.0);
}
