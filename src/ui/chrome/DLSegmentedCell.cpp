/*
 * Draws a segmented control as one rounded body and fills it segment by segment. frameForSegment
 * adds up the segment widths, innerRectForSegmentFrame cuts the result down to the painted area,
 * and drawSegment puts the content there before the tints and the divider. The content comes from
 * an image provider if one is set, otherwise from the segment's image, otherwise from its label.
 * The providers either draw line cap and join icons from paths or look up named pictures by
 * segment number. The alignment cell has its own drawSegment, which strokes a small path of text
 * lines instead.
 */
#include "ui/chrome/DLSegmentedCell.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/TextLayout.h"
#include "platform/ui/View.h"
#include "ui/chrome/DLControlKitDrawing.h"

#include <array>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Draws the image's best bitmap for the context's scale into `rect` with
// source-atop compositing (it shows only over what the layer holds).
// honourFlipping: upright in a y-down space too; otherwise the bitmap's first
// row goes to the rectangle's max y whatever the space.
void drawSegmentPicture(const platform::Image& image, const Rect& rect, bool honourFlipping)
{
    Context* c = Context::current();
    if (!c)
        return;
    const platform::AffineTransform m = c->ctm();
    // The length of the transformed x unit vector, so a rotation does not change it: a = 2, b = 0
    // and a = 0, b = 2 both give 2. A collapsed matrix gives 0 and falls back to 1.
    const double scale = std::hypot(m.a, m.b);
    const platform::Image::Representation* picture = image.bestRepresentationForScale(scale > 0 ? scale : 1);
    // Without a bitmap nothing is drawn, and the caller is not told.
    if (!picture || picture->bitmap.isNull())
        return;
    c->saveGState();
    c->setBlendMode(platform::BlendMode::SourceAtop);
    if (honourFlipping && DLControlKitIsFlipped(*c)) {
        // Mirrors the space about the rectangle's own middle, so the rectangle keeps its place:
        // between 2 and 21, y 2 changes places with y 21. The translation has to come before the
        // scaling.
        c->translateCTM(0, rect.minY() + rect.maxY());
        c->scaleCTM(1, -1);
    }
    c->drawImage(picture->bitmap, rect);
    c->restoreGState();
}

// ---- cap and join pictures ---------------------------------------------------

// Draws one cap or join picture: the stroke body filled and shaded, then the
// centre line and the two end points, all relative to the icon rectangle.
void drawSegmentIcon(const Rect& frame, const BezierPath& body, const BezierPath& centreLine,
                     std::array<Point, 2> endPoints)
{
    Context* c = Context::current();
    if (!c)
        return;
    const Rect r = DLSegmentIconRect(frame);
    c->saveGState();
    c->beginTransparencyLayer();
    // From here on coordinates count from the icon rectangle's corner, which is why the shapes
    // below can use fixed numbers within 24 by 12.
    c->translateCTM(r.origin.x, r.origin.y);
    DLFillWithGradient(body, DLStyle::segmentIconOffGradient(), 90);
    foundation::drawInnerShadow(body, DLStyle::segmentedIconShadowInnerOff());
    c->setFillColor(Color::blackColor());
    c->setStrokeColor(DLStyle::pointOffColor());
    c->setLineWidth(1);
    c->strokePath(centreLine);
    // Each position is the low corner of a 2 by 2 dot, so its centre lies one unit further in x
    // and y: (4.5, 4.5) is centred on (5.5, 5.5), on the cap icons' centre line.
    for (Point p : endPoints) {
        const BezierPath point = BezierPath::bezierPathWithRoundedRect(Rect(p.x, p.y, 2, 2), 1, 1);
        c->fillPath(point);
        c->strokePath(point);
    }
    c->endTransparencyLayer();
    c->restoreGState();
}

// The round body's radius of 5.5 is half its height, which turns both ends into half circles. The
// line and dot positions are passed in, because they show how far the stroke reaches past its end
// points.
void drawCapIcon(const Rect& frame, bool round, double lineStart, double lineEnd, double pointLeft, double pointRight)
{
    const BezierPath body = round ? BezierPath::bezierPathWithRoundedRect(Rect(0, 0, 24, 11), 5.5, 5.5)
                                  : BezierPath::bezierPathWithRect(Rect(1, 0, 22, 11));
    drawSegmentIcon(frame, body, DLControlKitLine({lineStart, 5.5}, {lineEnd, 5.5}),
                    {Point{pointLeft, 4.5}, Point{pointRight, 4.5}});
}

