// The writers of the HTML and CSS target that place elements: tags, the
// absolute box (pixel-snapped, grown by the stroke, and tied to a resizing
// frame by its springs), transforms, group clips and corner radii.

#include "codegen/targets/DLCodeHTMLCSS.h"

#include "model/document/DLCanvas.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLLibraryItem.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_Graphic)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_RectangularGraphic)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_PathGraphic)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_Oval)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_RoundedRectangle)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_Rectangle)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_Bezier)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_Polygon)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_Star)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_Frame)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_Group)
DL_DEFINE_CODE_VISITOR(DLCodeHTMLCSS_Symbol)

void registerCodeWritersOfDLCodeHTMLCSS()
{
    // The return values are dropped, so these calls count only for what they do when run. The list
    // names the same classes as the macro list above, and a new writer class belongs in both.
    DLCodeHTMLCSS_Graphic::staticClassInfo();
    DLCodeHTMLCSS_RectangularGraphic::staticClassInfo();
    DLCodeHTMLCSS_PathGraphic::staticClassInfo();
    DLCodeHTMLCSS_Oval::staticClassInfo();
    DLCodeHTMLCSS_RoundedRectangle::staticClassInfo();
    DLCodeHTMLCSS_Rectangle::staticClassInfo();
    DLCodeHTMLCSS_Bezier::staticClassInfo();
    DLCodeHTMLCSS_Polygon::staticClassInfo();
    DLCodeHTMLCSS_Star::staticClassInfo();
    DLCodeHTMLCSS_Frame::staticClassInfo();
    DLCodeHTMLCSS_Group::staticClassInfo();
    DLCodeHTMLCSS_Symbol::staticClassInfo();
}

