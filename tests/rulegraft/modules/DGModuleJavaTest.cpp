// Java: calls with and without receivers, the arguments Java passes for
// the general modules' argument nodes, constructions on one line and a
// group per line, arrays of a size, constants, return types, and the
// comments and integer conversions made while composing.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how calls, constructions, constants, casts and comments become Java, mostly by printing
// small trees with the run from javaModulesRun. Two checks look at the composed tree to see which
// node an integer conversion turns into, and one test expects unparse to hand incomplete nodes
// back unchanged. The last test prints nothing: it unparses each call or construction next to a
// longhand template of the same code and demands equal trees.
TEST(DGModuleJava, WorkedForms)
{
    // A number among the arguments prints as a float, so 2 becomes 2f, while a string is passed as
    // written. An argument with a type passes its identifier and ignores its name; one without a
    // type passes its value. In a multiline construction the comma ends each group but the last,
    // and ")" stays on the last line. The return type carries a trailing space so that a name can
    // follow it.
    expectPrinted(javaModulesRun(), {
        {"a call", R"x(CallMethod{receiver: "paint", name: "setColor", arguments: ["c"]})x", "paint.setColor(c)"},
        {"several arguments", R"x(CallMethod{receiver: "canvas", name: "translate", arguments: ["x", 2]})x", "canvas.translate(x, 2f)"},
        {"labelled values pass their values",
         R"x(CallMethod{name: "f", arguments: [MethodArgument{name: "width", value: "w"}, MethodArgument{name: "height", value: 1}]})x",
         "f(w, 1f)"},
        {"declared parameters pass their identifiers",
         R"x(CallMethod{name: "f", arguments: [MethodArgument{type: TypeNumber{}, identifier: "a", name: "x"}, MethodArgument{type: TypeColor{}, identifier: "b"}]})x",
         "f(a, b)"},
        {"a construction", R"x(Construct{type: TypeRectangle{}, arguments: ["l", "t", "r", "b"]})x", "new RectF(l, t, r, b)"},
        {"without arguments", "Construct{type: TypeRectangle{}}", "new RectF()"},
        {"a group per line, one step deeper", R"x(MultilineConstruct{type: TypeRectangle{}, lines: [["l"], ["t"], ["r"], ["b"]]})x",
         "new RectF(\n    l,\n    t,\n    r,\n    b)"},
        {"groups of several", R"x(MultilineConstruct{type: TypePoint{}, lines: [["x", "y"], ["z"]]})x", "new PointF(\n    x, y,\n    z)"},
        {"an array of a size", R"x(ConstructArray{type: TypeNumber{}, count: "steps"})x", "new float[steps]"},
        {"a constant", R"x(JavaConstant{receiver: "Float", name: "NaN"})x", "Float.NaN"},
        {"a return type", "MethodType{type: TypeNone{}}", "void "},
    });
}

TEST(DGModuleJava, EdgeCases)
{
    // A missing, null or empty receiver prints neither a name nor a dot. Two incomplete arguments
    // behave differently: a typed one without identifier still takes its place as null, while an
    // untyped one without value disappears. As a return type the null leaf does print, unlike a
    // null receiver. An integer conversion of the number 2 gives "2", without the "f" that numbers
    // get elsewhere.
    expectPrinted(javaModulesRun(), {
        {"the null leaf as receiver", R"x(CallMethod{receiver: NULL, name: "f", arguments: ["x"]})x", "f(x)"},
        {"no receiver", R"x(CallMethod{name: "f", arguments: ["x"]})x", "f(x)"},
        {"an empty receiver", R"x(CallMethod{receiver: [], name: "f"})x", "f()"},
        {"arguments missing", R"x(CallMethod{receiver: "p", name: "reset"})x", "p.reset()"},
        {"arguments empty", R"x(CallMethod{receiver: "p", name: "reset", arguments: []})x", "p.reset()"},
        {"one leaf as the arguments", R"x(CallMethod{name: "f", arguments: "x"})x", "f(x)"},
        {"one argument node as the arguments", R"x(CallMethod{name: "f", arguments: MethodArgument{name: "n", value: "v"}})x", "f(v)"},
        {"a declared parameter without identifier passes null", R"x(CallMethod{name: "f", arguments: [MethodArgument{type: TypeString{}}]})x",
         "f(null)"},
        {"an argument of nothing passes nothing", R"x(CallMethod{name: "f", arguments: [MethodArgument{name: "n"}]})x", "f()"},
        {"a declared parameter with a value passes its identifier",
         R"x(CallMethod{name: "f", arguments: [MethodArgument{type: TypeNumber{}, identifier: "i", value: "v"}]})x", "f(i)"},
        {"a call as an argument", R"x(CallMethod{name: "f", arguments: [CallMethod{receiver: "r", name: "g", arguments: ["a", "b"]}]})x",
         "f(r.g(a, b))"},
        {"an integer from a number", "CastToInt{expression: 2}", "2"},
        {"an integer from a name", R"x(CastToInt{expression: "x"})x", "(int) x"},
        {"no return type", "MethodType{}", ""},
        {"an empty return type", "MethodType{type: []}", ""},
        {"the null leaf as return type", "MethodType{type: NULL}", "null "},
        // Continuation lines of arguments go one step deeper than the call.
        {"a line break inside the arguments", R"x(CallMethod{name: "f", arguments: [["a", NewLine{}, "b"]]})x", "f(a\n    b)"},
    });
}

