// General: Strings, General: Sequences and General: Numbers: first letters,
// dates in a locale's medium style and years in a time zone, sequences put
// together, counted and repeated, and the printing attributes of numbers.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/modules/general/DGGeneralStrings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs trees written in the rule notation through the string, sequence and number modules and
// compares the trees or the text that come out. valuesRun builds the run, a ValuesCase table
// states inputs and outcomes, and expectValues parses both sides and applies the chosen phase.
// Composing and unparsing are tested apart because some rules work in just one of them, as the
// date rules do in unparsing. The time zone is state outside the run, so a ValuesTimeZone has to
// exist before valuesRun is called.
ModuleRun valuesRun(const DGConfigurationPtr& configuration = DGConfiguration::configurationForTarget(256))
{
    // The run keeps the modules in this order and NamesAndLoading reads them by index, so a change
    // here has to be made there too. The empty second list is the place where the language tests
    // hand in their neighbours.
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Strings"), QStringLiteral("DGModule_General_Sequences"),
                                   QStringLiteral("DGModule_General_Numbers")},
                                  {}, configuration);
}

// A null tree is an ordinary outcome here, that of a deleted node, so a failure message needs
// words for it.
std::string valuesText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// One table row. An expected text of "NULL" goes through the parser like other rule text; it is
// not the same as a null pointer, which skips the parser and means that no tree comes back.
struct ValuesCase {
    const char* what;
    const char* input;
    const char* expected; // a tree in the rule notation; null: deleted
};

// The phase is a pointer to a const member function of ModuleRun, so the same table can be run
// through compose, unparse or both.
void expectValues(const ModuleRun& run, DGTreeRef (ModuleRun::*phase)(const DGTree*) const, std::initializer_list<ValuesCase> cases)
{
    for (const ValuesCase& c : cases) {
        // The parsed input is a temporary that lives to the end of this statement, long enough for
        // the call. The result is held by its own reference for the comparison.
        const DGTreeRef result = (run.*phase)(ruleTree(QString::fromUtf8(c.input)));
        const DGTreeRef expected = c.expected ? ruleTree(QString::fromUtf8(c.expected)) : DGTreeRef();
        EXPECT_TRUE(DGTree::equal(result, expected)) << c.what << "\ngave: " << valuesText(result);
    }
}

// Date rules built while it lives read instants in the named zone.
class ValuesTimeZone {
public:
    // The zone is set through a free function and not through the run. The destructor hands over a
    // null QString whatever was set before, so two of these must not overlap: the end of the inner
    // one would take away the outer one's zone.
    explicit ValuesTimeZone(const char* identifier) { DGGeneralStringsSetTimeZone(QString::fromUtf8(identifier)); }
    ~ValuesTimeZone() { DGGeneralStringsSetTimeZone(QString()); }
    // A copy would reset the zone in its own destructor while the first object still counts on it,
    // so copying is ruled out.
    ValuesTimeZone(const ValuesTimeZone&) = delete;
    ValuesTimeZone& operator=(const ValuesTimeZone&) = delete;
};

// 17 December 2026, 12:00 UTC, and 1 January 2027, 00:30 UTC.
constexpr const char* kValuesDecember17 = "FileCreationDate{date: Date{UNIX: 1797508800}}";
// Half past midnight in UTC is chosen because the year then depends on the zone: five hours back
// it is 19:30 on 31 December 2026, one hour ahead it is 01:30 on 1 January 2027.
constexpr const char* kValuesNewYear = "YearFromDate{date: Date{UNIX: 1798763400}}";

TEST(DGModuleGeneralValues, NamesAndLoading)
{
    // A plain configuration without a target is enough here, since the test looks at the modules
    // and runs no tree.
    const ModuleRun run = valuesRun(DGConfiguration::create());
    // This has to stop the test on a wrong count, because the lines below index the list.
    ASSERT_EQ(run.modules().size(), 3u);
    EXPECT_EQ(run.modules()[0]->name(), QStringLiteral("General: Strings"));
    EXPECT_EQ(run.modules()[1]->name(), QStringLiteral("General: Sequences"));
    EXPECT_EQ(run.modules()[2]->name(), QStringLiteral("General: Numbers"));
}

