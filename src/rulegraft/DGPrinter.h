#pragma once
// The printer: turns an unparsed tree into source text.
//
// After the unparsing phase a tree is a layout of text: string leaves hold
// the target language's words and punctuation, sequences concatenate, and
// five marker nodes say where lines break (NewLine), where indentation grows
// and shrinks (IndentBegin, IndentEnd) and where a stretch stays on one line
// (InlineBegin, InlineEnd). Numbers, booleans and the null leaf are printed
// by the printer itself, with the number settings of the configuration and
// the printer's constants.
//
// A printer keeps state between the leaves of one print and between prints:
// the indentation level and the inline depth carry over, so a tree that
// opens more than it closes leaves the next print indented or inlined. One
// printer serves one thread at a time.

#include "rulegraft/core/DGTree.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The generation settings the printer reads (filled from the generation's
// configuration). The defaults are the configuration's defaults.
struct DGPrinterConfiguration {
    // One level of indentation.
    QString indentationString = QStringLiteral("    ");
    // Most fraction digits of a number without a precision of its own.
    std::uint64_t defaultPrecision = 2;
    // Numbers always get a fraction part ("2.0").
    bool forceFloat = false;
    // "0.5" prints ".5".
    bool allowNoIntegerDigit = false;
    // Appended to every number whose suffix is not disabled ("f" for Java).
    QString numberSuffix;
};

class DGPrinter {
public:
    // No printed number has more fraction digits than this, and without a
    // forced fraction integer and fraction digits together stay within it.
    static constexpr int significantDigits = 13;

    // Default constants, level 0, no configuration.
    DGPrinter();

    // The texts of true, false, null, NaN and infinity: "Yes", "No", "Nil",
    // "NaN", "Infinity".
    void setDefaultConstants();
    // A fresh PrinterConstants{Yes: Yes{}, No: No{}, Nil: Nil{}, NaN: NaN{},
    // Infinity: Infinity{}} for the unparsing rules to rewrite; it does not
    // reflect the current texts.
    static DGTreeRef constants();
    // None: the defaults. A tree: each constant is the text of its child
    // under its key; a missing child or one without text leaves the
    // constant absent, and it then prints nothing.
    void setConstants(const DGTree* constants);

    // The printed tree; none prints as the empty text. A node no unparsing
    // rule turned into text prints nothing and is logged: the first of its
    // type in the text with its tree, the others of that type counted in one
    // line at the end (a style class can leave thousands behind).
    QString codeFromTree(const DGTree* tree);

    // None: no indentation, no fraction digits, no suffix.
    const std::optional<DGPrinterConfiguration>& configuration() const { return m_configuration; }
    void setConfiguration(std::optional<DGPrinterConfiguration> configuration);

    const std::optional<QString>& constantYes() const { return m_constantYes; }
    const std::optional<QString>& constantNo() const { return m_constantNo; }
    const std::optional<QString>& constantNil() const { return m_constantNil; }
    const std::optional<QString>& constantNaN() const { return m_constantNaN; }
    const std::optional<QString>& constantInfinity() const { return m_constantInfinity; }
    std::int64_t indentationLevel() const { return m_indentationLevel; }
    std::int64_t inlining() const { return m_inlining; }

    // The text of a number leaf under the configuration, suffix included.
    QString numberText(const DGNumber* number) const;
    // The fraction digits to print of a value: at most `maximum` (above 13
    // reported and cut to 13), integer and fraction digits together at most
    // 13 unless forced; at least 1 when forced. Negative without forced
    // float for values of 10^13 and more.
    static std::int64_t fractionDigitsOfNumber(double value, std::uint64_t maximum, bool forceFloat);
    // The trailing zeros of a formatted number removed (one kept after the
    // point when forced, else the point goes too), and with
    // `allowNoIntegerDigit` a leading "0" before the point.
    static QString cleanFormattedNumber(QString text, bool allowNoIntegerDigit, bool forceFloat);

private:
    void print(QString& code, const DGTree* tree);
    void printLeafOrMarker(QString& code, const DGTree* tree);
    void emitText(QString& code, QStringView text);
    // Calls `use` with the number text (suffix included), made in a buffer
    // on the stack.
    template <class Use>
    void withNumberText(const DGNumber* number, Use&& use) const;
    void lineBreak(QString& code);
    void updateIndentation();
    void reportUnprintedNode(const DGTree* tree);
    void reportUnprintedRepeats();

    std::optional<QString> m_constantYes;
    std::optional<QString> m_constantNo;
    std::optional<QString> m_constantNil;
    std::optional<QString> m_constantNaN;
    std::optional<QString> m_constantInfinity;
    QString m_fullIndentationString;
    // The level m_fullIndentationString was made for, and the string it
    // repeats: it is rebuilt only when either changes.
    std::int64_t m_builtIndentationLevel = 0;
    QString m_builtIndentationUnit;
    // The indentation of every level from 0 made so far for that string: a
    // call's arguments indent and outdent again, so the same few levels come
    // back all the time.
    std::vector<QString> m_indentationByLevel;
    std::int64_t m_indentationLevel = 0;
    bool m_isIndentationPending = false;
    std::int64_t m_inlining = 0;
    std::optional<DGPrinterConfiguration> m_configuration;
    // The unprinted node types of the text being printed, in the order first
    // met, with how many more of each followed the logged one.
    struct Unprinted {
        const DGTreeClass* treeClass;
        std::size_t repeats;
    };
    std::vector<Unprinted> m_unprinted;
};
