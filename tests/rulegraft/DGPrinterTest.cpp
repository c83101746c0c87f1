// The printer: layout markers, line breaks and their trailing spaces, inline
// stretches, constants, reports, and the number text (worked cases, and an
// independent Python copy of its steps over seeded random values).
#include "rulegraft/DGPrinter.h"
#include "rulegraft/core/DGContainers.h"

#include "platform/NumberFormat.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <bit>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

DGTreeRef ps(const char* text) { return DGString::createWithString(QString::fromUtf8(text)); }
// Layout markers are childless nodes told apart by their class alone, so each helper below only
// picks a class.
DGTreeRef pmarker(const DGTreeClass* markerClass) { return DGNode::create(markerClass); }
DGTreeRef pnl() { return pmarker(DGTreeClass::NewLine()); }
DGTreeRef pin() { return pmarker(DGTreeClass::IndentBegin()); }
DGTreeRef pout() { return pmarker(DGTreeClass::IndentEnd()); }
DGTreeRef pinline() { return pmarker(DGTreeClass::InlineBegin()); }
DGTreeRef pinlineEnd() { return pmarker(DGTreeClass::InlineEnd()); }
DGTreeRef pseq(std::initializer_list<DGTreeRef> children) { return DGSequence::createWithChildren(children); }

DGTreeRef pnum(double value, DGNumberAttributes attributes = {}) { return DGNumber::initWithReal(value, attributes); }
// Sets the precision and leaves the rest at its defaults. An explicit 0 is a real precision,
// rounding to whole numbers, and differs from one that is not set, where the configuration's
// default applies.
DGNumberAttributes pprecision(std::uint64_t precision)
{
    DGNumberAttributes attributes;
    attributes.precision = precision;
    return attributes;
}
DGNumberAttributes pforced()
{
    DGNumberAttributes attributes;
    attributes.forceFloat = true;
    return attributes;
}

// The default argument is a default configuration, which indents by four spaces. It is not the
// same as having no configuration, under which nothing is indented.
DGPrinter configuredPrinter(DGPrinterConfiguration configuration = {})
{
    DGPrinter printer;
    printer.setConfiguration(std::move(configuration));
    return printer;
}

