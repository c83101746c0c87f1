// Code: Structure: the worked layouts and the edge cases of sections,
// statements, lists, scopes, warnings and indentation, printed with the
// Java forms of marks, comments, statement ends and braces.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The default argument is evaluated anew for each call, so runs built without a configuration
// don't share one. The Java printing module supplies the comment marks, semicolons and braces that
// the expected texts contain.
ModuleRun structureRun(const DGConfigurationPtr& configuration = DGConfiguration::create())
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Files"), QStringLiteral("DGModule_Code_Structure")},
                                  {DGModuleTestJavaPrinting()}, configuration);
}

// The list forms differ in commas and levels. List puts each element on its own line one level in,
// with a comma after the last as well, and returns to the old level for the closing text. FlatList
// keeps the level and has no final comma. EmbeddedList leaves its first element on the current
// line and indents only those that follow.
TEST(DGModuleCodeStructure, WorkedLayouts)
{
    expectPrinted(structureRun(), {
        {"List between an opening and a closing text", R"x(["(", List{sequence: ["e1", "e2"]}, ")"])x", "(\n    e1,\n    e2,\n)"},
        {"InlineList", R"x(InlineList{sequence: ["e1", "e2", "e3"]})x", "e1, e2, e3"},
        {"FlatList", R"x(FlatList{sequence: ["e1", "e2"]})x", "e1,\ne2"},
        {"EmbeddedList, one level deeper, back to 0 after",
         R"x(["f(", EmbeddedList{sequence: ["e1", "e2"]}, ")", NewLine{}, "after"])x", "f(e1,\n    e2)\nafter"},
        {"ScopeContent of a statement", R"x(ScopeContent{content: Statement{content: "x"}})x", "{\n    x;\n}"},
        {"MarkedSection", R"x(MarkedSection{title: "t", content: [Statement{content: "x"}]})x", "// t\n\nx;\n\n"},
        {"Warning", R"x(Warning{message: "m"})x", "// Warning: m\n"},
    });
}

// Where a section must vanish, the text "end" follows it, so a stray title or blank line would
// show up in front. MarkedSection and its condensed form need a list as content, and in
// MarkedSection an empty first element drops the whole section. CommentedSection also takes a
// single node. Its extraLine adds the blank line when true or absent and omits it when false; any
// other value, such as 1, prints nothing.
TEST(DGModuleCodeStructure, SectionEdgeCases)
{
    expectPrinted(structureRun(), {
        {"marked section with empty content", R"x([MarkedSection{title: "t", content: []}, "end"])x", "end"},
        {"marked section whose content starts with an empty element",
         R"x([MarkedSection{title: "t", content: [[], Statement{content: "x"}]}, "end"])x", "end"},
        {"marked section with a single node", R"x([MarkedSection{title: "t", content: Statement{content: "x"}}, "end"])x", "end"},
        {"marked section without title", R"x([MarkedSection{content: [Statement{content: "x"}]}, "end"])x", "end"},
        {"marked section with a suffix", R"x(MarkedSection{title: "t", content: ["a", NewLine{}], suffix: "s"})x",
         "// t\n\na\n\ns"},
        {"condensed section", R"x(CondensedMarkedSection{title: "t", content: [Statement{content: "x"}]})x", "// t\nx;\n\n"},
        {"condensed section with a single node",
         R"x([CondensedMarkedSection{title: "t", content: Statement{content: "x"}}, "end"])x", "end"},
        {"commented section without extraLine", R"x(CommentedSection{title: "t", content: Statement{content: "x"}})x",
         "// t\nx;\n\n"},
        {"commented section with extraLine true", R"x(CommentedSection{title: "t", extraLine: true, content: Statement{content: "x"}})x",
         "// t\nx;\n\n"},
        {"commented section with extraLine false",
         R"x(CommentedSection{title: "t", extraLine: false, content: Statement{content: "x"}})x", "// t\nx;\n"},
        {"commented section with another extraLine",
         R"x([CommentedSection{title: "t", extraLine: 1, content: Statement{content: "x"}}, "end"])x", "end"},
        {"commented section without content", R"x([CommentedSection{title: "t", extraLine: false}, "end"])x", "end"},
        {"section list of three", R"x(SectionList{sections: ["s1", "s2", "s3"]})x", "s1\ns2\ns3"},
        {"section list of one section", R"x(SectionList{sections: "s1"})x", "s1"},
        {"empty section list", R"x(SectionList{sections: []})x", "// Empty.\n"},
        {"section list without sections", R"x(SectionList{})x", "// Empty.\n"},
    });
}

