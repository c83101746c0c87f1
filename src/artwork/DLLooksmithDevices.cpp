// The application icon and its parts (the numeral, the signatures), the
// older page icon, and the drawing-table rows of live preview's device
// pictures.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLArtworkShapes.h"
#include "artwork/DLFlickstageIcons.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithParts.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"

#include <QString>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

using platform::BezierPath;
using platform::Color;
using platform::Context;
using platform::Gradient;
using platform::Point;
using platform::Rect;
using platform::Shadow;

namespace {

// Paints a canvas on an easel from back to front: floor shadow, canvas with the artwork clipped to
// it, ledge, clamp, mast and legs. Later shapes cover earlier ones, so the order of the calls is
// part of the picture. The numeral and the signatures have design sizes of their own, and the icon
// embeds them at reduced opacity inside the canvas clip. These framed methods reach their context
// through DLArtworkFrame and stop early when it cannot draw, while drawIcon paints fixed
// coordinates straight into the current context. DLLooksmithDevicesPart returns tables of
// callables that draw when they are invoked.
Color iconRGB(double r, double g, double b, double a = 1)
{
    return Color::colorWithRed(r, g, b, a);
}


// Fills under a shadow scaled by the frame's shadow scale, in a layer.
void fillIconShadowed(const BezierPath& path, const Gradient& gradient, double degrees, const Shadow& shadow, double s)
{
    // The scale `s` goes to the shadow alone. The path stays in design units, so callers pass the
    // frame's shadowScale() and leave the coordinates as they are.
    DLDrawWithOuterShadow(shadow, s, [&] { DLFillWithGradient(path, gradient, degrees); });
}

// A smooth open curve through the points (Catmull-Rom turned into cubic
// Bézier segments): the handwriting of the signatures.
BezierPath signatureStroke(std::initializer_list<Point> list)
{
    // Each segment looks at up to four neighbouring points by index, which an initializer_list
    // does not offer, hence the copy into a vector.
    const std::vector<Point> points(list);
    BezierPath path;
    // An empty list gives an empty path; front() below needs at least one point.
    if (points.empty())
        return path;
    path.moveToPoint(points.front());
    // Writing the bound as i + 1 keeps the unsigned arithmetic from wrapping. A single point
    // leaves just the opening move and no curve.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // At either end the missing neighbour is replaced by the end point itself. For {8, 58},
        // {12, 74}, {16, 80} the first segment has p0 = p1 = (8, 58), so its control points are
        // about (8.67, 60.67) and (10.67, 70.33).
        const Point p0 = points[i == 0 ? 0 : i - 1];
        const Point p1 = points[i];
        const Point p2 = points[i + 1];
        const Point p3 = points[i + 2 < points.size() ? i + 2 : i + 1];
        // Both control points use a sixth of the distance between a point's two neighbours.
        // Segments that meet at a point therefore share the same tangent there, which keeps the
        // stroke free of corners.
        path.curveToPoint(p2, {p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6},
                          {p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6});
    }
    return path;
}

// An annular sector about `centre` from `from` to `to` degrees
// counter-clockwise: one numeralBowl of the numeral.
BezierPath numeralBowl(Point centre, double outer, double inner, double from, double to)
{
    BezierPath path;
    // The outer arc runs from `from` to `to` and the inner one runs back, so the outline is one
    // contour. For the upper bowl it starts at (500, 460), ends its inner arc at (500, 580), and
    // closePath draws the flat end between them. Running both arcs the same way would make the
    // joining lines cross the ring.
    path.appendBezierPathWithArcWithCenter(centre, outer, from, to);
    path.appendBezierPathWithArcWithCenter(centre, inner, to, from, true);
    path.closePath();
    return path;
}

// Strokes the guides in list order, giving the first `squareCount` of them square caps and the
// rest butt caps. The order of the list therefore matters. Colour, width and cap stay set on the
// context afterwards, so the callers wrap the call in saveGState and restoreGState.
void strokeGuides(Context& context, std::initializer_list<std::pair<Point, Point>> guides, int squareCount)
{
    const Color guide = iconRGB(0.85, 0.913, 0.969, 0.703);
    context.setStrokeColor(guide);
    context.setLineWidth(5);
    int index = 0;
    for (const auto& [from, to] : guides) {
        // A square cap lengthens a line by half its width, here 2.5 units at each end, while a
        // butt cap stops exactly at the end point.
        context.setLineCap(index++ < squareCount ? platform::LineCapStyle::Square : platform::LineCapStyle::Butt);
        context.strokePath(DLLinePath(from, to));
    }
}

