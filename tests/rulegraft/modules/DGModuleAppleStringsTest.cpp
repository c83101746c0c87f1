// Strings: Foundation: attributed strings built record by record (empty and
// single-record lists, each attribute's defaults dropped, numbers and style
// codes boxed, paragraph styles in blocks of their own, records of length 0
// dropped), drawn at a point or in a rectangle; a text shape's string drawn
// with its attributes dictionary and paragraph style; a string from a
// format; the attribute names in Objective-C, Swift 3 and Swift 4; and what
// the module leaves alone.
#include "AppleFrameworkRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {
namespace applestrings {

using namespace appleframework;

// The module alone, so the expectations are its own nodes.
ModuleRun stringsComposingRun(std::int64_t framework = DGConfiguration::FrameworkUIKit)
{
    // Language is fixed to Objective-C because the callers compare composed trees, not printed
    // text. The trees carry both spellings where they differ, as the Aged node in the drawing case
    // of BuildingComposed shows. The framework stays a parameter so that the last test can ask for
    // AppKit.
    return ModuleRun::withModules({QStringLiteral("DGModule_Strings_Foundation")}, {}, configuration(Language::ObjectiveC, framework));
}

// The add-attribute call the module makes on "s" for an attribute leaf, a
// value and a range (the length "s.length" for the whole string).
std::string addCall(const std::string& name, const std::string& value, const std::string& location = "0",
                    const std::string& length = "5")
{
    // The name gets its parentheses here, while value, location and length are spliced in raw. A
    // string literal therefore has to bring its own quotes: passing "\"f\"" yields value: "f", and
    // passing Boxed(value: 1.5) yields a node. The range is one node with two children, although
    // the record keeps location and length as separate children.
    return "CallMethodStatement(receiver: \"s\", name: \"add\", arguments: [MethodArgument(name: \"attribute\", value: " + name +
           "()), MethodArgument(name: \"value\", value: " + value + "), MethodArgument(name: \"range\", value: Range(location: " +
           location + ", length: " + length + "))])";
}

// An attribute record of "s" to be sorted.
std::string record(const std::string& name, const std::string& value, const std::string& location = "0", const std::string& length = "5")
{
    // Takes its parameters in the same order and with the same defaults as addCall, so a case that
    // names no range expects the call to cover the record's own range, location 0 and length 5. A
    // case that overrides the range has to pass the same two values to both helpers. Only the
    // identifier "s" is fixed.
    return R"(AddAttribute(identifier: "s", attribute: StringAttribute(name: )" + name + "(), location: " + location +
           ", length: " + length + ", value: " + value + "))";
}

// Holds std::string rather than const char* because most inputs and expectations are temporaries
// returned by record and addCall. Pointers into those would dangle before the table is read.
struct RecordCase {
    // Used only as the label in a failure message, so the loop-built cases put the attribute name
    // in it to tell them apart.
    std::string what;
    std::string input;
    std::string composed; // "" for nothing at all
};

// Composes each input with the strings module alone and compares the result as a tree, not as
// text. One run serves the whole table, so the cases also rely on composing leaving nothing behind
// for the next one.
void expectRecordsComposed(const std::vector<RecordCase>& cases)
{
    const ModuleRun composing = stringsComposingRun();
    for (const RecordCase& c : cases) {
        const DGTreeRef composed = composing.compose(ruleTree(QString::fromStdString(c.input)));
        // An empty expectation means that composing must give a null tree, which is stronger than
        // an empty list: the dropped record leaves no node in its parent. The continue keeps the
        // empty string from being parsed as an expected tree.
        if (c.composed.empty()) {
            EXPECT_FALSE(composed) << c.what << "\ngave: " << treeText(composed);
            continue;
        }
        // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it. The
        // composed tree is printed on failure because the comparison itself yields a bare true or
        // false.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromStdString(c.composed)))) << c.what << "\ngave: " << treeText(composed);
    }
}

// Checks the text written in both languages, from the building of a string to its drawing. Boxing
// shows up differently in each: Objective-C writes @1.5 and @(NSUnderlineStyleSingle), while Swift
// writes 1.5 bare and takes rawValue of the constant. RecordsSorted covers the trees behind these
// lines in finer steps.
TEST(DGModuleAppleStrings, AttributedStringsPrinted)
{
    // A bare list of records without BuildAttributedText around it, so the expected text holds
    // three calls and no declaration. Codes 1 and 9 become named constants, single and double.
    // Code 3 has no name and is written as the number, @3 in Objective-C and 3 in Swift.
    const std::string underlines = "[" + record("StringAttributeUnderlineStyle", "1") + ", " +
                                   record("StringAttributeStrikethroughStyle", "9") + ", " + record("StringAttributeUnderlineStyle", "3") + "]";
    // Alignment 2 prints as the centre constant, and the spacing follows as a second setter. The
    // expected block matters because the variable is always called paragraphStyle: two styled
    // ranges of one string would otherwise declare the same name twice in one scope.
    const std::string centred = record("StringAttributeParagraphStyle", "ParagraphStyle(alignment: 2, paragraphSpacing: 6)");
    // Alignment 7 has no named constant and passes through as a number. The single lineHeight
    // child turns into two assignments with the same value, 14, which pins the line height from
    // both sides.
    const std::string lineHeight = record("StringAttributeParagraphStyle", "ParagraphStyle(alignment: 7, lineHeight: 14)");
    // Each row gives a label, the input tree, the Objective-C text and the Swift text. Rows that
    // pass c_str() point into the locals above, which outlive the call. In the row with three
    // records the middle one is a black foreground and is dropped, so the kerning line is followed
    // directly by the stroke colour, without a blank line.
    expectPrintedInBoth({
        // An empty list is a string without attributes: the declaration
        // alone, so the later drawing finds its variable.
        {"an empty attribute list", R"(BuildAttributedText(identifier: "s", text: AttributedString(string: "text", attributes: [])))",
         "NSMutableAttributedString *s = [[NSMutableAttributedString alloc] initWithString:text];\n",
         "let s = NSMutableAttributedString(string: text)\n"},
        {"a single record, not in a list",
         R"(BuildAttributedText(identifier: "s", text: AttributedString(string: "text", attributes: StringAttribute(name: StringAttributeFont(), location: 0, length: 5, value: "font"))))",
         "NSMutableAttributedString *s = [[NSMutableAttributedString alloc] initWithString:text];\n"
         "[s addAttribute:NSFontAttributeName value:font range:NSMakeRange(0, 5)];\n",
         "let s = NSMutableAttributedString(string: text)\n"
         "s.addAttribute(.font, value: font, range: NSRange(location: 0, length: 5))\n"},
        {"records in list order, the dropped ones leaving no gap",
         R"(BuildAttributedText(identifier: "s", text: AttributedString(string: "text", attributes: [StringAttribute(name: StringAttributeKerning(), location: 0, length: 4, value: 1.5), StringAttribute(name: StringAttributeColor(), location: 0, length: 4, value: BlackColor()), StringAttribute(name: StringAttributeStrokeColor(), location: 1, length: 2, value: "black")])))",
         "NSMutableAttributedString *s = [[NSMutableAttributedString alloc] initWithString:text];\n"
         "[s addAttribute:NSKernAttributeName value:@1.5 range:NSMakeRange(0, 4)];\n"
         "[s addAttribute:NSStrokeColorAttributeName value:black range:NSMakeRange(1, 2)];\n",
         "let s = NSMutableAttributedString(string: text)\n"
         "s.addAttribute(.kern, value: 1.5, range: NSRange(location: 0, length: 4))\n"
         "s.addAttribute(.strokeColor, value: black, range: NSRange(location: 1, length: 2))\n"},
        {"underline styles boxed", underlines.c_str(),
         "[s addAttribute:NSUnderlineStyleAttributeName value:@(NSUnderlineStyleSingle) range:NSMakeRange(0, 5)];\n"
         "[s addAttribute:NSStrikethroughStyleAttributeName value:@(NSUnderlineStyleDouble) range:NSMakeRange(0, 5)];\n"
         "[s addAttribute:NSUnderlineStyleAttributeName value:@3 range:NSMakeRange(0, 5)];\n",
         "s.addAttribute(.underlineStyle, value: NSUnderlineStyle.styleSingle.rawValue, range: NSRange(location: 0, length: 5))\n"
         "s.addAttribute(.strikethroughStyle, value: NSUnderlineStyle.styleDouble.rawValue, range: NSRange(location: 0, length: 5))\n"
         "s.addAttribute(.underlineStyle, value: 3, range: NSRange(location: 0, length: 5))\n"},
        {"a paragraph style in a block of its own", centred.c_str(),
         "{\n"
         "    NSMutableParagraphStyle *paragraphStyle = [[NSMutableParagraphStyle alloc] init];\n"
         "    paragraphStyle.alignment = NSTextAlignmentCenter;\n"
         "    paragraphStyle.paragraphSpacing = 6;\n"
         "    [s addAttribute:NSParagraphStyleAttributeName value:paragraphStyle range:NSMakeRange(0, 5)];\n"
         "}\n",
         "do {\n"
         "    let paragraphStyle = NSMutableParagraphStyle()\n"
         "    paragraphStyle.alignment = .center\n"
         "    paragraphStyle.paragraphSpacing = 6\n"
         "    s.addAttribute(.paragraphStyle, value: paragraphStyle, range: NSRange(location: 0, length: 5))\n"
         "}\n"},
        {"a fixed line height: maximum, then minimum", lineHeight.c_str(),
         "{\n"
         "    NSMutableParagraphStyle *paragraphStyle = [[NSMutableParagraphStyle alloc] init];\n"
         "    paragraphStyle.alignment = 7;\n"
         "    paragraphStyle.maximumLineHeight = 14;\n"
         "    paragraphStyle.minimumLineHeight = 14;\n"
         "    [s addAttribute:NSParagraphStyleAttributeName value:paragraphStyle range:NSMakeRange(0, 5)];\n"
         "}\n",
         "do {\n"
         "    let paragraphStyle = NSMutableParagraphStyle()\n"
         "    paragraphStyle.alignment = 7\n"
         "    paragraphStyle.maximumLineHeight = 14\n"
         "    paragraphStyle.minimumLineHeight = 14\n"
         "    s.addAttribute(.paragraphStyle, value: paragraphStyle, range: NSRange(location: 0, length: 5))\n"
         "}\n"},
        // The translation writes a text shadow without a range: the whole
        // string.
        {"an attribute without range", R"(AddAttribute(identifier: "s", name: StringAttributeShadow(), value: "shadow"))",
         "[s addAttribute:NSShadowAttributeName value:shadow range:NSMakeRange(0, s.length)];\n",
         "s.addAttribute(.shadow, value: shadow, range: NSRange(location: 0, length: s.length))\n"},
        {"drawn at a point", R"(DrawAttributedText(identifier: "s", point: "origin"))", "[s drawAtPoint:origin];\n", "s.draw(at: origin)\n"},
        {"drawn in a rectangle", R"(DrawAttributedText(identifier: "s", rectangle: "frame"))", "[s drawInRect:frame];\n",
         "s.draw(in: frame)\n"},
    });
}

// Covers one record at a time: which ones vanish, which pass their value through and which have it
// boxed. The length check, the default check and the boxing are kept apart by cases that differ in
// a single child, such as kerning 1.5 with length 5 (boxed) and with length 0 (dropped).
TEST(DGModuleAppleStrings, RecordsSorted)
{
    // A font with several children, to show that the value reaches the call as a whole subtree. It
    // also serves the length 0 case, where even a complete font has to disappear.
    const std::string font = R"(Font(filename: "A.ttf", path: "/A.ttf", name: "A-Bold", displayName: "A Bold", size: 12))";
    // Not const, because the two loops below append to it. The same code means different things by
    // attribute: 1 becomes UnderlineStyleSingle for underline and strikethrough, but stays the
    // number 1 for the numeric attributes. Black is recognised by its BlackColor node; the same
    // colour written as components 0, 0, 0, 1 does not count as the default.
    std::vector<RecordCase> cases = {
        {"a font, its tree unchanged", record("StringAttributeFont", font), addCall("StringAttributeFont", font)},
        {"a font over a range", record("StringAttributeFont", "\"f\"", "3", "\"n\""), addCall("StringAttributeFont", "\"f\"", "3", "\"n\"")},
        {"a shadow", record("StringAttributeShadow", "\"shadow\""), addCall("StringAttributeShadow", "\"shadow\"")},
        {"kerning 0", record("StringAttributeKerning", "0"), ""},
        {"kerning 1.5", record("StringAttributeKerning", "1.5"), addCall("StringAttributeKerning", "Boxed(value: 1.5)")},
        // Only the literal 0 is a default; an expression is boxed as it is.
        {"kerning of an expression", record("StringAttributeKerning", "\"k\""), addCall("StringAttributeKerning", "Boxed(value: \"k\")")},
        {"a negative baseline offset", record("StringAttributeBaselineOffset", "-2"), addCall("StringAttributeBaselineOffset", "Boxed(value: -2)")},
        {"the detected black foreground", record("StringAttributeColor", "BlackColor()"), ""},
        {"a red foreground", record("StringAttributeColor", "RedColor()"), addCall("StringAttributeColor", "RedColor()")},
        {"a black given by components stays", record("StringAttributeColor", "ColorRGB(red: 0, green: 0, blue: 0, alpha: 1)"),
         addCall("StringAttributeColor", "ColorRGB(red: 0, green: 0, blue: 0, alpha: 1)")},
        {"underline 0", record("StringAttributeUnderlineStyle", "0"), ""},
        {"underline 1", record("StringAttributeUnderlineStyle", "1"), addCall("StringAttributeUnderlineStyle", "Boxed(value: UnderlineStyleSingle())")},
        {"underline 2", record("StringAttributeUnderlineStyle", "2"), addCall("StringAttributeUnderlineStyle", "Boxed(value: UnderlineStyleThick())")},
        {"underline 9", record("StringAttributeUnderlineStyle", "9"), addCall("StringAttributeUnderlineStyle", "Boxed(value: UnderlineStyleDouble())")},
        {"underline 3", record("StringAttributeUnderlineStyle", "3"), addCall("StringAttributeUnderlineStyle", "Boxed(value: 3)")},
        {"strikethrough 0", record("StringAttributeStrikethroughStyle", "0"), ""},
        {"strikethrough 1", record("StringAttributeStrikethroughStyle", "1"), addCall("StringAttributeStrikethroughStyle", "Boxed(value: UnderlineStyleSingle())")},
        {"strikethrough 2", record("StringAttributeStrikethroughStyle", "2"), addCall("StringAttributeStrikethroughStyle", "Boxed(value: UnderlineStyleThick())")},
        {"strikethrough 9", record("StringAttributeStrikethroughStyle", "9"), addCall("StringAttributeStrikethroughStyle", "Boxed(value: UnderlineStyleDouble())")},
        {"strikethrough 3", record("StringAttributeStrikethroughStyle", "3"), addCall("StringAttributeStrikethroughStyle", "Boxed(value: 3)")},
        {"a paragraph style that is no record", record("StringAttributeParagraphStyle", "\"style\""), ""},
        // Length 0 first, whatever the name and value.
        {"a font of length 0", record("StringAttributeFont", font, "2", "0"), ""},
        {"a shadow of length 0", record("StringAttributeShadow", "\"shadow\"", "0", "0"), ""},
        {"a colour of length 0", record("StringAttributeStrokeColor", "RedColor()", "0", "0"), ""},
        {"kerning 1.5 of length 0", record("StringAttributeKerning", "1.5", "0", "0"), ""},
        {"underline 1 of length 0", record("StringAttributeUnderlineStyle", "1", "0", "0"), ""},
        {"a paragraph style of length 0", record("StringAttributeParagraphStyle", "ParagraphStyle(alignment: 2)", "0", "0"), ""},
    };
    // Black is dropped for the foreground only.
    for (const char* name : {"StringAttributeStrokeColor", "StringAttributeBackgroundColor", "StringAttributeUnderlineColor",
                             "StringAttributeStrikethroughColor"})
        cases.push_back({std::string("black ") + name, record(name, "BlackColor()"), addCall(name, "BlackColor()")});
    // The seven numeric attributes: 0 dropped, anything else boxed.
    for (const char* name : {"StringAttributeStrokeWidth", "StringAttributeKerning", "StringAttributeBaselineOffset", "StringAttributeSuperscript",
                             "StringAttributeLigature", "StringAttributeObliqueness", "StringAttributeExpansion"}) {
        // The zero case is paired with the 1 case below, so an attribute whose records were
        // dropped altogether would pass here and fail there.
        cases.push_back({std::string(name) + " 0", record(name, "0"), ""});
        // Boxed keeps the plain number, since none of these names goes through the underline style
        // codes. Kerning is also in the fixed table with 0 and 1.5; here it gets the whole number
        // as well.
        cases.push_back({std::string(name) + " 1", record(name, "1"), addCall(name, "Boxed(value: 1)")});
    }
    // Runs the fixed table together with the eighteen cases added by the loops: four for black and
    // two for each of the seven numeric names.
    expectRecordsComposed(cases);
}

// Follows a ParagraphStyle record into its scope: a declaration first, then the setters, then the
// call that adds the style to "s". That order is required in the written code, since the setters
// and the call use the declared variable. Defaults drop their setter but not the scope, so even an
// empty record still adds a style.
TEST(DGModuleAppleStrings, ParagraphStylesOfAttributedStrings)
{
    // The same for all cases, because the children of the record affect the setters and not how
    // the variable is made.
    const std::string declaration =
        R"(Declaration(type: TypeParagraphStyle(), identifier: "paragraphStyle", value: Construct(type: ParagraphStyleClass())))";
    // The value is the quoted name of the variable, not the ParagraphStyle record: by the time of
    // the call, the settings live in the declared object.
    const std::string add = addCall("StringAttributeParagraphStyle", "\"paragraphStyle\"");
    // Joins the parts into the expected scope. With no setters the separator has to go too:
    // scope("") gives the declaration and the call alone, where a stray comma would leave a list
    // with a hole in it. Several setters arrive already joined by the caller.
    const auto scope = [&](const std::string& setters) {
        return "DetachedScope(content: [" + declaration + ", " + (setters.empty() ? "" : setters + ", ") + add + "])";
    };
    // Quotes the property but splices the value raw, so the same helper serves the number 6 and
    // the node TextAlignmentCenter().
    const auto set = [](const char* property, const std::string& value) {
        return std::string(R"(SetProperty(receiver: "paragraphStyle", property: ")") + property + R"(", value: )" + value + ")";
    };
    // Wraps the given children into a ParagraphStyle record for "s" over the default range. For
    // example, style("alignment: 1") differs from style("alignment: 2") in that one child alone,
    // which ties any difference in the result to it.
    const auto style = [](const std::string& children) { return record("StringAttributeParagraphStyle", "ParagraphStyle(" + children + ")"); };
    // Alignments 0 and 4 produce no setter, 1 to 3 produce a named constant, and 7 is assigned as
    // a number. The line height gives a nested list because one child becomes two statements,
    // while alignment and spacing sit side by side in the scope. Zero counts as unset for both
    // line height and spacing.
    expectRecordsComposed({
        {"centred with spacing 6", style("alignment: 2, paragraphSpacing: 6"),
         scope(set("alignment", "TextAlignmentCenter()") + ", " + set("paragraphSpacing", "6"))},
        {"left alone", style("alignment: 0"), scope("")},
        {"natural alone", style("alignment: 4"), scope("")},
        {"an empty record", "AddAttribute(identifier: \"s\", attribute: StringAttribute(name: StringAttributeParagraphStyle(), location: 0, "
                            "length: 5, value: ParagraphStyle()))",
         scope("")},
        {"right", style("alignment: 1"), scope(set("alignment", "TextAlignmentRight()"))},
        {"justified", style("alignment: 3"), scope(set("alignment", "TextAlignmentJustified()"))},
        {"an unknown code as it is", style("alignment: 7"), scope(set("alignment", "7"))},
        {"a line height: maximum, then minimum", style("lineHeight: 14"),
         scope("[" + set("maximumLineHeight", "14") + ", " + set("minimumLineHeight", "14") + "]")},
        {"line height and spacing 0", style("lineHeight: 0, paragraphSpacing: 0"), scope("")},
    });
}

// Checks the tree of a whole string and its drawing, and where the rules stop matching. In the
// unreadable cases the expected tree equals the input: a node lacking a needed child has to come
// through intact rather than half translated or dropped.
TEST(DGModuleAppleStrings, BuildingComposed)
{
    // Shared by the whole table. With no other module loaded, nodes this one does not handle stay
    // visible, such as Round in the format case.
    const ModuleRun composing = stringsComposingRun();
    // Begins both built results below. The constructor argument is labelled "string" here; the
    // initWithString: spelling of Objective-C appears only when the tree is printed.
    const char* declaration =
        R"(Declaration(type: TypeAttributedString(), identifier: "s", value: Construct(type: AttributedStringClass(), argument: MethodArgument(name: "string", value: "text"))))";
    // The calls form a list of their own after the declaration, so the result has two elements
    // however many records there are.
    const std::string single = std::string("[") + declaration + ", [" + addCall("StringAttributeFont", "\"f\"") + "]]";
    // The inner list stays, empty, when there are no records. The shape is thus the same as with
    // records, and printing it gives the declaration line alone, as the first case of
    // AttributedStringsPrinted shows.
    const std::string empty = std::string("[") + declaration + ", []]";
    // The point drawing keeps both spellings in Aged nodes, and the choice falls at printing: the
    // legacy side gives drawAtPoint: and the modern side draw(at:). The strings single and empty
    // are locals, so their c_str() pointers stay valid throughout the call.
    expectComposed(composing, {
        {"an empty list", R"(BuildAttributedText(identifier: "s", text: AttributedString(string: "text", attributes: [])))", empty.c_str()},
        {"a list of one",
         R"(BuildAttributedText(identifier: "s", text: AttributedString(string: "text", attributes: [StringAttribute(name: StringAttributeFont(), location: 0, length: 5, value: "f")])))",
         single.c_str()},
        // What the module cannot read stays as it is.
        {"no attribute list", R"(BuildAttributedText(identifier: "s", text: AttributedString(string: "text")))",
         R"(BuildAttributedText(identifier: "s", text: AttributedString(string: "text")))"},
        {"a text that is no attributed string", R"(BuildAttributedText(identifier: "s", text: "text"))",
         R"(BuildAttributedText(identifier: "s", text: "text"))"},
        {"a location without length", R"(AddAttribute(identifier: "s", location: 0, name: StringAttributeFont(), value: "f"))",
         R"(AddAttribute(identifier: "s", location: 0, name: StringAttributeFont(), value: "f"))"},
        {"a length without location", R"(AddAttribute(identifier: "s", length: 2, name: StringAttributeFont(), value: "f"))",
         R"(AddAttribute(identifier: "s", length: 2, name: StringAttributeFont(), value: "f"))"},
        {"a record without location",
         R"(AddAttribute(identifier: "s", attribute: StringAttribute(name: StringAttributeFont(), length: 5, value: "f")))",
         R"(AddAttribute(identifier: "s", attribute: StringAttribute(name: StringAttributeFont(), length: 5, value: "f")))"},
        {"a record without value", R"(AddAttribute(identifier: "s", attribute: StringAttribute(name: StringAttributeFont(), location: 0, length: 5)))",
         R"(AddAttribute(identifier: "s", attribute: StringAttribute(name: StringAttributeFont(), location: 0, length: 5)))"},
        {"drawn at a point",
         R"(DrawAttributedText(identifier: "s", point: "p"))",
         R"(CallMethodStatement(isAttached: Aged(legacy: true, modern: false), receiver: "s", name: "draw", argument: MethodArgument(name: Aged(legacy: "atPoint", modern: "at"), value: "p")))"},
        {"a format", R"(StringWithFormat(format: "%.f", arguments: [Round(value: "n")]))",
         R"(CallMethod(receiver: StringClass(), name: "string", joiner: "With", argument: MethodArgument(name: "format", value: [String(content: "%.f"), ", ", [Round(value: "n")]])))"},
    });
}

// The text-shape rules' placeholders, as they resolve them.
DGModulePtr textShapeStandIns()
{
    // Resolves the two placeholders to fixed names, whatever shape is being translated. The
    // printing cases therefore use the shape name "label" throughout; another name would give a
    // dictionary that mixes it with labelFont.
    return DGModuleTestFromRules(QStringLiteral("Test: Text Shape Placeholders"),
                                 "composing map:\n- ShapeText() -> T\"labelText\"\n- ShapeFont() -> T\"labelFont\"\n");
}

// Prints the three steps of a text shape: paragraph style, attributes dictionary, drawing. They
// fit together by name alone, since the suffixes ParagraphStyle and TextAttributes are appended to
// the shape's name, and the later steps refer to the results. The drawing has no text child, so
// labelText can come only from the placeholder. The composed check at the end loads the strings
// module alone, which leaves ShapeFont() unresolved in the dictionary.
TEST(DGModuleAppleStrings, TextShapesPrinted)
{
    // The placeholder module is added to the full set in both runs; without it ShapeText and
    // ShapeFont would have no names to print.
    const ModuleRun objectiveC = ModuleRun::everyModule(configuration(Language::ObjectiveC), {textShapeStandIns()});
    const ModuleRun swift = ModuleRun::everyModule(configuration(Language::Swift), {textShapeStandIns()});
    // Plain pointers are enough here, unlike in RecordCase, because the fields are filled from
    // string literals, which live as long as the program.
    const struct {
        const char* what;
        const char* input;
        const char* objectiveC;
        const char* swift;
    } cases[] = {
        // The left alignment is assigned: the shape's text relies on it.
        {"the paragraph style", R"(ParagraphStyleDeclaration(shape: "label", value: TextAlignment(value: 0)))",
         "NSMutableParagraphStyle *labelParagraphStyle = [[NSMutableParagraphStyle alloc] init];\n"
         "labelParagraphStyle.alignment = NSTextAlignmentLeft;\n",
         "let labelParagraphStyle = NSMutableParagraphStyle()\nlabelParagraphStyle.alignment = .left\n"},
        {"a natural paragraph style", R"(ParagraphStyleDeclaration(shape: "label", value: TextAlignment(value: 4)))",
         "NSMutableParagraphStyle *labelParagraphStyle = [[NSMutableParagraphStyle alloc] init];\n"
         "labelParagraphStyle.alignment = NSTextAlignmentNatural;\n",
         "let labelParagraphStyle = NSMutableParagraphStyle()\nlabelParagraphStyle.alignment = .natural\n"},
        // Font placeholder, colour, paragraph style; the font child is not
        // read.
        {"the attributes", R"(TextAttributesDeclaration(shape: "label", color: "textColor", font: "ignored"))",
         "NSDictionary<NSString *,id> *labelTextAttributes = @{\n"
         "    NSFontAttributeName: labelFont,\n"
         "    NSForegroundColorAttributeName: textColor,\n"
         "    NSParagraphStyleAttributeName: labelParagraphStyle,\n"
         "};\n",
         "let labelTextAttributes: [NSAttributedStringKey: Any] = [\n"
         "    .font: labelFont,\n"
         "    .foregroundColor: textColor,\n"
         "    .paragraphStyle: labelParagraphStyle,\n"
         "]\n"},
        {"the drawing", R"(DrawText(rectangle: "labelRect", attributes: "labelTextAttributes"))",
         "[labelText drawInRect:labelRect withAttributes:labelTextAttributes];\n",
         "labelText.draw(in: labelRect, withAttributes: labelTextAttributes)\n"},
        {"the measuring option", "TextRectUsesLineFragmentOrigin()", "NSStringDrawingUsesLineFragmentOrigin", ".usesLineFragmentOrigin"},
    };
    // The tree is parsed once and printed by both runs, so a difference between the two outputs
    // comes from the configuration and not from the input.
    for (const auto& c : cases) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(c.input));
        EXPECT_EQ(objectiveC.print(tree).toStdString(), c.objectiveC) << c.what << " (Objective-C)";
        EXPECT_EQ(swift.print(tree).toStdString(), c.swift) << c.what << " (Swift)";
    }
    // Composed, the dictionary's order and the placeholder.
    expectComposed(stringsComposingRun(), {
        {"the attributes", R"(TextAttributesDeclaration(shape: "label", color: "c", font: "f"))",
         R"(Declaration(type: TypeTextAttributes(), identifier: ["label", "TextAttributes"], value: Dictionary(pairs: [Pair(key: StringAttributeFont(), value: ShapeFont()), Pair(key: StringAttributeColor(), value: "c"), Pair(key: StringAttributeParagraphStyle(), value: ["label", "ParagraphStyle"])])))"},
        {"the attributes need a font child", R"(TextAttributesDeclaration(shape: "label", color: "c"))",
         R"(TextAttributesDeclaration(shape: "label", color: "c"))"},
    });
}