// Indentation is written when something reaches an open line, at the level in force by then. So in
// the first row b is indented although IndentBegin follows the line break, and c is not, because
// IndentEnd comes before it. A second line break in a row also writes the indentation of the empty
// line it ends.
TEST(DGPrinterLayout, PrintsMarkersStringsAndLineBreaks)
{
    struct Case {
        const char* name;
        DGTreeRef tree;
        // At a line break the spaces at the end of the line go, but tabs stay: "b \t " becomes "b
        // \t". A line made up of spaces alone and the first line of the text are left as they are.
        const char* expected;
    };
    const Case cases[] = {
        {"indented block", pseq({ps("a"), pnl(), pin(), ps("b"), pnl(), pout(), ps("c")}), "a\n    b\nc"},
        {"empty line in a block keeps the indentation",
         pseq({pin(), ps("a"), pnl(), pnl(), ps("b"), pout()}), "    a\n    \n    b"},
        {"inline stretch", pseq({pinline(), ps("a"), pnl(), ps("b\r\nc\nd"), pinlineEnd(), pnl(), ps("e")}),
         "a b c d\ne"},
        {"a lone line feed string is a line break", pseq({ps("a"), ps("\n"), pin(), ps("b"), pout()}), "a\n    b"},
        {"a line feed string inline is a space", pseq({pinline(), ps("a"), ps("\n"), ps("b"), pinlineEnd()}), "a b"},
        {"trailing spaces go at a line break", pseq({ps("a"), pnl(), ps("b  "), pnl(), ps("c")}), "a\nb\nc"},
        {"a tabs-only line stays", pseq({ps("a"), pnl(), ps("\t\t"), pnl(), ps("c")}), "a\n\t\t\nc"},
        {"a spaces-only line stays", pseq({ps("a"), pnl(), ps("   "), pnl()}), "a\n   \n"},
        {"the first line keeps its spaces", pseq({ps("a  "), pnl(), ps("b")}), "a  \nb"},
        {"only spaces at the very end go", pseq({ps("a"), pnl(), ps("b \t "), pnl()}), "a\nb \t\n"},
        {"a string with line feeds is not indented after its first line",
         pseq({pin(), ps("a\nb"), pnl(), ps("c"), pout()}), "    a\nb\n    c"},
        {"empty strings print nothing, not even indentation", pseq({pin(), ps(""), pnl(), ps("x"), pout()}),
         "    \n    x"},
        {"nested sequences", pseq({pseq({ps("a"), pseq({ps("b")})}), pseq({}), ps("c")}), "abc"},
        {"leaf constants", pseq({DGTrueTree(), ps(" "), DGFalseTree(), ps(" "), DGNullTree()}), "Yes No Nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new printer for each row, because the level and the inline state outlive a print and a
        // row could otherwise shift the next one.
        DGPrinter printer = configuredPrinter();
        EXPECT_EQ(printer.codeFromTree(c.tree), QString::fromUtf8(c.expected));
    }
    DGPrinter printer = configuredPrinter();
    EXPECT_EQ(printer.codeFromTree(nullptr), QString());
}

// The level and the inline state belong to the printer, not to one print, so a tree may open a
// block that a later tree closes. The prints below depend on their order.
TEST(DGPrinterLayout, LevelAndInliningCarryOverBetweenPrints)
{
    DGPrinter printer = configuredPrinter({.indentationString = QStringLiteral("\t")});
    // Ends with two levels and an inline stretch still open.
    EXPECT_EQ(printer.codeFromTree(pseq({pin(), pin(), ps("a"), pinline()})), QStringLiteral("\t\ta"));
    EXPECT_EQ(printer.indentationLevel(), 2);
    // Starts at level 2, hence two tabs. The inline stretch opened by the print before turns this
    // line break into a space, and only then are the stretch and one level closed, which leaves
    // level 1 for the next print.
    EXPECT_EQ(printer.codeFromTree(pseq({ps("b"), pnl(), ps("c"), pinlineEnd(), pout()})), QStringLiteral("\t\tb c"));
    EXPECT_EQ(printer.codeFromTree(ps("d")), QStringLiteral("\td"));

    // A changed indentation string applies from the next print.
    DGPrinterConfiguration wide;
    wide.indentationString = QStringLiteral("  ");
    // Replacing the configuration keeps the level, still 1, so the new string appears once before
    // e.
    printer.setConfiguration(wide);
    EXPECT_EQ(printer.codeFromTree(ps("e")), QStringLiteral("  e"));
    // Without a configuration nothing indents.
    printer.setConfiguration(std::nullopt);
    // The level is still 1 here, yet without a configuration there is no indentation string to
    // repeat. Line breaks are printed as before.
    EXPECT_EQ(printer.codeFromTree(pseq({ps("f"), pnl(), ps("g")})), QStringLiteral("f\ng"));
}

// The indentation of each level is made once per indentation string: a
// printer that switches strings indents as a new printer of that string.
TEST(DGPrinterLayout, SwitchedIndentationStringsIndentAsNewPrinters)
{
    const auto text = [] {
        // Passes through levels 1, 3, 2 and back to 0, so that several lengths of indentation are
        // asked for, and not simply in rising order.
        return pseq({pin(), pnl(), ps("a"), pin(), pin(), pnl(), ps("b"), pout(), pnl(), ps("c"), pout(), pout(), pnl(), ps("d")});
    };
    DGPrinter printer = configuredPrinter({.indentationString = QStringLiteral("\t")});
    // The tab and the two spaces each come back after another string was in use, so indentation
    // kept from an earlier string would show up in the text.
    for (const char* unit : {"\t", "  ", "\t", "    ", "  "}) {
        DGPrinterConfiguration configuration;
        configuration.indentationString = QString::fromUtf8(unit);
        printer.setConfiguration(configuration);
        DGPrinter fresh = configuredPrinter(configuration);
        const QString printed = printer.codeFromTree(text());
        EXPECT_EQ(printed, fresh.codeFromTree(text())) << unit;
        // Comparing two printers alone would pass if both wrote no indentation. Since b stands at
        // level 3, at least two units must come right before it.
        EXPECT_TRUE(printed.contains(QString::fromUtf8(unit) + QString::fromUtf8(unit) + QStringLiteral("b"))) << printed.toStdString();
        // The next pass is compared with a new printer, which starts at level 0, so this one must
        // have returned there too.
        EXPECT_EQ(printer.indentationLevel(), 0);
    }
}

// The level is allowed to go below zero: IndentEnd takes it to -1, a is printed with no
// indentation and a report, and the IndentBegin after it brings the level to 0, not 1, so b is not
// indented either.
TEST(DGPrinterLayout, IndentEndBelowZeroIndentsWithNothing)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    DGPrinter printer = configuredPrinter();
    EXPECT_EQ(printer.codeFromTree(pseq({pout(), ps("a"), pnl(), pin(), ps("b")})), QStringLiteral("a\nb"));
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral("Repeat count -1 is ridiculous."))) << log.lines[0].toStdString();
}

