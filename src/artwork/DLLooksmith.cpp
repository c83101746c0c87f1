/*
 * Turns vector drawings into images and finds those images by name. A draw routine paints in
 * design coordinates into the current context; the image builders either run a drawing at once
 * into bitmaps or keep it to run when the image is shown. Name lookup tries the table of
 * argument-less getters first, then parses the name as a call with arguments, reads each argument
 * by its kind letter and passes the values to the matching row's maker. Both lookup tables are
 * built on first use from the parts list and then only read, so the parts must be complete before
 * the first lookup.
 */
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithParts.h"

#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Gradient.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Size;

// Only the size of `rect` affects a scaled result, because the origin comes from `target`. Both
// its sides are divisors, so they must not be zero. A 20 × 20 design in a 40 × 30 target at the
// origin has factors 2 and 1.5: aspect fit gives 30 × 30 at (5, 0), aspect fill gives 40 × 40 at
// (0, −5), which overhangs the target.
Rect DLResizingRect(qint64 resizing, const Rect& rect, const Rect& target)
{
    if (rect == target || target == Rect())
        return rect;
    // Absolute values keep a negative width or height from mirroring the drawing.
    double sx = std::fabs(target.size.width / rect.size.width);
    double sy = std::fabs(target.size.height / rect.size.height);
    switch (static_cast<DLResizingBehavior>(resizing)) {
    case DLResizingBehavior::AspectFit:
        sx = sy = std::min(sx, sy);
        break;
    case DLResizingBehavior::AspectFill:
        sx = sy = std::max(sx, sy);
        break;
    case DLResizingBehavior::Center:
        sx = sy = 1;
        break;
    default:
        break;
    }
    // The factors are positive, so the size must be made positive too. The target can stay as it
    // is: origin plus half its width is its centre even when the width is negative.
    const Rect standard = rect.standardized();
    const Size size{standard.size.width * sx, standard.size.height * sy};
    return Rect(target.origin.x + (target.size.width - size.width) * 0.5,
                target.origin.y + (target.size.height - size.height) * 0.5, size.width, size.height);
}

namespace {

// Balanced save and restore of the current context's graphics state.
class GStateScope {
public:
    explicit GStateScope(Context& context) : m_context(context) { m_context.saveGState(); }
    ~GStateScope() { m_context.restoreGState(); }
    // A copy would restore the state a second time for one save.
    GStateScope(const GStateScope&) = delete;
    GStateScope& operator=(const GStateScope&) = delete;

private:
    Context& m_context;
};

} // namespace

// `draw` must be callable and repeatable, since it runs twice, once per scale. Both runs end
// before this returns, so it may capture the caller's locals by reference.
std::shared_ptr<Image> DLLooksmith::imageDrawnBy(Size size, const std::function<void()>& draw)
{
    auto image = std::make_shared<Image>(size);
    for (const double scale : {1.0, 2.0}) {
        // Rounding up keeps a fractional edge inside the bitmap: 15.5 points become 16 pixels at
        // 1× and 31 at 2×.
        platform::Bitmap bitmap(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)), true);
        bitmap.setColorSpace(platform::ColorSpace::SRGB);
        {
            // Draw routines look for their target in Context::current(), so the bitmap's context
            // is made current around the call. The inner block ends the scope first and then the
            // context, before the bitmap goes to the image.
            auto context = Context::bitmapContext(bitmap, scale);
            Context::Scope current(context.get());
            draw();
            context->finish();
        }
        // Both bitmaps are registered with the same size in points, so they count as two
        // resolutions of one picture, not as two sizes.
        image->addRepresentation(bitmap, size);
    }
    return image;
}

std::shared_ptr<Image> DLLooksmith::imageWithDrawing(Size size, std::function<void()> draw)
{
    // An empty function is turned away here; otherwise it would throw only later, when the image
    // is shown.
    if (!draw)
        return nullptr;
    // `draw` outlives this call inside the handler, so anything it captures by reference must live
    // as long as the image.
    return Image::imageWithDrawingHandler(size, [draw = std::move(draw)](const Rect&) {
        draw();
        return true;
    });
}

namespace {

// Made on each call, like every local colour of the artwork.
Color arrangementBlue()
{
    return Color::colorWithRed(0.085, 0.76, 1.0, 1);
}

// Filled 3 × 3 squares at the given lower-left corners.
void fillArrangementSquares(std::initializer_list<Point> corners)
{
    Context* context = Context::current();
    // Without a current context there is nothing to paint on, and the scope below needs a real
    // object to refer to.
    if (!context)
        return;
    GStateScope state(*context);
    context->setFillColor(arrangementBlue());
    for (const Point& corner : corners)
        context->fillPath(BezierPath::bezierPathWithRect(Rect(corner.x, corner.y, 3, 3)));
}

// Rounds off the corner at `corner` from the current point to `end`.
void cornerTo(BezierPath& path, Point corner, Point end)
{
    // With both control points on the corner, the curve leaves along one edge and arrives along
    // the other, staying closer to the corner than a circular arc. From (17, 0.5) to (17.5, 1)
    // around (17.5, 0.5) its midpoint is (17.4375, 0.5625).
    path.curveToPoint(end, corner, corner);
}

} // namespace