// The word BETA along the ribbon: block letters in the ribbon's own
// coordinates (u along it, v across), each hole a contour of its own, laid
// into design space by the ribbon's placement.
BezierPath betaWord(const platform::AffineTransform& ribbon)
{
    // The letters span u 190 to 316 and v 40 to 84. Their middle, (253, 62), is close to the
    // middle of the 501.86 by 122.92 band they are laid on, so a change to the band's size needs
    // new letter coordinates.
    BezierPath word;
    const auto contour = [&](std::initializer_list<Point> points) {
        word.appendBezierPath(DLClosedPolygon(points));
    };
    // B: the outline and its two counters.
    contour({{190, 40}, {210, 40}, {217, 47}, {217, 58}, {213, 62}, {217, 66}, {217, 77}, {210, 84}, {190, 84}});
    contour({{198, 47}, {198, 58}, {208, 58}, {208, 47}});
    contour({{198, 66}, {198, 77}, {208, 77}, {208, 66}});
    // E.
    contour({{223, 40}, {250, 40}, {250, 47}, {231, 47}, {231, 58}, {246, 58}, {246, 65}, {231, 65}, {231, 77},
             {250, 77}, {250, 84}, {223, 84}});
    // T.
    contour({{265.5, 40}, {273.5, 40}, {273.5, 77}, {283, 77}, {283, 84}, {256, 84}, {256, 77}, {265.5, 77}});
    // A and its counter.
    contour({{289, 40}, {297, 40}, {299.5, 52}, {305.5, 52}, {308, 40}, {316, 40}, {306.5, 84}, {298.5, 84}});
    contour({{301, 59}, {304, 59}, {302.5, 70}});
    // Even-odd makes the counters holes whichever way their points run. It relies on letters not
    // overlapping, since an overlap would also turn into a hole.
    word.setWindingRule(platform::WindingRule::EvenOdd);
    // This moves the points themselves and not the context, so the caller must fill the word
    // without the ribbon's transform in force.
    word.transformUsingAffineTransform(ribbon);
    return word;
}

// The legs of the easel, from the floor up to the ledge: outer legs in
// wood, inner ones in shade.
void drawEaselLegs(const Gradient& wood, const Gradient& shade)
{
    // The legs start at the ledge's lower edge, y = 242. In each pair both legs share the same top
    // edge and overlap just below it, so the shaded leg, drawn second, covers the wooden one
    // there.
    constexpr double top = 242.03;
    DLFillWithGradient(DLClosedPolygon({{599, top}, {654, top}, {746, 0}, {690, 0}}), wood, -90);
    DLFillWithGradient(DLClosedPolygon({{599, top}, {654, top}, {626, 0}, {594, 0}}), shade, -90);
    DLFillWithGradient(DLClosedPolygon({{374, top}, {429, top}, {340, 0}, {284, 0}}), wood, -90);
    DLFillWithGradient(DLClosedPolygon({{374, top}, {429, top}, {434, 0}, {402, 0}}), shade, -90);
}

} // namespace