// A printer that called itself once for each nested sequence could run out of stack at this depth,
// so the walk has to keep its pending trees elsewhere.
TEST(DGPrinterLayout, DeepNestingPrintsWithoutRecursion)
{
    DGTreeRef tree = ps("x");
    // Each pass wraps the tree so far in one more sequence behind a "(", which gives 100000
    // brackets and the x, the 100001 characters checked below.
    for (int i = 0; i < 100000; ++i)
        tree = DGSequence::createWithChildren({ps("("), tree});
    DGPrinter printer = configuredPrinter();
    const QString code = printer.codeFromTree(tree);
    EXPECT_EQ(code.size(), 100001);
    EXPECT_TRUE(code.endsWith(QStringLiteral("(x")));
}

// Covers two kinds of report. A node whose type the printer does not know is logged plainly, while
// data, a node without a type and a class marker go through a soft assertion. In both cases
// nothing is written for the tree and printing goes on with what follows.
TEST(DGPrinterReports, UnsupportedNodesAndTreesPrintNothing)
{
    DGPrinter printer = configuredPrinter();
    {
        // A node of another type goes straight to the log, children unvisited.
        testsupport::LogCapture log;
        // The line break and the text inside make a visit to the children visible: the result
        // would no longer be "ab".
        const DGTreeRef node = DGNode::createWithChildren(u"Mystery", {{DGKey("inner"), pseq({pnl(), ps("hidden")})}});
        EXPECT_EQ(printer.codeFromTree(pseq({ps("a"), node, ps("b")})), QStringLiteral("ab"));
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("DGPrinter::printToCode: Unsupported node in printer: Mystery\n")))
            << log.lines[0].toStdString();
        EXPECT_FALSE(log.lines[0].contains(QStringLiteral("ASSERT FAILED")));
    }
    {
        testsupport::ExpectSoftAssertions expected;
        testsupport::LogCapture log;
        const DGTreeRef data = DGData::createWithData(QByteArray("bytes"));
        const DGTreeRef untyped = DGNode::create();
        const DGTreeRef meta = DGMetaTree(DGTreeClass::Number());
        EXPECT_EQ(printer.codeFromTree(pseq({data, untyped, meta, ps("c")})), QStringLiteral("c"));
        // One report for each of the three trees: these are neither merged nor counted up.
        ASSERT_EQ(log.lines.size(), 3);
        for (const QString& line : log.lines)
            EXPECT_TRUE(line.contains(QStringLiteral("DGPrinter::printToCode: Failed: Unsupported tree in printer: ")))
                << line.toStdString();
    }
}

