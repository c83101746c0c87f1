/*
 * Turns source text into the same text plus a list of colour runs. A highlighter keeps one 16-bit
 * palette index per character: colorEntireSource first lays the base colour over everything, then
 * token steps overwrite spans of it, and coloredSource folds equal neighbours into runs. The
 * position m_index carries over from step to step, so an object serves one pass over one text. The
 * C-like languages share a single scanner and supply it with word sets and a colour table.
 */
#include "codegen/DLHighlighter.h"

#include "platform/Assert.h"

#include <algorithm>
#include <memory>

using platform::Color;

// MARK: result

Color DLHighlightedText::colorAt(qint64 position) const
{
    // Finds the first run that starts after the position, so the one before it is the candidate;
    // this needs runs sorted by location, as coloredSource builds them. With runs {0, 3} and {3,
    // 2}, position 3 gives the second run, and position 5 also lands there but fails the length
    // test and reads as black.
    auto it = std::upper_bound(runs.begin(), runs.end(), position,
                               [](qint64 p, const DLColorRun& run) { return p < run.location; });
    // No run starts at or before the position: a negative position or a text without runs.
    if (it == runs.begin())
        return Color::blackColor();
    --it;
    return position < it->location + it->length ? colorOf(*it) : Color::blackColor();
}

bool DLHighlightedText::hasColor(qint64 location, qint64 length, const Color& color) const
{
    // A range reaching outside the text is answered with false before any colour is looked up. An
    // empty range inside the text has no character to disagree, so it answers true.
    if (location < 0 || length < 0 || location + length > text.size())
        return false;
    for (qint64 p = location; p < location + length; ++p)
        if (!(colorAt(p) == color))
            return false;
    return true;
}

// MARK: base

DLHighlightedText DLHighlighter::highlightedStringForString(const QString& text, const QString& extension,
                                                           const QSet<QString>& identifiers)
{
    // The order matters: coloredSource before colorEntireSource would give the whole text as one
    // black run. The highlighter is dropped afterwards, and the result holds its own text, palette
    // and runs.
    const auto highlighter = highlighterForExtension(text, extension, identifiers);
    highlighter->colorEntireSource();
    return highlighter->coloredSource();
}

std::unique_ptr<DLHighlighter> DLHighlighter::highlighterForExtension(const QString& text, const QString& extension,
                                                                      const QSet<QString>& identifiers)
{
    std::unique_ptr<DLHighlighter> highlighter;
    // Extensions are compared exactly, in lower case and without a dot: "swift" matches, "Swift"
    // and ".swift" do not. What matches no branch gets the base class, which leaves the text in a
    // single colour.
    if (extension == u"m" || extension == u"h")
        highlighter = std::make_unique<DLHighlighter_M>(text, identifiers);
    else if (extension == u"cs")
        highlighter = std::make_unique<DLHighlighter_CS>(text, identifiers);
    else if (extension == u"swift")
        highlighter = std::make_unique<DLHighlighter_SWIFT>(text, identifiers);
    else if (extension == u"html" || extension == u"svg" || extension == u"xml")
        highlighter = std::make_unique<DLHighlighter_XML>(text, identifiers);
    else if (extension == u"css")
        highlighter = std::make_unique<DLHighlighter_CSS>(text, identifiers);
    else if (extension == u"js")
        highlighter = std::make_unique<DLHighlighter_JS>(text, identifiers);
    else if (extension == u"java")
        highlighter = std::make_unique<DLHighlighter_JAVA>(text, identifiers);
    else
        highlighter = std::make_unique<DLHighlighter>(text, identifiers);
    return highlighter;
}

Color DLHighlighter::colorWith255(int red, int green, int blue)
{
    // Dividing by 255.0 keeps the fraction: 52 becomes about 0.204, where an integer division
    // would give 0. Alpha is fixed at 1.
    return Color::colorWithCalibratedRed(red / 255.0, green / 255.0, blue / 255.0, 1);
}

Color DLHighlighter::colorForKey(const ColorTable& table, const QString& key)
{
    // A linear search in which the first match wins; a key the table lacks reads as black and
    // raises no error. The scanner resolves its keys once per table, so this does not run for
    // every token.
    for (const auto& [k, color] : table)
        if (k == key)
            return color;
    return Color::blackColor();
}

