#include "import/DLPDFLayer.h"

#include "import/DLPDFContent.h"

#include "platform/Context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The smallest rectangle enclosing a rectangle's mapped corners; a null
// rectangle stays null.
platform::Rect pdfLayerEnclosingRect(const platform::AffineTransform& transform, const platform::Rect& rect)
{
    return rect.isNull() ? rect : transform.transformRect(rect);
}

} // namespace

DLPDFLayer::~DLPDFLayer() = default;
DLPDFClipping::~DLPDFClipping() = default;

platform::Rect DLPDFLayer::bounds() const
{
    return platform::Rect::null();
}

platform::Rect DLPDFLayer::frame() const
{
    return bounds();
}

bool DLPDFLayer::detectVisibility() const
{
    const platform::Rect f = frame();
    return f.size.width != 0 && f.size.height != 0 && m_opacity != 0;
}

void DLPDFLayer::transform(const platform::AffineTransform&)
{
}

platform::Rect DLPDFLayer::boundsForShadow(const std::optional<platform::Shadow>& shadow) const
{
    const platform::Rect b = bounds();
    if (!shadow)
        return b;
    const double blur = shadow->shadowBlurRadius();
    return b.offsetBy(shadow->shadowOffset().width, shadow->shadowOffset().height).insetBy(-blur, -blur);
}

QString DLPDFLayer::nameOfBlendMode(int mode)
{
    static const std::array<const char*, 16> names = {
        "Normal",     "Multiply",  "Screen",    "Overlay",    "Darken",     "Lighten", "ColorDodge", "ColorBurn",
        "SoftLight",  "HardLight", "Difference", "Exclusion", "Hue",        "Saturation", "Color",   "Luminosity",
    };
    if (mode < 0 || mode >= int(names.size()))
        return QStringLiteral("?");
    return QString::fromLatin1(names[size_t(mode)]);
}

// ---- group ----------------------------------------------------------------

void DLPDFGroupLayer::setSublayers(std::vector<std::shared_ptr<DLPDFLayer>> sublayers)
{
    m_sublayers = std::move(sublayers);
}

bool DLPDFGroupLayer::setClip(const std::shared_ptr<DLPDFLayer>& clip)
{
    if (clip && !dynamic_cast<const DLPDFClipping*>(clip.get()))
        return false;
    m_clip = clip;
    return true;
}

const DLPDFClipping* DLPDFGroupLayer::clipping() const
{
    return dynamic_cast<const DLPDFClipping*>(m_clip.get());
}

platform::Rect DLPDFGroupLayer::bounds() const
{
    if (m_clip)
        return m_clip->bounds();
    platform::Rect result = platform::Rect::null();
    for (const auto& layer : m_sublayers)
        if (layer)
            result = result.united(layer->bounds());
    return result;
}

platform::Rect DLPDFGroupLayer::frame() const
{
    if (m_clip)
        return m_clip->frame();
    platform::Rect result = platform::Rect::null();
    for (const auto& layer : m_sublayers)
        if (layer)
            result = result.united(layer->frame());
    return result;
}

bool DLPDFGroupLayer::detectVisibility() const
{
    bool any = false;
    for (const auto& layer : m_sublayers)
        any = any || layer != nullptr;
    return any && opacity() != 0;
}

void DLPDFGroupLayer::transform(const platform::AffineTransform& transform)
{
    for (const auto& layer : m_sublayers)
        if (layer)
            layer->transform(transform);
}

bool DLPDFGroupLayer::hasNoAttributes() const
{
    const std::optional<platform::Shadow>& s = shadow();
    const bool shadowShows = s && s->shadowColor() && s->shadowColor()->alphaComponent() != 0;
    return !m_mask && blendMode() == 0 && !shadowShows && !m_clip && opacity() == 1;
}

// ---- path -----------------------------------------------------------------

platform::Rect DLPDFBezierLayer::bounds() const
{
    return m_path.isEmpty() ? platform::Rect() : m_path.bounds();
}

platform::Rect DLPDFBezierLayer::frame() const
{
    platform::Rect result = bounds();
    if (m_path.lineWidth() > 0 && m_stroke) {
        const platform::BezierPath outline = m_path.strokeOutline();
        if (!outline.isEmpty())
            result = result.united(outline.bounds());
    }
    return result.united(boundsForShadow(shadow()));
}

bool DLPDFBezierLayer::detectVisibility() const
{
    if (!DLPDFLayer::detectVisibility())
        return false;
    const bool filled = m_fill && m_fill->opacity() > 0;
    const bool stroked = m_path.lineWidth() > 0 && m_stroke && m_stroke->opacity() > 0;
    return filled || stroked;
}