// A style class can leave thousands of unprinted nodes: each type is logged
// with its tree once per text, the rest of that type counted in one line at
// the end, and the next text starts afresh.
TEST(DGPrinterReports, RepeatedUnsupportedTypesAreCountedPerText)
{
    DGPrinter printer = configuredPrinter();
    // The tag tells the nodes of one type apart, so the log shows which of them was written out.
    const auto mystery = [](const char* tag) {
        return DGNode::createWithChildren(u"Mystery", {{DGKey("tag"), ps(tag)}});
    };
    const DGTreeRef other = DGNode::createWithChildren(u"Riddle", {});
    // Three Mystery nodes, one of them in a nested sequence, and two Riddle nodes. The expected
    // log is the first tree of each type, in the order met, and then one line with the count of
    // the rest: 2 and 1.
    const DGTreeRef text = pseq({mystery("first"), ps("a"), other, mystery("second"), pseq({mystery("third")}), other});
    // The same printer prints the text twice. If the types already reported were remembered across
    // texts, the second pass would not log their trees again.
    for (int pass = 0; pass < 2; ++pass) {
        testsupport::LogCapture log;
        EXPECT_EQ(printer.codeFromTree(text), QStringLiteral("a"));
        const QString all = log.lines.join(u'|');
        ASSERT_EQ(log.lines.size(), 4) << all.toStdString();
        EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("DGPrinter::printToCode: Unsupported node in printer: Mystery\n")));
        EXPECT_TRUE(log.lines[0].contains(QStringLiteral("\"first\"")));
        EXPECT_FALSE(all.contains(QStringLiteral("\"second\"")));
        EXPECT_TRUE(log.lines[1].startsWith(QStringLiteral("DGPrinter::printToCode: Unsupported node in printer: Riddle\n")));
        EXPECT_EQ(log.lines[2], QStringLiteral("DGPrinter::printToCode: 2 more unsupported Mystery nodes left out of the same text"));
        EXPECT_EQ(log.lines[3], QStringLiteral("DGPrinter::printToCode: 1 more unsupported Riddle node left out of the same text"));
        EXPECT_EQ(all.count(QStringLiteral("Unsupported node in printer: ")), 2);
    }
    {
        // A node holding a whole drawing logs the start of its tree only.
        std::vector<DGTreeRef> many;
        for (int i = 0; i < 20000; ++i)
            many.push_back(ps("element"));
        const DGTreeRef big = DGNode::createWithChildren(u"Mystery", {{DGKey("all"), DGSequence::createWithChildren(many)}});
        testsupport::LogCapture log;
        EXPECT_EQ(printer.codeFromTree(big), QString());
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("DGPrinter::printToCode: Unsupported node in printer: Mystery\n<Mystery>\n")));
        // The 20000 strings alone come to 140000 characters, so staying below this limit proves
        // that the description was cut short. The single "…" marks where.
        EXPECT_LT(log.lines[0].size(), 5000);
        EXPECT_TRUE(log.lines[0].contains(QStringLiteral("…\n"))) << log.lines[0].right(200).toStdString();
        EXPECT_EQ(log.lines[0].count(QStringLiteral("…")), 1);
    }
}

// The constants are a tree that rules can rewrite. In the template each constant is a childless
// node whose type equals its key; where it is replaced by text, the printer writes that text
// instead.
TEST(DGPrinterConstants, TemplateAndRewrittenTexts)
{
    const DGTreeRef templ = DGPrinter::constants();
    const DGNode* node = templ->asNode(u"PrinterConstants");
    ASSERT_TRUE(node);
    const char* keys[] = {"Yes", "No", "Nil", "NaN", "Infinity"};
    ASSERT_EQ(node->count(), 5u);
    for (const char* key : keys) {
        const DGTree* child = node->child(DGKey(key));
        ASSERT_TRUE(child) << key;
        EXPECT_TRUE(child->asNode(QString::fromLatin1(key))) << key;
        EXPECT_EQ(child->asNode()->count(), 0u) << key;
    }

    // Rewritten as the unparsing rules would: true and NaN get no text.
    DGPrinter printer = configuredPrinter({.numberSuffix = QStringLiteral("f")});
    // Yes keeps its template form and NaN is left out; both count as having no text. Nil is a
    // sequence of two strings, which has to come out joined as "null".
    printer.setConstants(DGNode::createWithChildren(u"PrinterConstants",
                                                    {{DGKey("Yes"), DGNode::create(DGNode_classForType(u"Yes"))},
                                                     {DGKey("No"), ps("false")},
                                                     {DGKey("Nil"), pseq({ps("nu"), ps("ll")})},
                                                     {DGKey("Infinity"), ps("Float.POSITIVE_INFINITY")}}));
    EXPECT_FALSE(printer.constantYes());
    EXPECT_FALSE(printer.constantNaN());
    const double inf = std::numeric_limits<double>::infinity();
    // The constants without a text print nothing between the bars. For minus infinity the printer
    // puts "-" before the one text for Infinity, and the number suffix "f" is not added to any of
    // them.
    EXPECT_EQ(printer.codeFromTree(pseq({DGTrueTree(), ps("|"), DGFalseTree(), ps("|"), DGNullTree(), ps("|"),
                                         pnum(std::nan("")), ps("|"), pnum(-inf), ps("|"), pnum(inf)})),
              QStringLiteral("|false|null||-Float.POSITIVE_INFINITY|Float.POSITIVE_INFINITY"));
    // Null takes the printer back to the built-in names, not to constants that print nothing.
    printer.setConstants(nullptr);
    EXPECT_EQ(printer.codeFromTree(pseq({DGTrueTree(), pnum(std::nan("")), pnum(-inf)})),
              QStringLiteral("YesNaN-Infinity"));
}