TEST(DGModuleJava, CommentsWhileComposing)
{
    // A NewLine{} node inside the content really breaks the line, and the rule adds no second
    // "//". Whoever builds such content has to supply it, as the row does with "// b"; otherwise
    // the second line would be code. A missing or empty content prints "//" without a trailing
    // space.
    expectPrinted(javaModulesRun(), {
        {"a comment", R"x(Comment{content: "Empty."})x", "// Empty.\n"},
        {"without content", R"x(["a", NewLine{}, Comment{}, "b"])x", "a\n//\nb"},
        {"with empty content", "Comment{content: []}", "//\n"},
        {"content of several pieces", R"x(Comment{content: ["a", " ", 1]})x", "// a 1f\n"},
        {"a line break in the content stays", R"x(Comment{content: ["a", NewLine{}, "// b"]})x", "// a\n// b\n"},
        {"the text is safe from javac's escapes", R"x(Comment{content: "C:\\users"})x", "// C:\\\\users\n"},
        {"as is a run that ends one piece", R"x(Comment{content: ["C:\\", "users"]})x", "// C:\\\\users\n"},
        // A section's "Empty." comment arises while composing, too.
        {"a section list without sections", "SectionList{}", "// Empty.\n"},
    });
    // What composing makes of an integer conversion.
    const ModuleRun run = javaModulesRun();
    // A number is turned into an Integer node already while composing, which is why it prints
    // without a cast. Other expressions become a Cast to TypeInteger.
    EXPECT_TRUE(DGTree::equal(run.compose(ruleTree(QStringLiteral("CastToInt{expression: 2}"))),
                              ruleTree(QStringLiteral("Integer{value: 2}"))));
    EXPECT_TRUE(DGTree::equal(run.compose(ruleTree(QStringLiteral("CastToInt{expression: \"x\"}"))),
                              ruleTree(QStringLiteral("Cast{expression: \"x\", type: TypeInteger{}}"))));
}

TEST(DGModuleJava, NodesWithoutTheirChildStay)
{
    const ModuleRun run = javaModulesRun();
    testsupport::LogCapture log;
    // A call needs its name, but may lack receiver and arguments; both kinds of construction need
    // their type. ConstructArray and JavaConstant need two children, so each is tried with one and
    // then with the other missing.
    for (const char* input : {"CallMethod{receiver: \"r\"}", "Construct{arguments: [\"a\"]}", "ConstructArray{type: \"float\"}",
                              "ConstructArray{count: 3}", "JavaConstant{name: \"NaN\"}", "JavaConstant{receiver: \"Float\"}",
                              "MultilineConstruct{lines: [[\"a\"]]}"}) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(input));
        const DGTreeRef unparsed = run.unparse(tree);
        EXPECT_TRUE(DGTree::equal(unparsed, tree)) << input << " gave " << (unparsed ? unparsed->description().toStdString() : "(none)");
    }
}