void DLPDFBezierLayer::transform(const platform::AffineTransform& transform)
{
    m_path.transformUsingAffineTransform(transform);
    if (m_fill)
        m_fill->transform(transform);
    if (m_stroke)
        m_stroke->transform(transform);
}

void DLPDFBezierLayer::clip(platform::Context& context) const
{
    context.clipToPath(m_path);
}

// ---- text -----------------------------------------------------------------

namespace {

// The first line's baseline from the top of the layout (0 without lines).
double pdfTextBaseline(const platform::TextLayout& layout)
{
    const auto& lines = layout.lineFragments();
    return lines.empty() ? 0 : lines.front().baseline;
}

} // namespace

platform::Rect DLPDFTextLayer::bounds() const
{
    if (!m_text)
        return platform::Rect();
    // Unbounded width: the text stays on one line. The layout's space is
    // y-down from the top; the layer's is y-up from the baseline.
    const platform::TextLayout layout(*m_text, 0);
    const platform::Rect used = layout.usedRect().standardized();
    const double baseline = pdfTextBaseline(layout);
    return platform::Rect(used.minX(), baseline - used.maxY(), used.width(), used.height());
}

platform::Rect DLPDFTextLayer::frame() const
{
    return pdfLayerEnclosingRect(m_transform, bounds());
}

bool DLPDFTextLayer::detectVisibility() const
{
    if (!m_text || m_text->isEmpty() || opacity() == 0)
        return false;
    // Laying every text out only to learn that it has a size cost a fifth
    // of a text document's import; the layout answers only the doubtful.
    if (surelyHasExtent(*m_text, m_transform))
        return true;
    return DLPDFLayer::detectVisibility();
}

namespace {

// What a line of the text adds up to without a layout (points): the width
// of its characters set alone, with every kerning that could narrow it
// (negative letter spacing, negative pair kerning) and none that could widen
// it; its smallest font size and line height.
struct PDFLineEstimate {
    double width = 0;
    double smallestSize = std::numeric_limits<double>::infinity();
    double smallestHeight = std::numeric_limits<double>::infinity();
};

// Letter spacing as the layout hands it to Pango: whole Pango units.
double pdfLetterSpacing(double kern)
{
    return double(std::lround(kern * 1024)) / 1024;
}

} // namespace