namespace {

// Points of an ellipse from `from` to `to` degrees (counter-clockwise when
// to > from), as line-tos: at the mark's few points a fine polygon is a curve.
void scissorsRingArc(BezierPath& path, Point centre, double rx, double ry, double from, double to)
{
    // The step count is fixed whatever the sweep: 290° gives steps of about 12°. Step 0 is a
    // line-to as well, joining the path's current point to the start of the arc, so the path must
    // already have been started.
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        const double radians = (from + (to - from) * i / kSteps) * M_PI / 180.0;
        path.lineToPoint({centre.x + rx * std::cos(radians), centre.y + ry * std::sin(radians)});
    }
}

BezierPath scissorsHole(Point centre)
{
    // Half-axes of 1.2 and 0.8 inside the ring's 2.11 and 1.59 leave a band about 0.9 wide at the
    // sides and 0.8 at the top and bottom.
    return BezierPath::bezierPathWithOvalInRect(Rect(centre.x - 1.2, centre.y - 0.8, 2.4, 1.6));
}

} // namespace

void DLLooksmith::drawIconScissorsWithCenter(const Point& center, double angle)
{
    Context* context = Context::current();
    if (!context)
        return;
    GStateScope state(*context);
    // Translating before rotating makes the mark turn about `center`; the other order would swing
    // it around the context's origin.
    context->translateCTM(center.x, center.y);
    context->rotateCTM(-angle * M_PI / 180.0);
    // One outline around both blades, handles and rings, traced
    // counter-clockwise from the notch between the blades; the rings' holes
    // are cut out by the even-odd rule.
    const Point upperRing{-4.2, 1.85}, lowerRing{-4.2, -1.88};
    constexpr double kRingRX = 2.11, kRingRY = 1.59;
    BezierPath mark;
    mark.moveToPoint({0.9, 0});
    mark.lineToPoint({5.35, 1.05});
    mark.curveToPoint({0.6, 1.5}, {3.6, 1.6}, {1.8, 1.6});
    mark.lineToPoint({-2.0, 2.1});
    // The arc runs the long way round the ring, from about (−2.22, 2.39) to (−2.84, 0.63). The gap
    // left on the right is where the handle joins; the lower ring mirrors this with 50° to 340°.
    scissorsRingArc(mark, upperRing, kRingRX, kRingRY, 20, 310);
    mark.lineToPoint({-1.8, 0});
    scissorsRingArc(mark, lowerRing, kRingRX, kRingRY, 50, 340);
    mark.lineToPoint({0.6, -1.5});
    mark.curveToPoint({5.35, -1.05}, {1.8, -1.6}, {3.6, -1.6});
    mark.closePath();
    mark.appendBezierPath(scissorsHole(upperRing));
    mark.appendBezierPath(scissorsHole(lowerRing));
    // A point in a hole is enclosed twice, by the outline and by the oval. That even count leaves
    // it empty whichever way the oval is traced.
    mark.setWindingRule(platform::WindingRule::EvenOdd);
    context->setFillColor(Color::blackColor());
    context->fillPath(mark);
}

void DLLooksmith::drawIconArrangeInColumn()
{
    // Three-point squares at a pitch of 4 leave gaps of 1 and a margin of 2 at both ends of the
    // 15-point design: 2–5, 6–9 and 10–13. The row and the grid use the same positions.
    fillArrangementSquares({{6, 2}, {6, 6}, {6, 10}});
}

void DLLooksmith::drawIconArrangeInRow()
{
    fillArrangementSquares({{2, 6}, {6, 6}, {10, 6}});
}

void DLLooksmith::drawIconArrangeInGrid()
{
    fillArrangementSquares({{2, 2}, {6, 2}, {10, 2}, {2, 6}, {6, 6}, {10, 6}, {2, 10}, {6, 10}, {10, 10}});
}

// The parentheses around the size keep its comma from splitting the macro argument; braces alone
// would not.
DL_LOOKSMITH_KEPT_IMAGE(IconArrangeInColumn, (Size{15, 15}))
DL_LOOKSMITH_KEPT_IMAGE(IconArrangeInRow, (Size{15, 15}))
DL_LOOKSMITH_KEPT_IMAGE(IconArrangeInGrid, (Size{15, 15}))