TEST(DGModuleGeneralValues, FirstLetters)
{
    const ModuleRun run = valuesRun();
    // The same table must hold in both phases: a string that can be read is resolved wherever the
    // node is met. The phases differ just when there is no string, which is checked after the
    // loop.
    for (auto phase : {&ModuleRun::compose, &ModuleRun::unparse}) {
        // The literal with the hex escapes is split before the letter a, because a hex escape
        // takes in every hex digit that follows and would otherwise swallow that letter.
        expectValues(run, phase, {
            {"upper", R"x(UppercaseFirstLetter{string: "oval"})x", R"x("Oval")x"},
            {"lower", R"x(LowercaseFirstLetter{string: "Oval"})x", R"x("oval")x"},
            {"empty stays empty", R"x(UppercaseFirstLetter{string: ""})x", R"x("")x"},
            {"a sequence's texts joined", R"x(UppercaseFirstLetter{string: ["my", "Canvas"]})x", R"x("MyCanvas")x"},
            {"title case, not upper case", "UppercaseFirstLetter{string: \"\xC7\x86" "a\"}", "\"\xC7\x85" "a\""},
            {"a node has no text", R"x(UppercaseFirstLetter{string: A{}})x", "NULL"},
            {"nor a number", R"x(LowercaseFirstLetter{string: 1})x", "NULL"},
            {"nor a sequence holding a node", R"x(UppercaseFirstLetter{string: ["a", A{}]})x", "NULL"},
        });
    }
    // Without a string the node stays through composing and is deleted when unparsing.
    expectValues(run, &ModuleRun::compose, {{"kept", "UppercaseFirstLetter{}", "UppercaseFirstLetter{}"}});
    // An empty sequence counts as no string, unlike the empty string in the table above, which
    // gives an empty string back. Both nodes therefore vanish from the sequence and "a" alone
    // remains.
    expectValues(run, &ModuleRun::unparse, {
        {"deleted", R"x(["a", UppercaseFirstLetter{}, LowercaseFirstLetter{string: []}])x", R"x(["a"])x"},
    });
}

TEST(DGModuleGeneralValues, DatesInTheLocalesMediumStyle)
{
    // Declared before the runs are built in the loop and alive to the end of the test, so that the
    // expected days don't depend on the machine's zone.
    const ValuesTimeZone zone("UTC");
    const struct {
        const char* locale;
        const char* date;
    } locales[] = {{nullptr, "Dec 17, 2026"}, {"de_DE", "17.12.2026"}, {"en_GB", "17 Dec 2026"}};
    for (const auto& l : locales) {
        // A new configuration for each round keeps the locale of one round out of the next, which
        // matters for the first row's case of no locale.
        const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(256);
        // A null locale in the table becomes an empty optional, which is a different setting from
        // the C locale tested further down, though both give "Dec 17, 2026".
        configuration->setUserLocale(l.locale ? std::optional<QLocale>(QLocale(QString::fromUtf8(l.locale))) : std::nullopt);
        const DGTreeRef date = valuesRun(configuration).unparse(ruleTree(QString::fromUtf8(kValuesDecember17)));
        EXPECT_TRUE(DGTree::equal(date, DGString::createWithString(QString::fromUtf8(l.date))))
            << (l.locale ? l.locale : "C") << " gave " << valuesText(date);
    }
    // The C locale is ICU's en_US_POSIX, whatever the process's locale.
    const DGConfigurationPtr c = DGConfiguration::configurationForTarget(256);
    c->setUserLocale(QLocale::c());
    EXPECT_TRUE(DGTree::equal(valuesRun(c).unparse(ruleTree(QString::fromUtf8(kValuesDecember17))),
                              DGString::createWithString(QStringLiteral("Dec 17, 2026"))));

    // A date that can't be read leaves the whole node as it was. It is neither deleted nor turned
    // into a text or year made from a default timestamp.
    expectValues(valuesRun(), &ModuleRun::unparse, {
        {"no Date node", R"x(FileCreationDate{date: 1797508800})x", R"x(FileCreationDate{date: 1797508800})x"},
        {"a Date without UNIX", R"x(FileCreationDate{date: Date{}})x", R"x(FileCreationDate{date: Date{}})x"},
        {"a timestamp that is no number", R"x(YearFromDate{date: Date{UNIX: "x"}})x", R"x(YearFromDate{date: Date{UNIX: "x"}})x"},
    });
    // Not resolved in composing.
    expectValues(valuesRun(), &ModuleRun::compose, {{"composing", kValuesDecember17, kValuesDecember17}});
}