// `isBlank` leaves out the numeral and `isBeta` adds the ribbon, independently of each other; the
// signatures are drawn in either case. Coordinates are design units with y pointing up, from the
// feet at 0 to the mast's top at 1024.
void DLLooksmith::drawDrawlumeIconUniversalWithFrame(const Rect& frame, qint64 resizing, bool isBeta, bool isBlank)
{
    const DLArtworkFrame space({1024, 1024}, frame, resizing);
    // The test has to come before context() is used below.
    if (!space.canDraw())
        return;
    Context& context = space.context();
    const double s = space.shadowScale();

    const Color woodDark = iconRGB(0.565, 0.486, 0.385), woodLight = iconRGB(0.873, 0.754, 0.598);
    const Color woodMiddle = iconRGB(0.798, 0.673, 0.514);
    const Color ledgeBottom = iconRGB(0.832, 0.7, 0.542), ledgeTop = iconRGB(0.979, 0.836, 0.656);
    const Color clear = iconRGB(0, 0, 0, 0);
    const Color clampBottom = iconRGB(0.789, 0.69, 0.549), clampTop = iconRGB(0.954, 0.865, 0.755);
    const Color clampMiddle = iconRGB(0.961, 0.847, 0.697);
    const Color canvasLight = iconRGB(0.492, 0.781, 0.996), canvasDeep = iconRGB(0.205, 0.573, 0.857);
    const Color mastBottom = iconRGB(0.789, 0.688, 0.561), mastTop = iconRGB(0.955, 0.839, 0.69);
    const Color shadeDark = iconRGB(0.555, 0.473, 0.32), shadeLight = iconRGB(0.641, 0.54, 0.41);
    const Color ribbonOrange = iconRGB(1, 0.533, 0);
    // Hue, saturation and alpha are taken from the orange and the brightness drops from 1 to 0.8,
    // giving roughly (0.8, 0.43, 0). Changing ribbonOrange thus changes both ends of the ribbon's
    // gradient.
    const Color ribbonDark = Color::colorWithHue(ribbonOrange.hueComponent(), ribbonOrange.saturationComponent(), 0.8,
                                                 ribbonOrange.alphaComponent());
    const Color black = Color::blackColor();

    // Each colour pairs with the location at the same index, so the two lists must stay equally
    // long. The halfway colours bend the blend: the middle between dark and light is reached at
    // 0.07, where an even blend up to 0.37 would reach it at 0.185.
    const Gradient wood({woodDark, DLHalfwayColor(woodDark, woodLight), woodLight, DLHalfwayColor(woodLight, woodMiddle),
                         woodMiddle},
                        {0, 0.07, 0.37, 0.98, 1});
    const Gradient ledge(ledgeTop, ledgeBottom);
    // The dark centre has lost half its opacity by 37% of the way out, then fades slowly to
    // nothing at the rim.
    const Gradient floor({black, DLHalfwayColor(black, clear), clear}, {0, 0.37, 1});
    const Gradient clamp({clampTop, clampMiddle, DLHalfwayColor(clampMiddle, clampBottom), clampBottom},
                         {0, 0.49, 0.98, 1});
    const Gradient mast(mastTop, mastBottom);
    const Gradient shade(shadeDark, shadeLight);
    const Gradient canvas(canvasLight, canvasDeep);
    const Gradient ribbon(ribbonOrange, ribbonDark);
    const Shadow ribbonInnerShadow(iconRGB(1, 1, 1, 0.31), {0, -1}, 0.5);
    const Shadow clampShadow(iconRGB(0, 0, 0, 0.58), {0, -8}, 56);
    const Shadow ledgeShadow(iconRGB(0, 0, 0, 0.13), {0, 16}, 40);

    // The floor shadow: a soft dark ellipse about (513.88, 234.24).
    {
        context.saveGState();
        // The translation comes before the scale so that it is not squashed with it. The
        // gradient's centre (587.76, 1085.44) lands at x = 587.76 - 73.88 = 513.88 and y = 1085.44
        // × 0.3 - 91.39 = 234.24.
        context.translateCTM(-73.88, -91.39);
        context.scaleCTM(1, 0.3);
        context.saveGState();
        context.setAlpha(0.4);
        context.clipToPath(BezierPath::bezierPathWithOvalInRect(Rect(0, 0, 1175.53, 2170.88)));
        // The circle's radius, 512.59, becomes about 154 vertically under the 0.3 scale. It is
        // smaller than the clip's half-width of about 588, so the fade reaches clear before the
        // clip could cut a visible edge.
        context.drawRadialGradient(floor, {587.76, 1085.44}, 11.29, {587.76, 1085.44}, 512.59,
                                   platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd);
        context.restoreGState();
        context.restoreGState();
    }

    // The canvas, and what lies on it inside its clip.
    const BezierPath canvasShape = BezierPath::bezierPathWithRoundedRect(Rect(84, 260, 856, 597), 24, 24);
    context.saveGState();
    // What follows, up to the matching end, is composited as one group and cut to the rounded
    // canvas. The numeral, ribbon and signatures may therefore run past the canvas edges.
    context.beginTransparencyLayer();
    context.clipToPath(canvasShape);
    DLFillWithGradient(canvasShape, canvas, -90);
    if (!isBlank) {
        context.saveGState();
        // The origin moves to the pivot first, so the numeral turns in place. The rectangle below
        // is nearly centred on that origin and about 1.07 times the design size.
        context.translateCTM(503.35, 484.64);
        context.rotateCTM(-27.74 * M_PI / 180.0);
        context.saveGState();
        context.setAlpha(0.5);
        // The numeral is built from overlapping translucent pieces. The layer flattens them first
        // and then fades the result once to half, so the overlaps are not faded separately.
        context.beginTransparencyLayer();
        DLDrawEmbedded(Rect(-551.77, -534.51, 1094.99, 1094.68), &DLLooksmith::drawThreeWithFrame);
        context.endTransparencyLayer();
        context.restoreGState();
        context.restoreGState();
    }
    if (isBeta) {
        // The band's lower-left corner lands at (72.99, 522.58) and the band climbs at 45 degrees
        // across the canvas's upper-left corner. Its lower edge ends near (427.9, 877.5), above
        // the canvas top at 857, where the clip trims it.
        platform::AffineTransform placement = platform::AffineTransform::translation(72.99, 522.58);
        placement.rotate(45);
        context.saveGState();
        context.concatCTM(placement);
        const BezierPath band = BezierPath::bezierPathWithRect(Rect(0, 0, 501.86, 122.92));
        DLFillWithGradient(band, ribbon, -90);
        DLDrawInnerShadow(band, ribbonInnerShadow, s);
        context.restoreGState();
        // The band was drawn under the placement and that state has been restored. The word
        // carries the placement in its own points, so drawing it before the restore would apply
        // the transform twice.
        const BezierPath word = betaWord(placement);
        context.setFillColor(Color::whiteColor());
        context.fillPath(word);
        DLDrawInnerShadow(word, ribbonInnerShadow, s);
    }
    context.saveGState();
    context.setAlpha(0.3);
    context.beginTransparencyLayer();
    // The rectangle has the signatures' design size, so they appear at one to one in icon units.
    // It reaches x = 943, just past the canvas edge at 940, but the strokes stop around 936.
    DLDrawEmbedded(Rect(758, 265, 185, 88), &DLLooksmith::drawSignaturesWithFrame);
    context.endTransparencyLayer();
    context.restoreGState();
    context.endTransparencyLayer();
    context.restoreGState();

    // The ledge the canvas stands on: its front under its top.
    fillIconShadowed(BezierPath::bezierPathWithRoundedRect(Rect(271, 242, 486, 65), 16, 16), ledge, 90, ledgeShadow, s);
    // This bar is 9 units lower than the one before it, so a strip from y = 298 to 307 stays
    // visible above it with the gradient running the other way.
    fillIconShadowed(BezierPath::bezierPathWithRoundedRect(Rect(271, 242, 486, 56), 16, 16), ledge, -90, ledgeShadow, s);

    // The clamp: only its lower edge and the shadow it casts on the canvas
    // show from the shaded back piece.
    context.saveGState();
    context.beginTransparencyLayer();
    // The clip's top, 726 + 131 = 857, is the canvas's top edge, so the shadow cannot spill into
    // the empty space above the canvas.
    context.clipToRect(Rect(315, 726, 399, 131));
    fillIconShadowed(BezierPath::bezierPathWithRoundedRect(Rect(388, 830, 248, 64), 16, 16), shade, -90, clampShadow, s);
    context.endTransparencyLayer();
    context.restoreGState();
    // Drawn after the clip is lifted, because this piece rises to 895. It starts at 839 and the
    // back piece at 830, which leaves a 9-unit shaded edge below it.
    DLFillWithGradient(BezierPath::bezierPathWithRoundedRect(Rect(388, 839, 248, 56), 16, 16), clamp, -90);

    // The mast starts at 895, where the clamp ends, and the lower piece ends at 242, where the
    // ledge begins. Moving the clamp or the ledge means moving these too.
    DLFillWithGradient(DLRectRoundedAtTop(Rect(471, 895, 82, 129), 25), mast, -90);
    DLFillWithGradient(DLRectRoundedAtBottom(Rect(481, 169, 65, 73), 16), shade, 90);
    drawEaselLegs(wood, shade);
}

