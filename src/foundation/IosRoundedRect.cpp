/*
 * Builds the outline by interpreting small tables of text. Each variant pairs a plain outline with
 * one replacement block per corner; appendVariant walks the plain outline and, at an element owned
 * by a rounded corner, appends that corner's block instead. Every element goes through
 * appendElement, which turns its terms into numbers with coordinate, using a Frame worked out once
 * per outline. addIosRoundedRect just compares the sides with the radius to choose the variant. No
 * state is kept between calls.
 */
#include "foundation/IosRoundedRect.h"

#include "platform/Assert.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace foundation {

namespace {

// Where the clamped radius stops: a full corner takes 1.52866483·s of a side.
constexpr double kCornerExtent = 1.52866483;
// A side longer than this many radii holds two full corners.
constexpr double kFullSideFactor = 3.0573299;

using Table = std::span<const char* const>;
// The span takes its length from the array, so a block can gain or lose a line with no count to
// update.
#define TABLE(array) Table(array)

// One variant: its base outline, which element of the base each corner owns
// (top-right, bottom-right, bottom-left, top-left), and the block that
// replaces that element when the corner is rounded.
struct VariantTable {
    Table base;
    // Indexes into base, in the corner order that rounded and appendVariant's flags share; a
    // change of order must be made in all three. In kVariant1 the top-right corner owns element 1,
    // "L maxX maxY".
    int plainElement[4];
    Table rounded[4];
};

// Each element is written as in the outline's description: "M x y" (move),
// "L x y" (line) or "C x y x1 y1 x2 y2" (curve to (x, y) with its control
// points). A coordinate is an edge name (minX, midX, maxX, minY, midY, maxY),
// optionally followed by a signed multiple of the clamped radius ("s") or of
// the unclamped radius ("r"): "maxX-1.52866471s". The constants are exact and
// used as written.

// ---- variant 1
const char* const kBase1[] = {
    "M minX+1.52866483s maxY",
    "L maxX maxY",
    "L maxX minY",
    "L minX minY",
    "L minX maxY",
};
// Leaves the top edge 1.52866471s before the corner and joins the right side 1.52866483s below it:
// with s = 10 about 15.29 each way, where a quarter circle would take 10.
const char* const kTopright1[] = {
    "L maxX-1.52866471s maxY",
    "C maxX-0.66993427s maxY-0.065496s maxX-1.08849323s maxY maxX-0.86840689s maxY",
    "L maxX-0.63149399s maxY-0.074911s",
    "C maxX-0.07491176s maxY-0.63149399s maxX-0.37282392s maxY-0.16905899s maxX-0.16906013s maxY-0.37282401s",
    "C maxX maxY-1.52866483s maxX maxY-0.86840701s maxX maxY-1.08849299s",
};
// The outline runs clockwise, so this block comes down the right side and leaves along the bottom.
// Its opening line draws the straight part of the side, whether the corner before it was rounded
// or square.
const char* const kBottomright1[] = {
    "L maxX minY+1.52866471s",
    "C maxX-0.06549569s minY+0.66993493s maxX minY+1.08849323s maxX minY+0.86840689s",
    "L maxX-0.07491111s minY+0.63149399s",
    "C maxX-0.63149399s minY+0.07491111s maxX-0.16905883s minY+0.37282392s maxX-0.37282392s minY+0.16905883s",
    "C maxX-1.52866471s minY maxX-0.86840689s minY maxX-1.08849323s minY",
};
const char* const kBottomleft1[] = {
    "L minX+1.52866483s minY",
    "C minX+0.66993397s minY+0.06549569s minX+1.08849299s minY minX+0.86840701s minY",
    "L minX+0.63149399s minY+0.07491111s",
    "C minX+0.074911s minY+0.63149399s minX+0.37282401s minY+0.16905883s minX+0.16906001s minY+0.37282392s",
    "C minX minY+1.52866471s minX minY+0.86840689s minX minY+1.08849323s",
};
// Ends on the base's move-to point, so closing the path adds no length. When this corner is
// square, the base stops at (minX, maxY) and the close draws the piece of top edge back to the
// start.
const char* const kTopleft1[] = {
    "L minX maxY-1.52866483s",
    "C minX+0.065496s maxY-0.66993397s minX maxY-1.08849299s minX maxY-0.86840701s",
    "L minX+0.074911s maxY-0.63149399s",
    "C minX+0.63149399s maxY-0.074911s minX+0.16906001s maxY-0.37282401s minX+0.37282401s maxY-0.16906001s",
    "C minX+1.52866483s maxY minX+0.86840701s maxY minX+1.08849299s maxY",
};
// addIosRoundedRect picks this variant when both sides exceed 3.0573299r. Half the shorter side
// divided by 1.52866483 is then more than r, so s equals r.
const VariantTable kVariant1 = {TABLE(kBase1), {1, 2, 3, 4},
    {TABLE(kTopright1), TABLE(kBottomright1), TABLE(kBottomleft1), TABLE(kTopleft1)}};

// ---- variant 2a
const char* const kBase2a[] = {
    "M minX+2.00593972s maxY",
    "L maxX maxY",
    "L maxX midY",
    "L maxX minY",
    "L minX minY",
    "L minX midY",
    "L minX maxY",
};
// The height is the short side here and decides s. For W = 200, H = 40, r = 20: s = 20 /
// 1.52866483 = 13.08, and the curves end at the middle of the right side, while the straight top
// edge stops 1.52866483r = 30.57 from the corner.
const char* const kTopright2a[] = {
    "L maxX-1.52866483r maxY",
    "C maxX-0.99544263s maxY-0.10012127s maxX-1.63527834s maxY maxX-1.2988404s maxY",
    "L maxX-0.93667978s maxY-0.11451437s",
    "C maxX-0.00000051s maxY-1.45223188s maxX-0.37430558s maxY-0.31920183s maxX-0.00000051s maxY-0.85376567s",
    "C maxX midY maxX midY maxX midY",
};
// The first curve has its end and both control points at the middle of the right side, where the
// pen already is, so it draws nothing.
const char* const kBottomright2a[] = {
    "C maxX midY maxX midY maxX midY",
    "L maxX minY+1.45223165s",
    "C maxX-0.93667978s minY+0.11451438s maxX minY+0.85376561s maxX-0.37430558s minY+0.31920174s",
    "C maxX-2.30815363s minY maxX-1.2988404s minY maxX-1.63527834s minY",
    "L minX+1.52866483r minY",
};
const char* const kBottomleft2a[] = {
    "C minX+0.99544257s minY+0.10012124s minX+1.63527822s minY minX+1.2988404s minY",
    "L minX+0.93667972s minY+0.11451438s",
    "C minX-0.00000001s minY+1.45223176s minX+0.37430549s minY+0.31920174s minX-0.00000007s minY+0.85376561s",
    "C minX midY minX midY minX midY",
};
const char* const kTopleft2a[] = {
    "C minX midY minX midY minX midY",
    "L minX-0.00000001s maxY-1.45223153s",
    "C minX+0.93667978s maxY-0.11451436s minX+0.00000004s maxY-0.85376537s minX+0.37430561s maxY-0.31920177s",
    "C minX+2.30815363s maxY minX+1.2988404s maxY minX+1.63527822s maxY",
    "L minX+1.52866483r maxY",
    "L minX+2.00593972s maxY",
};
// Elements 2 and 5, the middles of the right and left sides, belong to no corner and are drawn
// whichever corners are rounded. The blocks start or end at these points.
const VariantTable kVariant2a = {TABLE(kBase2a), {1, 3, 4, 6},
    {TABLE(kTopright2a), TABLE(kBottomright2a), TABLE(kBottomleft2a), TABLE(kTopleft2a)}};

// ---- variant 2b
const char* const kBase2b[] = {
    "M midX maxY",
    "L midX maxY",
    "L maxX maxY",
    "L maxX minY",
    "L midX minY",
    "L minX minY",
    "L minX maxY",
};
// The width is the short side here, so the blocks meet at midX on the top and bottom edges. For W
// = 40, H = 200, r = 20, s is again 13.08 and the last curve ends 2.30815387s = 30.20 below the
// top.
const char* const kTopright2b[] = {
    "C midX maxY midX maxY midX maxY",
    "L maxX-1.45223153s maxY",
    "C maxX-0.11451442s maxY-0.93667936s maxX-0.85376573s maxY-0.00000001s maxX-0.31920189s maxY-0.37430537s",
    "C maxX maxY-2.30815387s maxX maxY-1.2988404s maxX maxY-1.63527822s",
};
const char* const kBottomright2b[] = {
    "L maxX minY+1.52866483r",
    "C maxX-0.10012137s minY+0.99544269s maxX minY+1.63527822s maxX minY+1.29884028s",
    "L maxX-0.11451442s minY+0.93667972s",
    "C maxX-1.45223165s minY maxX-0.31920189s minY+0.37430552s maxX-0.85376549s minY",
    "C midX minY midX minY midX minY",
};
const char* const kBottomleft2b[] = {
    "C midX minY midX minY midX minY",
    "L minX+1.45223141s minY",
    "C minX+0.11451446s minY+0.93667972s minX+0.85376543s minY minX+0.31920192s minY+0.37430552s",
    "C minX minY+2.30815387s minX minY+1.29884028s minX minY+1.63527822s",
};
// Its first line runs up the left side to where the corner's curve starts,
// 1.52866483r below the top, as the bottom-right block's starts 1.52866483r
// above the bottom: the two corners are each other turned half a turn.
const char* const kTopleft2b[] = {
    "L minX maxY-1.52866483r",
    "C minX+0.10012126s maxY-0.99544257s minX maxY-1.63527822s minX maxY-1.2988404s",
    "L minX+0.11451443s maxY-0.93667966s",
    "C minX+1.45223153s maxY minX+0.31920189s maxY-0.37430552s minX+0.85376549s maxY",
    "C midX maxY midX maxY midX maxY",
    "L midX maxY",
};
const VariantTable kVariant2b = {TABLE(kBase2b), {2, 3, 5, 6},
    {TABLE(kTopright2b), TABLE(kBottomright2b), TABLE(kBottomleft2b), TABLE(kTopleft2b)}};

// ---- variant 3a
const char* const kBase3a[] = {
    "M midX maxY",
    "L midX maxY",
    "L maxX maxY",
    "L maxX midY",
    "L maxX minY",
    "L minX minY",
    "L minX maxY",
};
// Both sides are short and the width is the shorter, so 1.52866483s is half the width and one real
// curve makes the corner. For W = 30, H = 40, r = 20, s is 9.81 and that curve ends 15 below the
// top. The two curves after it move the pen by less than a millionth of s.
const char* const kTopright3a[] = {
    "C midX maxY midX maxY midX maxY",
    "L midX maxY",
    "C maxX maxY-1.52866483s maxX-0.68440646s maxY-0.00000001s maxX maxY-0.68440658s",
    "C maxX maxY-1.52866507s maxX maxY-1.52866495s maxX maxY-1.52866495s",
    "C maxX maxY-1.52866483s maxX maxY-1.52866483s maxX maxY-1.52866483s",
};
const char* const kBottomright3a[] = {
    "C maxX minY+1.52866471s maxX minY+1.52866471s maxX minY+1.52866471s",
    "L maxX minY+1.52866471s",
    "C midX minY maxX minY+0.68440646s maxX-0.68440646s minY",
    "C midX minY midX minY midX minY",
    "C midX minY midX minY midX minY",
};
const char* const kBottomleft3a[] = {
    "L midX minY",
    "C midX minY midX minY midX minY",
    "L midX minY",
    "C minX minY+1.52866471s minX+0.68440646s minY minX-0.00000004s minY+0.68440646s",
    "C minX minY+1.52866495s minX minY+1.52866471s minX minY+1.52866495s",
    "C minX minY+1.52866471s minX minY+1.52866471s minX minY+1.52866471s",
};
const char* const kTopleft3a[] = {
    "L minX midY",
    "C minX maxY-1.52866483s minX maxY-1.52866483s minX maxY-1.52866483s",
    "L minX maxY-1.52866471s",
    "C midX maxY minX+0.00000007s maxY-0.68440652s minX+0.68440658s maxY+0.00000001s",
    "C midX maxY midX maxY midX maxY",
    "L midX maxY",
};
// Element 3, the middle of the right side, belongs to no corner. It draws the straight stretch
// below the top-right curve, from 15 to 20 below the top in a 30 × 40 rect.
const VariantTable kVariant3a = {TABLE(kBase3a), {2, 4, 5, 6},
    {TABLE(kTopright3a), TABLE(kBottomright3a), TABLE(kBottomleft3a), TABLE(kTopleft3a)}};

// ---- variant 3b
const char* const kBase3b[] = {
    "M midX maxY",
    "L maxX maxY",
    "L maxX minY",
    "L minX minY",
    "L minX maxY",
};
// A curve whose control points both lie on its end point is a straight line, so the second element
// just extends the top edge. For W = 50, H = 40, r = 20 it covers the 5 points between midX and a
// corner 20 wide; the fourth element then turns the corner down to midY.
const char* const kTopright3b[] = {
    "L midX maxY",
    "C maxX-1.52866495s maxY maxX-1.52866495s maxY maxX-1.52866495s maxY",
    "L maxX-1.52866495s maxY",
    "C maxX midY maxX-0.68440676s maxY-0.00000001s maxX maxY-0.68440658s",
    "C maxX midY maxX midY maxX midY",
    "C maxX midY maxX midY maxX midY",
    "L maxX midY",
    "C maxX midY maxX midY maxX midY",
};
const char* const kBottomright3b[] = {
    "L maxX midY",
    "C maxX-1.52866495s minY maxX minY+0.68440652s maxX-0.68440676s minY",
    "C maxX-1.52866495s minY maxX-1.52866495s minY maxX-1.52866495s minY",
    "C maxX-1.52866495s minY maxX-1.52866495s minY maxX-1.52866495s minY",
};
const char* const kBottomleft3b[] = {
    "L midX minY",
    "C minX+1.52866483s minY minX+1.52866483s minY minX+1.52866483s minY",
    "L minX+1.52866471s minY",
    "C minX midY minX+0.68440646s minY minX-0.00000004s minY+0.68440676s",
    "C minX midY minX midY minX midY",
    "C minX midY minX midY minX midY",
    "L minX midY",
    "C minX midY minX midY minX midY",
};
const char* const kTopleft3b[] = {
    "L minX midY",
    "C minX+1.52866483s maxY minX+0.00000007s maxY-0.68440652s minX+0.68440664s maxY+0.00000001s",
    "C minX+1.52866483s maxY minX+1.52866483s maxY minX+1.52866483s maxY",
    "L midX maxY",
};
// Every element after the move-to belongs to a corner here, so the blocks bring the middles of the
// sides themselves. A square whose sides are short also uses this variant, since H > W fails.
const VariantTable kVariant3b = {TABLE(kBase3b), {1, 2, 3, 4},
    {TABLE(kTopright3b), TABLE(kBottomright3b), TABLE(kBottomleft3b), TABLE(kTopleft3b)}};

#undef TABLE

// All that a term can refer to, computed once per outline. appendVariant fills it by position, so
// the order of the fields matters.
struct Frame {
    double minX, midX, maxX, minY, midY, maxY;
    double s; // clamped radius
    double r; // radius as given
};

// Finds the edge by its prefix, then reads a sign, a factor and a one-letter unit. With maxX = 100
// and s = 10, "maxX-1.52866471s" gives 100 - 15.2866471 = 84.7133529.
double coordinate(std::string_view term, const Frame& f)
{
    static constexpr struct {
        const char* name;
        double Frame::*edge;
    } kEdges[] = {{"minX", &Frame::minX}, {"midX", &Frame::midX}, {"maxX", &Frame::maxX},
                  {"minY", &Frame::minY}, {"midY", &Frame::midY}, {"maxY", &Frame::maxY}};
    for (const auto& edge : kEdges) {
        if (!term.starts_with(edge.name))
            continue;
        double value = f.*edge.edge;
        std::string_view rest = term.substr(std::strlen(edge.name));
        if (rest.empty())
            return value;
        const bool negative = rest.front() == '-';
        // from_chars accepts no leading plus, so the sign is read separately and cut off. It also
        // ignores the locale, so the decimal point is read the same everywhere.
        rest.remove_prefix(1);
        double k = 0;
        // The range stops one character early to leave out the unit letter. The number must fill
        // it exactly, or the term is malformed.
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size() - 1, k);
        DL_PRECONDITION(ec == std::errc() && end == rest.data() + rest.size() - 1);
        const double unit = rest.back() == 'r' ? f.r : f.s;
        return negative ? value - k * unit : value + k * unit;
    }
    DL_PRECONDITION(false && "unknown edge");
    return 0;
}