DLHighlighter::DLHighlighter(const QString& source, const QSet<QString>& identifiers)
    : m_count(source.size()), m_source(source), m_identifiers(identifiers)
{
    // Points into the buffer of the m_source member, not of the parameter, and stays valid as long
    // as m_source is not modified.
    m_data = reinterpret_cast<const char16_t*>(m_source.constData());
    // Slot 0 is whatever colour enters the palette first, which is the base colour when
    // colorEntireSource begins.
    m_slots.assign(size_t(m_count), 0);
}

DLHighlighter::~DLHighlighter() = default;

const DLHighlighter::ColorTable& DLHighlighter::colorDictionary()
{
    // Having no entries, this table makes colorForKey answer black for every key.
    static const ColorTable table;
    return table;
}

Color DLHighlighter::baseColor() const
{
    return Color::blackColor();
}

void DLHighlighter::colorEntireSource()
{
    // Must come before the scan: it would overwrite token colours if it ran later, and characters
    // no token claims, such as spaces and punctuation, keep this colour.
    colorRange(0, m_count, baseColor());
    const ColorTable& colors = classColorDictionary();
    m_steps = 0;
    // A step ends the scan by leaving m_index on the last character or beyond it.
    while (m_index < m_count - 1) {
        const qint64 before = m_index;
        colorNextTokenWithColors(colors);
        ++m_steps;
        // A step that neither advanced nor ended would repeat for ever.
        if (m_index <= before) {
            DL_SOFT_ASSERT(false, "highlighter step did not advance");
            break;
        }
    }
}

void DLHighlighter::colorNextTokenWithColors(const ColorTable&)
{
    // With no language to scan for, one step jumps to the end, and the text keeps its base colour.
    m_index = m_count - 1;
}

int DLHighlighter::slotForColor(const Color& color)
{
    // Equal colours share one slot, so neighbouring tokens that look alike later fall into one
    // run. The palette is short enough in practice for a linear search.
    for (size_t i = 0; i < m_palette.size(); ++i)
        if (m_palette[i] == color)
            return int(i);
    // Slots are stored in 16 bits. At 65535 entries the palette is full, so the highest slot is
    // 65534, and -1 tells the caller that a new colour found no room.
    if (m_palette.size() >= 0xffff)
        return -1;
    m_palette.push_back(color);
    return int(m_palette.size() - 1);
}

int DLHighlighter::slotForKey(const ColorTable& table, const QString& key)
{
    return slotForColor(colorForKey(table, key));
}

void DLHighlighter::colorRange(qint64 location, qint64 length, const Color& color)
{
    // The colour enters the palette even when the range turns out empty, so an empty text still
    // gets its base colour there.
    const int slot = slotForColor(color);
    DL_SOFT_ASSERT(slot >= 0, "too many colours in one highlighted text");
    // Without a slot the characters keep the colour they had. A negative length counts as zero.
    if (slot >= 0)
        colorSpan(location, location + std::max<qint64>(length, 0), slot);
}

void DLHighlighter::colorSpan(qint64 start, qint64 end, int slot)
{
    // The span is half open, start included and end not, and is clipped to the text, so callers
    // may pass an end beyond it. A later span overwrites an earlier one.
    start = std::max<qint64>(start, 0);
    end = std::min(end, m_count);
    if (start < end)
        std::fill(m_slots.begin() + start, m_slots.begin() + end, std::uint16_t(slot));
}

DLHighlightedText DLHighlighter::coloredSource() const
{
    DLHighlightedText result;
    result.text = m_source;
    if (m_palette.empty()) {
        // Nothing coloured yet: the text without attributes reads as black.
        if (m_count > 0) {
            result.palette.push_back(Color::blackColor());
            result.runs.push_back({0, m_count, 0});
        }
        return result;
    }
    result.palette = m_palette;
    // Counts the runs first so that the vector allocates once: one run for a text that is not
    // empty, plus one for each character whose slot differs from its predecessor's.
    size_t runCount = m_count > 0 ? 1 : 0;
    for (qint64 p = 1; p < m_count; ++p)
        runCount += m_slots[size_t(p)] != m_slots[size_t(p - 1)];
    result.runs.reserve(runCount);
    qint64 start = 0;
    for (qint64 p = 1; p <= m_count; ++p) {
        // Closes a run at a change of slot or at the end of the text; the end is tested first
        // because m_slots has no entry there. Slots 0 0 3 3 0 give the runs {0, 2, 0}, {2, 2, 3}
        // and {4, 1, 0}, sorted and without gaps. An empty text gives none.
        if (p == m_count || m_slots[size_t(p)] != m_slots[size_t(start)]) {
            result.runs.push_back({start, p - start, int(m_slots[size_t(start)])});
            start = p;
        }
    }
    return result;
}