// Builds the numeral from two ring sectors, then lays guides and outlines over them. It is white
// with varying opacity and paints no background, so whatever lies beneath shows through.
void DLLooksmith::drawThreeWithFrame(const Rect& frame, qint64 resizing)
{
    const DLArtworkFrame space({1024, 1024}, frame, resizing);
    if (!space.canDraw())
        return;
    Context& context = space.context();
    const Color white = Color::whiteColor();
    const Point upperCentre{500, 700}, lowerCentre{500, 330};
    // Both bowls sweep 245 degrees and are open to the left. The upper ring reaches down to y =
    // 460 and the lower one up to y = 610, so they overlap where the numeral's middle is.
    const BezierPath upper = numeralBowl(upperCentre, 240, 120, -90, 155);
    const BezierPath lower = numeralBowl(lowerCentre, 280, 150, -155, 90);

    // Set outside the saved states below, so the wedges and the bowls all fill with it while each
    // block changes just the opacity.
    context.setFillColor(white);
    context.saveGState();
    context.setAlpha(0.15);
    context.fillPath(DLClosedPolygon({{500, 940}, {740, 700}, {620, 700}}));
    context.restoreGState();
    context.saveGState();
    context.setAlpha(0.12);
    context.fillPath(DLClosedPolygon({{500, 610}, {780, 330}, {650, 330}}));
    context.restoreGState();

    context.saveGState();
    context.setAlpha(0.4);
    // Without the layer the band where the bowls overlap would be painted twice at 0.4 and come
    // out denser, about 0.64.
    context.beginTransparencyLayer();
    context.fillPath(upper);
    context.fillPath(lower);
    context.endTransparencyLayer();
    context.restoreGState();

    context.saveGState();
    // These three guides lie over the fills but under the white outlines drawn next. Just the
    // first has square caps.
    strokeGuides(context, {{{1.5, 386.5}, {270, 386.5}}, {{1.5, 700.5}, {270, 700.5}}, {{220, 50}, {780, 940}}}, 1);
    context.restoreGState();

    context.saveGState();
    context.setAlpha(0.7);
    context.setStrokeColor(white);
    context.setLineWidth(10);
    context.strokePath(upper);
    context.strokePath(lower);
    context.restoreGState();

    context.saveGState();
    // These guides go over the outlines, and the first two have square caps. Several follow the
    // bowls' extremes: 940.5 is the upper top (700 + 240), 49.5 the lower bottom (330 - 280) and
    // 780.5 the right side (500 + 280). They are written out by hand, so they must be changed
    // together with the centres and radii.
    strokeGuides(context,
                 {{{754, 386.5}, {1022.5, 386.5}},
                  {{754, 700.5}, {1022.5, 700.5}},
                  {{512.5, 927.5}, {512.5, 1025.5}},
                  {{512.5, 0}, {512.5, 96.5}},
                  {{220, 940.5}, {780, 940.5}},
                  {{220, 49.5}, {780, 49.5}},
                  {{220.5, 180}, {220.5, 480}},
                  {{780.5, 330}, {780.5, 700}},
                  {{260, 460.5}, {740, 460.5}},
                  {{260, 610.5}, {740, 610.5}}},
                 2);
    context.restoreGState();
}

