// A Photoshop text layer turned into a text rectangle: the text of its type
// tool block, its style scanned from the text engine data (a PostScript-like
// key–value text whose strings are UTF-16 in parentheses), and a frame fitted
// so that the laid-out text covers the layer's pixel rectangle. The engine
// data is scanned for a few keys only, without a full parser.

#include "import/photoshop/DLPhotoshopLayer.h"

#include "foundation/Scanner.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/paths/DLLayoutManager.h"
#include "model/paths/DLPath.h"
#include "platform/TextLayout.h"

#include <cmath>
#include <limits>

namespace {

// Bytes 0…127 as text; none for a byte above.
std::optional<QString> engineASCII(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    QString text;
    text.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const auto byte = std::uint8_t(bytes[i]);
        if (byte > 127)
            return std::nullopt;
        text.append(QChar(byte));
    }
    return text;
}

// UTF-16 big-endian units as text; none for an odd count.
std::optional<QString> engineUTF16(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    if ((to - from) % 2 != 0)
        return std::nullopt;
    QString text;
    text.reserve((to - from) / 2);
    for (qsizetype i = from; i < to; i += 2)
        text.append(QChar(char16_t((std::uint8_t(bytes[i]) << 8) | std::uint8_t(bytes[i + 1]))));
    return text;
}

void appendEnginePiece(QString& result, const std::optional<QString>& piece)
{
    // A piece the decoders refuse gives no text; the rest still counts.
    if (piece)
        result += *piece;
}

// The size of the outlines of the graphic's text laid out with its lines
// `lineSpacing` apart: within the graphic's width when bounded.
platform::Size textOutlineSize(const DLPathGraphic& graphic, double lineSpacing, bool isBoundedWidth)
{
    platform::AttributedString text = graphic.attributedString();
    // The spacing alone sets the distance between lines: line heights shrink to nothing.
    platform::ParagraphStyle style;
    style.lineHeightMultiple = 0.000001;
    text.setParagraphStyle(style, {0, text.length()});
    const double width = isBoundedWidth ? graphic.rectInShapeSpace().size.width
                                        : std::numeric_limits<double>::infinity();
    platform::TextLayout layout(text, width);
    // Pango keeps a few points between lines however small their height is
    // made: the spacing makes up only the rest of the leading (a leading
    // below that least distance gives the least distance).
    const auto& lines = layout.lineFragments();
    if (lines.size() >= 2) {
        const double least = lines[1].rect.origin.y - lines[0].rect.origin.y;
        style.lineSpacing = lineSpacing - least;
        text.setParagraphStyle(style, {0, text.length()});
        layout = platform::TextLayout(text, width);
    }
    const auto manager = DLLayoutManager::layoutManager();
    manager->drawGlyphs(layout, {0, 0});
    if (!manager->glyphsPath())
        return {0, 0};
    const auto path = DLPath::pathFromBezierPath(*manager->glyphsPath());
    if (!path || path->isEmpty())
        return {0, 0};
    return path->bounds().size;
}

// The text's font, size, leading, colour, alignment and box, scanned in this order.
struct EngineStyle {
    std::optional<quint64> alignment;
    qint64 fontIndex = 0;
    std::optional<double> fontSize;
    double leading = 0;
    std::optional<platform::Color> fillColor;
    double boxWidth = 0;
    double boxHeight = 0;
    std::optional<QString> fontName;
};