// Collects up to six terms in written order: "L maxX minY" fills the first two values, a curve
// fills all six with its end point first.
void appendElement(BezierPath& path, const char* element, const Frame& f)
{
    std::string_view text(element);
    const char type = text.front();
    double values[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    text.remove_prefix(1);
    while (!text.empty() && count < 6) {
        // A search that finds nothing returns npos; min turns that into the text's length, because
        // remove_prefix past the end is undefined.
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
        const size_t end = std::min(text.find(' '), text.size());
        if (end == 0)
            break;
        values[count++] = coordinate(text.substr(0, end), f);
        text.remove_prefix(end);
    }
    const Point p{values[0], values[1]};
    switch (type) {
    case 'M':
        path.moveToPoint(p);
        break;
    case 'L':
        path.lineToPoint(p);
        break;
    // Any letter other than M and L is drawn as a curve, so a new kind of element needs its own
    // case above.
    default:
        path.curveToPoint(p, Point{values[2], values[3]}, Point{values[4], values[5]});
        break;
    }
}

void appendVariant(BezierPath& path, const VariantTable& table, const Rect& rect, double radius,
                   const bool rounded[4])
{
    const double w = rect.size.width, h = rect.size.height;
    const double minX = rect.origin.x, minY = rect.origin.y;
    const Frame f{minX, minX + w * 0.5, minX + w, minY, minY + h * 0.5, minY + h,
                  std::min(radius, std::min(w, h) * 0.5 / kCornerExtent), radius};
    for (int i = 0; i < int(table.base.size()); ++i) {
        // For an element that no corner owns, such as the move-to, find returns the end and corner
        // becomes 4.
        const int corner = int(std::find(std::begin(table.plainElement), std::end(table.plainElement), i)
                               - std::begin(table.plainElement));
        // The bound is tested first because rounded has four entries. With just the top right
        // rounded, variant 1 gives nine elements before the close: four of its five plain ones and
        // the block's five.
        if (corner < 4 && rounded[corner]) {
            for (const char* element : table.rounded[corner])
                appendElement(path, element, f);
        } else {
            appendElement(path, table.base[size_t(i)], f);
        }
    }
    path.closePath();
}

} // namespace