// MARK: C-like scanner

DLHighlighterProcedural::DLHighlighterProcedural(const QString& source, const QSet<QString>& identifiers)
    : DLHighlighter(source, identifiers)
{
}

const QSet<QString>& DLHighlighterProcedural::classReservedWords() const
{
    // With empty sets here and in classTypes, colorWord goes straight on to its identifier and
    // first-letter tests.
    static const QSet<QString> none;
    return none;
}

const QSet<QString>& DLHighlighterProcedural::classTypes() const
{
    static const QSet<QString> none;
    return none;
}

void DLHighlighterProcedural::resolveSlots(const ColorTable& colors)
{
    // The table's address stands for its contents, which works because the language tables are
    // function-local statics that live for the whole run. The slots belong to this object's
    // palette, so they cannot be shared between highlighters.
    m_resolvedFor = &colors;
    m_comment = slotForKey(colors, QStringLiteral("COMMENT_COLOR"));
    m_directive = slotForKey(colors, QStringLiteral("COMPILER_DIRECTIVE_COLOR"));
    m_reserved = slotForKey(colors, QStringLiteral("RESERVED_COLOR"));
    m_type = slotForKey(colors, QStringLiteral("TYPE_COLOR"));
    m_function = slotForKey(colors, QStringLiteral("FUNCTION_COLOR"));
    m_method = slotForKey(colors, QStringLiteral("METHOD_COLOR"));
    m_number = slotForKey(colors, QStringLiteral("NUMBER_COLOR"));
    m_string = slotForKey(colors, QStringLiteral("STRING_COLOR"));
}

void DLHighlighterProcedural::colorNextTokenWithColors(const ColorTable& colors)
{
    if (m_resolvedFor != &colors)
        resolveSlots(colors);
    // Steps over the character the previous token stopped on. After a line comment or directive
    // that is the newline, so the scan resumes on the first character of the next line, where the
    // tests for '#' and " *" look back at that newline.
    ++m_index;
    for (;;) {
        const char16_t ch = at(m_index);
        const char16_t nx = at(m_index + 1);
        const char16_t prev = at(m_index - 1);
        if (ch == u'/' && nx == u'/')
            return colorLine(m_comment);
        // A directive counts only directly after a newline; a '#' further along the line is passed
        // over like punctuation.
        if (ch == u'#' && prev == u'\n')
            return colorLine(m_directive);
        // A block comment is coloured to the end of its first line; its
        // continuation lines (" * text") are recognised one by one.
        if (ch == u'/' && nx == u'*')
            return colorLine(m_comment);
        if (ch == u' ' && nx == u'*' && prev == u'\n')
            return colorLine(m_comment);
        if (isLetter(ch) || ch == u'_')
            return colorWord();
        if (isDigit(ch))
            return colorNumber();
        // Must precede the test for a lone '@', which would otherwise take the start of @"text"
        // for a keyword.
        if (ch == u'"' || ch == u'\'' || (ch == u'@' && nx == u'"'))
            return colorString();
        if (ch == u'@')
            return colorAtKeyword();
        // Nothing more to find: returning with m_index on the last character also ends the loop in
        // colorEntireSource.
        if (m_index >= m_count - 1)
            return;
        ++m_index;
    }
}

void DLHighlighterProcedural::colorLine(int slot)
{
    const qint64 start = m_index;
    // Stops on the newline, which stays outside the span, or on the last character of the text.
    // For "// a" that is index 3; the step below makes it 4, so the span covers all four
    // characters.
    while (m_index < m_count - 1 && at(m_index) != u'\n')
        ++m_index;
    if (at(m_index) != u'\n')
        ++m_index; // the end of the text: take the last character in
    colorSpan(start, m_index, slot);
}