void DLLooksmith::drawTouchBarNewDocumentWithFrame(const Rect& frame, qint64 resizing)
{
    Context* context = Context::current();
    if (!context)
        return;
    GStateScope state(*context);
    const Rect design(0, 0, 20, 20);
    // For a 40 × 30 frame at the origin, aspect fit gives (5, 0, 30, 30): the drawing moves right
    // by 5 and scales by 1.5, line widths included. A zero frame returns the design itself, so it
    // draws unscaled at the origin.
    const Rect resized = DLResizingRect(resizing, design, frame);
    context->translateCTM(resized.origin.x, resized.origin.y);
    context->scaleCTM(resized.size.width / design.size.width, resized.size.height / design.size.height);

    const Color white = Color::whiteColor();
    // The page: corners rounded by half a point, the top-right one folded.
    BezierPath page;
    // Half-point coordinates let the 1-point stroke cover whole points at design size: the left
    // edge at x 2.5 fills 2 to 3.
    page.moveToPoint({3, 0.5});
    page.lineToPoint({17, 0.5});
    cornerTo(page, {17.5, 0.5}, {17.5, 1});
    page.lineToPoint({17.5, 14.5});
    page.lineToPoint({13.5, 19.5});
    page.lineToPoint({3, 19.5});
    cornerTo(page, {2.5, 19.5}, {2.5, 19});
    page.lineToPoint({2.5, 1});
    cornerTo(page, {2.5, 0.5}, {3, 0.5});
    page.closePath();
    // Left open, because the page outline already strokes the diagonal that completes the
    // triangle.
    BezierPath fold;
    fold.moveToPoint({13.5, 19.5});
    fold.lineToPoint({13.5, 14.5});
    fold.lineToPoint({17.5, 14.5});
    context->setStrokeColor(white);
    context->setLineWidth(1);
    context->strokePath(page);
    context->strokePath(fold);
    // The plus sign, centred at (9.75, 8.75).
    context->setFillColor(white);
    context->fillPath(BezierPath::bezierPathWithRect(Rect(9, 5, 1.5, 7.5)));
    context->fillPath(BezierPath::bezierPathWithRect(Rect(6, 8, 7.5, 1.5)));
}

void DLLooksmith::drawTouchBarNewDocument()
{
    // The frame equals the design rectangle, so it comes back unchanged and the resizing value has
    // no effect.
    drawTouchBarNewDocumentWithFrame(Rect(0, 0, 20, 20), qint64(DLResizingBehavior::AspectFit));
}

DL_LOOKSMITH_KEPT_IMAGE(TouchBarNewDocument, (Size{20, 20}))

std::shared_ptr<Image> DLLooksmith::imageNamed(const QString& getterName)
{
    using Getter = std::shared_ptr<Image> (*)();
    static const QHash<QString, Getter> getters = [] {
        QHash<QString, Getter> byName = {
        {QStringLiteral("imageOfIconArrangeInColumn"), &DLLooksmith::imageOfIconArrangeInColumn},
        {QStringLiteral("imageOfIconArrangeInRow"), &DLLooksmith::imageOfIconArrangeInRow},
        {QStringLiteral("imageOfIconArrangeInGrid"), &DLLooksmith::imageOfIconArrangeInGrid},
        {QStringLiteral("imageOfTouchBarNewDocument"), &DLLooksmith::imageOfTouchBarNewDocument},
        {QStringLiteral("imageOfBezierIconSharpPoint"), &DLLooksmith::imageOfBezierIconSharpPoint},
        {QStringLiteral("imageOfBezierIconRoundPoint"), &DLLooksmith::imageOfBezierIconRoundPoint},
        {QStringLiteral("imageOfBezierIconRemovePoint"), &DLLooksmith::imageOfBezierIconRemovePoint},
        {QStringLiteral("imageOfBezierIconDuplicatePoint"), &DLLooksmith::imageOfBezierIconDuplicatePoint},
        {QStringLiteral("imageOfBezierIconMergePoints"), &DLLooksmith::imageOfBezierIconMergePoints},
        {QStringLiteral("imageOfBezierIconRemoveSegment"), &DLLooksmith::imageOfBezierIconRemoveSegment},
        {QStringLiteral("imageOfBezierIconSplitSegment"), &DLLooksmith::imageOfBezierIconSplitSegment},
        {QStringLiteral("imageOfBezierIconExtendPath"), &DLLooksmith::imageOfBezierIconExtendPath},
        };
        // Inserting replaces an entry with the same name, so a part's getter wins over one listed
        // above, and a later part over an earlier one.
        for (const DLLooksmithPart& part : DLLooksmithParts())
            for (const auto& [name, getter] : part.keptGetters)
                byName.insert(QString::fromLatin1(name), getter);
        return byName;
    }();
    // A missing name yields a null pointer and falls through to the form with arguments.
    if (const Getter getter = getters.value(getterName))
        return getter();
    return perCallImageNamed(getterName, perCallGetterTable());
}