// The centre line runs along y 4.5 with a leg down to y 11 at each end. The dots are centred on
// (4.5, 4.5) and (19.5, 4.5), the two corners, and are drawn after the line, so they cover the
// places where its three pieces meet.
void drawJoinIcon(const Rect& frame, const BezierPath& body)
{
    BezierPath centre;
    centre.moveToPoint({4.5, 4.5});
    centre.lineToPoint({19.5, 4.5});
    centre.moveToPoint({4.5, 11});
    centre.lineToPoint({4.5, 4.5});
    centre.moveToPoint({19.5, 4.5});
    centre.lineToPoint({19.5, 11});
    drawSegmentIcon(frame, body, centre, {Point{3.5, 3.5}, Point{18.5, 3.5}});
}

// The picture of `index` from a provider's list, 19 × 19 at (x, 2).
void drawListedPicture(std::initializer_list<const char*> getters, unsigned index, double x, bool honourFlipping)
{
    // This also stops a negative segment number, which has become a very large unsigned value on
    // its way here.
    if (index >= getters.size())
        return;
    // A name for which no image is found leaves the segment blank. The y position is fixed, so the
    // picture occupies 2 to 21 wherever the frame lies vertically.
    if (const auto image = DLLooksmith::imageNamed(QString::fromLatin1(getters.begin()[index])))
        drawSegmentPicture(*image, Rect(x, 2, 19, 19), honourFlipping);
}

} // namespace

// ---- the cell -------------------------------------------------------------------------

std::unique_ptr<platform::ui::Cell> DLSegmentedCell::copy() const { return std::make_unique<DLSegmentedCell>(*this); }

// Adds the extra room a segment takes beyond its set width: 4 for the first, 3 for the last and 1
// for those between. Three segments of 30 become 34, 31 and 33. A single segment counts as the
// first and gets 4.
double DLSegmentedCell::widthOfBoundingBoxForSegment(int segment) const
{
    double share = 1;
    if (segment == 0)
        share = 4;
    else if (segment == segmentCount() - 1)
        share = 3;
    return widthForSegment(segment) + share;
}

// Adds up the boxes before the segment, so with those widths and a frame at 0 the segments start
// at 0, 34 and 65. The drawing and the pressed test both rely on this layout.
Rect DLSegmentedCell::frameForSegment(int segment, const Rect& frame) const
{
    double x = frame.origin.x;
    for (int i = 0; i < segment; ++i)
        x += widthOfBoundingBoxForSegment(i);
    return Rect(x, frame.origin.y, widthOfBoundingBoxForSegment(segment), frame.size.height);
}

// Matches the body's height in drawWithFrame: a frame from 0 to 24 gives 1.5 to 20.5 in both. The
// half unit in x puts the right edge, where the divider is stroked, in the middle of a column, for
// example 34.5. The insets here and there must stay equal.
Rect DLSegmentedCell::innerRectForSegmentFrame(const Rect& segmentFrame)
{
    return segmentFrame.insetBy(0, 2.5).offsetBy(0.5, -1);
}

void DLSegmentedCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    Context* c = Context::current();
    if (!c)
        return;
    const Rect body = frame.insetBy(0.5, 2.5).offsetBy(0, -1);
    c->saveGState();
    c->beginTransparencyLayer();
    const BezierPath outline = BezierPath::bezierPathWithRoundedRect(body, 3, 3);
    // The body must be filled before the segments are drawn, since their pictures show only over
    // what the layer already holds.
    DLFillWithGradient(outline, DLLooksmith::inspectorButtonGradient(), 90);
    c->setStrokeColor(DLLooksmith::borderColor());
    c->setLineWidth(1);
    c->strokePath(outline);
    // The border is stroked first, half of it inside the outline. Clipping half a unit further in,
    // with the radius reduced from 3 to 2.5 to match, keeps the segments from painting over it.
    c->clipToPath(BezierPath::bezierPathWithRoundedRect(body.insetBy(0.5, 0.5), 2.5, 2.5));
    for (int i = 0; i < segmentCount(); ++i)
        drawSegment(i, frame, controlView);
    c->endTransparencyLayer();
    c->restoreGState();
}