bool DLPDFTextLayer::surelyHasExtent(const platform::AttributedString& text, const platform::AffineTransform& t)
{
    using std::fabs;
    const auto& runs = text.runs();
    if (text.isEmpty() || runs.empty())
        return false;
    for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
        if (!std::isfinite(v))
            return false;
    // As the layout reads them: the first character's expansion and
    // paragraph style govern the whole text.
    const platform::TextAttributes& first = runs.front().attributes;
    const double expansion = std::isfinite(first.expansion) && first.expansion != 0
                                 ? std::exp(std::clamp(first.expansion, -5.0, 5.0))
                                 : 1.0;
    const double multiple = first.paragraphStyle && first.paragraphStyle->lineHeightMultiple > 0
                                    && std::isfinite(first.paragraphStyle->lineHeightMultiple)
                                ? std::min(first.paragraphStyle->lineHeightMultiple, 1000.0)
                                : 0.0;
    const QString& string = text.string();

    // A bound on the size of the numbers the frame's corners are made of
    // (indents are at most 10^6 points each; a glyph is at most 4,096 ems
    // wide; a line at most 8,192 ems high, times its line height multiple),
    // against which the extent must stand clear of rounding.
    double widthBound = 0, largestSize = 0, largestRise = 0;
    std::vector<QString> fontKeys;
    fontKeys.reserve(runs.size());
    for (const platform::AttributedString::Run& run : runs) {
        const std::optional<platform::Font>& font = run.attributes.font;
        const double kern = run.attributes.kern.value_or(0);
        const double rise = run.attributes.baselineOffset;
        if (!font || font->isNull() || !(font->pointSize() > 0) || !std::isfinite(font->pointSize())
            || !std::isfinite(kern) || fabs(kern) > 1e6 || !std::isfinite(rise))
            return false;
        widthBound += double(run.range.length) * (4096 * font->pointSize() + fabs(kern));
        largestSize = std::max(largestSize, font->pointSize());
        largestRise = std::max(largestRise, fabs(rise));
        fontKeys.push_back(DLPDFContent::kerningFontKey(font));
    }
    qsizetype breaks = 0;
    for (QChar c : string)
        if (c.unicode() < 0x20 || c.unicode() == 0x85 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
            ++breaks;
    const double magnitude = 4e6 + 2 * widthBound * expansion
                             + double(breaks + 1) * (std::max(multiple, 1.0) * 8192 * largestSize + 2 * largestRise);

    // One line clearly wide is enough: the text's bounds enclose every line.
    // Lines end at line feeds; a line holding anything but plain
    // left-to-right characters (other breaks, tabs, controls, marks) is left
    // to the layout.
    size_t runIndex = 0;
    qsizetype lineStart = 0;
    while (lineStart < string.size()) {
        qsizetype lineEnd = string.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = string.size();
        qsizetype lastInk = lineEnd - 1;
        while (lastInk >= lineStart && string.at(lastInk).isSpace())
            --lastInk;
        PDFLineEstimate line;
        bool plain = lastInk >= lineStart;
        const auto runAt = [&](qsizetype index) -> size_t {
            while (runIndex + 1 < runs.size() && runs[runIndex].range.end() <= index)
                ++runIndex;
            return runIndex;
        };
        for (qsizetype i = lineStart; plain && i < lineEnd; ++i) {
            const size_t r = runAt(i);
            const platform::TextAttributes& attributes = runs[r].attributes;
            const platform::Font& font = *attributes.font;
            const std::optional<double> advance = DLPDFContent::advanceOfCharacter(string.at(i), font, fontKeys[r]);
            if (!advance) {
                plain = false;
                break;
            }
            // Spaces ending the line might not count; the others' widths do.
            line.width += i <= lastInk ? *advance : std::min(*advance, 0.0);
            if (attributes.kern && *attributes.kern != 0)
                line.width += std::min(pdfLetterSpacing(*attributes.kern), 0.0);
            // The pair before this character, once both are known plain (a
            // pair with anything else would be measured with layouts).
            if (i > lineStart) {
                const size_t previous = i - 1 >= runs[r].range.location ? r : r - 1;
                line.width += std::min(DLPDFContent::kerningOfPair(string.at(i - 1), string.at(i),
                                                                   runs[previous].attributes.font, fontKeys[previous]),
                                       0.0);
            }
            line.smallestSize = std::min(line.smallestSize, font.pointSize());
            line.smallestHeight = std::min(line.smallestHeight, font.ascender() - font.descender());
        }
        if (plain && lineEnd < string.size()) {
            // The line feed ending the line may carry letter spacing of its own.
            const platform::TextAttributes& attributes = runs[runAt(lineEnd)].attributes;
            if (attributes.kern && *attributes.kern != 0)
                line.width += std::min(pdfLetterSpacing(*attributes.kern), 0.0);
        }
        lineStart = lineEnd + 1;
        // Clearly wide: a tenth of an em of the smallest font at least (a
        // full stop is a quarter), and some height from fonts of real metrics.
        if (!plain || !(line.width >= 0.1 * line.smallestSize) || !(line.smallestHeight > 0))
            continue;
        // The width and height taken as surely reached: half what the test
        // asks, so that shaping in context (ligatures, rounding) cannot undo it.
        const double width = 0.05 * line.smallestSize * expansion;
        const double height = 0.5 * line.smallestHeight * (multiple > 0 ? std::min(multiple, 1.0) : 1.0);
        const double spreadX = fabs(t.a) * width + fabs(t.c) * height;
        const double spreadY = fabs(t.b) * width + fabs(t.d) * height;
        const double sizeX = fabs(t.tx) + (fabs(t.a) + fabs(t.c)) * magnitude;
        const double sizeY = fabs(t.ty) + (fabs(t.b) + fabs(t.d)) * magnitude;
        return std::isfinite(sizeX) && std::isfinite(sizeY) && spreadX > 1e-200 && spreadY > 1e-200
               && spreadX > 1e-10 * sizeX && spreadY > 1e-10 * sizeY;
    }
    return false;
}

void DLPDFTextLayer::transform(const platform::AffineTransform& transform)
{
    m_transform.append(transform);
}

void DLPDFTextLayer::clip(platform::Context& context) const
{
    platform::BezierPath outline;
    if (m_text && !m_text->isEmpty()) {
        const platform::TextLayout layout(*m_text, 0);
        // The top-left corner sits the baseline's depth above the origin.
        outline = layout.glyphOutlines(platform::Point{0, pdfTextBaseline(layout)}, false);
        outline.transformUsingAffineTransform(m_transform);
    }
    // Text without glyphs clips everything away, as an empty clip path does.
    context.clipToPath(outline, platform::WindingRule::NonZero);
}

// ---- image ----------------------------------------------------------------

platform::Rect DLPDFImageLayer::bounds() const
{
    if (!m_image)
        return platform::Rect();
    return platform::Rect(0, 0, m_image->size().width, m_image->size().height);
}

platform::Rect DLPDFImageLayer::frame() const
{
    return pdfLayerEnclosingRect(m_transform, bounds().united(boundsForShadow(shadow())));
}

bool DLPDFImageLayer::detectVisibility() const
{
    return DLPDFLayer::detectVisibility() && m_image != nullptr;
}

void DLPDFImageLayer::transform(const platform::AffineTransform& transform)
{
    m_transform.append(transform);
}