// ---- numbers ----------------------------------------------------------------------

struct NumberCase {
    double value;
    // Belongs to the single number, while the configuration holds for the whole printer. Either of
    // them can force a fraction; the attribute can also switch the configured suffix off.
    DGNumberAttributes attributes;
    DGPrinterConfiguration configuration;
    // Null marks the row that is checked by length and leading digits instead of by its full text.
    const char* expected;
};

DGPrinterConfiguration javaConfiguration()
{
    DGPrinterConfiguration configuration;
    configuration.numberSuffix = QStringLiteral("f");
    return configuration;
}

TEST(DGPrinterNumbers, WorkedCases)
{
    DGNumberAttributes noSuffix;
    noSuffix.disableSuffix = true;
    DGPrinterConfiguration noIntegerDigit;
    noIntegerDigit.allowNoIntegerDigit = true;
    DGPrinterConfiguration forcedEverywhere;
    forcedEverywhere.forceFloat = true;
    const double inf = std::numeric_limits<double>::infinity();
    // Two fraction digits are the default, with halves rounded away from zero: 0.125 gives 0.13.
    // The sign outlives rounding, so -0.001 becomes "-0". About 13 digits are kept in all:
    // 12345678901234.5 has 14 before the point, which leaves 13 - 14 = -1 fraction digits, so it
    // is rounded to tens, 12345678901230. Forcing a float keeps at least one fraction digit, which
    // gives 12345678901234.5 and, at precision 0, 2.5.
    const NumberCase cases[] = {
        {2, {}, {}, "2"},
        {2, pforced(), {}, "2.0"},
        {2, {}, forcedEverywhere, "2.0"},
        {100, pforced(), {}, "100.0"},
        {-0.001, {}, {}, "-0"},
        {-0.0, {}, {}, "-0"},
        {1.5, {}, {}, "1.5"},
        {0.125, {}, {}, "0.13"},
        {0.125, {}, noIntegerDigit, ".13"},
        {-0.5, {}, noIntegerDigit, "-.5"},
        {10.5, {}, noIntegerDigit, "10.5"},
        {123456.789, {}, {}, "123456.79"},
        {1.5, {}, javaConfiguration(), "1.5f"},
        {2, {}, javaConfiguration(), "2f"},
        {0.125, {}, javaConfiguration(), "0.13f"},
        {0.125, noSuffix, javaConfiguration(), "0.13"},
        {1234.5678, pprecision(13), {}, "1234.5678"},
        {2.5, pprecision(0), {}, "3"},
        {-2.5, pprecision(0), {}, "-3"},
        {2.5, [] { auto a = pprecision(0); a.forceFloat = true; return a; }(), {}, "2.5"},
        {12345678901234.5, {}, {}, "12345678901230"},
        {12345678901234.5, pforced(), {}, "12345678901234.5"},
        {std::nan(""), {}, javaConfiguration(), "NaN"},
        {-inf, {}, javaConfiguration(), "-Infinity"},
        {inf, {}, javaConfiguration(), "Infinity"},
        {std::numeric_limits<double>::max(), {}, {}, nullptr},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.value);
        DGPrinter printer = configuredPrinter(c.configuration);
        const QString text = printer.codeFromTree(pnum(c.value, c.attributes));
        if (c.expected) {
            EXPECT_EQ(text, QString::fromLatin1(c.expected));
        } else {
            // The largest double: its 309 digits, no point, no "nan".
            EXPECT_EQ(text.size(), 309);
            // Here 13 - 309 gives -296 fraction digits, and scaling 1e296 by 1e13 overflows to
            // infinity. Rounding by an infinite step would multiply 0 by infinity and give NaN, so
            // the number is written without rounding.
            EXPECT_TRUE(text.startsWith(QStringLiteral("17976931348623157"))) << text.toStdString();
        }
    }
}