// Draws the content first and the tints over it, so a pressed or selected segment darkens its
// picture or title as well. The divider comes last and stays untinted.
void DLSegmentedCell::drawSegment(int segment, const Rect& frame, platform::ui::View& controlView)
{
    Context* c = Context::current();
    if (!c)
        return;
    const Rect segmentFrame = frameForSegment(segment, frame);
    const Rect inner = innerRectForSegmentFrame(segmentFrame);
    drawInteriorForSegment(segment, inner);
    c->saveGState();
    // Pressed: only while the pointer stays over the segment.
    if (isHighlighted() && segmentFrame.containsPoint(controlView.mousePosition())) {
        // The pointer is tested against the full segment frame, which is taller than the area
        // tinted here.
        c->setFillColor(Color::colorWithWhite(0, 0.07));
        c->fillRect(inner);
    }
    // Independent of the pressed tint, so a selected segment that is being pressed gets both.
    if (isSelectedForSegment(segment)) {
        c->setFillColor(Color::colorWithWhite(0, 0.2));
        c->fillPath(BezierPath::bezierPathWithRoundedRect(inner, 0, 2.5));
    }
    // The last segment needs no divider, because the body's border closes it.
    if (segment != segmentCount() - 1) {
        c->setLineWidth(1);
        c->setStrokeColor(DLLooksmith::borderColor());
        c->strokePath(DLControlKitLine({inner.maxX(), inner.minY()}, {inner.maxX(), inner.maxY()}));
    }
    c->restoreGState();
}

// Tries the three sources in order and stops at the first that reports true, so a set provider
// hides images and labels for the whole control.
void DLSegmentedCell::drawInteriorForSegment(int segment, const Rect& inner)
{
    if (drawProvidedImageForSegment(segment, inner))
        return;
    if (drawImageForSegment(segment, inner))
        return;
    drawTitleForSegment(segment, inner);
}

bool DLSegmentedCell::drawProvidedImageForSegment(int segment, const Rect& inner)
{
    // The local copy of the pointer keeps the provider alive for the whole call, even if the
    // cell's own one is replaced meanwhile.
    const std::shared_ptr<DLSegmentedCellImageProvider> provider = m_imageProvider;
    if (!provider)
        return false;
    provider->drawImageForSegment(unsigned(segment), isSelectedForSegment(segment), inner);
    // True even when the provider drew nothing. A segment number it does not know therefore stays
    // blank and does not fall back to the label.
    return true;
}

bool DLSegmentedCell::drawImageForSegment(int segment, const Rect& inner)
{
    const std::shared_ptr<platform::Image> image = imageForSegment(segment);
    if (!image)
        return false;
    // The image keeps its own size and is centred, not scaled to fit. One larger than the segment
    // spreads beyond it, up to the body's clip.
    drawSegmentPicture(*image, centeredRectOfSize(image->size(), inner), true);
    return true;
}

// Centres the title but never lets it start left of x 3. The limit is a plain coordinate, not a
// distance from the segment, so it matters for a wide title in the first segment: one 40 wide in a
// space of 34 would start below 0 and is moved to 3. The width stays as it is, so the text then
// reaches further to the right.
Rect DLSegmentedCell::titleRectForSize(Size size, const Rect& inner)
{
    Rect r = centeredRectOfSize(size, inner);
    if (r.origin.x < 3)
        r.origin.x = 3;
    return r;
}

bool DLSegmentedCell::drawTitleForSegment(int segment, const Rect& inner)
{
    const QString label = labelForSegment(segment);
    Context* c = Context::current();
    if (label.isEmpty() || !c)
        return false;
    const platform::Font font = platform::Font::fontForRole(platform::FontRole::ControlContent,
                                                            platform::ui::systemFontSizeForControlSize(controlSize()));
    const Color color = isSelectedForSegment(segment) ? DLLooksmith::staticTextColor() : Color::blackColor();
    const platform::TextLayout layout(label, font, color, platform::ParagraphStyle(), 0);
    const Rect r = titleRectForSize(layout.usedRect().size, inner);
    const bool flipped = DLControlKitIsFlipped(*c);
    // The text is placed by its upper edge, which is the smaller y in a flipped space and the
    // larger one otherwise.
    c->drawText(layout, {r.minX(), flipped ? r.minY() : r.maxY()}, flipped);
    return true;
}