// Needs all modules, because the number passes through Round, which the strings module leaves as a
// node. Here it ends up as a round call inside the format's argument. The format %.f writes no
// decimals, so a count of 2.7 would be rounded to 3 and shown as "3".
TEST(DGModuleAppleStrings, StringFromANumberPrinted)
{
    const ModuleRun objectiveC = run(Language::ObjectiveC);
    EXPECT_EQ(objectiveC.print(ruleTree(QStringLiteral(R"(StringFromNumber(number: "count"))"))).toStdString(),
              "[NSString stringWithFormat:@\"%.f\", round(count)]");
}

// Swift 3 is expected to write the same global constants as Objective-C, and Swift 4 the dotted
// members. One table serves the three runs because both spellings are derived from a single name.
TEST(DGModuleAppleStrings, AttributeNamesByLanguage)
{
    // Held as a named pointer rather than passed straight on, since its version has to be changed
    // before a run is made from it.
    DGConfigurationPtr swift3 = configuration(Language::Swift);
    // Has to come before everyModule below, so that the modules are chosen and their rules read
    // with the older version in place.
    swift3->setLanguageVersion(30000);
    const ModuleRun objectiveC = run(Language::ObjectiveC);
    const ModuleRun swift3Run = ModuleRun::everyModule(swift3);
    const ModuleRun swift4 = run(Language::Swift);
    // The second column is the stem of the Apple name, which does not always match the node:
    // StringAttributeColor goes with ForegroundColor, and StringAttributeKerning with Kern. A new
    // attribute needs one row here to be checked in all three runs.
    const struct {
        const char* node;
        const char* name;
    } names[] = {
        {"StringAttributeFont", "Font"},
        {"StringAttributeParagraphStyle", "ParagraphStyle"},
        {"StringAttributeShadow", "Shadow"},
        {"StringAttributeUnderlineStyle", "UnderlineStyle"},
        {"StringAttributeStrikethroughStyle", "StrikethroughStyle"},
        {"StringAttributeStrokeWidth", "StrokeWidth"},
        {"StringAttributeColor", "ForegroundColor"},
        {"StringAttributeStrokeColor", "StrokeColor"},
        {"StringAttributeBackgroundColor", "BackgroundColor"},
        {"StringAttributeUnderlineColor", "UnderlineColor"},
        {"StringAttributeStrikethroughColor", "StrikethroughColor"},
        {"StringAttributeKerning", "Kern"},
        {"StringAttributeBaselineOffset", "BaselineOffset"},
        {"StringAttributeSuperscript", "Superscript"},
        {"StringAttributeLigature", "Ligature"},
        {"StringAttributeObliqueness", "Obliqueness"},
        {"StringAttributeExpansion", "Expansion"},
    };
    for (const auto& n : names) {
        const DGTreeRef tree = ruleTree(QString::fromLatin1(n.node) + QStringLiteral("()"));
        const std::string name = n.name;
        // For the stem Font this gives NSFontAttributeName.
        const std::string legacy = "NS" + name + "AttributeName";
        std::string modern = "." + name;
        // Index 1 is the first letter, as index 0 holds the dot: ".ParagraphStyle" becomes
        // ".paragraphStyle", with the inner capital kept. The cast to unsigned char is there
        // because tolower is undefined for negative values other than EOF, and it returns an int,
        // hence the conversion back to char.
        modern[1] = char(std::tolower(static_cast<unsigned char>(modern[1])));
        EXPECT_EQ(objectiveC.print(tree).toStdString(), legacy) << n.node;
        EXPECT_EQ(swift3Run.print(tree).toStdString(), legacy) << n.node << " (Swift 3)";
        EXPECT_EQ(swift4.print(tree).toStdString(), modern) << n.node << " (Swift 4)";
    }
    // The type the Swift underline constants name, and the two classes.
    expectPrintedInBoth({
        {"the underline type", "TypeUnderlineStyle()", "NSUnderlineStyle", "NSUnderlineStyle"},
        {"the attributed-string class", "AttributedStringClass()", "NSMutableAttributedString", "NSMutableAttributedString"},
        {"the paragraph-style class", "ParagraphStyleClass()", "NSMutableParagraphStyle", "NSMutableParagraphStyle"},
    });
}