// BlankLine after text on the same line only ends that line, giving "a b\nc" with no empty line
// between. Inline turns the line break inside it into a blank and then ends the line itself. In
// the last case the block gives 4 blanks and Indentation 4 more, so "a" stands at 8 and "b" is
// back at 4.
TEST(DGModuleCodeStructure, UnparsingEdgeCases)
{
    expectPrinted(structureRun(), {
        {"Space and BlankLine", R"x(["a", Space{}, "b", BlankLine{}, "c"])x", "a b\nc"},
        {"Parentheses", R"x(Parentheses{expression: ["a", " + ", "b"]})x", "(a + b)"},
        {"Inline joins its lines and ends the line", R"x([Inline{content: ["a", NewLine{}, "b"]}, "c"])x", "a b\nc"},
        {"List of nothing: a line break, the level unchanged", R"x(["(", List{sequence: []}, ")"])x", "(\n)"},
        {"List without sequence", R"x(["(", List{}, ")"])x", "(\n)"},
        {"List of a single tree", R"x(["(", List{sequence: "e1"}, ")"])x", "(\n    e1,\n)"},
        {"InlineList of nothing", R"x(["a", InlineList{sequence: []}, "b"])x", "ab"},
        {"InlineList without sequence", R"x(["a", InlineList{}, "b"])x", "ab"},
        {"FlatList of one", R"x(FlatList{sequence: ["e1"]})x", "e1"},
        {"EmbeddedList of nothing", R"x(["a", EmbeddedList{sequence: []}, NewLine{}, "b"])x", "a\nb"},
        {"InlineScope", R"x(["a", InlineScope{content: Statement{content: "x"}}, "b"])x", "a { x; }\nb"},
        {"ListSeparator", R"x(["a", ListSeparator{}])x", "a,"},
        {"Indentation inside a block adds one level on its line only",
         R"x([ScopeContent{content: [Indentation{}, "a", NewLine{}, "b", NewLine{}]}])x", "{\n        a\n    b\n}"},
    });
}

TEST(DGModuleCodeStructure, NodesWithoutTheirChildPrintNothing)
{
    // Not rewritten: the printer reports each and prints nothing.
    const ModuleRun run = structureRun();
    // Lives until the end of the test, so the reports from every print in the loop fall within it.
    testsupport::LogCapture log;
    // An empty list counts the same as a missing child, as the second Warning and the InlineScope
    // show.
    for (const char* input : {"Warning{}", "Warning{message: []}", "Parentheses{}", "Statement{}", "Inline{}",
                              "ScopeContent{}", "InlineScope{content: []}"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        const DGTreeRef unparsed = run.unparse(tree);
        // Checked apart from the printing, since empty output alone could also come from a rule
        // that rewrote the node to nothing.
        EXPECT_TRUE(DGTree::equal(unparsed, tree)) << input;
        EXPECT_EQ(run.print(tree), QString()) << input;
    }
}

// The width is fixed when the run is built, so a configuration has to be complete before it is
// handed over.
TEST(DGModuleCodeStructure, IndentationIsTheConfigurationsWhenTheRulesAreBuilt)
{
    const DGConfigurationPtr tabs = DGConfiguration::create();
    tabs->setPrefersTabsForIndentation(true);
    // With tabs the width counts tabs, so one level is a single tab. The block and the Indentation
    // node add one each, which gives the two tabs before "x;".
    tabs->setIndentationWidth(1);
    const DGConfigurationPtr two = DGConfiguration::create();
    two->setIndentationWidth(2);
    const char* input = R"x([ScopeContent{content: [Indentation{}, Statement{content: "x"}]}])x";
    EXPECT_EQ(structureRun(tabs).print(ruleTree(QString::fromUtf8(input))), QStringLiteral("{\n\t\tx;\n}"));
    // Has to be built before the width changes on the next line; built after it, the run would
    // take 8.
    const ModuleRun twoRun = structureRun(two);
    two->setIndentationWidth(8); // read when the rules were built, not later
    // Two blanks show that the earlier width was kept; had the rule looked at the configuration
    // again, there would be eight.
    EXPECT_EQ(twoRun.unparse(ruleTree(QStringLiteral("Indentation{}")))->string(), QStringLiteral("  "));
}

} // namespace