// ---- cap and join providers -----------------------------------------------------------------

Rect DLSegmentIconRect(const Rect& frame) { return centeredRectOfSize(Size{24, 12}, frame).integral().offsetBy(0, 1); }

// The segment order is fixed as butt, round, square, and further segments stay blank. The selected
// flag is passed on, but the three functions ignore it, so the icon looks the same in either
// state.
void DLSegmentedCellLineCapProvider::drawImageForSegment(unsigned segment, bool selected, const Rect& frame)
{
    switch (segment) {
    case 0:
        drawLineCapButtForSelected(selected, frame);
        break;
    case 1:
        drawLineCapRoundForSelected(selected, frame);
        break;
    case 2:
        drawLineCapSquareForSelected(selected, frame);
        break;
    default:
        break;
    }
}

void DLSegmentedCellLineCapProvider::drawLineCapButtForSelected(bool, const Rect& frame)
{
    // The dots are centred at 1.5 and 22.5, right at the ends of a body that runs from 1 to 23: a
    // butt cap stops at the end point.
    drawCapIcon(frame, false, 2, 21, 0.5, 21.5);
}

void DLSegmentedCellLineCapProvider::drawLineCapRoundForSelected(bool, const Rect& frame)
{
    // The dots are centred at 5.5 and 18.5, the centres of the end half circles. The line runs
    // from 7 to 17 and so starts where the dots' strokes end.
    drawCapIcon(frame, true, 7, 17, 4.5, 17.5);
}

void DLSegmentedCellLineCapProvider::drawLineCapSquareForSelected(bool, const Rect& frame)
{
    // The same dots as for the round cap, but in the square-ended body, which reaches 4.5 units
    // past each of them.
    drawCapIcon(frame, false, 7, 17, 4.5, 17.5);
}

// The order here is miter, round, bevel, so the control's segments must be set up in that order.
// Further segments stay blank.
void DLSegmentedCellLineJoinProvider::drawImageForSegment(unsigned segment, bool selected, const Rect& frame)
{
    switch (segment) {
    case 0:
        drawLineJoinMiterForSelected(selected, frame);
        break;
    case 1:
        drawLineJoinRoundForSelected(selected, frame);
        break;
    case 2:
        drawLineJoinBevelForSelected(selected, frame);
        break;
    default:
        break;
    }
}

void DLSegmentedCellLineJoinProvider::drawLineJoinMiterForSelected(bool, const Rect& frame)
{
    // Two legs nine units wide, centred on the centre line's legs at 4.5 and 19.5, with a gap from
    // 9 to 15 between them. The outer corners stay square, as a miter leaves them.
    drawJoinIcon(frame, DLClosedPolygon({{0, 11}, {0, 0}, {24, 0}, {24, 11}, {15, 11}, {15, 8}, {9, 8}, {9, 11}}));
}

void DLSegmentedCellLineJoinProvider::drawLineJoinBevelForSelected(bool, const Rect& frame)
{
    // The miter outline with 6.5 units cut off diagonally at each outer corner.
    drawJoinIcon(frame, DLClosedPolygon({{24, 6.5},
                                         {24, 11},
                                         {15, 11},
                                         {15, 8},
                                         {9, 8},
                                         {9, 11},
                                         {0, 11},
                                         {0, 6.5},
                                         {6.5, 0},
                                         {17.5, 0}}));
}

void DLSegmentedCellLineJoinProvider::drawLineJoinRoundForSelected(bool, const Rect& frame)
{
    BezierPath body;
    // The contour starts partway round the corner at high x and returns there at the end, so that
    // corner is made of the first and the last curve with a short line between them.
    body.moveToPoint({22.38, 1});
    body.curveToPoint({23.99, 5.5}, {24.2, 2.76}, {23.99, 5.5});
    body.lineToPoint({23.99, 11});
    body.lineToPoint({14.99, 11});
    body.lineToPoint({14.99, 8});
    body.lineToPoint({9, 8});
    body.lineToPoint({9, 11});
    body.lineToPoint({0, 11});
    body.lineToPoint({0, 5.5});
    // The other rounded corner, in two curves that meet at (1.31, 1.26).
    body.curveToPoint({1.31, 1.26}, {0, 5.5}, {-0.21, 2.76});
    body.curveToPoint({5.5, 0}, {2.85, -0.26}, {5.5, 0});
    body.lineToPoint({18.49, 0});
    body.curveToPoint({22.68, 1.26}, {18.49, 0}, {21.14, -0.26});
    body.lineToPoint({22.38, 1});
    body.closePath();
    drawJoinIcon(frame, body);
}