const std::vector<DLLooksmith::PerCallGetter>& DLLooksmith::perCallGetterTable()
{
    static const std::vector<PerCallGetter> table = [] {
        std::vector<PerCallGetter> rows;
        // Rows keep the order of the parts. The search takes the first match, so here the earlier
        // of two rows with one name wins.
        for (const DLLooksmithPart& part : DLLooksmithParts())
            rows.insert(rows.end(), part.perCallGetters.begin(), part.perCallGetters.end());
        return rows;
    }();
    return table;
}

namespace {

std::optional<DLLooksmith::GetterArgument> readGetterArgument(QChar kind, const QString& text)
{
    using Color = platform::Color;
    using Gradient = platform::Gradient;
    // A letter outside Latin-1 becomes 0 and ends in the default case, like any unknown kind.
    switch (kind.toLatin1()) {
    case 'c': {
        // Keys are the accessors' own names, matched exactly and with case. tableTextColor is
        // added by hand because it is declared apart from the colour list.
        static const QHash<QString, const Color& (*)()> colors = {
#define DL_COLOR_BY_NAME(name) {QStringLiteral(#name), &DLLooksmith::name},
            DL_LOOKSMITH_COLORS(DL_COLOR_BY_NAME)
#undef DL_COLOR_BY_NAME
            {QStringLiteral("tableTextColor"), &DLLooksmith::tableTextColor},
        };
        if (const auto accessor = colors.value(text))
            return DLLooksmith::GetterArgument(accessor());
        return std::nullopt;
    }
    case 'g': {
        static const QHash<QString, const Gradient& (*)()> gradients = {
#define DL_GRADIENT_BY_NAME(name) {QStringLiteral(#name), &DLLooksmith::name},
            DL_LOOKSMITH_GRADIENTS(DL_GRADIENT_BY_NAME)
#undef DL_GRADIENT_BY_NAME
        };
        // A colour is copied into the argument, but a gradient travels as a pointer, which stays
        // valid because the accessor returns an object kept for the process.
        if (const auto accessor = gradients.value(text))
            return DLLooksmith::GetterArgument(&accessor());
        return std::nullopt;
    }
    case 'b':
        if (text == QLatin1String("YES"))
            return DLLooksmith::GetterArgument(true);
        if (text == QLatin1String("NO"))
            return DLLooksmith::GetterArgument(false);
        return std::nullopt;
    case 'n': {
        bool ok = false;
        const double value = text.toDouble(&ok);
        // Text that parses as an infinity or NaN is refused too.
        if (ok && std::isfinite(value))
            return DLLooksmith::GetterArgument(value);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::shared_ptr<Image> DLLooksmith::perCallImageNamed(const QString& name, const std::vector<PerCallGetter>& table)
{
    const qsizetype open = name.indexOf(QLatin1Char('('));
    // This refuses a name without a parenthesis (−1) or with nothing before it (0). The closing
    // parenthesis also guarantees that the length computed below is not negative.
    if (open <= 0 || !name.endsWith(QLatin1Char(')')))
        return nullptr;
    const QString getterName = name.left(open);
    // For "imageOfLockSmallWithLocked(YES)", `open` is 26 and the size 31, so 3 characters from
    // index 27 give "YES".
    const QString inside = name.mid(open + 1, name.size() - open - 2);
    const auto row = std::find_if(table.begin(), table.end(), [&](const PerCallGetter& getter) {
        return getterName == QLatin1String(getter.name);
    });
    if (row == table.end() || !row->make)
        return nullptr;
    const QString kinds = QString::fromLatin1(row->argumentKinds);
    // Splitting an empty string would give one empty text, so "name()" needs its own case to count
    // as no arguments.
    const QStringList texts = inside.isEmpty() ? QStringList() : inside.split(QLatin1Char(','));
    // Equal counts also keep the kind lookup in the loop within range.
    if (texts.size() != kinds.size())
        return nullptr;
    std::vector<GetterArgument> arguments;
    arguments.reserve(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Trimming allows spaces around the commas. An empty text, as in "a,,b", reads as no kind
        // and so ends in no image.
        auto argument = readGetterArgument(kinds.at(i), texts.at(i).trimmed());
        if (!argument)
            return nullptr;
        arguments.push_back(std::move(*argument));
    }
    // The list is a local, so a maker has to copy what its image will need after this call.
    return row->make(arguments);
}
