#include "platform/TextLayout.h"

#include "platform/CairoPath.h"
#include "platform/TextPango.h"

#include <hb-ot.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <utility>

namespace platform {

// ---- alignment and line-break numbers ------------------------------------

TextAlignment textAlignmentFromInt(qint64 value)
{
    return (value >= 0 && value <= 4) ? TextAlignment(int(value)) : TextAlignment::Left;
}

LineBreakMode lineBreakModeFromInt(qint64 value)
{
    return (value >= 0 && value <= 5) ? LineBreakMode(int(value)) : LineBreakMode::WordWrapping;
}

// ---- UTF-16 ⇄ UTF-8 --------------------------------------------------------

Utf8Index Utf8Index::build(const QString& s)
{
    Utf8Index idx;
    const qsizetype n = s.size();
    idx.byteOfUnit.resize(size_t(n) + 1);
    idx.utf8.reserve(int(n * 3));
    auto put = [&](char32_t c) {
        if (c < 0x80) {
            idx.utf8.append(char(c));
        } else if (c < 0x800) {
            idx.utf8.append(char(0xC0 | (c >> 6)));
            idx.utf8.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            idx.utf8.append(char(0xE0 | (c >> 12)));
            idx.utf8.append(char(0x80 | ((c >> 6) & 0x3F)));
            idx.utf8.append(char(0x80 | (c & 0x3F)));
        } else {
            idx.utf8.append(char(0xF0 | (c >> 18)));
            idx.utf8.append(char(0x80 | ((c >> 12) & 0x3F)));
            idx.utf8.append(char(0x80 | ((c >> 6) & 0x3F)));
            idx.utf8.append(char(0x80 | (c & 0x3F)));
        }
    };
    qsizetype i = 0;
    while (i < n) {
        idx.byteOfUnit[size_t(i)] = int(idx.utf8.size());
        const char16_t u = s.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
            put(QChar::surrogateToUcs4(u, s.at(i + 1).unicode()));
            // An index between the two halves belongs to the end of the pair,
            // so a range never splits a character.
            idx.byteOfUnit[size_t(i) + 1] = int(idx.utf8.size());
            i += 2;
            continue;
        }
        if (QChar::isSurrogate(u))
            put(0xFFFD);
        else if (u == 0)
            put(0xFFFD);  // Pango stops at NUL
        else
            put(u);
        ++i;
    }
    idx.byteOfUnit[size_t(n)] = int(idx.utf8.size());
    return idx;
}

qsizetype Utf8Index::unitOfByte(int byte) const
{
    // The first character boundary at or after the byte; of the UTF-16
    // indices sharing that boundary (the halves of a pair), the last one.
    auto lower = std::lower_bound(byteOfUnit.begin(), byteOfUnit.end(), byte);
    if (lower == byteOfUnit.end())
        return qsizetype(byteOfUnit.size()) - 1;
    auto upper = std::upper_bound(lower, byteOfUnit.end(), *lower);
    return qsizetype(upper - byteOfUnit.begin()) - 1;
}

// ---- attributed string -----------------------------------------------------

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes)
    : m_text(text)
{
    m_runs.push_back(Run{Range{0, text.size()}, attributes});
}

TextAttributes AttributedString::attributesAtIndex(qsizetype index, Range* effectiveRange) const
{
    for (const Run& r : m_runs) {
        if (r.range.contains(index) || (r.range.length == 0 && index == r.range.location)) {
            if (effectiveRange)
                *effectiveRange = r.range;
            return r.attributes;
        }
    }
    if (effectiveRange)
        *effectiveRange = Range{index, 0};
    if (!m_runs.empty() && index >= m_text.size())
        return m_runs.back().attributes;
    return {};
}

namespace {

// Appends the run to the list, joined to the list's last run when the two
// touch and look alike; an empty run is dropped.
void appendJoiningAlike(std::vector<AttributedString::Run>& runs, AttributedString::Run&& run)
{
    if (run.range.length <= 0)
        return;
    if (!runs.empty() && runs.back().attributes == run.attributes && runs.back().range.end() == run.range.location)
        runs.back().range.length += run.range.length;
    else
        runs.push_back(std::move(run));
}

} // namespace

void AttributedString::normalize()
{
    std::vector<Run> out;
    for (Run& r : m_runs)
        appendJoiningAlike(out, std::move(r));
    if (out.empty() && !m_runs.empty()) {
        // An empty string keeps its attributes for layout (line height).
        Run keep = m_runs.front();
        keep.range = Range{0, 0};
        out.push_back(std::move(keep));
    }
    m_runs = std::move(out);
}