// ---- picture providers ---------------------------------------------------------------------

void DLSegmentedCellTextVAlignProvider::drawImageForSegment(unsigned segment, bool, const Rect& frame)
{
    // The offset of 3.5 turns the half unit of an inner rectangle into a whole position: a frame
    // at 34.5 puts the picture at 38.
    drawListedPicture({"imageOfTextAlignTop", "imageOfTextAlignVerticalCenter", "imageOfTextAlignBottom"}, segment,
                      frame.origin.x + 3.5, true);
}

// Rounds the frame's x before adding the margin, so 34.5 becomes 35 and the picture starts at 38.
void DLSegmentedCellTextHAlignProvider::drawImageForSegment(unsigned segment, bool, const Rect& frame)
{
    // Halves round away from zero.
    drawListedPicture({"imageOfTextAlignLeft", "imageOfTextAlignCenter", "imageOfTextAlignRight"}, segment,
                      std::round(frame.origin.x) + 3, false);
}

void DLSegmentedCellScissorsProvider::drawImageForSegment(unsigned segment, bool, const Rect& frame)
{
    // The list order is the segment order: none, vertical, horizontal, both. A frame at 34.5 puts
    // the picture at 36.
    drawListedPicture({"imageOfIconScissorsNone", "imageOfIconScissorsVertical", "imageOfIconScissorsHorizontal",
                       "imageOfIconScissorsVerticalAndHorizontal"},
                      segment, frame.origin.x + 1.5, true);
}

// ---- the alignment cell ---------------------------------------------------------------------

std::unique_ptr<platform::ui::Cell> DLAlignmentSegmentedCell::copy() const
{
    // Needed besides the base class's override, which would return a plain DLSegmentedCell and
    // lose the line glyphs.
    return std::make_unique<DLAlignmentSegmentedCell>(*this);
}

// Builds five lines two units apart, 18 long and centred on the segment. The second and fourth
// differ: a moves their start and b their end. Segment 0 lengthens them by 3 to the right, segment
// 2 by 3 to the left, and segment 1 shortens them by 3 at both ends, to 12. Any other segment
// keeps five equal lines.
BezierPath DLAlignmentSegmentedCell::glyphPathForSegment(int segment, const Rect& segmentFrame)
{
    const Rect r = segmentFrame.integral();
    const double cx = r.origin.x + r.width() / 2;
    // Flooring and adding a half lets a one-unit stroke fill whole rows: a frame from 0 to 24
    // gives lines at 8.5, 10.5 and so on to 16.5.
    const double y0 = std::floor(r.origin.y + r.height() / 2 - 4) + 0.5;
    double a = 0;
    double b = 0;
    switch (segment) {
    case 0:
        b = 3;
        break;
    case 1:
        a = 3;
        b = -3;
        break;
    case 2:
        a = -3;
        break;
    default:
        break;
    }
    BezierPath path;
    for (int k = 0; k < 5; ++k) {
        const double m = (k == 1 || k == 3) ? 1 : 0;
        path.moveToPoint({cx - 9 + a * m, y0 + 2 * k});
        path.lineToPoint({cx + 9 + b * m, y0 + 2 * k});
    }
    return path;
}

// Shows the selection by the glyph's colour alone, with no tint, divider or pressed state.
// Provider, images and labels are not consulted, and the glyph is centred in the full segment
// frame rather than the inner rectangle.
void DLAlignmentSegmentedCell::drawSegment(int segment, const Rect& frame, platform::ui::View&)
{
    Context* c = Context::current();
    if (!c)
        return;
    c->saveGState();
    c->setLineWidth(1);
    c->setStrokeColor(isSelectedForSegment(segment) ? DLStyle::controlWhiteColor()
                                                    : DLStyle::controlHighliteOutlineColor());
    c->strokePath(glyphPathForSegment(segment, frameForSegment(segment, frame)));
    c->restoreGState();
}