namespace {

const QString kResizingWarning = QStringLiteral("This resizing constraits setting is not supported in CSS.");

// The nearest integer, halves rounded down: where a browser puts an edge.
double snapEdge(double value)
{
    // 2.5 becomes 2, 2.6 becomes 3 and -2.5 becomes -3, so a half goes towards minus infinity on
    // both sides of zero. std::round would send halves away from zero and shift edges by a pixel.
    return std::ceil(value - 0.5);
}

bool nearlyZeroOrNaN(double value)
{
    // Written as a negated "greater than" because a comparison with NaN is false: NaN therefore
    // counts as nearly zero, and callers skip the value or take their fallback. Writing it as "<=
    // 0.001" would let NaN through.
    return !(std::fabs(value) > 0.001);
}

QString px(double value)
{
    QString text;
    DLCodeHTMLCSS::appendNumber(text, value);
    text += QLatin1StringView("px");
    return text;
}

void appendPx(QString& text, double value)
{
    DLCodeHTMLCSS::appendNumber(text, value);
    text += QLatin1StringView("px");
}

DLCodeWarning::Objects objectsOf(DLGraphic& graphic)
{
    // shared_from_this needs the graphic to be owned by a shared pointer already; a graphic on the
    // stack cannot be reported this way.
    return {graphic.shared_from_this()};
}

void warn(DLCodeHTMLCSS& code, DLGraphic& graphic, const QString& message)
{
    code.addWarningWithMessage(message, objectsOf(graphic), true);
}

// The box edges of a graphic, snapped, outer ones grown by the stroke and
// inner ones shrunk by it; vertical edges measured downwards.
struct BoxEdges {
    double outerLeft, innerLeft, outerRight, innerRight;
    double outerTop, innerTop, outerBottom, innerBottom;
};

// c is the distance the stroke reaches to either side of the shape's edge. With x 10, width 100
// and c 1 the outer edges are 9 and 111 and the inner ones 11 and 109. Placing an element at 9
// with a content width of 98 leaves 2c, here 2 pixels, for the border on each side.
BoxEdges boxEdgesOf(DLRectangularGraphic& graphic, double c)
{
    const platform::Rect r = graphic.rectInOutermostUntransformedGraphic_ShapeSpace();
    const double x = r.origin.x;
    const double y = r.origin.y;
    const double w = graphic.width();
    const double h = graphic.height();
    // Each edge is snapped by itself and sizes are later taken as differences, so shapes that
    // share an edge still meet. From 0.4 with width 10.3 the edges are 0 and 11, giving width 11,
    // where rounding the width alone would give 10. The model's y points up, so the top edge is
    // -(y + h): y 20 and height 50 put the top at -70 and the bottom at -20 when c is 0.
    return {snapEdge(x - c),        snapEdge(x + c),        snapEdge(x + w + c), snapEdge(x + w - c),
            snapEdge(-(y + h) - c), snapEdge(-(y + h) + c), snapEdge(-y + c),    snapEdge(-y - c)};
}

// The graphic's rectangle in the space of boxEdgesOf: from the canvas's
// origin, y down.
platform::Rect pageRectOf(DLGraphic& graphic)
{
    // A graphic that is not rectangular has no shape-space rectangle to ask for, so its
    // group-space rectangle is used as it is, without the flip below.
    auto* rectangular = dynamic_cast<DLRectangularGraphic*>(&graphic);
    if (!rectangular)
        return graphic.originAwareRectForFrameInGroupSpace();
    // The origin moves from the bottom-left corner to the top-left one: origin (10, 20) with size
    // 100 by 50 becomes (10, -70) with the same size. Nothing is snapped here, unlike in
    // boxEdgesOf.
    const platform::Rect r = rectangular->rectInOutermostUntransformedGraphic_ShapeSpace();
    return platform::Rect(r.origin.x, -(r.origin.y + r.size.height), r.size.width, r.size.height);
}

// The text insets the box leaves for padding.
void textInsetsOf(const DLGraphic& graphic, double* horizontal, double* vertical)
{
    *horizontal = 0;
    *vertical = 0;
    if (const auto* shape = dynamic_cast<const DLPathGraphic*>(&graphic); shape && shape->hasTextContent()) {
        *horizontal = shape->textInsetHorizontal();
        *vertical = shape->textInsetVertical();
    }
}

// The springs the graphic follows in the frame: those of the element the
// frame resizes directly (the graphic or a group between them). A graphic
// directly in a plain group that has a resizing frame of its own keeps its
// size and its left or bottom margin on an axis where the group keeps its
// size between flexible margins.
DLRectangularGraphic::Springs springsInFrame(const std::shared_ptr<DLGraphic>& graphic,
                                             const std::shared_ptr<DLGraphic>& frame)
{
    // Stays the graphic itself if the walk below runs out of parents without meeting the frame.
    std::shared_ptr<DLGraphic> decider = graphic;
    int guard = 0;
    // Climbs from one resizing frame to the next until the next one is the given frame; the
    // element reached then is the one whose springs count. The guard ends the walk after 10000
    // steps should the parents form a loop.
    for (auto current = graphic; current && guard < 10000; ++guard) {
        auto parent = current->autoresizingFrameIgnoringAutoresizingInProgress();
        if (parent == frame) {
            decider = current;
            break;
        }
        current = parent;
    }
    // With no spring set, the caller writes left and width, top and height in pixels. This is the
    // result for a decider that is not a rectangular graphic.
    DLRectangularGraphic::Springs s{false, false, false, false, false, false};
    if (const auto* rectangular = dynamic_cast<const DLRectangularGraphic*>(decider.get()))
        s = DLRectangularGraphic::effectiveSprings(*rectangular, rectangular->frameCompatibility(), *frame);
    const auto* group = dynamic_cast<const DLRectangularGraphic*>(frame.get());
    // isMemberOf asks for the group class itself, so frames of a derived class do not get this
    // exception. The graphic must also sit directly in the group, and the group must have a
    // resizing frame of its own.
    if (group && graphic->autoresizingFrameIgnoringAutoresizingInProgress() == frame
        && frame->isMemberOf(DLGroup::staticClassInfo().name()) && frame->autoresizingFrameIgnoringAutoresizingInProgress()) {
        // The group keeps its width here, so nothing inside it needs to stretch. These springs
        // select the caller's first horizontal case, left and width in pixels.
        if (group->flexibleMinX() && group->flexibleMaxX() && !group->flexibleWidth()) {
            s.minX = false;
            s.width = false;
            s.maxX = true;
        }
        // minY is the bottom side in the model, so a fixed minY with a flexible maxY selects
        // bottom and height in pixels in the caller.
        if (group->flexibleMinY() && group->flexibleMaxY() && !group->flexibleHeight()) {
            s.minY = false;
            s.height = false;
            s.maxY = true;
        }
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------- graphic

QString DLCodeHTMLCSS_Graphic::openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    // The open tag is the one method of this fallback that reports the graphic. The others give
    // empty text, so no closing tag is left without an opening one.
    warn(code, graphic, QStringLiteral("This shape is not supported in HTML + CSS target."));
    return {};
}

QString DLCodeHTMLCSS_Graphic::closeTagForGraphic(DLGraphic&, DLCodeHTMLCSS&) const
{
    return {};
}

QString DLCodeHTMLCSS_Graphic::contentTextForGraphic(DLGraphic&, DLCodeHTMLCSS&) const
{
    return {};
}

QString DLCodeHTMLCSS_Graphic::classAttributeForGraphic(DLGraphic&, DLCodeHTMLCSS&) const
{
    return {};
}

void DLCodeHTMLCSS_Graphic::cssForGraphic(QString&, DLGraphic&, DLCodeHTMLCSS&) const
{
}

QString DLCodeHTMLCSS_Graphic::highResCssForGraphic(DLGraphic&, DLCodeHTMLCSS&) const
{
    return {};
}

double DLCodeHTMLCSS_Graphic::strokeCompensationForGraphic(const DLGraphic&) const
{
    // Zero makes the inner and outer box edges coincide. A writer whose element has a border must
    // override this, or its box will not allow for the border.
    return 0;
}

// ---------------------------------------------------------------- rectangular graphic

QString DLCodeHTMLCSS_RectangularGraphic::openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    // Joined in place: one tag a graphic.
    const QString& identifier = graphic.identifier();
    const QString classAttribute = classAttributeForGraphic(graphic, code);
    QString tag;
    // The 11 is the fixed text: nine characters up to the opening quote, the closing quote and the
    // angle bracket. The class attribute follows the quote directly, so a non-empty one has to
    // bring its own leading space.
    tag.reserve(identifier.size() + classAttribute.size() + 11);
    tag += QLatin1StringView("<div id=\"");
    tag += identifier;
    tag += QLatin1Char('"');
    tag += classAttribute;
    tag += QLatin1Char('>');
    return tag;
}

QString DLCodeHTMLCSS_RectangularGraphic::closeTagForGraphic(DLGraphic&, DLCodeHTMLCSS&) const
{
    return QStringLiteral("</div>");
}

void DLCodeHTMLCSS_RectangularGraphic::cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    boxCssForGraphic(text, graphic, code);
}