TEST(DGPrinterNumbers, TooPreciseIsReportedAndCut)
{
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    DGPrinter printer = configuredPrinter();
    // A precision of 20 is reported and lowered to 13, and the number is still printed:
    // 0.12345678901234567 is cut to 13 digits after the point.
    EXPECT_EQ(printer.codeFromTree(pnum(0.12345678901234567, pprecision(20))), QStringLiteral("0.1234567890123"));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral("Too precise to be represented correctly.")));
}

// Works on text that is already formatted. Zeros are removed only behind a point, so "100" stays
// whole; the point goes with them unless a float is forced, which keeps one zero. The leading 0 is
// dropped only if a point still follows: "0.000" becomes "0" when not forced, but ".0" when
// forced.
TEST(DGPrinterNumbers, CleanUpSteps)
{
    struct Case {
        const char* text;
        bool allowNoIntegerDigit;
        bool forced;
        const char* expected;
    };
    const Case cases[] = {
        {"2.500", false, false, "2.5"}, {"2.000", false, false, "2"},  {"2.000", false, true, "2.0"},
        {"0.250", true, false, ".25"},  {"-0.250", true, true, "-.25"}, {"100", true, false, "100"},
        {"0.000", true, false, "0"},    {"0.000", true, true, ".0"},    {"10.0", false, false, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DGPrinter::cleanFormattedNumber(QString::fromLatin1(c.text), c.allowNoIntegerDigit, c.forced),
                  QString::fromLatin1(c.expected));
    }
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    // Forced, with the point last: the kept "0" is not there.
    EXPECT_EQ(DGPrinter::cleanFormattedNumber(QStringLiteral("7."), false, true), QStringLiteral("7."));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral("Range out of string")));
}

TEST(DGPrinterNumbers, NoCommaUnderAGermanLocale)
{
    // Copied into a string, because the buffer that setlocale returns may be overwritten by the
    // next call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null and changes nothing if the locale is not installed. The result is
    // kept and judged only after the old settings are back.
    const bool active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const QLocale previousDefault;
    // The C library and Qt have separate defaults, and German writes a decimal comma in both, so
    // both are switched.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    DGPrinter printer = configuredPrinter(javaConfiguration());
    const QString text = printer.codeFromTree(pseq({pnum(1.5), ps(" "), pnum(1234567.25, pforced()), ps(" "),
                                                     pnum(12345678901234.5)}));
    // Restored before the checks, so that leaving the test at one of them does not leave later
    // tests running under German settings.
    QLocale::setDefault(previousDefault);
    std::setlocale(LC_ALL, previous.c_str());
    DL_REQUIRE_TOOL(active, "the de_DE.UTF-8 locale");
    EXPECT_EQ(text, QStringLiteral("1.5f 1234567.25f 12345678901230f"));
    EXPECT_FALSE(text.contains(u','));
}

