#pragma once
// A string scanner: a read position in a string that moves forward over
// what each scan reads. Before every scan the characters to be skipped
// (white space and line breaks unless set otherwise) are passed over.
// Texts are matched without regard to case unless asked; numbers are read
// the same way in every locale ("." is the decimal point).

#include <QString>

#include <functional>

namespace foundation {

class Scanner {
public:
    using CharacterSet = std::function<bool(QChar)>;

    explicit Scanner(QString string);

    const QString& string() const { return m_string; }
    // UTF-16 index of the next character to read.
    qsizetype scanLocation() const { return m_location; }
    // Clamped to the string.
    void setScanLocation(qsizetype location);
    // YES when only skipped characters (or none) remain.
    bool isAtEnd() const;

    // None skips nothing.
    void setCharactersToBeSkipped(CharacterSet set) { m_skipped = std::move(set); }
    void setCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }

    // Reads `text` when it comes next.
    bool scanString(const QString& text, QString* into = nullptr);
    // Reads everything before the next `text` (to the end when it does not
    // come again); NO when nothing was read, `text` coming next.
    bool scanUpToString(const QString& text, QString* into = nullptr);
    // Reads characters of the set; NO when none comes next.
    bool scanCharactersFromSet(const CharacterSet& set, QString* into = nullptr);
    // Reads everything before the next character of the set (to the end when
    // none comes); NO when nothing was read.
    bool scanUpToCharactersFromSet(const CharacterSet& set, QString* into = nullptr);
    // An optional sign and decimal digits; values past the 64-bit range are
    // clamped to it. NO (and nothing read) without a digit.
    bool scanInteger(qint64* value);
    // An optional sign, digits with an optional decimal point and more
    // digits, and an optional exponent. NO (and nothing read) without a digit.
    bool scanDouble(double* value);

    // The character sets the platform offers.
    static bool isWhitespace(QChar c);            // blanks and tabs
    static bool isWhitespaceOrNewline(QChar c);
    static bool isDecimalDigit(QChar c);
    static bool isAlphanumeric(QChar c);

private:
    void skip();

    QString m_string;
    qsizetype m_location = 0;
    CharacterSet m_skipped = isWhitespaceOrNewline;
    bool m_caseSensitive = false;
};

} // namespace foundation