void DLCodeHTMLCSS_RectangularGraphic::compositingCssForGraphic(QString& text, DLGraphic& graphic,
                                                                DLCodeHTMLCSS& code) const
{
    const auto* rectangular = dynamic_cast<const DLRectangularGraphic*>(&graphic);
    if (!rectangular)
        return;
    // An alpha that is infinite or NaN counts as opaque, and the rest is held to 0 to 1. Values
    // from 0.9995 up write no opacity, since 1 is the CSS default.
    const double alpha = std::clamp(std::isfinite(rectangular->alpha()) ? rectangular->alpha() : 1.0, 0.0, 1.0);
    if (alpha < 1 - 0.0005)
        code.writeDeclaration(text, QLatin1StringView("opacity"), DLCodeHTMLCSS::expressionOfNumber(alpha));
    // The blend modes by their codes, as CSS names the separable and
    // non-separable ones; the Porter-Duff modes and the plus modes have none.
    static const char* const names[] = {"normal",     "multiply",    "screen",     "overlay",    "darken",
                                        "lighten",    "color-dodge", "color-burn", "soft-light", "hard-light",
                                        "difference", "exclusion",   "hue",        "saturation", "color",
                                        "luminosity"};
    // The model's code is the index into the table, so the order of the names must not change: 1
    // gives multiply and 15 luminosity. Code 0 is the CSS default and needs no declaration;
    // negative codes and those from 16 up end in the warning.
    const qint32 mode = rectangular->blendMode();
    if (mode == 0)
        return;
    if (mode > 0 && mode < qint32(std::size(names)))
        code.writeDeclaration(text, QLatin1StringView("mix-blend-mode"), QString::fromLatin1(names[mode]));
    else
        warn(code, graphic, QStringLiteral("Blend mode is not supported."));
}