void DLLooksmith::drawThree()
{
    DLDrawAtDesignSize({1024, 1024}, &DLLooksmith::drawThreeWithFrame);
}

// Strokes the names as thin white curves in a 185 by 88 space. The icon calls it through
// DLDrawEmbedded, and drawSignatures calls it at the design size.
void DLLooksmith::drawSignaturesWithFrame(const Rect& frame, qint64 resizing)
{
    const DLArtworkFrame space({185, 88}, frame, resizing);
    if (!space.canDraw())
        return;
    Context& context = space.context();
    // The loop below picks line joins by position in this list, so inserting or moving a stroke
    // shifts which ones get round joins. Many strokes begin at the point where the previous one
    // ended, which makes the writing look continuous.
    const std::vector<BezierPath> strokes = {
        // The first name, upper line.
        signatureStroke({{8, 58}, {12, 74}, {16, 80}, {18, 70}, {14, 56}, {20, 60}}),
        signatureStroke({{20, 60}, {26, 66}, {24, 58}, {30, 62}}),
        signatureStroke({{30, 62}, {34, 70}, {36, 60}, {40, 66}, {44, 58}}),
        signatureStroke({{44, 58}, {48, 78}, {52, 84}, {54, 74}, {50, 58}, {56, 62}}),
        signatureStroke({{56, 62}, {60, 68}, {62, 60}, {66, 66}, {70, 58}, {74, 64}}),
        signatureStroke({{74, 64}, {78, 70}, {82, 60}, {84, 66}}),
        signatureStroke({{88, 60}, {92, 72}, {96, 60}, {100, 70}, {104, 58}}),
        signatureStroke({{104, 58}, {108, 66}, {112, 60}, {116, 68}, {120, 58}}),
        signatureStroke({{120, 58}, {124, 76}, {128, 82}, {130, 72}, {126, 58}, {132, 62}}),
        // The second name, lower line.
        signatureStroke({{60, 22}, {64, 42}, {70, 46}, {72, 36}, {66, 24}, {74, 28}}),
        signatureStroke({{74, 28}, {78, 34}, {82, 24}, {86, 30}}),
        signatureStroke({{86, 30}, {90, 38}, {94, 26}, {98, 34}, {102, 24}}),
        signatureStroke({{102, 24}, {106, 32}, {110, 24}, {114, 32}, {118, 22}}),
        signatureStroke({{118, 22}, {122, 40}, {126, 46}, {128, 36}, {124, 22}, {130, 26}}),
        signatureStroke({{130, 26}, {134, 32}, {138, 24}, {142, 30}, {146, 22}}),
        signatureStroke({{146, 22}, {150, 30}, {154, 24}, {158, 30}, {162, 24}, {168, 28}}),
        signatureStroke({{168, 28}, {172, 36}, {176, 28}, {178, 32}}),
        // A dot and the flourish under both names.
        signatureStroke({{95, 79}, {96, 80}, {97, 79}}),
        signatureStroke({{12, 10}, {60, 13}, {120, 12}, {176, 9}}),
    };
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(1);
    context.setLineCap(platform::LineCapStyle::Round);
    for (size_t i = 0; i < strokes.size(); ++i) {
        // The opening strokes and the dot keep the default mitre joins.
        const bool roundJoin = i >= 6 && i != 17;
        context.setLineJoin(roundJoin ? platform::LineJoinStyle::Round : platform::LineJoinStyle::Miter);
        context.strokePath(strokes[i]);
    }
}

