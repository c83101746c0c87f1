#pragma once
// A small forward scanner over SVG attribute and style text: numbers in the
// usual decimal notation read without the locale, and runs of characters up
// to a stop set. Each scan first passes over the scanner's skip set.
// A number that does not fit a double ("1e999") is no number, so nothing
// infinite or NaN comes out of a scan; one too small to hold reads as 0.

#include <QString>
#include <QStringView>

#include <algorithm>

class SVGScanner {
public:
    explicit SVGScanner(QStringView text, QStringView skipped = {}) : m_text(text), m_skipped(skipped) {}

    qsizetype position() const { return m_position; }
    void setPosition(qsizetype position) { m_position = std::clamp<qsizetype>(position, 0, m_text.size()); }
    // True when only skipped characters remain.
    bool isAtEnd();
    QChar peek() const { return m_position < m_text.size() ? m_text[m_position] : QChar(); }
    void advance(qsizetype count = 1) { setPosition(m_position + count); }

    void skipSkipped();
    // Reads a number at the position (after skipping); false (position
    // unchanged) when none starts there or it does not fit a double.
    bool scanDouble(double* out);
    // Reads up to (not including) the first character of `stops`, or to the
    // end; false when nothing was read.
    bool scanUpToAnyOf(QStringView stops, QStringView* out);
    // Reads up to (not including) the first character for which `isStop` is
    // true, or to the end; false when nothing was read.
    template <class Pred>
    bool scanUpTo(Pred isStop, QStringView* out)
    {
        skipSkipped();
        const qsizetype start = m_position;
        while (m_position < m_text.size() && !isStop(m_text[m_position]))
            ++m_position;
        if (out)
            *out = m_text.mid(start, m_position - start);
        return m_position > start;
    }

    // The length of the number that starts at `text`'s beginning (sign,
    // digits, fraction, exponent), 0 when none does.
    static qsizetype numberLength(QStringView text);
    // Parses text matched by numberLength; false when it overflows.
    static bool convertNumber(QStringView text, double* out);

private:
    QStringView m_text;
    QStringView m_skipped;
    qsizetype m_position = 0;
};

// Lower-cases ASCII letters only (keywords, units, selectors); other
// characters pass unchanged.
QString SVGLowercased(QStringView text);
// Trimmed of spaces and tabs at both ends.
QStringView SVGTrimmedOfBlanks(QStringView text);
