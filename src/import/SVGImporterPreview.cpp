// The object list drawn plainly into an image: a quick visual check of what
// the SVG reader produced. The importer never asks for it. Only outlines,
// colours, gradients and "DLText" entries are drawn; transforms, opacities,
// blend modes, clips and images are not applied.
#include "import/SVGImporter.h"

#include "import/DLImportLimits.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/TextLayout.h"

#include <QHash>

#include <cmath>

using platform::Color;
using platform::Point;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// The colour table read backwards: identifier → colour, kept only for an
// identifier exactly one colour has.
class SVGPreviewColors {
public:
    // Takes a table from colour to identifier and turns it round. If red and blue share an
    // identifier, its count ends at 2 and neither can be looked up.
    template <class Table>
    explicit SVGPreviewColors(const Table& identifiers)
    {
        for (const auto& [color, identifier] : identifiers) {
            // A new identifier starts with its first colour and a count of 0, and the next line
            // raises the count for new and known ones alike. The first colour is kept when others
            // follow.
            auto [entry, inserted] = m_colors.try_emplace(identifier, color, 0);
            ++entry->second.second;
        }
    }

    // The colour of the entry's identifier under `key`; none (and the
    // identifier logged, when there is one) when the lookup fails.
    std::optional<Color> lookUp(const ValueDictionary& entry, const QString& key) const
    {
        return lookUp(entry.value(key));
    }

    // A value that is not a string gives none without a log line. An identifier that is unknown or
    // shared by several colours gives none and is logged.
    std::optional<Color> lookUp(const Value& identifier) const
    {
        const bool named = identifier.type() == Value::Type::String;
        if (named) {
            const auto found = m_colors.find(identifier.toString());
            if (found != m_colors.end() && found->second.second == 1)
                return found->second.first;
        }
        if (named)
            platform::logLine(QStringLiteral("missing color: %1").arg(identifier.toString()));
        return std::nullopt;
    }

private:
    // Identifier → its first colour and the number of colours that have it.
    std::unordered_map<QString, std::pair<Color, int>> m_colors;
};

// A number that is not finite is read as 0, so no such value reaches the drawing calls.
double svgPreviewNumber(const ValueDictionary& entry, const char* key)
{
    const double value = entry.value(QString::fromLatin1(key)).toDouble();
    return std::isfinite(value) ? value : 0;
}

// Single precision, as the frame of a text entry is read.
double svgPreviewFloat(const ValueDictionary& entry, const char* key)
{
    return double(float(svgPreviewNumber(entry, key)));
}

// Only white space starts a new word: "open-sans BOLD" becomes "Open-sans Bold". The text is put
// in lower case first, so capitals inside a word are lost.
QString svgPreviewCapitalizedWords(const QString& text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& character : result) {
        if (character.isSpace()) {
            // The flag stays set over several spaces in a row and is cleared by the first other
            // character, even a digit.
            wordStart = true;
        } else if (wordStart) {
            character = character.toUpper();
            wordStart = false;
        }
    }
    return result;
}

platform::TextAlignment svgPreviewAlignment(const Value& anchor)
{
    const QString text = anchor.toString();
    if (text == u"start")
        return platform::TextAlignment::Left;
    if (text == u"middle")
        return platform::TextAlignment::Center;
    if (text == u"end")
        return platform::TextAlignment::Right;
    // An anchor that is missing or not one of the three exact words gets the alignment of a fresh
    // paragraph style.
    return platform::ParagraphStyle().alignment;
}