void DLLooksmith::drawSignatures()
{
    DLDrawAtDesignSize({185, 88}, &DLLooksmith::drawSignaturesWithFrame);
}

// Takes no frame: the page spans x 145 to 879 and y 39 to 989 in the context's own units, so a
// caller that wants another size must scale the context first.
void DLLooksmith::drawIcon()
{
    Context* context = Context::current();
    if (!context)
        return;
    context->saveGState();
    const Color foldLight = iconRGB(0.781, 0.894, 0.965);
    // highlightWithLevel returns an optional; when it holds no colour the fold falls back to
    // foldLight and becomes a flat tint.
    const Color foldLighter = foldLight.highlightWithLevel(0.3).value_or(foldLight);
    const Color pageTop = iconRGB(0.453, 0.773, 0.951), pageBottom = iconRGB(0.064, 0.493, 0.895);
    const Color curlLight = iconRGB(0.63, 0.842, 0.973), curlColor = iconRGB(0.261, 0.546, 0.781);
    const Color white = Color::whiteColor();
    const Gradient page(pageBottom, pageTop);
    const Gradient curl({pageTop, curlLight}, {0.2, 1});
    const Gradient fold({foldLight, DLHalfwayColor(foldLight, foldLighter), foldLighter}, {0, 0.58, 1});

    // The page with its upper-right corner cut off.
    const BezierPath pageShape = DLClosedPolygon({{145, 39}, {879, 39}, {879, 772}, {661, 989}, {145, 989}});
    DLDrawWithShadow(Shadow(iconRGB(0, 0, 0, 0.394), {0, -9}, 13), [&] {
        // The gradient is drawn through a clip, so the layer is what gives the shadow a finished
        // page shape to fall from.
        context->beginTransparencyLayer();
        DLFillWithGradient(pageShape, page, 90);
        context->endTransparencyLayer();
    });
    // The curl lies above the page's top; only its shadow falls, over the
    // cut corner. A gradient is drawn through a clip, which off the surface
    // is empty and would cast nothing: the opaque curl casts its shadow as a
    // plain fill, and the gradient covers that fill.
    const BezierPath curlShape = DLClosedPolygon({{661, 1264}, {879, 1264}, {879, 1047}});
    // The offset brings the curl's shadow down to the page: 1264 - 275 = 989 and 1047 - 275 = 772,
    // the two heights of the cut. Moving the curl or the cut means recomputing the 275.
    DLDrawWithShadow(Shadow(curlColor, {1, -275}, 8), [&] {
        context->setFillColor(pageTop);
        context->fillPath(curlShape);
    });
    DLFillWithGradient(curlShape, curl, -135);
    // The fold shares the diagonal from (879, 772) to (661, 989) with the page's cut edge. It
    // comes after the curl's shadow so that it covers the blur spilling inward.
    DLFillWithGradient(DLClosedPolygon({{661, 772}, {879, 772}, {661, 989}}), fold, -90);

    // The line art: a window with its tab and title, on a stand.
    context->setStrokeColor(white);
    // With a width of 9, edges at half coordinates fall on whole ones: a line at 265.5 covers 261
    // to 270.
    context->setLineWidth(9);
    context->strokePath(BezierPath::bezierPathWithRect(Rect(265.5, 370.5, 499, 345)));
    context->strokePath(BezierPath::bezierPathWithRoundedRect(Rect(443.5, 696.5, 143, 38), 6, 6));
    context->strokePath(DLRectRoundedAtTop(Rect(487.5, 734.5, 55, 77), 6));
    context->strokePath(BezierPath::bezierPathWithRoundedRect(Rect(373.5, 353.5, 283, 35), 6, 6));
    context->strokePath(DLLinePath({515, 353.5}, {515, 250}));
    context->strokePath(DLLinePath({515, 250}, {430, 200}));
    context->strokePath(DLLinePath({515, 250}, {600, 200}));

    const BezierPath button = BezierPath::bezierPathWithRoundedRect(Rect(321.5, 542.5, 387, 114), 33, 33);
    context->setFillColor(iconRGB(1, 1, 1, 0));
    context->fillPath(button);
    context->strokePath(button);
    // The title sits 21 points above the button's middle.
    DLDrawTextBlock(QStringLiteral("OK"), Rect(321.5, 542.5 + 21, 387, 114),
                    platform::Font::fontWithName(QStringLiteral("Avenir-Black"), 77.5), white, 2);
    context->restoreGState();
}