void AttributedString::modifyAttributes(Range range, const std::function<void(TextAttributes&)>& change)
{
    const qsizetype n = m_text.size();
    qsizetype start = std::clamp<qsizetype>(range.location, 0, n);
    qsizetype end = std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), start, n);
    if (n == 0) {
        if (m_runs.empty())
            m_runs.push_back(Run{Range{0, 0}, {}});
        change(m_runs.front().attributes);
        return;
    }
    if (start == end)
        return;
    // Only the runs the range meets change, and only they and their two
    // neighbours can merge (the others are in order and differ from their
    // neighbours already): a long text changed near its end, as text is
    // built piece by piece, is not copied whole each time.
    const auto first = std::partition_point(m_runs.begin(), m_runs.end(),
                                            [&](const Run& r) { return r.range.end() <= start; });
    const auto last =
        std::partition_point(first, m_runs.end(), [&](const Run& r) { return r.range.location < end; });
    std::vector<Run> window;
    window.reserve(size_t(last - first) + 4);
    if (first != m_runs.begin())
        window.push_back(std::move(*(first - 1)));
    for (auto it = first; it != last; ++it) {
        const qsizetype a = it->range.location, b = it->range.end();
        if (a < start)
            window.push_back(Run{Range{a, start - a}, it->attributes});
        Run mid{Range{std::max(a, start), std::min(b, end) - std::max(a, start)}, it->attributes};
        change(mid.attributes);
        window.push_back(std::move(mid));
        if (b > end)
            window.push_back(Run{Range{end, b - end}, std::move(it->attributes)});
    }
    if (last != m_runs.end())
        window.push_back(std::move(*last));
    std::vector<Run> merged;
    merged.reserve(window.size());
    for (Run& r : window)
        appendJoiningAlike(merged, std::move(r));
    const auto from = first != m_runs.begin() ? first - 1 : first;
    const auto to = last != m_runs.end() ? last + 1 : last;
    const auto at = m_runs.erase(from, to);
    m_runs.insert(at, std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
}

void AttributedString::setAttributes(const TextAttributes& attributes, Range range)
{
    modifyAttributes(range, [&](TextAttributes& a) { a = attributes; });
}

void AttributedString::setFont(const Font& font, Range range)
{
    modifyAttributes(range, [&](TextAttributes& a) { a.font = font; });
}

void AttributedString::setForegroundColor(const Color& color, Range range)
{
    modifyAttributes(range, [&](TextAttributes& a) { a.foregroundColor = color; });
}

void AttributedString::setParagraphStyle(const ParagraphStyle& style, Range range)
{
    modifyAttributes(range, [&](TextAttributes& a) { a.paragraphStyle = style; });
}

void AttributedString::append(const AttributedString& other)
{
    if (m_text.isEmpty()) {
        *this = other;
        return;
    }
    if (other.m_text.isEmpty())
        return;
    // Both sides are normalised already, so only the seam can merge: text
    // built piece by piece stays linear in its length.
    const qsizetype offset = m_text.size();
    m_text += other.m_text;
    for (const Run& r : other.m_runs) {
        if (r.range.length <= 0)
            continue;
        const Range shifted{r.range.location + offset, r.range.length};
        if (!m_runs.empty() && m_runs.back().range.end() == shifted.location
            && m_runs.back().attributes == r.attributes)
            m_runs.back().range.length += shifted.length;
        else
            m_runs.push_back(Run{shifted, r.attributes});
    }
}

void AttributedString::append(const QString& text, const TextAttributes& attributes)
{
    append(AttributedString(text, attributes));
}

// ---- layout ------------------------------------------------------------------

// The lines of a layout, or (with no Pango layout) only its lines, taken
// from an earlier layout of the same text in the same width.
struct TextLayout::Impl {
    std::shared_ptr<textpango::ThreadText> owner;
    PangoLayout* layout = nullptr;
    Utf8Index index;
    double shiftX = 0;
    double expansion = 1;  // horizontal scale of the whole text
    std::vector<LineFragment> lines;
    Rect used;

    ~Impl()
    {
        if (owner)
            owner->release(layout);
    }

    // The lines of the text in the width when this thread laid it out
    // lately, else null.
    static std::unique_ptr<Impl> knownLines(const AttributedString& text, double width);
    // Keeps the lines of a layout just made for knownLines.
    static void rememberLines(const AttributedString& text, double width, const Impl& made);
};

namespace {

// The lines of texts laid out lately on this thread, by text and width. The
// same labels are laid out again and again (each generation of code, each
// vertical offset asks for their lines) while shaping them is costly; the
// lines depend on nothing else, since every thread's text objects are set up
// alike. Bounded: emptied when full.
class KnownTextLines {
public:
    struct Lines {
        std::vector<LineFragment> lines;
        Rect used;
    };

    const Lines* find(const AttributedString& text, double width) const
    {
        // Looked up without copying the text and its runs.
        const auto found = m_entries.find(KeyView{&text, width});
        return found == m_entries.end() ? nullptr : &found->second;
    }