// Checks when the module takes part at all. Both a known Apple framework and a suitable language
// are required: an unknown framework is refused for Objective-C and Swift alike, and so is the
// Java configuration.
TEST(DGModuleAppleStrings, LoadsForUIKitAndAppKit)
{
    for (const Language language : {Language::ObjectiveC, Language::Swift}) {
        EXPECT_TRUE(loads(u"DGModule_Strings_Foundation", configuration(language, DGConfiguration::FrameworkUIKit)));
        EXPECT_TRUE(loads(u"DGModule_Strings_Foundation", configuration(language, DGConfiguration::FrameworkAppKit)));
        EXPECT_FALSE(loads(u"DGModule_Strings_Foundation", configuration(language, DGConfiguration::FrameworkUnknown)));
    }
    EXPECT_FALSE(loads(u"DGModule_Strings_Foundation", javaTestConfiguration()));
    // Under AppKit the same statements are written.
    const DGTreeRef composed = stringsComposingRun(DGConfiguration::FrameworkAppKit).compose(ruleTree(QString::fromStdString(record("StringAttributeKerning", "2"))));
    // Expects for AppKit exactly what the helpers describe for UIKit, with kerning 2 boxed over
    // the range 0 to 5. A rule that started to depend on the framework for this attribute would
    // show up here.
    EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromStdString(addCall("StringAttributeKerning", "Boxed(value: 2)"))))) << treeText(composed);
}

} // namespace applestrings
} // namespace