void DLHighlighterProcedural::colorWord()
{
    const qint64 start = m_index;
    // The loop has no bound of its own and relies on at() answering something other than a word
    // character past the end, as the loops in colorNumber and colorAtKeyword do.
    while (isWordCharacter(at(m_index)))
        ++m_index;
    // A view of the word, not a copy: this runs for every word of the text.
    const QString word = QString::fromRawData(source().constData() + start, m_index - start);
    int slot;
    // The order decides between overlapping sets: BOOL in Objective-C and int in Java are in both
    // the reserved words and the types, and are coloured as reserved. A document name equal to a
    // reserved word is coloured as reserved too.
    if (classReservedWords().contains(word))
        slot = m_reserved;
    else if (classTypes().contains(word))
        slot = m_type;
    else if (identifiers().contains(word))
        return; // the document's own names keep the base colour
    else
        slot = (at(start) >= u'A' && at(start) <= u'Z') ? m_function : m_method;
    colorSpan(start, m_index, slot);
}

void DLHighlighterProcedural::colorNumber()
{
    const qint64 start = m_index;
    while (isDigit(at(m_index)))
        ++m_index;
    // The point belongs to the number only when a digit follows. "12.5f" is taken whole, ending at
    // index 5, while "12." ends at index 2 and leaves the point alone.
    if (at(m_index) == u'.' && isDigit(at(m_index + 1))) {
        ++m_index;
        while (isDigit(at(m_index)))
            ++m_index;
    }
    if (at(m_index) == u'f')
        ++m_index;
    colorSpan(start, m_index, m_number);
}

void DLHighlighterProcedural::colorString()
{
    const qint64 start = m_index;
    // The opening quote fixes the closing one, so the apostrophe in "it's" does not end the
    // string. An '@' start is closed by a double quote.
    const char16_t closing = at(m_index) == u'\'' ? u'\'' : u'"';
    if (at(m_index) == u'@')
        ++m_index; // onto the quote
    // Moves before it compares, so the opening quote is not taken for the closing one. For @"ab"
    // the search starts from index 1, finds the quote at 4 and ends at 5. Line breaks do not stop
    // it, so an unclosed string runs to the end of the text.
    while (m_index < m_count - 1) {
        ++m_index;
        if (at(m_index) == closing)
            break;
    }
    ++m_index; // past the closing quote, or to the end of the text
    m_index = std::min(m_index, m_count);
    colorSpan(start, m_index, m_string);
}

void DLHighlighterProcedural::colorAtKeyword()
{
    const qint64 start = m_index;
    // Steps past the '@' first, since the word loop would stop on it. An '@' with no word behind
    // it is coloured by itself.
    ++m_index;
    while (isWordCharacter(at(m_index)))
        ++m_index;
    colorSpan(start, m_index, m_reserved);
}

// MARK: C-like language tables

namespace {

QSet<QString> dlHighlighterWordSet(std::initializer_list<const char*> words)
{
    // Words repeated in a list collapse into one entry. Callers keep the result in a static, so
    // each set is built once.
    QSet<QString> set;
    for (const char* w : words)
        set.insert(QString::fromLatin1(w));
    return set;
}

// All eight parameters have the same type, so the compiler will not notice two swapped colours.
// The keys must stay equal to those resolveSlots asks for, because a misspelt one silently turns
// black.
DLHighlighter::ColorTable dlProceduralTable(Color directive, Color comment, Color reserved, Color type,
                                            Color function, Color method, Color number, Color string)
{
    return {
        {QStringLiteral("COMPILER_DIRECTIVE_COLOR"), directive},
        {QStringLiteral("COMMENT_COLOR"), comment},
        {QStringLiteral("RESERVED_COLOR"), reserved},
        {QStringLiteral("TYPE_COLOR"), type},
        {QStringLiteral("FUNCTION_COLOR"), function},
        {QStringLiteral("METHOD_COLOR"), method},
        {QStringLiteral("NUMBER_COLOR"), number},
        {QStringLiteral("STRING_COLOR"), string},
    };
}

// Objective-C, JavaScript and Swift share one look.
const DLHighlighter::ColorTable& dlAppleLikeTable()
{
    using H = DLHighlighter;
    // Function and method names get the same colour here and therefore share a palette slot.
    static const DLHighlighter::ColorTable table = dlProceduralTable(
        H::colorWith255(100, 56, 32), H::colorWith255(0, 116, 0), H::colorWith255(170, 13, 145),
        H::colorWith255(92, 38, 153), H::colorWith255(46, 13, 110), H::colorWith255(46, 13, 110),
        H::colorWith255(28, 0, 207), H::colorWith255(196, 26, 22));
    return table;
}

} // namespace