EngineStyle scanEngineStyle(const QString& engine)
{
    using foundation::Scanner;
    EngineStyle style;
    Scanner scanner(engine);
    const auto overKey = [&](const char* key) {
        scanner.scanUpToString(QString::fromLatin1(key));
        scanner.scanUpToCharactersFromSet(Scanner::isWhitespace);
    };

    overKey("/Justification");
    qint64 justification = 0;
    if (scanner.scanInteger(&justification)) {
        if (justification == 0 || justification == 3)
            style.alignment = 0;
        else if (justification == 1)
            style.alignment = 1;
        else if (justification == 2)
            style.alignment = 2;
    }

    overKey("/Font");
    qint64 fontIndex = 0;
    if (scanner.scanInteger(&fontIndex))
        style.fontIndex = std::max<qint64>(fontIndex, 0);

    scanner.scanUpToString(QStringLiteral("/FontSize "));
    scanner.scanUpToCharactersFromSet(Scanner::isWhitespace);
    double fontSize = 0;
    if (scanner.scanDouble(&fontSize))
        style.fontSize = fontSize;

    overKey("/Leading");
    double leading = 0;
    if (scanner.scanDouble(&leading))
        style.leading = leading;

    scanner.setScanLocation(0);
    scanner.scanUpToString(QStringLiteral("/FillColor"));
    scanner.scanUpToString(QStringLiteral("/Values"));
    scanner.scanUpToCharactersFromSet(Scanner::isDecimalDigit);
    double argb[4] = {0, 0, 0, 0};
    if (scanner.scanDouble(&argb[0]) && scanner.scanDouble(&argb[1]) && scanner.scanDouble(&argb[2])
        && scanner.scanDouble(&argb[3]))
        style.fillColor = platform::Color::colorWithRed(argb[1], argb[2], argb[3], 1.0);

    scanner.scanUpToString(QStringLiteral("/BoxBounds"));
    scanner.scanUpToCharactersFromSet(Scanner::isDecimalDigit);
    double box[4] = {0, 0, 0, 0};
    if (scanner.scanDouble(&box[0]) && scanner.scanDouble(&box[1]) && scanner.scanDouble(&box[2])
        && scanner.scanDouble(&box[3])) {
        style.boxWidth = box[2];
        style.boxHeight = box[3];
    } else {
        scanner.setScanLocation(0);
    }

    scanner.scanUpToString(QStringLiteral("/FontSet"));
    // Over the index's "/Name" entries, and its own; the data ends the walk
    // however large the index.
    for (qint64 i = 0; i <= style.fontIndex && !scanner.isAtEnd(); ++i) {
        scanner.scanUpToString(QStringLiteral("/Name"));
        scanner.scanString(QStringLiteral("/Name"));
    }
    QString name;
    scanner.scanUpToString(QStringLiteral("("));
    scanner.scanUpToCharactersFromSet(Scanner::isAlphanumeric);
    if (scanner.scanUpToString(QStringLiteral(")"), &name))
        style.fontName = name;
    return style;
}

} // namespace

QString DLPhotoshopLayer::stringFromEngineData(const QByteArray& data)
{
    QString result;
    const qsizetype count = data.size();
    qsizetype runStart = 0;
    bool afterString = false;
    qsizetype i = 0;
    // Openings are looked for before the last two bytes only.
    while (i + 2 < count) {
        if (data[i] != '(' || std::uint8_t(data[i + 1]) != 0xFE || std::uint8_t(data[i + 2]) != 0xFF) {
            ++i;
            continue;
        }
        appendEnginePiece(result, engineASCII(data, runStart, i + 1));
        // The string runs to the first ")" that no backslash escapes (the
        // escapes stay), or to the end of the data.
        const qsizetype begin = i + 3;
        qsizetype end = begin;
        while (end < count && data[end] != ')')
            end += data[end] == '\\' ? 2 : 1;
        end = std::min(end, count);
        qsizetype stringEnd = end;
        if (stringEnd - begin >= 2 && data[stringEnd - 2] == '\0' && data[stringEnd - 1] == '\r')
            stringEnd -= 2;
        appendEnginePiece(result, engineUTF16(data, begin, stringEnd));
        runStart = end;
        afterString = true;
        i = end;
    }
    // The last run stops one byte short of the end: the data's last byte is
    // never part of the text, but a string's ")" always is.
    if (runStart < count) {
        qsizetype runEnd = count - 1;
        if (afterString)
            runEnd = std::max(runEnd, runStart + 1);
        if (runEnd > runStart)
            appendEnginePiece(result, engineASCII(data, runStart, runEnd));
    }
    return result;
}

platform::Size DLPhotoshopLayer::boundingSizeOfText(const DLPathGraphic& graphic, double lineSpacing,
                                                    bool isBoundedWidth)
{
    return textOutlineSize(graphic, lineSpacing, isBoundedWidth);
}