void DLCodeHTMLCSS_RectangularGraphic::boxCssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    auto* rectangular = dynamic_cast<DLRectangularGraphic*>(&graphic);
    if (!rectangular)
        return;
    code.writeLine(text, QStringLiteral("position: absolute;"));
    const bool transformed = rectangular->needsTransformation();
    if (transformed)
        transformationPropertyFor(text, graphic, code);

    // Called on the writer of the graphic's own kind, which knows its border.
    const double c = strokeCompensationForGraphic(graphic);
    // Worked out once for both paths below, so elements with and without a frame snap their edges
    // alike.
    const BoxEdges e = boxEdgesOf(*rectangular, c);
    double iH = 0;
    double iV = 0;
    textInsetsOf(graphic, &iH, &iV);

    const std::shared_ptr<DLGraphic> frame = code.frameOfGraphic(graphic);
    if (!frame) {
        // Without a frame, a transformed element gets its place from the translate steps of its
        // transform. Writing left and top as well would move it twice.
        if (!transformed) {
            code.writePixelsDeclaration(text, QLatin1StringView("left"), e.outerLeft);
            code.writePixelsDeclaration(text, QLatin1StringView("top"), e.outerTop);
        }
        // CSS width covers the content alone by default, so the padding is taken off on both
        // sides: inner edges 11 and 109 with an inset of 4 give 90. A shape thinner than its
        // stroke has crossed inner edges, and the clamp avoids a negative size, which CSS rejects.
        code.writePixelsDeclaration(text, QLatin1StringView("width"), std::max(0.0, e.innerRight - e.innerLeft - 2 * iH));
        code.writePixelsDeclaration(text, QLatin1StringView("height"), std::max(0.0, e.innerBottom - e.innerTop - 2 * iV));
        return;
    }

    // Both in the space the box edges are in (from the canvas's origin, y
    // down, through every untransformed group): a frame in a group of its
    // own, or a graphic in a group inside its frame, is measured there too.
    const platform::Rect g = pageRectOf(graphic);
    const platform::Rect f = pageRectOf(*frame);
    const double fx = f.origin.x, fy = f.origin.y, fw = f.size.width, fh = f.size.height;
    // The content size from the unsnapped rectangle. It serves the percentages, where snapping
    // first would distort the ratio, and the sizes in pixels that go with a right, a bottom or a
    // percentage margin.
    const double W = g.size.width - 2 * iH - 2 * c;
    const double H = g.size.height - 2 * iV - 2 * c;
    bool warned = false;
    auto resizingWarning = [&] {
        // Both axes can ask for the warning; the flag keeps it to one for each graphic and call.
        if (!warned)
            warn(code, graphic, kResizingWarning);
        warned = true;
    };
    // A percentage of a frame without extent cannot be written: 0 % and the warning.
    auto percent = [&](double value, double extent) {
        // Dividing by such an extent would give infinity, NaN or a huge number in the style sheet.
        if (nearlyZeroOrNaN(extent)) {
            resizingWarning();
            return QStringLiteral("0%");
        }
        // CSS takes left and width from the containing block's width, top and height from its
        // height, so callers pass fw or fh to match. A width of 50 in a frame of 200 gives 25%.
        return DLCodeHTMLCSS::expressionOfNumber(value * 100 / extent) + QLatin1Char('%');
    };
    auto line = [&](const char* property, const QString& value) {
        code.writeDeclaration(text, QLatin1StringView(property), value);
    };

    // A true spring means that the margin or size may change with the frame. Each axis writes two
    // properties out of near margin, size and far margin, and the browser derives the third.
    const auto s = springsInFrame(std::static_pointer_cast<DLGraphic>(graphic.shared_from_this()), frame);
    // Horizontal: left margin, width, right margin.
    if (!s.minX && !s.width) {
        // A fixed left margin and width decide the case whatever maxX says: the right margin takes
        // up the change.
        line("left", px(e.outerLeft - fx));
        line("width", px(e.innerRight - e.innerLeft - 2 * iH));
    } else if (s.minX && !s.width && !s.maxX) {
        // right is measured inwards from the frame's right edge: a frame from 0 to 200 and an
        // outer right edge at 180 give 20px. The left margin then absorbs the resizing.
        line("right", px(fx + fw - e.outerRight));
        line("width", px(W));
    } else if (!s.minX && s.width && !s.maxX) {
        // Both margins are pinned and no width is written, so the browser stretches the element
        // between them.
        line("left", px(e.outerLeft - fx));
        line("right", px(fx + fw - e.outerRight));
    } else if (s.minX && s.width && !s.maxX) {
        // An approximation. In a frame of 200 with left 20, width 100 and right 80, the width is
        // 50%; at 400 it becomes 200 and the left margin 120, so both grow by 100 and not in
        // proportion to their sizes.
        resizingWarning();
        line("right", px(fx + fw - e.outerRight));
        line("width", percent(W, fw));
    } else if (s.minX && !s.width && s.maxX) {
        // With a fixed width a percentage margin does not share the growth evenly. Margins of 50
        // around a width of 100 in a frame of 200 give left 25%; at 400 the left margin is 100 and
        // the right one 200.
        resizingWarning();
        line("left", percent(g.origin.x - fx - c, fw));
        line("width", px(W));
    } else if (!s.minX && s.width && s.maxX) {
        // The mirror of the case with a pinned right margin: the left one holds, the width scales
        // with the whole frame and the right margin takes what is left.
        resizingWarning();
        line("left", px(e.outerLeft - fx));
        line("width", percent(W, fw));
    } else {
        // All three parts flex, which percentages express without a warning. Left 20 and width 100
        // in a frame of 200 become 10% and 50%, so a frame of 400 shows 40 and 200.
        line("left", percent(g.origin.x - fx - c, fw));
        line("width", percent(W, fw));
    }
    // Vertical: the bottom margin is the model's minY side.
    if (!s.height && !s.maxY) {
        // maxY is the top margin in the model. The tests here therefore mirror the horizontal
        // ones, with maxY in the part of minX.
        line("top", px(e.outerTop - fy));
        line("height", px(e.innerBottom - e.innerTop - 2 * iV));
    } else if (!s.minY && s.height && !s.maxY) {
        line("top", px(e.outerTop - fy));
        line("bottom", px(fy + fh - e.outerBottom));
    } else if (s.minY && s.height && !s.maxY) {
        resizingWarning();
        line("top", px(e.outerTop - fy));
        line("height", percent(H, fh));
    } else if (!s.minY && !s.height && s.maxY) {
        // A flexible top margin with a fixed bottom one ties the element to the frame's lower
        // edge, as right does on the other axis.
        line("bottom", px(fy + fh - e.outerBottom));
        line("height", px(H));
    } else if (s.minY && !s.height && s.maxY) {
        resizingWarning();
        // The origin is the top edge after the flip in pageRectOf, and c moves it out to the
        // stroke's outer edge, as outerTop has it but unsnapped.
        line("top", percent(g.origin.y - fy - c, fh));
        line("height", px(H));
    } else if (!s.minY && s.height && s.maxY) {
        resizingWarning();
        line("bottom", px(fy + fh - e.outerBottom));
        line("height", percent(H, fh));
    } else {
        line("top", percent(g.origin.y - fy - c, fh));
        line("height", percent(H, fh));
    }
}