// Draws the outline of the entry's frame and then the text, cut to that frame, both in the fill
// colour. If the colour cannot be found, a clear one is used.
void svgPreviewDrawText(platform::Context& context, const ValueDictionary& entry, const SVGPreviewColors& colors)
{
    const platform::Rect frame(svgPreviewFloat(entry, "x"), svgPreviewFloat(entry, "y"), svgPreviewFloat(entry, "width"),
                               svgPreviewFloat(entry, "height"));
    const double size = svgPreviewNumber(entry, "fontSize");
    platform::Font font = platform::Font::fontWithName(SVGImporter::previewFontName(entry), size);
    // An unknown font name falls back to the default font at the size asked for, so the text still
    // shows with its proper extent.
    if (font.isNull())
        font = platform::Font::defaultFont().withSize(size);
    const Color color = colors.lookUp(entry, QStringLiteral("fill")).value_or(Color::clearColor());
    platform::ParagraphStyle paragraph;
    paragraph.alignment = svgPreviewAlignment(entry.value(QStringLiteral("alignment")));

    context.setStrokeColor(color);
    context.setLineWidth(1);
    // The frame is drawn before its size is tested, so an entry whose box is empty has still had
    // its outline stroked when the method returns.
    context.strokeRect(frame);
    // A negative width or height is turned round: x = 100 with width -50 becomes x = 50 with width
    // 50. After that only an empty box fails the test.
    const platform::Rect box = frame.standardized();
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // The clip must not reach later entries, so it lives between save and restore. The return
    // above comes before the save and leaves nothing open.
    context.saveGState();
    context.clipToRect(box);
    const platform::TextLayout layout(entry.value(QStringLiteral("text")).toString(), font, color, paragraph,
                                      box.width());
    context.drawText(layout, box.origin, true);
    context.restoreGState();
}

} // namespace

// The name is the family in capitalized words, then a hyphen with weight and style if there is at
// least one of them: "open sans" with "Bold" and "Italic" gives "Open Sans-BoldItalic". An empty
// or missing family becomes Helvetica.
QString SVGImporter::previewFontName(const ValueDictionary& entry)
{
    const Value font = entry.value(QStringLiteral("font"));
    QString name = font.type() == Value::Type::String && !font.toString().isEmpty()
                       ? svgPreviewCapitalizedWords(font.toString())
                       : QStringLiteral("Helvetica");
    const Value weight = entry.value(QStringLiteral("font_weight"));
    const Value style = entry.value(QStringLiteral("font_style"));
    if (!weight.isNull() || !style.isNull())
        name += QLatin1Char('-') + weight.toString() + style.toString();
    return name;
}