// The number steps written again in Python, from the description of the
// steps rather than from this code, agree with the printer on seeded random
// values: halves, 14-digit values, values around every power of ten, both
// zeros, NaN and the infinities, at every precision, forced or not, with and
// without a leading integer digit and a suffix. One Python process checks
// the whole batch.
// Rounded values of fewer than 10^14 steps are written from the count of
// steps; the text is the one fixed formatting gives of the rounded value,
// for every precision, near that bound, at halves and at negative zeros.
TEST(DGPrinterNumbers, WholeStepsWriteWhatFixedFormattingWrites)
{
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(271828);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> exponent(-16, 15);
    // Goes the long way for comparison: finds the step, rounds to a whole number of steps, writes
    // the result with fixed formatting and cleans it up. The printer must give the same text when
    // it writes from the count of steps.
    auto reference = [](double x, std::uint64_t precision) {
        const std::int64_t digits = DGPrinter::fractionDigitsOfNumber(x, precision, false);
        // Rounding the power to a multiple of 1e-13 removes the small error that repeated factors
        // of 0.1 bring in: for 2 digits, 0.01 is taken as exactly 1e11 such units. Negative digits
        // give steps above 1, such as 10 for -1.
        const double step = std::round(std::pow(0.1, double(digits)) / 1e-13) * 1e-13;
        const double rounded = std::round(x / step) * step;
        // A negative count cannot be handed to fixed formatting. The 6 digits used instead are
        // zeros after rounding to tens or more, and the clean-up removes them.
        return DGPrinter::cleanFormattedNumber(platform::formatFixed(rounded, digits >= 0 ? int(digits) : 6), false, false);
    };
    int checked = 0;
    // 13 is the highest precision that the printer does not cut down.
    for (std::uint64_t precision = 0; precision <= 13; ++precision) {
        DGPrinterConfiguration configuration;
        configuration.defaultPrecision = precision;
        DGPrinter printer = configuredPrinter(configuration);
        const double unitStep = std::pow(10.0, -double(precision));
        // Gathers the edges in units of one step: both zeros, -0.4 steps, which rounds to minus
        // zero, halves of either sign, and counts just below, at and just above 10^14, the bound
        // between the two ways of writing.
        std::vector<double> values = {0.0, -0.0, -0.4 * unitStep, 0.5 * unitStep, -0.5 * unitStep, 1.5 * unitStep,
                                      (1e14 - 1) * unitStep, (1e14 - 0.5) * unitStep, 1e14 * unitStep, (1e14 + 1) * unitStep,
                                      -(1e14 - 1) * unitStep, 99999999999999.5, 0.125, 2.675, 1.005};
        for (int i = 0; i < 400; ++i) {
            double value = unit(random) * std::pow(10.0, exponent(random));
            // Every third value is a half step, such as 12.5 steps, where the direction of
            // rounding decides the last digit.
            if (i % 3 == 0)
                value = (std::floor(unit(random) * 1e6) + 0.5) * unitStep;
            values.push_back(i % 2 ? -value : value);
        }
        for (const double value : values) {
            EXPECT_EQ(printer.codeFromTree(pnum(value)).toStdString(), reference(value, precision).toStdString())
                << value << " at precision " << precision;
            ++checked;
        }
    }
    // Guards against loops that check little or nothing: 14 precisions with 15 fixed and 400
    // random values each make 5810.
    EXPECT_GT(checked, 5000);
}