void DLCodeHTMLCSS_RectangularGraphic::transformationPropertyFor(QString& text, DLGraphic& graphic,
                                                                 DLCodeHTMLCSS& code) const
{
    auto* rectangular = dynamic_cast<DLRectangularGraphic*>(&graphic);
    if (!rectangular || !rectangular->needsTransformation())
        return;
    // CSS turns and scales about the centre of the element by default. The list below is built for
    // the top-left corner, so these lines must go with it.
    code.writeLine(text, QStringLiteral("-webkit-transform-origin: 0 0;"));
    code.writeLine(text, QStringLiteral("    -ms-transform-origin: 0 0;"));
    code.writeLine(text, QStringLiteral("        transform-origin: 0 0;"));

    // The functions joined by spaces, built once in a small buffer and
    // written three times.
    QString list;
    list.reserve(96);
    // Starts the function `name` and appends its first number; the caller
    // appends the rest and the closing parenthesis.
    auto function = [&list](QLatin1StringView name) {
        if (!list.isEmpty())
            list += QLatin1Char(' ');
        list += name;
        list += QLatin1Char('(');
    };
    // The functions are multiplied in the order written, so the last one acts on the element
    // first: corner offset, scale, rotation, then the move to the anchor. Reordering them changes
    // the result. Anchor (100, 40), rotation 30 and shape rect (-10, -5, 20, 10) give
    // translate(100px, 40px) rotate(-30deg) translate(-10px, -5px).
    const platform::Point anchor = rectangular->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    const bool hasAnchor = !nearlyZeroOrNaN(anchor.x) || !nearlyZeroOrNaN(anchor.y);
    if (hasAnchor) {
        function(QLatin1StringView("translate"));
        appendPx(list, anchor.x);
        list += QLatin1StringView(", ");
        appendPx(list, anchor.y);
        list += QLatin1Char(')');
    }
    if (!nearlyZeroOrNaN(rectangular->rotation())) {
        function(QLatin1StringView("rotate"));
        // The sign turns because the model's y points up while the page's points down; a positive
        // CSS angle turns clockwise.
        DLCodeHTMLCSS::appendNumber(list, -rectangular->rotation());
        list += QLatin1StringView("deg)");
    }
    // Compared with 1, the neutral scale, so a mirrored graphic with a scale of -1 is still
    // written. One differing axis is enough, and both numbers are then given.
    if (!nearlyZeroOrNaN(rectangular->scaleX() - 1) || !nearlyZeroOrNaN(rectangular->scaleY() - 1)) {
        function(QLatin1StringView("scale"));
        DLCodeHTMLCSS::appendNumber(list, rectangular->scaleX());
        list += QLatin1StringView(", ");
        DLCodeHTMLCSS::appendNumber(list, rectangular->scaleY());
        list += QLatin1Char(')');
    }
    // A shape's element has no left or top of its own here: the last step
    // puts its top-left corner where the shape rect has it. (Needed as well
    // when the anchor is at the origin but the rect is not.)
    if (!graphic.isKindOf(DLGroup::staticClassInfo())) {
        const platform::Rect shapeRect = rectangular->rectInShapeSpace();
        const double tx = shapeRect.origin.x;
        // The rect's top edge in page direction: origin y -5 and height 10 give -(10 - 5) = -5.
        const double ty = -(shapeRect.size.height + shapeRect.origin.y);
        if (hasAnchor || !nearlyZeroOrNaN(tx) || !nearlyZeroOrNaN(ty)) {
            function(QLatin1StringView("translate"));
            appendPx(list, tx);
            list += QLatin1StringView(", ");
            appendPx(list, ty);
            list += QLatin1Char(')');
        }
    }
    // The spaces in the names line up the three properties and mean nothing to CSS. The unprefixed
    // one stands last so that it wins in browsers that know several.
    code.writeDeclaration(text, QLatin1StringView("-webkit-transform"), list);
    code.writeDeclaration(text, QLatin1StringView("    -ms-transform"), list);
    code.writeDeclaration(text, QLatin1StringView("        transform"), list);
}