std::shared_ptr<DLGraphic> DLPhotoshopLayer::textGraphicWithCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                                   const std::shared_ptr<DLLibrary>& library)
{
    auto rectangle = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    const auto nullItem = library ? std::shared_ptr<DLLibraryItem>(library->nullItem()) : nullptr;
    rectangle->setFill(nullItem);
    rectangle->setStrokeColor(nullItem);
    rectangle->setName(name);

    const platform::ValueDictionary typeTool = additionalInformation.value(QStringLiteral("TySh")).toDictionary();
    const auto textData = typeTool.value(QStringLiteral("textData")).objectAs<DLPhotoshopDescriptor>();
    QString text;
    QByteArray engineData;
    if (textData) {
        if (const auto item = textData->item(QStringLiteral("Txt ")))
            text = item->textValue().value_or(QString());
        if (const auto item = textData->item(QStringLiteral("EngineData")))
            engineData = item->content().value(QStringLiteral("data")).toData();
    }
    text.replace(QChar(0x0003), QChar(u'\n'));
    text.remove(QChar(0x0000));
    rectangle->setText(text);

    const EngineStyle style = scanEngineStyle(stringFromEngineData(engineData));
    if (style.alignment)
        rectangle->setHorizontalAlignment(*style.alignment);
    if (style.fontSize)
        rectangle->setFontSize(*style.fontSize);
    if (style.fillColor)
        if (auto color = importedItem(DLColor::colorWithName(name + QStringLiteral("Color"), style.fillColor, library),
                                      library))
            rectangle->setFontColor(color);
    if (style.fontName) {
        for (const auto& font : DLFont::allFonts())
            if (font && font->fontName() == *style.fontName) {
                rectangle->setFont(font);
                break;
            }
    }

    if (text.isEmpty())
        return rectangle;
    const auto outline = rectangle->textBezierPathForConversion();
    const auto outlinePath = outline ? DLPath::pathFromBezierPath(*outline) : nullptr;
    if (!outlinePath || outlinePath->isEmpty())
        return rectangle;

    const double layerWidth = double(width());
    const double layerHeight = double(height());
    if (style.boxWidth > 0) {
        // Photoshop's box is a little narrower than the width the text needs
        // here: the first of ten widths that lays it out to the layer's size wins.
        bool matched = false;
        for (int extra = 0; extra <= 9 && !matched; ++extra) {
            rectangle->setWidth(style.boxWidth + extra);
            const platform::Size size = boundingSizeOfText(*rectangle, style.leading, true);
            matched = std::abs(size.width - layerWidth) <= 2 && std::abs(size.height - layerHeight) <= 2;
        }
        if (!matched)
            rectangle->setWidth(style.boxWidth);
        rectangle->setHeight(style.boxHeight);
    } else {
        rectangle->setHeight(layerHeight);
        rectangle->setWidth(layerWidth + 100);
    }

    // Positions are worked out in the group's space (the anchor plus the
    // shape's own x and y), where the text outline is measured.
    const double documentHeight = documentSize().height;
    rectangle->setY(documentHeight - double(dimensions.bottom) - rectangle->anchorY());
    const auto placed = rectangle->textBezierPathForConversion();
    const platform::Rect bounds = placed ? placed->bounds() : platform::Rect();
    // The top of the text's outline on the layer's top edge …
    rectangle->setHeight(rectangle->height() + (documentHeight - double(dimensions.top)) - bounds.maxY());
    // … and its left edge one point right of the layer's.
    rectangle->setX(rectangle->x() + double(dimensions.left) - bounds.origin.x + 1);
    rectangle->setWidth(std::max(style.boxWidth, rectangle->width()));
    // Lines that need more room than the frame grow it downwards.
    const double usedHeight = platform::TextLayout(rectangle->attributedString(), rectangle->width()).usedRect().size.height;
    const double missing = usedHeight - rectangle->height();
    if (missing > 0) {
        rectangle->setHeight(rectangle->height() + missing);
        rectangle->setY(rectangle->y() - missing);
    }
    rectangle->setY(std::floor(rectangle->anchorY() + rectangle->y()) - rectangle->anchorY());
    rectangle->setHeight(std::ceil(rectangle->height()));

    rectangle->setTextOuterShadow(getDropShadowForLibrary(library));
    return rectangle;
}