// Draws the entries in list order, so later ones cover earlier ones, and leaves the result in
// m_img.
void SVGImporter::createImageFrom(const ValueArray& objects)
{
    // The old image goes first, so each early return below leaves no image and not one from an
    // earlier list.
    m_img.reset();
    // Sizes are rounded up so that a broken last pixel is not cut off: 99.2 becomes 100. They stay
    // doubles until the limits are checked, which keeps the product from overflowing an integer.
    const double width = std::ceil(m_svgSize.width);
    const double height = std::ceil(m_svgSize.height);
    // This has to come before the conversion to int below, which has no defined result for a value
    // that is not finite.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1)
        return;
    // The size comes from the file: refuse rather than allocate too much.
    if (width > platform::Bitmap::kMaxDimension || height > platform::Bitmap::kMaxDimension
        || width * height > double(DLImportLimits::current().maximumPixelCount)) {
        platform::logLine(QStringLiteral("SVG preview of %1 × %2 pixels is too large").arg(width).arg(height));
        return;
    }
    platform::Bitmap bitmap(int(width), int(height), true);
    if (bitmap.isNull())
        return;

    // The table is turned round once per image and not for each entry.
    const SVGPreviewColors colors(m_colorIdentifiers);
    {
        // y down, as the list's coordinates are.
        const std::unique_ptr<platform::Context> context = platform::Context::bitmapContext(bitmap, 1, true);
        // The context is the current one only inside this block. Both are gone before the image is
        // made from the bitmap.
        const platform::Context::Scope current(context.get());
        context->setFillAndStrokeColor(Color::blackColor());
        for (const Value& item : objects) {
            const ValueDictionary& entry = item.toDictionary();
            const QString kind = entry.value(QStringLiteral("class")).toString();
            // A clip entry carries a "bezierPath" too and would otherwise be painted as a shape.
            // Group markers have none and drop out at the outline test below.
            if (kind == u"DLClip")
                continue;
            if (kind == u"DLText") {
                svgPreviewDrawText(*context, entry, colors);
                continue;
            }
            const auto pathObject = entry.value(QStringLiteral("bezierPath")).objectAs<platform::BezierPathObject>();
            if (!pathObject)
                continue;
            platform::BezierPath outline = pathObject->bezierPath();

            // The stroke first: the fill covers its inner half.
            context->setStrokeColor(colors.lookUp(entry, QStringLiteral("stroke")).value_or(Color::clearColor()));
            // Without a number here, the outline is stroked with the line width it already has.
            if (entry.value(QStringLiteral("strokeWidth")).isNumber())
                outline.setLineWidth(svgPreviewNumber(entry, "strokeWidth"));
            context->strokePathWithItsSettings(outline);

            // The context keeps the colour of the entry before, so black is set again each time. A
            // fill that cannot be looked up is thus painted black, whereas a missing stroke colour
            // is clear.
            context->setFillColor(Color::blackColor());
            const Value gradientKind = entry.value(QStringLiteral("gradient"));
            if (gradientKind.isNull()) {
                if (const auto fill = colors.lookUp(entry, QStringLiteral("fill")))
                    context->setFillColor(*fill);
                context->fillPath(outline);
                continue;
            }
            const bool linear = gradientKind.toString() == u"linear";
            const bool radial = gradientKind.toString() == u"radial";
            // An entry with an unknown kind of gradient keeps its stroke but gets no fill.
            if (!linear && !radial)
                continue;
            // With a gradient, "fill" holds the identifier of the gradient and not that of a
            // colour, as the parse methods set it.
            const ValueDictionary table =
                m_gradientNames.value(entry.value(QStringLiteral("fill"))).toDictionary();
            const ValueArray& identifiers = table.value(QStringLiteral("colors")).toArray();
            const ValueArray& stops = table.value(QStringLiteral("stops")).toArray();
            std::vector<Color> stopColors;
            std::vector<double> locations;
            for (size_t index = 0; index < identifiers.size(); ++index) {
                // A colour that cannot be found is left out together with its location, so the
                // remaining pairs still match. If the second of three is unknown, the first and
                // third keep their own places.
                const auto color = colors.lookUp(identifiers[index]);
                if (!color)
                    continue;
                stopColors.push_back(*color);
                locations.push_back(index < stops.size() ? stops[index].toDouble() : 1.0);
            }
            // With no usable colour there is nothing to blend, and the entry is left with its
            // stroke alone.
            if (stopColors.empty())
                continue;
            const platform::Gradient gradient(stopColors, locations, platform::ColorSpace::SRGB);
            // Both ends are extended, so the parts of the outline before the start and after the
            // end are painted as well.
            const unsigned extended = platform::GradientDrawsBeforeStart | platform::GradientDrawsAfterEnd;
            // The gradient is cut to the outline by a clip, which the restore below removes before
            // the next entry is drawn.
            context->saveGState();
            context->clipToPath(outline);
            if (linear) {
                context->drawLinearGradient(gradient, Point{svgPreviewNumber(entry, "startX"), svgPreviewNumber(entry, "startY")},
                                            Point{svgPreviewNumber(entry, "endX"), svgPreviewNumber(entry, "endY")},
                                            extended);
            } else {
                // The blend runs from a circle of radius 0 at the focus to the full circle round
                // the centre.
                context->drawRadialGradient(gradient, Point{svgPreviewNumber(entry, "focusX"), svgPreviewNumber(entry, "focusY")},
                                            0, Point{svgPreviewNumber(entry, "centerX"), svgPreviewNumber(entry, "centerY")},
                                            svgPreviewNumber(entry, "radius"), extended);
            }
            context->restoreGState();
        }
        // The drawing is finished while the context still exists, before the bitmap is used for
        // the image.
        context->finish();
    }
    m_img = platform::Image::imageWithBitmap(bitmap, 1);
    // The image reports the size from the file and not the rounded one: 99.2 wide, though its
    // bitmap has 100 columns.
    m_img->setSize(m_svgSize);
}