// ---------------------------------------------------------------- group and frame

QString DLCodeHTMLCSS_Group::openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    const auto canvas = code.canvas();
    // The canvas's root group is recognised by address and becomes the body, without an id.
    // closeTagForGraphic must make the same test, or the tags would not pair up.
    if (canvas && canvas->rootGroup().get() == &graphic)
        return QStringLiteral("<body>");
    return QStringLiteral("<div id=\"%1\">").arg(graphic.identifier());
}

QString DLCodeHTMLCSS_Group::closeTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    const auto canvas = code.canvas();
    if (canvas && canvas->rootGroup().get() == &graphic)
        return QStringLiteral("</body>");
    return QStringLiteral("</div>");
}

void DLCodeHTMLCSS_Group::cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    auto* group = dynamic_cast<DLGroup*>(&graphic);
    if (!group)
        return;
    // Set once boxCssForGraphic has run, because that method writes the transform itself for a
    // graphic that needs one.
    bool transformWritten = false;
    if (const auto& clip = group->clip()) {
        if (clip->isKindOf(DLRoundedRectangle::staticClassInfo()) || clip->isKindOf(DLOval::staticClassInfo())
            || clip->isKindOf(DLFrame::staticClassInfo())) {
            // The box carries the transform lines already.
            boxCssForGraphic(text, graphic, code);
            // Cuts the children off at the box just written, so it needs the box's width and
            // height.
            code.writeLine(text, QStringLiteral("overflow: hidden;"));
            transformWritten = true;
        } else {
            // The group keeps its transform and compositing; its children are shown unclipped.
            warn(code, graphic, QStringLiteral("Clipping is not supported with this shape."));
        }
    }
    if (group->shadow() && !group->shadow()->isNull())
        warn(code, graphic, QStringLiteral("Shadow of group is not supported."));
    if (!transformWritten)
        transformationPropertyFor(text, graphic, code);
    compositingCssForGraphic(text, graphic, code);
}

QString DLCodeHTMLCSS_Frame::openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    // The form of arg with two values fills both places in one pass, so a percent sign followed by
    // a digit in the identifier is not taken for a place.
    return QStringLiteral("<div id=\"%1\"%2>").arg(graphic.identifier(), classAttributeForGraphic(graphic, code));
}