    void remember(const AttributedString& text, double width, Lines lines)
    {
        // A width that is not a number never finds its entry again.
        if (std::isnan(width))
            return;
        const std::size_t bytes = std::size_t(text.string().size()) * sizeof(QChar)
            + text.runs().size() * sizeof(text.runs().front()) + lines.lines.size() * sizeof(LineFragment);
        if (m_entries.size() >= kCapacity || m_bytes + bytes > kByteBudget) {
            m_entries.clear();
            m_bytes = 0;
        }
        if (bytes > kByteBudget)
            return;
        m_bytes += bytes;
        m_entries.insert_or_assign(Key{text, width}, std::move(lines));
    }

    static KnownTextLines& ofThisThread()
    {
        thread_local KnownTextLines known;
        return known;
    }

private:
    static constexpr std::size_t kCapacity = 4096;
    // Long texts resized step by step must not pile up copies of themselves.
    static constexpr std::size_t kByteBudget = std::size_t(4) << 20;
    std::size_t m_bytes = 0;
    struct Key {
        AttributedString text;
        double width;
    };
    struct KeyView {
        const AttributedString* text;
        double width;
    };
    static KeyView view(const Key& key) { return {&key.text, key.width}; }
    static KeyView view(KeyView key) { return key; }
    struct KeyHash {
        using is_transparent = void;
        template <class K>
        std::size_t operator()(const K& key) const
        {
            const KeyView v = view(key);
            return std::size_t(qHash(v.text->string())) ^ (std::hash<double>()(v.width) * 31u)
                ^ (v.text->runs().size() << 7);
        }
    };
    struct KeyEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            const KeyView x = view(a), y = view(b);
            return x.width == y.width && *x.text == *y.text;
        }
    };
    std::unordered_map<Key, Lines, KeyHash, KeyEqual> m_entries;
};

} // namespace

std::unique_ptr<TextLayout::Impl> TextLayout::Impl::knownLines(const AttributedString& text, double width)
{
    const KnownTextLines::Lines* known = KnownTextLines::ofThisThread().find(text, width);
    if (!known)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->lines = known->lines;
    impl->used = known->used;
    return impl;
}

void TextLayout::Impl::rememberLines(const AttributedString& text, double width, const Impl& made)
{
    KnownTextLines::ofThisThread().remember(text, width, KnownTextLines::Lines{made.lines, made.used});
}

namespace {

guint16 channel(double v)
{
    if (!(v >= 0))
        return 0;
    return guint16(std::lround(std::min(v, 1.0) * 65535));
}

void insert(PangoAttrList* list, PangoAttribute* attr, int start, int end)
{
    attr->start_index = guint(start);
    attr->end_index = guint(end);
    pango_attr_list_insert(list, attr);
}

double alignmentFactor(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Right: return 1;
    case TextAlignment::Center: return 0.5;
    default: return 0;
    }
}

} // namespace

namespace {

// A character a one-line layout of two characters shapes as plain
// left-to-right text: no tab stops, no line or paragraph break, no control
// or format character, no half of a surrogate pair, no strong right-to-left
// or bidi-dependent direction.
bool isPlainPairCharacter(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return false;
    default: break;
    }
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirON:
    case QChar::DirWS: return true;
    default: return false;
    }
}

} // namespace

namespace {

// The width of a short text set on one line in a font, itemized (font
// fallback included) and shaped as a layout of it does it, its one line as
// wide as its glyphs, in Pango units; with `plain`, also its width with
// kerning off, the feature turned off as a run with kern 0 asks. The
// feature changes no item (it selects no font), so the items are made once
// and shaped again with it.
int shapedWidthWithoutLayout(const QString& text, PangoFontDescription* description, int* plain = nullptr)
{
    const auto owner = textpango::currentThreadText();
    const QByteArray utf8 = text.toUtf8();
    const int length = int(utf8.size());
    PangoAttrList* list = pango_attr_list_new();
    insert(list, pango_attr_insert_hyphens_new(FALSE), 0, length);
    insert(list, pango_attr_font_desc_new(description), 0, length);
    GList* items = pango_itemize(owner->context(), utf8.constData(), 0, length, list, nullptr);
    PangoAttribute* kerningOff = plain ? pango_attr_font_features_new("kern 0") : nullptr;
    if (kerningOff) {
        kerningOff->start_index = 0;
        kerningOff->end_index = guint(length);
        *plain = 0;
    }
    int width = 0;
    PangoGlyphString* glyphs = pango_glyph_string_new();
    for (GList* l = items; l; l = l->next) {
        auto* item = static_cast<PangoItem*>(l->data);
        pango_shape_item(item, utf8.constData(), length, nullptr, glyphs, PANGO_SHAPE_NONE);
        width += pango_glyph_string_get_width(glyphs);
        if (kerningOff) {
            item->analysis.extra_attrs = g_slist_prepend(item->analysis.extra_attrs, kerningOff);
            pango_shape_item(item, utf8.constData(), length, nullptr, glyphs, PANGO_SHAPE_NONE);
            *plain += pango_glyph_string_get_width(glyphs);
            item->analysis.extra_attrs = g_slist_remove(item->analysis.extra_attrs, kerningOff);
        }
        pango_item_free(item);
    }
    if (kerningOff)
        pango_attribute_destroy(kerningOff);
    pango_glyph_string_free(glyphs);
    g_list_free(items);
    pango_attr_list_unref(list);
    return width;
}

} // namespace

