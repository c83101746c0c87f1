// Text in path graphics: the text fields and their setters, the attributed
// string every consumer lays out, and the one layout behind the vertical
// offset and the glyph outlines.

#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLNullItem.h"

#include "foundation/BezierPathAdditions.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"

#include <algorithm>
#include <cmath>

namespace {

// The width a zero-width text rect is laid out with: every glyph on its own
// line, as a container without room wraps (the layout reads a width of 0 or
// less as "no wrapping").
constexpr double kNarrowestLayoutWidth = 1.0 / 1024;

} // namespace

// hasTextContent() answers from m_text, so its name is passed along with "text".
void DLPathGraphic::setText(const QString& text)
{
    // The stored text is the graphic's own copy (QString copies on write).
    changeStyleValue(m_text, text, &DLPathGraphic::setText, "text", QStringLiteral("Change Text"), QString(),
                     {"hasTextContent", "canHaveShadow"});
}

void DLPathGraphic::setFont(const std::shared_ptr<DLFont>& font)
{
    changeStyleValue(m_font, font, &DLPathGraphic::setFont, "font", QStringLiteral("Change Font"), QString());
}

void DLPathGraphic::setFontSize(double size)
{
    // Goes through changeLimitedValue, unlike the other setters here. The stored size is the one
    // attributedString() asks its font for.
    changeLimitedValue(m_fontSize, size, &DLPathGraphic::setFontSize, "fontSize",
                       QStringLiteral("Change Font Size"), QStringLiteral("DLFontSize"));
}

void DLPathGraphic::setFontColor(const ItemPtr& color)
{
    // The value passes through orNullItem before it is stored. attributedString() uses it as a
    // text colour only when it is a DLColor.
    changeStyleValue(m_fontColor, DLNullItem::orNullItem(color), &DLPathGraphic::setFontColor, "fontColor", QStringLiteral("Change Font Color"),
                     QString());
}

void DLPathGraphic::setTextOuterShadow(const ItemPtr& shadow)
{
    changeStyleValue(m_textOuterShadow, DLNullItem::orNullItem(shadow), &DLPathGraphic::setTextOuterShadow, "textOuterShadow",
                     QStringLiteral("Change Text Outer Shadow"), QString());
}

void DLPathGraphic::setTextInnerShadow(const ItemPtr& shadow)
{
    changeStyleValue(m_textInnerShadow, DLNullItem::orNullItem(shadow), &DLPathGraphic::setTextInnerShadow, "textInnerShadow",
                     QStringLiteral("Change Text Inner Shadow"), QString());
}

void DLPathGraphic::setTextInsetVertical(double inset)
{
    changeStyleValue(m_textInsetVertical, inset, &DLPathGraphic::setTextInsetVertical, "textInsetVertical",
                     QStringLiteral("Change Vertical Text Inset"), QStringLiteral("DLTextInsetVertical"));
}

void DLPathGraphic::setTextInsetHorizontal(double inset)
{
    changeStyleValue(m_textInsetHorizontal, inset, &DLPathGraphic::setTextInsetHorizontal, "textInsetHorizontal",
                     QStringLiteral("Change Horizontal Text Inset"), QStringLiteral("DLTextInsetHorizontal"));
}

void DLPathGraphic::setHorizontalAlignment(quint64 alignment)
{
    // The three names passed along are flags about the alignment, so a change of the one number
    // concerns them too.
    changeStyleValue(m_horizontalAlignment, alignment, &DLPathGraphic::setHorizontalAlignment, "horizontalAlignment",
                     QStringLiteral("Change Text Alignment"), QString(),
                     {"isAlignedToRight", "isAlignedToCenter", "isAlignedToLeft"});
}

void DLPathGraphic::setVerticalAlignment(qint64 alignment)
{
    changeStyleValue(m_verticalAlignment, alignment, &DLPathGraphic::setVerticalAlignment, "verticalAlignment",
                     QStringLiteral("Change Text Alignment"), QString());
}

void DLPathGraphic::setIsTextBeingEdited(bool editing)
{
    // The scope lives until the method returns, so the assignment and both change calls fall
    // inside it. The flag is written directly between willChange() and didChange(), without the
    // action title the style setters pass.
    platform::KeyValueChangeScope notice(this, QStringLiteral("isTextBeingEdited"));
    willChange();
    m_isTextBeingEdited = editing;
    didChange();
}