TEST(DGModuleGeneralValues, YearsInTheLocalTimeZone)
{
    {
        // The inner block ends this zone before the Berlin one is set. Without it the reset in
        // this destructor would come after the second zone had been chosen.
        const ValuesTimeZone zone("America/New_York");
        const ModuleRun run = valuesRun();
        expectValues(run, &ModuleRun::unparse, {{"still 2026 in New York", kValuesNewYear, "2026"}});
        // Printed as a whole number without suffix.
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(kValuesNewYear))), QStringLiteral("2026"));
        // Noon in UTC is 07:00 in New York, still the same day, so the medium date is unchanged by
        // the zone.
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(kValuesDecember17))), QStringLiteral("Dec 17, 2026"));
    }
    const ValuesTimeZone zone("Europe/Berlin");
    // A new run is built here, after the zone has changed, because the run above was made for New
    // York.
    expectValues(valuesRun(), &ModuleRun::unparse, {{"2027 in Berlin", kValuesNewYear, "2027"}});
}

TEST(DGModuleGeneralValues, Sequences)
{
    const ModuleRun run = valuesRun();
    // A single tree is treated as a sequence of one, so "a" gives ["a"] and has the count 1.
    // Concatenating opens just the outer level: [["d"]] adds ["d"] and not "d". A fractional
    // length goes up, 2.3 to 3, while a negative length or one that is no number gives an empty
    // sequence.
    expectValues(run, &ModuleRun::compose, {
        {"append", R"x(MutateSequence{sequence: ["a", "b"], append: "c"})x", R"x(["a", "b", "c"])x"},
        {"prepend and append", R"x(MutateSequence{sequence: ["a", "b"], prepend: "z", append: "c"})x", R"x(["z", "a", "b", "c"])x"},
        {"nothing to add", R"x(MutateSequence{sequence: ["a", "b"]})x", R"x(["a", "b"])x"},
        {"a single tree with nothing to add", R"x(MutateSequence{sequence: "a"})x", R"x(["a"])x"},
        {"nothing at all is removed", R"x(["x", MutateSequence{}])x", R"x(["x"])x"},
        {"no sequence, something to add", R"x(MutateSequence{prepend: ["p", "q"]})x", R"x(["p", "q"])x"},
        {"one level opened", R"x(ConcatenateSequences{sequences: [["a", "b"], "c", [["d"]]]})x", R"x(["a", "b", "c", ["d"]])x"},
        {"no sequences", R"x(ConcatenateSequences{})x", "[]"},
        {"count", R"x(SequenceCount{sequence: [1, 2, 3]})x", "3"},
        {"count of a single tree", R"x(SequenceCount{sequence: "a"})x", "1"},
        {"an empty sequence is not counted", R"x(SequenceCount{sequence: []})x", R"x(SequenceCount{sequence: []})x"},
        {"length 0", R"x(MakeSequence{repeated: "r", length: 0})x", "[]"},
        {"length 2.3 rounds up", R"x(MakeSequence{repeated: "r", length: 2.3})x", R"x(["r", "r", "r"])x"},
        {"a negative length", R"x(MakeSequence{repeated: "r", length: -2})x", "[]"},
        {"a length that is no number", R"x(MakeSequence{repeated: "r", length: "3"})x", "[]"},
    });
    // MakeSequence is resolved in both phases, whereas a MutateSequence that first turns up in
    // unparsing passes through unchanged.
    expectValues(run, &ModuleRun::unparse, {
        {"repeated when unparsing too", R"x(MakeSequence{repeated: "r", length: 2})x", R"x(["r", "r"])x"},
        {"mutating is composing's", R"x(MutateSequence{sequence: "a"})x", R"x(MutateSequence{sequence: "a"})x"},
    });
    // A length beyond what a sequence holds is cut to that and reported.
    testsupport::LogCapture log;
    const DGTreeRef huge = run.compose(ruleTree(QStringLiteral("MakeSequence{repeated: \"r\", length: 1e12}")));
    // The count below is read through this pointer, so the test stops if the result is missing or
    // is no sequence.
    ASSERT_TRUE(huge && huge->asSequence());
    EXPECT_EQ(huge->asSequence()->count(), DGSequence::maximumSlots);
    // Just one word of the message is looked for, so the rest of its wording can change freely.
    EXPECT_TRUE(log.lines.join(u'\n').contains(QStringLiteral("ridiculous")));
}