const DLHighlighter::ColorTable& DLHighlighter_M::colorDictionary()
{
    return dlAppleLikeTable();
}

const QSet<QString>& DLHighlighter_M::reservedWords()
{
    // Matching is by exact case, so both "nil" and "NULL" need their own entries.
    static const QSet<QString> words = dlHighlighterWordSet(
        {"return", "if", "else", "while", "nil", "void", "id", "self", "super", "BOOL",
         "NULL", "NO", "YES", "__bridge", "static", "retain", "instancetype", "const", "for", "IBOutletCollection",
         "in", "readonly", "nonatomic", "strong", "switch", "case", "break", "typedef", "enum", "extern"});
    return words;
}

const QSet<QString>& DLHighlighter_M::types()
{
    // A capitalised name left out of this list is not left plain: colorWord gives it the function
    // colour.
    static const QSet<QString> words = dlHighlighterWordSet(
        {"NSImage", "NSColor", "NSGradient", "NSBezierPath", "NSPoint", "NSRect", "NSSize", "NSShadow",
         "CGFloat", "CGSize", "CGRect", "CGPoint", "BOOL", "UIImage", "UIColor", "UIBezierPath",
         "UIFont", "NSString", "NSObject", "NSArray", "UISearchBar", "UINavigationBar", "UIToolbar", "UITabBar",
         "UIBarButtonItem", "UIButton", "UIStepper", "UISlider", "UIProgressView", "UISwitch",
         "UISegmentedControl", "CFArrayRef", "CGColorSpaceRef", "CGContextRef", "CGGradientRef", "CGColorRef",
         "CGColor", "CGAffineTransform", "NSMutableArray"});
    return words;
}

const DLHighlighter::ColorTable& DLHighlighter_JS::colorDictionary()
{
    return dlAppleLikeTable();
}

const QSet<QString>& DLHighlighter_JS::reservedWords()
{
    static const QSet<QString> words =
        dlHighlighterWordSet({"function", "var", "new", "return", "if", "else", "false", "true", "this", "switch",
                              "case", "break", "for", "default", "throw", "typeof", "in"});
    return words;
}

const QSet<QString>& DLHighlighter_JS::types()
{
    // Other capitalised names, such as constructors, fall through to the function colour.
    static const QSet<QString> words = dlHighlighterWordSet({"Image", "Math"});
    return words;
}

const DLHighlighter::ColorTable& DLHighlighter_SWIFT::colorDictionary()
{
    return dlAppleLikeTable();
}

const QSet<QString>& DLHighlighter_SWIFT::reservedWords()
{
    // "self" and "Self" are separate entries because lookups respect case; without the second, its
    // capital would give it the function colour.
    static const QSet<QString> words = dlHighlighterWordSet(
        {"associatedtype", "class", "deinit", "enum", "extension", "fileprivate", "func", "import", "init",
         "inout", "internal", "let", "open", "operator", "private", "protocol", "public", "static", "struct",
         "subscript", "typealias", "var", "break", "case", "continue", "default", "defer", "do", "else",
         "fallthrough", "for", "guard", "if", "in", "repeat", "return", "switch", "where", "while", "as",
         "catch", "false", "is", "nil", "rethrows", "super", "self", "Self", "throw", "throws", "true", "try",
         "convenience", "dynamic", "didSet", "final", "override", "get", "set", "IBOutletCollection",
         "IBOutlet"});
    return words;
}

const QSet<QString>& DLHighlighter_SWIFT::types()
{
    static const QSet<QString> words = dlHighlighterWordSet(
        {"Cache", "Any", "AnyObject", "NSImage", "NSColor", "NSGradient", "NSBezierPath", "NSPoint", "NSRect",
         "NSSize", "NSShadow", "CGFloat", "CGSize", "CGRect", "CGPoint", "Bool", "UIImage", "UIColor",
         "UIBezierPath", "UIFont", "NSString", "String", "NSObject", "Object", "NSArray", "Array", "CFArrayRef",
         "CFArray", "CGColorSpaceRef", "CGColorSpace", "CGContextRef", "CGContext", "CGGradientRef",
         "CGGradient", "CGColorRef", "CGColor", "CGAffineTransform", "AffineTransform", "NSMutableArray"});
    return words;
}

