#pragma once
// Syntax colouring of generated source files. A highlighter takes the text of
// one file, the identifiers the generated code declares for the document's
// own items and the file's extension, and answers the text with colour runs.
// The extension picks the class; each class has its scanner and its colour
// table (and, for the C-like languages, its reserved words and type names).
//
// Positions and lengths count UTF-16 code units. Reading outside the text
// yields a space, so the scanners never look past either end. Every token
// step either moves the scan position forward or ends the scan, so no input
// can keep a highlighter busy for longer than one pass.
//
// A highlighter touches nothing but its own text and its class's tables; the
// tables are made once per process (thread-safe on first use), so highlighting
// may run on background threads, several at once.

#include "platform/Color.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A stretch of text in one foreground colour (an index into the palette
// of its text: a large file has many runs and few colours).
struct DLColorRun {
    qint64 location = 0;
    qint64 length = 0;
    int colorIndex = 0;
};

// The coloured text: adjacent runs that cover the whole text in order (none
// for an empty text).
class DLHighlightedText {
public:
    QString text;
    std::vector<DLColorRun> runs;
    std::vector<platform::Color> palette;

    const platform::Color& colorOf(const DLColorRun& run) const { return palette[size_t(run.colorIndex)]; }

    // The colour at a position; black outside the text.
    platform::Color colorAt(qint64 position) const;
    // True when every unit of [location, location + length) has the colour.
    bool hasColor(qint64 location, qint64 length, const platform::Color& color) const;
};

class DLHighlighter {
public:
    // Token-class key → colour, in a fixed order.
    using ColorTable = std::vector<std::pair<QString, platform::Color>>;

    // The text coloured by the highlighter of the extension (without the dot,
    // case-sensitive): "m" or "h" Objective-C, "cs" C#, "swift", "html",
    // "svg" or "xml" markup, "css", "js", "java"; anything else comes back in
    // the base colour only.
    static DLHighlightedText highlightedStringForString(const QString& text, const QString& extension,
                                                        const QSet<QString>& identifiers);

    // The highlighter of that extension, made but not yet run.
    static std::unique_ptr<DLHighlighter> highlighterForExtension(const QString& text, const QString& extension,
                                                                  const QSet<QString>& identifiers);

    // Calibrated RGB with components n/255 and alpha 1: the colours of the tables.
    static platform::Color colorWith255(int red, int green, int blue);
    // The colour of `key` in a table; black when the table has no such key.
    static platform::Color colorForKey(const ColorTable& table, const QString& key);

    // The plain highlighter (no token colours).
    DLHighlighter(const QString& source, const QSet<QString>& identifiers);
    virtual ~DLHighlighter();
    DLHighlighter(const DLHighlighter&) = delete;
    DLHighlighter& operator=(const DLHighlighter&) = delete;

    // The scan loop: the base colour over everything, then token steps while
    // the position is before the last character.
    void colorEntireSource();
    // One token step. This class's step ends the scan at once.
    virtual void colorNextTokenWithColors(const ColorTable& colors);
    // Sets the foreground colour over the range (clamped to the text).
    void colorRange(qint64 location, qint64 length, const platform::Color& color);
    virtual platform::Color baseColor() const;
    // This class's colour table: empty.
    static const ColorTable& colorDictionary();
    // The colour table of the object's class.
    virtual const ColorTable& classColorDictionary() const { return colorDictionary(); }

    const QString& source() const { return m_source; }
    const QSet<QString>& identifiers() const { return m_identifiers; }
    qint64 index() const { return m_index; }
    qint64 count() const { return m_count; }
    // The result so far.
    DLHighlightedText coloredSource() const;
    // How many token steps the last scan took (tests and fuzzing check that
    // each moved forward).
    qint64 stepCount() const { return m_steps; }

protected:
    // The character at a position; a space outside the text.
    char16_t at(qint64 position) const
    {
        return position >= 0 && position < m_count ? m_data[position] : u' ';
    }
    static bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    static bool isWordCharacter(char16_t c) { return isLetter(c) || isDigit(c) || c == u'_'; }

    // A palette slot for the table's colour of `key`, for colouring by slot
    // in the scanners' hot loops.
    int slotForKey(const ColorTable& table, const QString& key);
    // Colours [start, end) with a slot (clamped to the text).
    void colorSpan(qint64 start, qint64 end, int slot);

