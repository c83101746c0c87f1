#pragma once
// The element writers of the SVG target: stateless classes of class methods
// that write one shape's element, its presentation attributes, its text and
// its colours. Every method takes the generator (DLCodeSVG) for the
// identifiers, the number formats, the coordinates, the fills declared so
// far, the transform text and the warnings. The element writers append their
// text to the string they are given (the document itself, when the generator
// writes): thousands of elements are not each built apart and copied in. The
// small helpers (colour codes, escaped attributes, path data, blend-mode
// names) return their text.
//
// Every shape element has one form: the opening ("<rect ", "<circle ",
// "<ellipse ", "<path ", "<polygon "), the style text of the element type,
// the geometry, the transform text and the closing.

#include "platform/BezierPath.h"
#include "platform/Color.h"

#include <QString>

#include <optional>

class DLCodeSVG;
class DLGraphic;
class DLOval;
class DLPathGraphic;
class DLRoundedRectangle;

class DLCodeSVGColor {
public:
    // "rgb(r, g, b)" with the sRGB components × 255, halves away from zero;
    // the alpha goes to `opacity`.
    static QString codeForColor(const platform::Color& color, DLCodeSVG& code, double* opacity);
    static void appendCodeForColor(QString& out, const platform::Color& color, DLCodeSVG& code, double* opacity);
};

class DLCodeSVGStyle {
public:
    // The presentation attributes of a shape for an element type, each
    // fragment ending in one blank; type 4 is the text's, type 3 none.
    static void appendStyleForGraphic(QString& out, const DLPathGraphic& shape, int type, DLCodeSVG& code);
    // The text's fill, filters and font, starting with a blank.
    static void appendStyleForText(QString& out, const DLPathGraphic& shape, DLCodeSVG& code);
    // Appends "stroke-dasharray="dash,gap" stroke-dashoffset="phase" ".
    static void strokePatternWithDash(double dash, double gap, double phase, QString& string, DLCodeSVG& code);
    // The CSS blend-mode keyword of modes 1…15 ("normal" for 0), else none.
    static std::optional<QString> CSSNameForBlendMode(qint64 mode);
    static bool isBlendModeSupported(qint64 mode) { return CSSNameForBlendMode(mode).has_value(); }
    // The mode's name for messages ("Clear", "Plus Lighter"; "some" when unknown).
    static QString displayNameForBlendMode(qint64 mode);
    // A text made safe inside a double-quoted XML attribute.
    static QString escapedAttribute(const QString& text);
    static void appendEscapedAttribute(QString& out, const QString& text);
};

class DLCodeSVGRect {
public:
    // A `rect` (rounded uniformly: with `rx`), the path writer's element for
    // a rectangle with only some corners rounded, or nothing for a shape with
    // neither stroke nor fill.
    static void appendRect(QString& out, const DLRoundedRectangle& graphic, int type, DLCodeSVG& code);
};

class DLCodeSVGCircle {
public:
    // A full oval's `circle` when width and height differ by less than
    // 0.001, else its `ellipse`; an arc's `path` of its outline.
    static void appendCircle(QString& out, const DLOval& graphic, int type, DLCodeSVG& code);
};

class DLCodeSVGPath {
public:
    // A `path` of the shape's outline.
    static void appendBezier(QString& out, const DLPathGraphic& graphic, int type, DLCodeSVG& code);
    // The `d` value in quotation marks: one M per contour, L and C written
    // once per run, Z for a close; `""` for an empty path.
    static QString dataFromBezier(const platform::BezierPath& path, const DLGraphic& graphic, DLCodeSVG& code);
};

class DLCodeSVGPolygon {
public:
    static void appendPolygon(QString& out, const DLPathGraphic& graphic, int type, DLCodeSVG& code);
    // The `points` value in quotation marks: the moves and lines of the
    // first contour, up to its close (or the end of the path); curves are
    // skipped.
    static QString pointsFromBezier(const platform::BezierPath& path, const DLGraphic& graphic, DLCodeSVG& code);
};

class DLCodeSVGText {
public:
    // A `text` element with one `tspan` per laid-out line, placed where the
    // renderer draws the lines (the shape's own layout, its text rect and
    // vertical alignment); nothing for a shape without text.
    static void appendText(QString& out, const DLPathGraphic& graphic, DLCodeSVG& code);
};