const DLHighlighter::ColorTable& DLHighlighter_JAVA::colorDictionary()
{
    // Function and method names are the black that DLHighlighter::baseColor answers, so ordinary
    // words do not stand out.
    static const ColorTable table = dlProceduralTable(
        colorWith255(100, 56, 32), colorWith255(128, 128, 128), colorWith255(0, 0, 128), colorWith255(64, 0, 128),
        colorWith255(0, 0, 0), colorWith255(0, 0, 0), colorWith255(0, 0, 255), colorWith255(0, 128, 0));
    return table;
}

const QSet<QString>& DLHighlighter_JAVA::reservedWords()
{
    static const QSet<QString> words = dlHighlighterWordSet(
        {"abstract", "continue", "for", "new", "switch", "assert", "default", "goto", "package",
         "synchronized", "boolean", "do", "if", "private", "this", "break", "double", "implements",
         "protected", "throw", "byte", "else", "import", "public", "throws", "case", "enum", "instanceof",
         "return", "transient", "catch", "extends", "int", "short", "try", "char", "final", "interface",
         "static", "void", "class", "finally", "long", "strictfp", "volatile", "const", "float", "native",
         "super", "while", "false", "true", "null"});
    return words;
}

const QSet<QString>& DLHighlighter_JAVA::types()
{
    // "int" is also among the reserved words, which colorWord tests first, so the entry here does
    // not change its colour.
    static const QSet<QString> words = dlHighlighterWordSet(
        {"Bitmap", "int", "DrawlumeGradient", "Path", "PointF", "RectF", "SizeF", "DrawlumeShadow", "Color",
         "Paint", "Style", "String", "Object", "Canvas", "Math", "PorterDuff", "PorterDuffXferMode", "Mode",
         "Matrix", "Typeface", "Shader", "LinearGradient", "RadialGradient", "BitmapFactory", "BitmapShader",
         "BlurMaskFilter", "Resources", "DashPathEffect", "Build", "Layout", "StaticLayout", "TextPaint", "View",
         "Config", "Join", "Cap", "Blur", "ResizingBehavior"});
    return words;
}

const DLHighlighter::ColorTable& DLHighlighter_CS::colorDictionary()
{
    // Numbers and strings share one colour, and function and method names repeat the grey of
    // baseColor below; change that grey in both places.
    static const ColorTable table = dlProceduralTable(
        colorWith255(100, 56, 32), colorWith255(135, 136, 117), colorWith255(17, 134, 130),
        colorWith255(39, 79, 146), colorWith255(52, 52, 52), colorWith255(52, 52, 52), colorWith255(240, 104, 8),
        colorWith255(240, 104, 8));
    return table;
}

const QSet<QString>& DLHighlighter_CS::reservedWords()
{
    // The scanner does not look at context: "value", "get" and "set" are coloured as reserved
    // wherever they stand as whole words, even when the document uses them as names.
    static const QSet<QString> words = dlHighlighterWordSet(
        {"if", "foreach", "value", "else", "while", "new", "float", "nfloat", "string", "bool", "var",
         "return", "private", "public", "static", "void", "out", "false", "true", "this", "namespace", "get",
         "set", "class", "using", "struct", "null", "enum", "switch", "case", "break"});
    return words;
}

const QSet<QString>& DLHighlighter_CS::types()
{
    static const QSet<QString> words = dlHighlighterWordSet(
        {"NSString", "NSShadow", "UIColor", "UIImage", "NSObject", "UIBezierPath", "UIFont", "CGColor",
         "CGGradient", "CGAffineTransform", "CGPoint", "CGSize", "CGRect", "Math", "CGGradientDrawingOptions",
         "CGLineCap", "CGLineJoin", "UIGraphics", "UIEdgeInsets", "UIImageResizingMode", "UIImageRenderingMode",
         "UIScreen", "CGColorSpace", "UIRectCorner", "UILineBreakMode", "UITextAlignment", "NMath"});
    return words;
}

Color DLHighlighter_CS::baseColor() const
{
    // Equal to the table's function and method colour, so those words take the base slot and merge
    // with the plain text around them into one run.
    return colorWith255(52, 52, 52);
}