// Pastes the suffix onto both names, so each variant needs a table named kVariant plus that
// suffix.
#define DL_ROUNDED_RECT_VARIANT(suffix)                                                                      \
    void addIosRoundedRect##suffix(BezierPath& path, const Rect& rect, double cornerRadius, bool topRight,     \
                                   bool bottomRight, bool bottomLeft, bool topLeft)                          \
    {                                                                                                         \
        const bool rounded[4] = {topRight, bottomRight, bottomLeft, topLeft};                                 \
        appendVariant(path, kVariant##suffix, rect, cornerRadius, rounded);                                   \
    }
DL_ROUNDED_RECT_VARIANT(1)
DL_ROUNDED_RECT_VARIANT(2a)
DL_ROUNDED_RECT_VARIANT(2b)
DL_ROUNDED_RECT_VARIANT(3a)
DL_ROUNDED_RECT_VARIANT(3b)
#undef DL_ROUNDED_RECT_VARIANT

void addIosRoundedRect(BezierPath& path, const Rect& rect, double cornerRadius, bool topRight, bool bottomRight,
                       bool bottomLeft, bool topLeft)
{
    // At radius 10 the limit is 30.57: a 100 × 40 rect gets variant 1, 100 × 30 gets 2a and 30 ×
    // 30 gets 3b. A side exactly at the limit counts as short. Radius 0 makes s 0 too, so variant
    // 1's corner points fall on the corners and the outline is the plain rectangle.
    const double full = kFullSideFactor * cornerRadius;
    const double w = rect.size.width, h = rect.size.height;
    if (w > full && h > full)
        addIosRoundedRect1(path, rect, cornerRadius, topRight, bottomRight, bottomLeft, topLeft);
    else if (w > full)
        addIosRoundedRect2a(path, rect, cornerRadius, topRight, bottomRight, bottomLeft, topLeft);
    else if (h > full)
        addIosRoundedRect2b(path, rect, cornerRadius, topRight, bottomRight, bottomLeft, topLeft);
    else if (h > w)
        addIosRoundedRect3a(path, rect, cornerRadius, topRight, bottomRight, bottomLeft, topLeft);
    else
        addIosRoundedRect3b(path, rect, cornerRadius, topRight, bottomRight, bottomLeft, topLeft);
}

BezierPath bezierPathWithIosRoundedRect(const Rect& rect, double cornerRadius, bool topRight, bool bottomRight,
                                        bool bottomLeft, bool topLeft)
{
    BezierPath path;
    addIosRoundedRect(path, rect, cornerRadius, topRight, bottomRight, bottomLeft, topLeft);
    return path;
}

BezierPath bezierPathWithIosRoundedRect(const Rect& rect, double cornerRadius)
{
    return bezierPathWithIosRoundedRect(rect, cornerRadius, true, true, true, true);
}

} // namespace foundation