QString DLCodeHTMLCSS_Frame::closeTagForGraphic(DLGraphic&, DLCodeHTMLCSS&) const
{
    return QStringLiteral("</div>");
}

// ---------------------------------------------------------------- shapes with corners

void DLCodeHTMLCSS_Oval::cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    DLCodeHTMLCSS_PathGraphic::cssForGraphic(text, graphic, code);
    // A percentage radius is taken from the width across and from the height down: a box of 100 by
    // 50 gets radii of 50 and 25, which is a full ellipse.
    code.writeLine(text, QStringLiteral("-webkit-border-radius: 50%;"));
    code.writeLine(text, QStringLiteral("   -moz-border-radius: 50%;"));
    code.writeLine(text, QStringLiteral("        border-radius: 50%;"));
    // An arc keeps the full oval's styles and differs only by the warning.
    if (const auto* oval = dynamic_cast<const DLOval*>(&graphic); oval && !oval->isFullOval())
        warn(code, graphic, QStringLiteral("Arc is not supported."));
}

void DLCodeHTMLCSS_RoundedRectangle::cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    DLCodeHTMLCSS_PathGraphic::cssForGraphic(text, graphic, code);
    const auto* shape = dynamic_cast<const DLRoundedRectangle*>(&graphic);
    // The negated test also turns away a NaN radius, for which "<= 0" would be false.
    if (!shape || !(shape->cornerRadius() > 0))
        return;
    // Clockwise from the top left, the order in which border-radius reads its four values.
    const bool corners[4] = {shape->isTopLeftCornerRounded(), shape->isTopRightCornerRounded(),
                             shape->isBottomRightCornerRounded(), shape->isBottomLeftCornerRounded()};
    if (std::none_of(std::begin(corners), std::end(corners), [](bool rounded) { return rounded; }))
        return;
    // Held to half of the shorter side: a radius of 30 on a shape of 100 by 40 becomes 20.
    const double r = std::min({shape->cornerRadius(), shape->width() / 2, shape->height() / 2});
    // CSS measures the radius at the border's outer edge, which lies c outside the shape's own
    // edge. A radius of 20 with c 1 is written as 21.
    const QString value = px(r + strokeCompensationForGraphic(graphic));
    QString radius;
    for (int corner = 0; corner < 4; ++corner) {
        // With the top two corners rounded the text is "21px 21px 0 0;". The semicolon is added
        // here because the lines below are written whole, not as declarations.
        radius += corners[corner] ? value : QStringLiteral("0");
        radius += corner == 3 ? QStringLiteral(";") : QStringLiteral(" ");
    }
    code.writeLine(text, QStringLiteral("-webkit-border-radius: ") + radius);
    code.writeLine(text, QStringLiteral("   -moz-border-radius: ") + radius);
    code.writeLine(text, QStringLiteral("        border-radius: ") + radius);
}

// ---------------------------------------------------------------- shapes CSS cannot draw

namespace {

// The element of a shape CSS cannot draw: a plain box, and the warning.
QString openTagOfEmptyBox(DLGraphic& graphic, DLCodeHTMLCSS& code, const QString& warning)
{
    // The warning is raised together with the tag, while the box is still written by the shape's
    // own cssForGraphic. The element thus keeps its id and its place in the layout.
    warn(code, graphic, warning);
    return QStringLiteral("<div id=\"%1\">").arg(graphic.identifier());
}

} // namespace

QString DLCodeHTMLCSS_Bezier::openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    return openTagOfEmptyBox(graphic, code, QStringLiteral("Bezier paths are not supported in HTML + CSS target."));
}

void DLCodeHTMLCSS_Bezier::cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    // Only the box is written, without the compositing lines, so a path's opacity and blend mode
    // do not reach the style sheet from here.
    boxCssForGraphic(text, graphic, code);
}

void DLCodeHTMLCSS_Symbol::cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    boxCssForGraphic(text, graphic, code);
    // Symbols are reported while their styles are written, not with the open tag as paths and
    // polygons are.
    warn(code, graphic, QStringLiteral("Symbols are not supported in HTML + CSS target."));
}

QString DLCodeHTMLCSS_Polygon::openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    return openTagOfEmptyBox(graphic, code, QStringLiteral("Polygons and stars are not supported in HTML + CSS target."));
}

void DLCodeHTMLCSS_Polygon::cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const
{
    boxCssForGraphic(text, graphic, code);
}