std::optional<double> kerningOfPairWithoutLayout(QChar first, QChar second, const Font& font)
{
    if (!isPlainPairCharacter(first) || !isPlainPairCharacter(second))
        return std::nullopt;
    const QChar pair[] = {first, second};
    const QString text(pair, 2);
    PangoFontDescription* description = textpango::newDescription(font);
    int plain = 0;
    const int kerned = shapedWidthWithoutLayout(text, description, &plain);
    pango_font_description_free(description);
    return double(kerned) / PANGO_SCALE - double(plain) / PANGO_SCALE;
}

std::optional<double> advanceOfCharacterWithoutLayout(QChar character, const Font& font)
{
    if (!isPlainPairCharacter(character))
        return std::nullopt;
    PangoFontDescription* description = textpango::newDescription(font);
    const int width = shapedWidthWithoutLayout(QString(character), description);
    pango_font_description_free(description);
    return double(width) / PANGO_SCALE;
}

std::optional<PlainLineExtent> plainLineExtentWithoutLayout(const QString& text, const Font& font)
{
    if (text.isEmpty() || font.isNull())
        return std::nullopt;
    for (QChar c : text)
        if (!isPlainPairCharacter(c))
            return std::nullopt;
    const auto owner = textpango::currentThreadText();
    const QByteArray utf8 = text.toUtf8();
    const int length = int(utf8.size());
    PangoFontDescription* description = textpango::newDescription(font);
    PangoAttrList* list = pango_attr_list_new();
    insert(list, pango_attr_insert_hyphens_new(FALSE), 0, length);
    insert(list, pango_attr_font_desc_new(description), 0, length);
    pango_font_description_free(description);
    GList* items = pango_itemize(owner->context(), utf8.constData(), 0, length, list, nullptr);
    // The line's logical rectangle as Pango unites its runs' (from an empty
    // rectangle at the origin, the runs set one after the other), each run's
    // from its glyphs in its font.
    PangoRectangle line{0, 0, 0, 0};
    int x = 0;
    PangoGlyphString* glyphs = pango_glyph_string_new();
    for (GList* l = items; l; l = l->next) {
        auto* item = static_cast<PangoItem*>(l->data);
        pango_shape_item(item, utf8.constData(), length, nullptr, glyphs, PANGO_SHAPE_NONE);
        PangoRectangle run;
        pango_glyph_string_extents(glyphs, item->analysis.font, nullptr, &run);
        int start = std::min(line.x, x + run.x);
        line.width = std::max(line.x + line.width, x + run.x + run.width) - start;
        line.x = start;
        start = std::min(line.y, run.y);
        line.height = std::max(line.y + line.height, run.y + run.height) - start;
        line.y = start;
        x += run.width;
        pango_item_free(item);
    }
    pango_glyph_string_free(glyphs);
    g_list_free(items);
    pango_attr_list_unref(list);
    return PlainLineExtent{double(line.width) / PANGO_SCALE, double(line.height) / PANGO_SCALE,
                           double(-line.y) / PANGO_SCALE};
}

TextLayout::TextLayout(const AttributedString& text, double width) : m_text(text), m_width(width) {}