    qint64 m_index = -1;
    qint64 m_count = 0;

private:
    int slotForColor(const platform::Color& color);

    QString m_source;
    const char16_t* m_data = nullptr;
    QSet<QString> m_identifiers;
    std::vector<platform::Color> m_palette;
    std::vector<std::uint16_t> m_slots; // palette slot per code unit
    qint64 m_steps = 0;
};

// The C-like scanner shared by Objective-C, C#, JavaScript, Java and Swift.
// Never chosen by extension itself; its word lists are empty.
class DLHighlighterProcedural : public DLHighlighter {
public:
    DLHighlighterProcedural(const QString& source, const QSet<QString>& identifiers);
    void colorNextTokenWithColors(const ColorTable& colors) override;
    virtual const QSet<QString>& classReservedWords() const;
    virtual const QSet<QString>& classTypes() const;

private:
    void resolveSlots(const ColorTable& colors);
    void colorLine(int slot);
    void colorWord();
    void colorNumber();
    void colorString();
    void colorAtKeyword();

    const ColorTable* m_resolvedFor = nullptr;
    int m_comment = 0, m_directive = 0, m_reserved = 0, m_type = 0, m_function = 0, m_method = 0, m_number = 0,
        m_string = 0;
};

// The tables and overrides every C-like language class has.
#define DL_HIGHLIGHTER_LANGUAGE_TABLES                                                             \
public:                                                                                            \
    using DLHighlighterProcedural::DLHighlighterProcedural;                                        \
    static const ColorTable& colorDictionary();                                                    \
    static const QSet<QString>& reservedWords();                                                   \
    static const QSet<QString>& types();                                                           \
    const ColorTable& classColorDictionary() const override { return colorDictionary(); }          \
    const QSet<QString>& classReservedWords() const override { return reservedWords(); }           \
    const QSet<QString>& classTypes() const override { return types(); }

class DLHighlighter_M : public DLHighlighterProcedural {
    DL_HIGHLIGHTER_LANGUAGE_TABLES
};
class DLHighlighter_JS : public DLHighlighterProcedural {
    DL_HIGHLIGHTER_LANGUAGE_TABLES
};
class DLHighlighter_SWIFT : public DLHighlighterProcedural {
    DL_HIGHLIGHTER_LANGUAGE_TABLES
};
class DLHighlighter_JAVA : public DLHighlighterProcedural {
    DL_HIGHLIGHTER_LANGUAGE_TABLES
};
class DLHighlighter_CS : public DLHighlighterProcedural {
    DL_HIGHLIGHTER_LANGUAGE_TABLES
    // C# code is drawn in a dark grey rather than black.
    platform::Color baseColor() const override;
};
#undef DL_HIGHLIGHTER_LANGUAGE_TABLES

// XML, HTML and SVG: tags, attribute names, values and the items of a
// parenthesised value list ("translate(10, 20)"); declarations, comments and
// document types up to their first ">". Text between tags stays black.
class DLHighlighter_XML : public DLHighlighter {
public:
    DLHighlighter_XML(const QString& source, const QSet<QString>& identifiers);
    static const ColorTable& colorDictionary();
    const ColorTable& classColorDictionary() const override { return colorDictionary(); }
    void colorNextTokenWithColors(const ColorTable& colors) override;

private:
    int m_tag, m_attribute, m_value, m_doctype, m_item;
    // The spans of the tag being scanned: attribute names, values, value items.
    struct Span {
        qint64 start;
        qint64 end;
    };
    std::vector<Span> m_names, m_values, m_items;
};

// Style sheets: property names (a selector starting with a letter runs with
// them up to the first ":"), values split into parameters, numbers with
// their units, at-rules with their selectors, comments.
class DLHighlighter_CSS : public DLHighlighter {
public:
    DLHighlighter_CSS(const QString& source, const QSet<QString>& identifiers);
    static const ColorTable& colorDictionary();
    const ColorTable& classColorDictionary() const override { return colorDictionary(); }
    void colorNextTokenWithColors(const ColorTable& colors) override;

private:
    void colorValue();
    // Colours a number starting at the position; false when the text ends inside it.
    bool colorNumberAt(qint64* segmentStart);

    int m_number, m_attribute, m_query, m_querySelector, m_parameter, m_unit, m_comment;
};