// An empty m_text still counts as content while a variable supplies the text, so emptiness of the
// string alone does not decide it.
bool DLPathGraphic::hasTextContent() const
{
    return !m_text.isEmpty() || hasVariableValueForProperty(QStringLiteral("text"));
}

// Each inset is taken off both sides and the rest is centred. A shape 100 wide at x 0 with an
// inset of 10 gives 80 at x 10; with an inset of 60 it gives width 0 at x 50.
platform::Rect DLPathGraphic::textRect() const
{
    const platform::Rect shape = rectInShapeSpace();
    // Insets over half the rect would turn it inside out: it ends at zero
    // width or height about its centre.
    const double width = std::max(shape.size.width - 2 * m_textInsetHorizontal, 0.0);
    const double height = std::max(shape.size.height - 2 * m_textInsetVertical, 0.0);
    return platform::Rect(shape.origin.x + (shape.size.width - width) / 2,
                          shape.origin.y + (shape.size.height - height) / 2, width, height);
}

// Layout and outlines both take their width from here rather than from textRect(), so that a rect
// without width still wraps.
double DLPathGraphic::textLayoutWidth() const
{
    const double width = textRect().size.width;
    return width > 0 ? width : kNarrowestLayoutWidth;
}

platform::AttributedString DLPathGraphic::attributedString() const
{
    platform::TextAttributes attributes;
    platform::Font font;
    // The library font supplies only the face name; the size comes from m_fontSize.
    if (m_font && !m_font->nsFont().isNull())
        font = platform::Font::fontWithName(m_font->nsFont().fontName(), m_fontSize);
    // Reached when no font is set, when its platform font is null, or when the lookup by name
    // fails. The substitute is chosen from the face name, which is empty without a font.
    if (font.isNull())
        font = DLFont::nsFontForMissingFont(m_font ? m_font->faceName() : QString(), m_fontSize);
    attributes.font = font;
    // Any other kind of item, or none, leaves the foreground colour as TextAttributes sets it up.
    if (auto color = std::dynamic_pointer_cast<DLColor>(m_fontColor))
        attributes.foregroundColor = color->nsColor();
    platform::ParagraphStyle style;
    style.alignment = platform::textAlignmentFromInt(qint64(m_horizontalAlignment));
    attributes.paragraphStyle = style;
    return platform::AttributedString(m_text, attributes);
}

// Built anew on every call. A caller that already holds a layout can pass it to
// verticalAlignmentOffset(layout) and save a second one.
platform::TextLayout DLPathGraphic::textLayout() const
{
    return platform::TextLayout(attributedString(), textLayoutWidth());
}

double DLPathGraphic::verticalAlignmentOffset() const
{
    // Alignment 0 needs no measurement, so no layout is made for it.
    return m_verticalAlignment == 0 ? 0 : verticalAlignmentOffset(textLayout());
}

double DLPathGraphic::verticalAlignmentOffset(const platform::TextLayout& layout) const
{
    if (m_verticalAlignment == 0)
        return 0;
    // With a rect 100 high and text 35 high, 65 is free: alignment 1 gives floor(32.5) = 32, any
    // other non-zero value gives 65. Text higher than the rect makes the result negative: 20 minus
    // 35 gives -8 or -15.
    const double free = textRect().size.height - layout.usedRect().size.height;
    return m_verticalAlignment == 1 ? std::floor(free / 2) : free;
}

std::optional<platform::BezierPath> DLPathGraphic::textBezierPathForConversion() const
{
    platform::Rect rect = textRect();
    // The offset was measured with textLayoutWidth(), so the outlines must get that same width
    // below; with another one the lines could break differently and the offset would no longer
    // fit.
    rect.origin.y -= verticalAlignmentOffset();
    rect.size.width = textLayoutWidth();
    auto outlines = foundation::bezierPathWithAttributedString(attributedString(), rect, 4);
    if (!outlines)
        return std::nullopt;
    // The outlines are made in shape space; this moves them into the group's space with the
    // graphic's anchor, rotation and scale.
    outlines->transformUsingAffineTransform(groupFromShapeTransform());
    return outlines;
}