TEST(DGModuleGeneralValues, NumberAttributes)
{
    const ModuleRun run = valuesRun();
    const struct {
        const char* input;
        double value;
        // The braces in the table fill precision, then forced float, then disabled suffix. Empty
        // braces are the default attributes.
        DGNumberAttributes attributes;
    } cases[] = {
        {"NumberAttributes{value: 1.5, precision: 2.1}", 1.5, {3, false, false}},
        {"NumberAttributes{value: 1.5, forceFloat: true, disableSuffix: true}", 1.5, {DGNumberAttributes::unsetPrecision, true, true}},
        {"NumberAttributes{value: NumberAttributes{value: 1, precision: 4, forceFloat: true}, forceFloat: 1}", 1, {4, false, false}},
        {"NumberAttributes{value: 1.5, precision: -2}", 1.5, {}},
        {"NumberAttributes{value: 1.5, precision: \"2\"}", 1.5, {}},
        {"ColorComponent{value: 0.25}", 0.25, {3, false, false}},
        {"Integer{value: 2024}", 2024, {0, false, true}},
    };
    // A precision of 2.1 goes up to 3, while -2 and the text "2" leave the default. In the nested
    // case the outer entry has no precision, so the inner 4 stays, but its forceFloat of 1 gives
    // false and replaces the inner true.
    for (const auto& c : cases) {
        const DGTreeRef number = run.composeAndUnparse(ruleTree(QString::fromUtf8(c.input)));
        ASSERT_TRUE(number && number->asNumber()) << c.input << " gave " << valuesText(number);
        EXPECT_EQ(number->real(), c.value) << c.input;
        // The attributes are compared on their own, because the numeric value says nothing about
        // how it will be printed.
        EXPECT_EQ(number->asNumber()->attributes(), c.attributes) << c.input;
    }
    // Attributes belong to a literal number. Around an expression the wrapper is dropped and the
    // precision with it, leaving the bare Plus.
    expectValues(run, &ModuleRun::compose, {
        {"an expression is kept without attributes", R"x(NumberAttributes{value: Plus{left: 1, right: 2}, precision: 1})x",
         R"x(Plus{left: 1, right: 2})x"},
    });
    // NaN is unequal even to itself, so these results are tested by predicate instead of by an
    // expected value. The first pair's type is spelled out so that the lambdas convert to plain
    // function pointers.
    for (const auto& [input, check] : {std::pair<const char*, bool (*)(double)>{"NaN{}", [](double x) { return std::isnan(x); }},
                                       {"Infinity{}", [](double x) { return std::isinf(x) && x > 0; }},
                                       {"NegativeInfinity{}", [](double x) { return std::isinf(x) && x < 0; }}}) {
        const DGTreeRef number = run.compose(ruleTree(QString::fromUtf8(input)));
        ASSERT_TRUE(number && number->asNumber()) << input;
        EXPECT_TRUE(check(number->real())) << input;
    }
}