// The handlers that write a call and a construction in one step give the
// very tree the map's receiver and argument-list entries make of the
// template the call used to be, whatever the receiver and arguments.
TEST(DGModuleJava, CallsAndConstructionsAreTheTreesOfTheirTemplates)
{
    const ModuleRun run = javaModulesRun();
    // The receiver and arguments are pieces of tree text. A null pointer leaves the key out
    // altogether, which is a different case from the text NULL, a key whose value is the null
    // leaf.
    struct Case {
        const char* name;
        const char* receiver; // nullptr: no receiver key
        const char* arguments; // nullptr: no arguments key
    };
    const Case cases[] = {
        {"a receiver and arguments", R"x("paint")x", R"x(["a", 2, "b"])x"},
        {"no receiver", nullptr, R"x(["a"])x"},
        {"the null leaf as receiver", "NULL", R"x(["a"])x"},
        {"an empty receiver", "[]", R"x(["a"])x"},
        {"a receiver of empty sequences", "[[], []]", R"x(["a"])x"},
        {"a call as receiver", R"x(CallMethod{receiver: "a", name: "b"})x", "[]"},
        {"no arguments", R"x("p")x", nullptr},
        {"empty arguments", R"x("p")x", "[]"},
        {"one leaf as the arguments", R"x("p")x", R"x("x")x"},
        {"one argument node as the arguments", R"x("p")x", R"x(MethodArgument{name: "n", value: "v"})x"},
        {"argument nodes", R"x("p")x",
         R"x([MethodArgument{type: TypeNumber{}, identifier: "i"}, MethodArgument{type: TypeString{}}, MethodArgument{name: "n"}, MethodArgument{name: "m", value: 1}])x"},
        {"calls and constructions as arguments", nullptr,
         R"x([CallMethod{receiver: "r", name: "g", arguments: ["a", "b"]}, Construct{type: TypeRectangle{}, arguments: [1, 2]}])x"},
        {"a line break inside the arguments", nullptr, R"x([["a", NewLine{}, "b"]])x"},
    };
    for (const Case& c : cases) {
        // The separators belong to the pieces: the receiver ends with a comma because the name
        // follows it, and the arguments begin with one. With both absent the call is just
        // CallMethod{name: "f"}, without a stray comma.
        const QString receiver = c.receiver ? QStringLiteral("receiver: %1, ").arg(QString::fromUtf8(c.receiver)) : QString();
        const QString arguments = c.arguments ? QStringLiteral(", arguments: %1").arg(QString::fromUtf8(c.arguments)) : QString();
        const QString call = QStringLiteral("CallMethod{%1name: \"f\"%2}").arg(receiver, arguments);
        // This is the longhand form of the same call. Its two inner nodes hold one key each, so no
        // commas are needed, and a missing key leaves them empty, as in MethodArguments{}.
        // IndentBegin{} comes after "(" and IndentEnd{} after ")", which is what moves a line
        // break inside the arguments one step deeper.
        const QString callTemplate = QStringLiteral("[CallMethodReciver{%1}, \"f\", \"(\", IndentBegin{}, MethodArguments{%2}, \")\", IndentEnd{}]")
                                         .arg(c.receiver ? QStringLiteral("receiver: %1").arg(QString::fromUtf8(c.receiver)) : QString(),
                                              c.arguments ? QStringLiteral("arguments: %1").arg(QString::fromUtf8(c.arguments)) : QString());
        const DGTreeRef written = run.unparse(ruleTree(call));
        const DGTreeRef expected = run.unparse(ruleTree(callTemplate));
        // Comparing trees is stricter than comparing text: a lost IndentBegin{} would not show in
        // a call printed on one line.
        EXPECT_TRUE(DGTree::equal(written, expected)) << c.name << ": " << (written ? written->description().toStdString() : "(none)")
                                                      << " against " << (expected ? expected->description().toStdString() : "(none)");
        // The arguments piece is used again with its leading comma, since the type stands before
        // it. A construction has no receiver, so rows that differ in the receiver alone repeat the
        // same check here.
        const QString construct = QStringLiteral("Construct{type: TypePoint{}%1}").arg(arguments);
        const QString constructTemplate = QStringLiteral("[\"new\", Space{}, TypePoint{}, \"(\", IndentBegin{}, MethodArguments{%1}, \")\", IndentEnd{}]")
                                              .arg(c.arguments ? QStringLiteral("arguments: %1").arg(QString::fromUtf8(c.arguments)) : QString());
        const DGTreeRef constructed = run.unparse(ruleTree(construct));
        const DGTreeRef constructExpected = run.unparse(ruleTree(constructTemplate));
        EXPECT_TRUE(DGTree::equal(constructed, constructExpected))
            << c.name << ": " << (constructed ? constructed->description().toStdString() : "(none)") << " against "
            << (constructExpected ? constructExpected->description().toStdString() : "(none)");
    }
}

} // namespace
