#pragma once
// Attributed text and its layout in a box of a given width, over Pango.
//
// Layout space: the origin is the top-left corner of the box, y grows
// downwards (as the platform's text container). Lines wrap at the box width
// with no padding; the height is unbounded. Ranges are in UTF-16 code units,
// like QString and the platform's strings.
//
// A TextLayout is a value that may be handed between threads (one user at a
// time); the Pango objects behind it belong to the thread that made them and
// are rebuilt when another thread uses the layout.

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Shadow.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform {

// The platform's text alignment numbers.
enum class TextAlignment : int { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };
// The platform's line-break modes.
enum class LineBreakMode : int {
    WordWrapping = 0,
    CharWrapping = 1,
    Clipping = 2,
    TruncatingHead = 3,
    TruncatingTail = 4,
    TruncatingMiddle = 5,
};

// Alignment from a stored number; anything outside 0…4 is Left.
TextAlignment textAlignmentFromInt(qint64 value);
LineBreakMode lineBreakModeFromInt(qint64 value);

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    double lineSpacing = 0;  // extra points between lines
    // Line height as a multiple of the font's natural one; 0: natural.
    double lineHeightMultiple = 0;
    // Indents from the box's leading edge in points: every line but the
    // first, and the first line.
    double headIndent = 0;
    double firstLineHeadIndent = 0;
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// The platform's underline style numbers that have a look here.
enum class UnderlineStyle : int { None = 0, Single = 1, Thick = 2, Double = 9 };

struct TextAttributes {
    std::optional<Font> font;                 // none: the default font
    std::optional<Color> foregroundColor;     // none: the drawing's current colour
    UnderlineStyle underline = UnderlineStyle::None;
    bool strikethrough = false;
    // Kerning: none = the font's kerning; 0 = kerning off; other = extra
    // points after each character (tracking).
    std::optional<double> kern;
    double baselineOffset = 0;  // points, positive up
    std::optional<ParagraphStyle> paragraphStyle;
    // Outline of the glyphs: its width in percent of the font size; 0 none,
    // positive outlined only, negative filled and outlined. Its colour; none:
    // the foreground colour.
    double strokeWidth = 0;
    std::optional<Color> strokeColor;
    // Drawn under the run at its offset (the blur is the drawing context's
    // to give; drawn directly, the shadow is sharp).
    std::optional<Shadow> shadow;
    // Glyphs are e^expansion times their natural width. The first
    // character's expansion governs the whole text, as its paragraph style.
    double expansion = 0;
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

class AttributedString {
public:
    struct Run {
        Range range;
        TextAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    AttributedString() = default;
    explicit AttributedString(const QString& text, const TextAttributes& attributes = {});

    const QString& string() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // Runs cover the string without gaps, in order; neighbours differ.
    const std::vector<Run>& runs() const { return m_runs; }
    TextAttributes attributesAtIndex(qsizetype index, Range* effectiveRange = nullptr) const;

    // Replaces the attributes of a range (clamped to the string).
    void setAttributes(const TextAttributes& attributes, Range range);
    // Changes the attributes of a range run by run.
    void modifyAttributes(Range range, const std::function<void(TextAttributes&)>& change);
    void setFont(const Font& font, Range range);
    void setForegroundColor(const Color& color, Range range);
    void setParagraphStyle(const ParagraphStyle& style, Range range);
    void append(const AttributedString& other);
    void append(const QString& text, const TextAttributes& attributes = {});

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    void normalize();
    QString m_text;
    std::vector<Run> m_runs;
};

struct LineFragment {
    Rect rect;             // the whole line: x 0, box width, line height (y-down)
    Rect usedRect;         // the part the glyphs use
    double baseline = 0;   // y of the baseline from the box top
    Range characterRange;  // UTF-16
};

// The width the font's own pair kerning adds between two characters set
// side by side on one line: the pair's width laid out, less its width with
// kerning off, as two TextLayouts of the pair measure it, found by itemizing
// and shaping the pair alone without making layouts. None where a layout
// could treat the pair otherwise than as plain left-to-right text on one
// line (tabs, breaks, controls and format characters, surrogates, text of a
// right-to-left or unassigned direction): measure those with layouts.
std::optional<double> kerningOfPairWithoutLayout(QChar first, QChar second, const Font& font);
// The width of one character set alone on a line in the font, shaped as a
// layout of it shapes it (font fallback included), without making a layout;
// none for the characters kerningOfPairWithoutLayout leaves to layouts.
std::optional<double> advanceOfCharacterWithoutLayout(QChar character, const Font& font);
// The one line of a text in one font (a TextLayout of it in no width):
// its used width and height and its baseline below the line's top, found by
// itemizing and shaping the text and measuring its runs as the layout does,
// without making a layout. None for an empty text, the null font, or a
// character kerningOfPairWithoutLayout leaves to layouts (which also keeps
// out every line break).
struct PlainLineExtent {
    double width = 0;
    double height = 0;
    double baseline = 0;
};
std::optional<PlainLineExtent> plainLineExtentWithoutLayout(const QString& text, const Font& font);

class TextLayout {
public:
    // Lays out the text in a box of the given width (not finite or ≤ 0:
    // unbounded, no wrapping). The paragraph style of the first character
    // governs alignment, line breaking and spacing of the whole text.
    TextLayout(const AttributedString& text, double width);
    // Convenience: one run of text with a font, colour and paragraph style.
    TextLayout(const QString& text, const Font& font, const Color& color,
               const ParagraphStyle& style, double width);
    ~TextLayout();
    TextLayout(const TextLayout&);
    TextLayout& operator=(const TextLayout&);
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    const AttributedString& attributedString() const { return m_text; }
    double width() const { return m_width; }

    // The union of the lines' used rects; an empty text has zero width and
    // one line of the default font's height.
    Rect usedRect() const;
    const std::vector<LineFragment>& lineFragments() const;

    // Draws the text with its top-left corner at `origin`. flipped: the
    // current user space of `cr` is y-down (lines go to +y); otherwise it is
    // y-up and the text hangs downwards from `origin`, upright. Runs without a
    // colour draw in `cr`'s current source.
    void draw(cairo_t* cr, Point origin, bool flipped) const;
    // Appends the glyph outlines, placed as draw() would place them, to the
    // current path of `cr`.
    void appendGlyphOutlines(cairo_t* cr, Point origin, bool flipped) const;
    // The glyph outlines as a path, placed as draw() would place them in a
    // space whose y axis is up (flipped false) or down (flipped true).
    BezierPath glyphOutlines(Point origin, bool flipped) const;

    // UTF-16 index of the character nearest a point in layout space.
    qsizetype characterIndexForPoint(Point p) const;
    // Rect (layout space) of the caret before the character at a UTF-16 index.
    Rect caretRectForIndex(qsizetype index) const;

private:
    struct Impl;
    void ensure() const;
    AttributedString m_text;
    double m_width = 0;
    mutable std::unique_ptr<Impl> m_impl;
};

// UTF-16 ⇄ UTF-8 index tables used by the text layer; exposed for tests.
struct Utf8Index {
    QByteArray utf8;                 // lone surrogates become U+FFFD
    std::vector<int> byteOfUnit;     // size length+1: byte offset of each UTF-16 index
    // A UTF-16 index inside a surrogate pair maps to the end of the pair.
    static Utf8Index build(const QString& s);
    qsizetype unitOfByte(int byte) const;  // the UTF-16 index at or after a byte offset
};

} // namespace platform