TEST(DGModuleGeneralValues, PrintedNumbers)
{
    const ModuleRun run = valuesRun();
    // The same user literal shows the effect of the scope: 0.123456 prints as 0.12f on its own and
    // with all six decimals inside a UserLiteralScope. The row with Plus expects empty text, so
    // its numbers are checked on the tree below.
    const struct {
        const char* input;
        const char* printed;
    } cases[] = {
        {"Integer{value: 2024}", "2024"},
        {"UserLiteralScope{tree: [UserLiteral{value: 0.123456}]}", "0.123456f"},
        {"UserLiteral{value: 0.123456}", "0.12f"},
        {"UserLiteralScope{tree: Plus{left: UserLiteral{value: 0.123456}, right: [UserLiteral{value: 1.5}]}}", ""},
        {"ColorComponent{value: 0.123456}", "0.123f"},
    };
    testsupport::LogCapture log; // the Plus node is no printing module's here
    for (const auto& c : cases)
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.input))), QString::fromUtf8(c.printed)) << c.input;
    // Inside a scope, each user literal keeps the precision, nested ones too.
    const DGTreeRef scoped = run.composeAndUnparse(
        ruleTree(QStringLiteral("UserLiteralScope{tree: Plus{left: UserLiteral{value: 0.123456}, right: [UserLiteral{value: 1.5}]}}")));
    EXPECT_TRUE(DGTree::equal(scoped, ruleTree(QStringLiteral("Plus{left: 0.123456, right: [1.5]}")))) << valuesText(scoped);
    const DGTree* left = scoped ? scoped->asNode()->child(DGKey(u"left")) : nullptr;
    ASSERT_TRUE(left && left->asNumber());
    // Ten places are more than the six decimals of 0.123456 need, so printing would not shorten
    // it.
    EXPECT_EQ(left->asNumber()->attributes().precision, 10u);
}

// A whole number is written in one step as what its attribute entry gives.
TEST(DGModuleGeneralValues, IntegersAreTheirAttributeEntry)
{
    const ModuleRun run = valuesRun();
    testsupport::LogCapture log; // the Plus node is no printing module's here
    // The values cover numbers, among them a fraction, a negative and a very large one, then a
    // text, an expression and a sequence, and last numbers that already carry attributes. With
    // 1.25 the outer precision 0 and the false forceFloat have to win over the inner 3 and true.
    for (const char* value : {"2024", "0.5", "-3", "1e300", R"x("x")x", "Plus{left: 1, right: 2}", "[1, 2]",
                              "NumberAttributes{value: 1.25, precision: 3, forceFloat: true}", "ColorComponent{value: 0.25}"}) {
        const QString text = QString::fromUtf8(value);
        const DGTreeRef integer = run.composeAndUnparse(ruleTree(QStringLiteral("Integer{value: %1}").arg(text)));
        const DGTreeRef entry = run.composeAndUnparse(
            ruleTree(QStringLiteral("NumberAttributes{value: %1, precision: 0, forceFloat: false, disableSuffix: true}").arg(text)));
        // For the text, the expression and the sequence this comparison is the whole check. Where
        // both results are numbers, their attributes are compared as well.
        EXPECT_TRUE(DGTree::equal(integer, entry)) << value << ": " << valuesText(integer) << " against " << valuesText(entry);
        if (integer && integer->asNumber() && entry && entry->asNumber())
            EXPECT_EQ(integer->asNumber()->attributes(), entry->asNumber()->attributes()) << value;
    }
}

} // namespace