namespace {

// Both steps throw: at() when the argument is missing, std::get when it holds another type. An
// integer or a bool is not converted, so callers must store a double.
double deviceCodeArgument(const std::vector<DLLooksmith::GetterArgument>& arguments, size_t index)
{
    return std::get<double>(arguments.at(index));
}

} // namespace

// Builds the tables afresh on each call. Their entries are captureless lambdas and function
// pointers, so nothing in them refers to this function's locals.
DLLooksmithPart DLLooksmithDevicesPart()
{
    using F = DLFlickstageIcons;
    using Arguments = std::vector<DLLooksmith::GetterArgument>;
    DLLooksmithPart part;
    // A row holds the method name, a size, a text naming the arguments, and the call itself. The
    // text is written by hand beside the lambda, so changing a colour code means changing both.
    // The 1024-unit drawings are given a 64 by 64 frame to match the size in their rows.
    part.drawings = {
        {"drawIPhone6PlusIconWithFrameColorCode:bodyColorCode:", {23, 39}, "frame 0, body 0",
         [] { F::drawIPhone6PlusIconWithFrameColorCode(0, 0); }},
        {"drawIPhone6IconWithFrameColorCode:bodyColorCode:", {23, 39}, "frame 1, body 1",
         [] { F::drawIPhone6IconWithFrameColorCode(1, 1); }},
        {"drawIPhone5SIconWithFrameColorCode:bodyColorCode:", {23, 39}, "frame 3, body 3",
         [] { F::drawIPhone5SIconWithFrameColorCode(3, 3); }},
        {"drawIPhone5IconWithFrameColorCode:bodyColorCode:", {23, 39}, "frame 4, body 4",
         [] { F::drawIPhone5IconWithFrameColorCode(4, 4); }},
        {"drawIPhone4IconWithFrameColorCode:bodyColorCode:", {23, 39}, "frame 0, body 0",
         [] { F::drawIPhone4IconWithFrameColorCode(0, 0); }},
        {"drawIPhoneOutlineWithFrameColorCode:", {23, 39}, "frame 8",
         [] { F::drawIPhoneOutlineWithFrameColorCode(8); }},
        {"drawIPadIconWithFrameColorCode:bodyColorCode:", {34, 39}, "frame 1, body 1",
         [] { F::drawIPadIconWithFrameColorCode(1, 1); }},
        {"drawIPad234IconWithFrameColorCode:bodyColorCode:", {32, 39}, "frame 1, body 1",
         [] { F::drawIPad234IconWithFrameColorCode(1, 1); }},
        {"drawIPadAirWithFrameColorCode:bodyColorCode:", {29, 39}, "frame 2, body 2",
         [] { F::drawIPadAirWithFrameColorCode(2, 2); }},
        {"drawIPadAir2IconWithFrameColorCode:bodyColorCode:", {29, 39}, "frame 3, body 3",
         [] { F::drawIPadAir2IconWithFrameColorCode(3, 3); }},
        {"drawIPadMiniIconWithFrameColorCode:bodyColorCode:", {26, 39}, "frame 1, body 1",
         [] { F::drawIPadMiniIconWithFrameColorCode(1, 1); }},
        {"drawIPadMini3IconWithFrameColorCode:bodyColorCode:", {26, 39}, "frame 8, body 8",
         [] { F::drawIPadMini3IconWithFrameColorCode(8, 8); }},
        {"drawIPadWhiteIcon", {34, 39}, "", &F::drawIPadWhiteIcon},
        {"drawIPad234IconWhite", {33, 39}, "", &F::drawIPad234IconWhite},
        {"drawMacBookWithBodyColorCode:", {61, 39}, "body 1", [] { F::drawMacBookWithBodyColorCode(1); }},
        {"drawIMacWithBodyColorCode:", {61, 39}, "body 0", [] { F::drawIMacWithBodyColorCode(0); }},
        {"drawMacPro", {27, 39}, "", &F::drawMacPro},
        {"drawMacProLWithFrame:resizing:", {51, 51}, "frame (0, 0, 51, 51), resizing 0",
         [] { F::drawMacProLWithFrame(Rect(0, 0, 51, 51), 0); }},
        {"drawMacProL", {102, 102}, "", &F::drawMacProL, false},
        {"drawMacMini", {39, 11}, "", &F::drawMacMini},
        {"drawWifiIconConnected", {37, 39}, "", &F::drawWifiIconConnected},
        {"drawWifiIconDisconnected", {37, 39}, "", &F::drawWifiIconDisconnected},
        {"drawConnectedIconWithActive:", {32, 32}, "active YES", [] { F::drawConnectedIconWithActive(true); }},
        {"drawNoDeviceAlertWithDeviceBaseColor:", {120, 60}, "host offline colour",
         [] { F::drawNoDeviceAlertWithDeviceBaseColor(F::hostOfflineColor()); }},
        {"drawNoDeviceAlert2WithDeviceBaseColor:", {120, 77}, "host offline colour",
         [] { F::drawNoDeviceAlert2WithDeviceBaseColor(F::hostOfflineColor()); }},
        // The application icon and its parts, shown small.
        {"drawDrawlumeIconUniversalWithFrame:resizing:isBeta:isBlank:", {64, 64},
         "frame (0, 0, 64, 64), resizing 2, beta YES, blank NO",
         [] { DLLooksmith::drawDrawlumeIconUniversalWithFrame(Rect(0, 0, 64, 64), 2, true, false); }},
        {"drawThreeWithFrame:resizing:", {64, 64}, "frame (0, 0, 64, 64), resizing 0",
         [] { DLLooksmith::drawThreeWithFrame(Rect(0, 0, 64, 64), 0); }},
        {"drawSignaturesWithFrame:resizing:", {185, 88}, "frame (0, 0, 185, 88), resizing 0",
         [] { DLLooksmith::drawSignaturesWithFrame(Rect(0, 0, 185, 88), 0); }},
        {"drawSignatures", {185, 88}, "", &DLLooksmith::drawSignatures, false},
    };
    // These getters take no arguments, so plain function pointers suffice.
    part.keptGetters = {
        {"imageOfIPadWhiteIcon", &F::imageOfIPadWhiteIcon},
        {"imageOfIPad234IconWhite", &F::imageOfIPad234IconWhite},
        {"imageOfMacPro", &F::imageOfMacPro},
        {"imageOfMacMini", &F::imageOfMacMini},
        {"imageOfWifiIconConnected", &F::imageOfWifiIconConnected},
        {"imageOfWifiIconDisconnected", &F::imageOfWifiIconDisconnected},
    };
// Builds a row for getters with two colour codes, using the name both as text and as part of the
// function name. IPadAir, for example, gives "imageOfIPadAirWithFrameColorCode" and a call to the
// function of that name. The name must match the method's spelling exactly.
#define DL_CODED_GETTER_ROW(Name)                                                                                    \
    DLLooksmith::PerCallGetter{"imageOf" #Name "WithFrameColorCode", "nn", [](const Arguments& a) {               \
                                   return F::imageOf##Name##WithFrameColorCode(deviceCodeArgument(a, 0), deviceCodeArgument(a, 1)); \
                               }}
    // The short code has one letter per argument, in order: n is read as a double, b as a bool and
    // c as a Color. It must agree with what the lambda extracts, or std::get throws. Getters with
    // a single argument are written out because the macro reads two.
    part.perCallGetters = {
        DL_CODED_GETTER_ROW(IPhone6PlusIcon),
        DL_CODED_GETTER_ROW(IPhone6Icon),
        DL_CODED_GETTER_ROW(IPhone5SIcon),
        DL_CODED_GETTER_ROW(IPhone5Icon),
        DL_CODED_GETTER_ROW(IPhone4Icon),
        DL_CODED_GETTER_ROW(IPadIcon),
        DL_CODED_GETTER_ROW(IPad234Icon),
        DL_CODED_GETTER_ROW(IPadAir),
        DL_CODED_GETTER_ROW(IPadAir2Icon),
        DL_CODED_GETTER_ROW(IPadMiniIcon),
        DL_CODED_GETTER_ROW(IPadMini3Icon),
        {"imageOfIPhoneOutlineWithFrameColorCode", "n",
         [](const Arguments& a) { return F::imageOfIPhoneOutlineWithFrameColorCode(deviceCodeArgument(a, 0)); }},
        {"imageOfMacBookWithBodyColorCode", "n",
         [](const Arguments& a) { return F::imageOfMacBookWithBodyColorCode(deviceCodeArgument(a, 0)); }},
        {"imageOfIMacWithBodyColorCode", "n",
         [](const Arguments& a) { return F::imageOfIMacWithBodyColorCode(deviceCodeArgument(a, 0)); }},
        {"imageOfConnectedIconWithActive", "b",
         [](const Arguments& a) { return F::imageOfConnectedIconWithActive(std::get<bool>(a.at(0))); }},
        {"imageOfNoDeviceAlertWithDeviceBaseColor", "c",
         [](const Arguments& a) { return F::imageOfNoDeviceAlertWithDeviceBaseColor(std::get<Color>(a.at(0))); }},
        {"imageOfNoDeviceAlert2WithDeviceBaseColor", "c",
         [](const Arguments& a) { return F::imageOfNoDeviceAlert2WithDeviceBaseColor(std::get<Color>(a.at(0))); }},
    };
#undef DL_CODED_GETTER_ROW
    return part;
}