TEST(DGPrinterNumbers, AgreesWithAnIndependentPythonCopy)
{
    DL_REQUIRE_PROGRAM("/usr/bin/python3");
    std::mt19937_64 random(195113);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> exponent(-15, 22);
    // The picks 0 to 13 become the number's own precision; 14 leaves it unset, so that the
    // configuration's default is used.
    std::uniform_int_distribution<int> precisionPick(0, 14); // 14: unset
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {0.0, -0.0, std::nan(""), inf, -inf, 0.5, -0.5, 1e13, 1e13 - 0.5, 9999999999999.5,
                               99999999999999.5, 0.005, 0.015, 2.675, 1e-13, 5e-14, 1e300, -1e308,
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};

    QByteArray input;
    std::vector<QString> ours;
    const int count = 6000;
    for (int i = 0; i < count; ++i) {
        double value = 0;
        // Half of the values fall to the default branch. The 1000 rounds of the first case go
        // through the list of specials again and again, each time with newly drawn settings.
        switch (i % 6) {
        case 0: // specials
            value = specials[(i / 6) % std::size(specials)];
            break;
        case 1: // halves at a decimal digit: k.5 / 10^d
        {
            const int d = int(unit(random) * 8);
            // For k = 12 and d = 2 this is 12.5 / 100 = 0.125, a half at the third digit.
            value = (std::floor(unit(random) * 1e6) + 0.5) / std::pow(10.0, d);
            break;
        }
        case 2: // 14-digit values with a fraction
            // Values of this size have one integer digit more than the 13 that are kept, so unless
            // a float is forced they are rounded to tens.
            value = std::floor(1e13 + unit(random) * 9e13) + std::floor(unit(random) * 10) / 10;
            break;
        default: // any magnitude
            value = unit(random) * std::pow(10.0, exponent(random));
            break;
        }
        if (unit(random) < 0.4)
            value = -value;

        DGNumberAttributes attributes;
        const int pick = precisionPick(random);
        if (pick < 14)
            attributes.precision = std::uint64_t(pick);
        attributes.forceFloat = unit(random) < 0.3;
        attributes.disableSuffix = unit(random) < 0.2;
        DGPrinterConfiguration configuration;
        configuration.forceFloat = unit(random) < 0.2;
        configuration.allowNoIntegerDigit = unit(random) < 0.5;
        configuration.defaultPrecision = std::uint64_t(unit(random) * 14);
        configuration.numberSuffix = unit(random) < 0.5 ? QStringLiteral("f") : QString();

        DGPrinter printer = configuredPrinter(configuration);
        ours.push_back(printer.codeFromTree(pnum(value, attributes)));
        // The value travels as its 64 bits in decimal, so that no conversion to text can change it
        // on the way. "-" stands for an unset precision and for no suffix, because the script
        // splits at blanks and an empty field would vanish.
        input += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                     .arg(std::bit_cast<std::uint64_t>(value))
                     .arg(attributes.hasPrecision() ? QString::number(attributes.precision) : QStringLiteral("-"))
                     .arg(int(attributes.forceFloat))
                     .arg(int(attributes.disableSuffix))
                     .arg(int(configuration.forceFloat))
                     .arg(int(configuration.allowNoIntegerDigit))
                     .arg(configuration.defaultPrecision)
                     .arg(configuration.numberSuffix.isEmpty() ? QStringLiteral("-") : configuration.numberSuffix)
                     .toUtf8();
    }

    // The count n of integer digits comes from a logarithm: 99 gives log10(100) = 2, and a value
    // below 1 gives 0. What 13 - n leaves is then limited by the precision. The script needs its
    // own rounding function because Python's round() takes halves to the even neighbour, which
    // would turn 2.5 into 2 where the printer writes 3.
    const QString script = QStringLiteral(R"PY(
import math, struct, sys

def round_half_away(x):
    # C's round(): halves away from zero, the sign of zero kept.
    if not math.isfinite(x):
        return x
    t = float(math.trunc(x))
    if abs(x - t) >= 0.5:
        t += math.copysign(1.0, x)
    return math.copysign(t, x) if t == 0.0 else t

def number_text(x, precision, force, no_suffix, config_force, no_integer_digit, default_precision, suffix):
    if math.isnan(x):
        return "NaN"
    if math.isinf(x):
        return "-Infinity" if x < 0 else "Infinity"
    forced = force or config_force
    maximum = default_precision if precision is None else precision
    maximum = min(maximum, 13)
    n = math.ceil(math.log10(float(math.floor(abs(x))) + 1.0))
    if forced:
        digits = min(max(1, 13 - n), max(maximum, 1))
    else:
        digits = min(13 - n, maximum)
    step = round_half_away(math.pow(0.1, digits) / 1e-13) * 1e-13
    v = round_half_away(x / step) * step if math.isfinite(step) else x
    text = "%.*f" % (digits if digits >= 0 else 6, v)
    if "." in text:
        last = len(text) - 1
        while text[last] == "0":
            last -= 1
        start = last + 1
        if text[last] == ".":
            start = last + 2 if forced else last
        text = text[:min(start, len(text))]
        if no_integer_digit:
            if text.startswith("0."):
                text = text[1:]
            elif text.startswith("-0."):
                text = "-" + text[2:]
    if not no_suffix:
        text += suffix
    return text

for line in sys.stdin:
    bits, precision, force, no_suffix, config_force, no_integer_digit, default_precision, suffix = line.split()
    x = struct.unpack("<d", int(bits).to_bytes(8, "little"))[0]
    print(number_text(x, None if precision == "-" else int(precision), force == "1", no_suffix == "1",
                      config_force == "1", no_integer_digit == "1", int(default_precision),
                      "" if suffix == "-" else suffix))
)PY");
    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, &output, input),
              0);
    const QList<QByteArray> theirs = output.split('\n');
    // The output ends with a line feed, so splitting it yields one more, empty entry; hence at
    // least count rather than exactly count. The assertion also keeps the loop below from reading
    // past the end.
    ASSERT_GE(theirs.size(), count);
    const QList<QByteArray> inputs = input.split('\n');
    int mismatches = 0;
    for (int i = 0; i < count; ++i) {
        // The counter goes up for every mismatch, but only the first 20 are written out, so one
        // systematic difference does not flood the log and the total below is still right.
        if (ours[std::size_t(i)] != QString::fromUtf8(theirs[i]) && ++mismatches <= 20)
            ADD_FAILURE() << "input " << inputs[i].toStdString() << ": printer " << ours[std::size_t(i)].toStdString()
                          << ", Python " << theirs[i].toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