TextLayout::TextLayout(const QString& text, const Font& font, const Color& color, const ParagraphStyle& style,
                       double width)
    : m_width(width)
{
    TextAttributes a;
    a.font = font;
    a.foregroundColor = color;
    a.paragraphStyle = style;
    m_text = AttributedString(text, a);
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(const TextLayout& o) : m_text(o.m_text), m_width(o.m_width) {}
TextLayout& TextLayout::operator=(const TextLayout& o)
{
    if (this != &o) {
        m_text = o.m_text;
        m_width = o.m_width;
        m_impl.reset();
    }
    return *this;
}
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::ensure() const
{
    // An Impl holding only known lines has no Pango layout to draw with.
    if (m_impl && m_impl->layout && m_impl->owner->isCurrentThread())
        return;
    auto impl = std::make_unique<Impl>();
    impl->owner = textpango::currentThreadText();
    impl->index = Utf8Index::build(m_text.string());
    PangoLayout* layout = pango_layout_new(impl->owner->context());
    impl->layout = layout;
    pango_layout_set_text(layout, impl->index.utf8.constData(), int(impl->index.utf8.size()));

    const TextAttributes first = m_text.attributesAtIndex(0);
    const ParagraphStyle style = first.paragraphStyle.value_or(ParagraphStyle{});
    // Pango has no horizontal scale of glyphs: the text is laid out at its
    // natural width and scaled around the box's leading edge, lines, caret
    // and hit tests alike.
    if (std::isfinite(first.expansion) && first.expansion != 0)
        impl->expansion = std::exp(std::clamp(first.expansion, -5.0, 5.0));
    const double expansion = impl->expansion;
    const auto indentOf = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0e6) : 0.0; };
    const double headIndent = indentOf(style.headIndent);
    const double firstLineHeadIndent = indentOf(style.firstLineHeadIndent);
    // Every line starts at least this far in; Pango indents the first line
    // (positive) or the others (negative) by the difference.
    const double baseIndent = std::min(headIndent, firstLineHeadIndent);
    {
        PangoFontDescription* d = textpango::newDescription(first.font.value_or(Font()));
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
    }

    PangoAttrList* list = pango_attr_list_new();
    // No hyphens where a word is broken (the platform does not hyphenate by default).
    insert(list, pango_attr_insert_hyphens_new(FALSE), 0, int(impl->index.utf8.size()));
    for (const AttributedString::Run& run : m_text.runs()) {
        if (run.range.length <= 0)
            continue;
        const int s = impl->index.byteOfUnit[size_t(run.range.location)];
        const int e = impl->index.byteOfUnit[size_t(run.range.end())];
        if (s >= e)
            continue;
        const TextAttributes& a = run.attributes;
        if (a.font) {
            PangoFontDescription* d = textpango::newDescription(*a.font);
            insert(list, pango_attr_font_desc_new(d), s, e);
            pango_font_description_free(d);
        }
        if (a.foregroundColor) {
            // Pattern colours have no components; they draw black.
            const RGBA c = a.foregroundColor->isPattern() ? RGBA{0, 0, 0, 1} : a.foregroundColor->srgbComponents();
            insert(list, pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)), s, e);
            if (c.alpha < 1)
                insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha))), s, e);
        }
        if (a.underline != UnderlineStyle::None) {
            insert(list,
                   pango_attr_underline_new(a.underline == UnderlineStyle::Double ? PANGO_UNDERLINE_DOUBLE
                                                                                  : PANGO_UNDERLINE_SINGLE),
                   s, e);
        }
        if (a.strikethrough)
            insert(list, pango_attr_strikethrough_new(TRUE), s, e);
        if (a.kern) {
            if (*a.kern == 0)
                insert(list, pango_attr_font_features_new("kern 0"), s, e);
            else if (std::isfinite(*a.kern))
                insert(list, pango_attr_letter_spacing_new(int(std::lround(*a.kern * PANGO_SCALE))), s, e);
        }
        if (a.baselineOffset != 0 && std::isfinite(a.baselineOffset))
            insert(list, pango_attr_rise_new(int(std::lround(a.baselineOffset * PANGO_SCALE))), s, e);
    }
    if (style.lineHeightMultiple > 0 && std::isfinite(style.lineHeightMultiple))
        insert(list, pango_attr_line_height_new(std::min(style.lineHeightMultiple, 1000.0)), 0,
               int(impl->index.utf8.size()));
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
    if (firstLineHeadIndent != headIndent)
        pango_layout_set_indent(layout, int(std::lround((firstLineHeadIndent - headIndent) / expansion * PANGO_SCALE)));

    // Alignment, mapped explicitly: Pango orders its values differently and
    // treats justification and natural direction as separate switches.
    PangoAlignment align = PANGO_ALIGN_LEFT;
    switch (style.alignment) {
    case TextAlignment::Right: align = PANGO_ALIGN_RIGHT; break;
    case TextAlignment::Center: align = PANGO_ALIGN_CENTER; break;
    default: break;
    }
    pango_layout_set_alignment(layout, align);
    pango_layout_set_justify(layout, style.alignment == TextAlignment::Justified);
    // Natural alignment follows the paragraph's direction; the others are visual.
    pango_layout_set_auto_dir(layout, style.alignment == TextAlignment::Natural);
    if (style.lineSpacing > 0 && std::isfinite(style.lineSpacing))
        pango_layout_set_spacing(layout, int(std::lround(style.lineSpacing * PANGO_SCALE)));

    const bool bounded = std::isfinite(m_width) && m_width > 0;
    // The width Pango wraps at, in its unscaled space, past the common indent.
    const double pangoWidth = std::max(1.0, (m_width - baseIndent) / expansion);
    if (bounded) {
        switch (style.lineBreakMode) {
        case LineBreakMode::WordWrapping:
            pango_layout_set_width(layout, int(std::min(pangoWidth * PANGO_SCALE, double(INT_MAX / 2))));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            break;
        case LineBreakMode::CharWrapping:
            pango_layout_set_width(layout, int(std::min(pangoWidth * PANGO_SCALE, double(INT_MAX / 2))));
            pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
            break;
        case LineBreakMode::Clipping: break;  // one line per paragraph, aligned below
        case LineBreakMode::TruncatingHead:
        case LineBreakMode::TruncatingTail:
        case LineBreakMode::TruncatingMiddle:
            pango_layout_set_width(layout, int(std::min(pangoWidth * PANGO_SCALE, double(INT_MAX / 2))));
            pango_layout_set_ellipsize(layout, style.lineBreakMode == LineBreakMode::TruncatingHead ? PANGO_ELLIPSIZE_START
                                               : style.lineBreakMode == LineBreakMode::TruncatingTail
                                                   ? PANGO_ELLIPSIZE_END
                                                   : PANGO_ELLIPSIZE_MIDDLE);
            break;
        }
    }

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double layoutWidth = double(logical.width) / PANGO_SCALE * expansion + baseIndent;
    if (bounded && style.lineBreakMode == LineBreakMode::Clipping)
        impl->shiftX = alignmentFactor(style.alignment) * (m_width - layoutWidth);
    impl->shiftX += baseIndent;
    const double boxWidth = bounded ? m_width : layoutWidth;

    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    bool haveUsed = false;
    do {
        PangoRectangle lineLogical;
        pango_layout_iter_get_line_extents(iter, nullptr, &lineLogical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        LineFragment f;
        const double y = double(lineLogical.y) / PANGO_SCALE;
        const double h = double(lineLogical.height) / PANGO_SCALE;
        f.rect = Rect(0, y, boxWidth, h);
        f.usedRect = Rect(double(lineLogical.x) / PANGO_SCALE * expansion + impl->shiftX, y,
                          double(lineLogical.width) / PANGO_SCALE * expansion, h);
        f.baseline = double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        const qsizetype a = impl->index.unitOfByte(line->start_index);
        const qsizetype b = impl->index.unitOfByte(line->start_index + line->length);
        f.characterRange = Range{a, b - a};
        if (!haveUsed) {
            impl->used = f.usedRect;
            haveUsed = true;
        } else {
            const double minX = std::min(impl->used.minX(), f.usedRect.minX());
            const double maxX = std::max(impl->used.maxX(), f.usedRect.maxX());
            const double minY = std::min(impl->used.minY(), f.usedRect.minY());
            const double maxY = std::max(impl->used.maxY(), f.usedRect.maxY());
            impl->used = Rect(minX, minY, maxX - minX, maxY - minY);
        }
        impl->lines.push_back(f);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    if (m_text.isEmpty())
        impl->used.size.width = 0;

    Impl::rememberLines(m_text, m_width, *impl);
    if (m_impl && !m_impl->layout) {
        // Lines already handed out from the known ones stay where they are
        // (a caller may still hold them); the new layout's lines are the
        // same, so only its Pango parts move in.
        m_impl->owner = std::move(impl->owner);
        m_impl->layout = std::exchange(impl->layout, nullptr);
        m_impl->index = std::move(impl->index);
        m_impl->shiftX = impl->shiftX;
        m_impl->expansion = impl->expansion;
        return;
    }
    m_impl = std::move(impl);
}

// The lines alone need no Pango layout when this thread has laid the same
// text out in the same width before; lines do not depend on the thread.
Rect TextLayout::usedRect() const
{
    if (!m_impl)
        m_impl = Impl::knownLines(m_text, m_width);
    if (!m_impl)
        ensure();
    return m_impl->used;
}

const std::vector<LineFragment>& TextLayout::lineFragments() const
{
    if (!m_impl)
        m_impl = Impl::knownLines(m_text, m_width);
    if (!m_impl)
        ensure();
    return m_impl->lines;
}

namespace {

struct RunLook {
    bool hasColor = false;
    double r = 0, g = 0, b = 0, a = 1;
    PangoUnderline underline = PANGO_UNDERLINE_NONE;
    bool strikethrough = false;
};

RunLook lookOfRun(const PangoGlyphItem* run)
{
    RunLook look;
    for (GSList* l = run->item->analysis.extra_attrs; l; l = l->next) {
        const PangoAttribute* attr = static_cast<const PangoAttribute*>(l->data);
        switch (attr->klass->type) {
        case PANGO_ATTR_FOREGROUND: {
            const PangoColor& c = reinterpret_cast<const PangoAttrColor*>(attr)->color;
            look.hasColor = true;
            look.r = c.red / 65535.0;
            look.g = c.green / 65535.0;
            look.b = c.blue / 65535.0;
            break;
        }
        case PANGO_ATTR_FOREGROUND_ALPHA:
            look.a = reinterpret_cast<const PangoAttrInt*>(attr)->value / 65535.0;
            break;
        case PANGO_ATTR_UNDERLINE:
            look.underline = PangoUnderline(reinterpret_cast<const PangoAttrInt*>(attr)->value);
            break;
        case PANGO_ATTR_STRIKETHROUGH:
            look.strikethrough = reinterpret_cast<const PangoAttrInt*>(attr)->value != 0;
            break;
        default: break;
        }
    }
    return look;
}

// Walks the glyph runs of a layout: (run, pen x, baseline y) in layout space.
template <class F>
void forEachRun(PangoLayout* layout, F&& f)
{
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (!run)
            continue;  // the end of a line
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(iter, nullptr, &logical);
        const double x = double(logical.x) / PANGO_SCALE;
        const double baseline = double(pango_layout_iter_get_baseline(iter) - run->y_offset) / PANGO_SCALE;
        f(run, x, baseline, double(logical.width) / PANGO_SCALE);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
}

// A face whose glyphs carry their own colours (bitmap strikes, colour layers
// or SVG documents): an outline of such a glyph is not its picture.
bool isColorFont(PangoFont* font)
{
    hb_font_t* hb = font ? pango_font_get_hb_font(font) : nullptr;
    if (!hb)
        return false;
    hb_face_t* face = hb_font_get_face(hb);
    return hb_ot_color_has_png(face) || hb_ot_color_has_layers(face) || hb_ot_color_has_svg(face);
}

void runPath(cairo_t* cr, PangoGlyphItem* run, double x, double baseline)
{
    cairo_move_to(cr, x, baseline);
    pango_cairo_glyph_string_path(cr, run->item->analysis.font, run->glyphs);
}

// Underline and strike-through bars of a run, as rectangles in the current path.
void decorationPath(cairo_t* cr, PangoGlyphItem* run, const RunLook& look, double x, double baseline, double width)
{
    if (look.underline == PANGO_UNDERLINE_NONE && !look.strikethrough)
        return;
    PangoFontMetrics* m = pango_font_get_metrics(run->item->analysis.font, nullptr);
    const double thickness = std::max(0.5, double(pango_font_metrics_get_underline_thickness(m)) / PANGO_SCALE);
    const double position = double(pango_font_metrics_get_underline_position(m)) / PANGO_SCALE;
    if (look.underline != PANGO_UNDERLINE_NONE) {
        const double top = baseline - position;
        cairo_rectangle(cr, x, top, width, thickness);
        if (look.underline == PANGO_UNDERLINE_DOUBLE)
            cairo_rectangle(cr, x, top + 2 * thickness, width, thickness);
    }
    if (look.strikethrough) {
        const double st = std::max(0.5, double(pango_font_metrics_get_strikethrough_thickness(m)) / PANGO_SCALE);
        const double sp = double(pango_font_metrics_get_strikethrough_position(m)) / PANGO_SCALE;
        cairo_rectangle(cr, x, baseline - sp, width, st);
    }
    pango_font_metrics_unref(m);
}

} // namespace

// Text is drawn by filling its glyph outlines rather than through cairo's
// glyph cache: the cache puts every glyph on a whole device pixel, so drawn
// text would not line up with its own outline (inner text shadows, conversion
// to paths) and would space letters unevenly at small sizes. Runs of colour
// fonts alone are shown as glyphs: their outlines are not their pictures.
void TextLayout::draw(cairo_t* cr, Point origin, bool flipped) const
{
    if (!cr || m_text.isEmpty())
        return;
    ensure();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, origin.x, origin.y);
    if (!flipped)
        cairo_scale(cr, 1, -1);
    cairo_translate(cr, m_impl->shiftX, 0);
    cairo_scale(cr, m_impl->expansion, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_pattern_t* current = cairo_pattern_reference(cairo_get_source(cr));
    forEachRun(m_impl->layout, [&](PangoGlyphItem* run, double x, double baseline, double width) {
        const RunLook look = lookOfRun(run);
        const TextAttributes attributes = m_text.attributesAtIndex(m_impl->index.unitOfByte(run->item->offset));
        const auto setFillSource = [&] {
            if (look.hasColor)
                cairo_set_source_rgba(cr, look.r, look.g, look.b, look.a);
            else
                cairo_set_source(cr, current);
        };
        // Outline width in points: a percentage of the run's font size.
        const double strokeWidth = std::isfinite(attributes.strokeWidth)
            ? std::min(std::fabs(attributes.strokeWidth), 1000.0) / 100.0
                * attributes.font.value_or(Font::defaultFont()).pointSize()
            : 0.0;
        const bool filled = !(attributes.strokeWidth > 0) || strokeWidth == 0;
        const auto paint = [&](bool shadowPass) {
            runPath(cr, run, x, baseline);
            decorationPath(cr, run, look, x, baseline, width);
            if (filled)
                cairo_fill_preserve(cr);
            if (strokeWidth > 0) {
                if (!shadowPass) {
                    if (attributes.strokeColor && !attributes.strokeColor->isPattern()) {
                        const RGBA c = attributes.strokeColor->srgbComponents();
                        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
                    } else {
                        setFillSource();
                    }
                }
                // The outline keeps its width across the text's expansion.
                cairo_save(cr);
                cairo_scale(cr, 1 / m_impl->expansion, 1);
                cairo_set_line_width(cr, strokeWidth);
                cairo_stroke_preserve(cr);
                cairo_restore(cr);
            }
            cairo_new_path(cr);
        };
        const bool hasShadow = attributes.shadow && attributes.shadow->shadowColor()
            && !attributes.shadow->shadowColor()->isPattern() && attributes.shadow->shadowColor()->alphaComponent() > 0;
        // Runs `draw` moved by the shadow's offset (a device distance with y
        // up), its colour the source.
        const auto inShadow = [&](const auto& draw) {
            double dx = attributes.shadow->shadowOffset().width;
            double dy = -attributes.shadow->shadowOffset().height;
            cairo_device_to_user_distance(cr, &dx, &dy);
            const RGBA c = attributes.shadow->shadowColor()->srgbComponents();
            cairo_save(cr);
            cairo_translate(cr, dx, dy);
            cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
            draw();
            cairo_restore(cr);
        };
        if (isColorFont(run->item->analysis.font)) {
            // Colour glyphs are shown as glyphs, in their own colours; the
            // alpha of the text colour (or of a plain source) fades them and
            // a shadow takes their shape.
            const auto showGlyphs = [&] {
                cairo_push_group(cr);
                setFillSource();
                cairo_move_to(cr, x, baseline);
                pango_cairo_show_glyph_string(cr, run->item->analysis.font, run->glyphs);
                cairo_new_path(cr);
                decorationPath(cr, run, look, x, baseline, width);
                cairo_fill(cr);
                return cairo_pop_group(cr);
            };
            if (hasShadow)
                inShadow([&] {
                    // The group keeps the shadow colour as the source.
                    cairo_pattern_t* shape = showGlyphs();
                    cairo_mask(cr, shape);
                    cairo_pattern_destroy(shape);
                });
            double alpha = 1;
            if (look.hasColor)
                alpha = look.a;
            else if (double r, g, b, a; cairo_pattern_get_rgba(current, &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS)
                alpha = a;
            cairo_pattern_t* glyphs = showGlyphs();
            cairo_set_source(cr, glyphs);
            cairo_paint_with_alpha(cr, alpha);
            cairo_pattern_destroy(glyphs);
            return;
        }
        if (hasShadow)
            inShadow([&] { paint(true); });
        setFillSource();
        paint(false);
    });
    cairo_pattern_destroy(current);
    cairo_restore(cr);
}

void TextLayout::appendGlyphOutlines(cairo_t* cr, Point origin, bool flipped) const
{
    if (!cr || m_text.isEmpty())
        return;
    ensure();
    cairo_save(cr);
    cairo_translate(cr, origin.x, origin.y);
    if (!flipped)
        cairo_scale(cr, 1, -1);
    cairo_translate(cr, m_impl->shiftX, 0);
    cairo_scale(cr, m_impl->expansion, 1);
    forEachRun(m_impl->layout, [&](PangoGlyphItem* run, double x, double baseline, double width) {
        runPath(cr, run, x, baseline);
        decorationPath(cr, run, lookOfRun(run), x, baseline, width);
    });
    cairo_restore(cr);
}

BezierPath TextLayout::glyphOutlines(Point origin, bool flipped) const
{
    if (m_text.isEmpty())
        return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    appendGlyphOutlines(cr, origin, flipped);
    cairo_path_t* path = cairo_copy_path(cr);
    BezierPath out = fromCairoPath(path);
    cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

qsizetype TextLayout::characterIndexForPoint(Point p) const
{
    ensure();
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(m_impl->layout, int(std::lround((p.x - m_impl->shiftX) / m_impl->expansion * PANGO_SCALE)),
                             int(std::lround(p.y * PANGO_SCALE)), &index, &trailing);
    qsizetype unit = m_impl->index.unitOfByte(index);
    if (trailing > 0) {
        // Move past the grapheme the point falls behind.
        const char* text = pango_layout_get_text(m_impl->layout);
        const char* at = text + index;
        for (int t = 0; t < trailing && *at; ++t)
            at = g_utf8_next_char(at);
        unit = m_impl->index.unitOfByte(int(at - text));
    }
    return std::clamp<qsizetype>(unit, 0, m_text.length());
}

Rect TextLayout::caretRectForIndex(qsizetype index) const
{
    ensure();
    index = std::clamp<qsizetype>(index, 0, m_text.length());
    PangoRectangle strong;
    pango_layout_get_cursor_pos(m_impl->layout, m_impl->index.byteOfUnit[size_t(index)], &strong, nullptr);
    return Rect(double(strong.x) / PANGO_SCALE * m_impl->expansion + m_impl->shiftX, double(strong.y) / PANGO_SCALE, 0,
                double(strong.height) / PANGO_SCALE);
}

} // namespace platform
