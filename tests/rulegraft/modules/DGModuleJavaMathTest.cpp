// Java: Math: divisions kept in floating point, parentheses where Java's
// precedence would regroup an expression, math functions as calls on Math
// with their float casts, constants, operators and point members, printed
// exactly as Java text.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The Java modules with the general ones they print through, and the math
// modules: calls, constants, constructions and casts as the Java call and
// type modules print them.
ModuleRun javaMathRun()
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_Code_Structure"),
                                   QStringLiteral("DGModule_Java_Structure"), QStringLiteral("DGModule_Java"),
                                   QStringLiteral("DGModule_Java_Types"), QStringLiteral("DGModule_Java_Literals"),
                                   QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Java_Math")},
                                  {}, javaTestConfiguration());
}

// Used on both sides of a comparison below, where "(none)" lets a missing tree differ from an
// expected one without being read.
std::string javaMathText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Uses the lists of modules that real configurations load, not a hand-picked run, so it checks the
// module's own condition for loading: of the three targets, only 256 takes it.
TEST(DGModuleJavaMath, NameAndLoading)
{
    // Writing out the pair type on the first entry settles it for the others, which are then bare
    // braces.
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}}) {
        // Declared inside the loop, so a module found for one target cannot count for the next.
        DGModulePtr found;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target))) {
            // Looked up by class name, which differs from the readable name checked below.
            if (module->className() == u"DGModule_Java_Math")
                found = module;
        }
        EXPECT_EQ(bool(found), loads) << target;
        // For targets that do not load the module there is nothing to ask for a name. The guard
        // also covers 256, should the module be missing there.
        if (found)
            EXPECT_EQ(found->name(), QStringLiteral("Java: Math"));
    }
}

// Parentheses appear where Java's left-to-right reading would change the result. a - (b + c) needs
// them, a + b - c does not. With x = 3 and b = 1.5, x * (b % 1f) is 1.5, while x * b % 1f would be
// 4.5 % 1 = 0.5. A double negation is written -(-w), because --w is a decrement in Java.
TEST(DGModuleJavaMath, PrintedForms)
{
    // Casts follow what Math returns. sqrt, sin and pow give double, so they are cast to float;
    // abs, min and max have float versions and need no cast. round gives a whole number, and its
    // cast keeps a later division from dropping the fraction; RoundWithoutCast leaves the whole
    // number as it is.
    const ModuleRun run = javaMathRun();
    const struct {
        const char* what;
        const char* input;
        // The complete Java text, in which number leaves carry an "f". That suffix is enough to
        // make (a + b) / 2f a float division, while 2f / (float) (a + b) has its divisor cast.
        const char* printed;
    } cases[] = {
        {"sum divided by a number", R"x(Divide{left: Plus{left: "a", right: "b"}, right: 2})x", "(a + b) / 2f"},
        {"number divided by a sum", R"x(Divide{left: 2, right: Plus{left: "a", right: "b"}})x", "2f / (float) (a + b)"},
        {"a string-leaf operand keeps the division", R"x(Divide{left: "a", right: "b"})x", "a / b"},
        {"sum on the right of a difference", R"x(Minus{left: "a", right: Plus{left: "b", right: "c"}})x", "a - (b + c)"},
        {"difference on the right of a sum", R"x(Plus{left: "a", right: Minus{left: "b", right: "c"}})x", "a + b - c"},
        {"difference on the left of a difference", R"x(Minus{left: Minus{left: "a", right: "b"}, right: "c"})x", "a - b - c"},
        {"product as a divisor", R"x(Divide{left: "a", right: Multiply{left: "b", right: "c"}})x", "a / (b * c)"},
        {"quotient on the right of a product", R"x(Multiply{left: "a", right: Divide{left: "b", right: "c"}})x", "a * b / c"},
        {"and under or", R"x(Or{left: "a", right: And{left: "b", right: "c"}})x", "a || (b && c)"},
        {"or under and", R"x(And{left: Or{left: "a", right: "b"}, right: "c"})x", "(a || b) && c"},
        {"not of a comparison", R"x(Not{value: IsEqual{left: "a", right: "b"}})x", "!(a == b)"},
        {"branch under a branch", R"x(Branch{condition: "c", true: Branch{condition: "d", true: "a", false: "b"}, false: "e"})x",
         "c ? (d ? a : b) : e"},
        {"elvis as a condition", R"x(Branch{condition: Elvis{left: "p", right: "q"}, true: "a", false: "b"})x",
         "(p != null ? p : q) ? a : b"},
        {"comparisons, and, not", R"x(And{left: LessOrEqual{left: "a", right: "b"}, right: Not{value: MoreOrEqual{left: "c", right: More{left: "d", right: "e"}}}})x",
         "a <= b && !(c >= (d > e))"},
        {"not-equal and less", R"x(IsNotEqual{left: Less{left: "a", right: "b"}, right: "c"})x", "a < b != c"},
        {"fractional part", R"x(Fractional{value: "a"})x", "a % 1f"},
        {"fractional part of a sum", R"x(Fractional{value: Plus{left: "a", right: "b"}})x", "(a + b) % 1f"},
        {"fractional part as a divisor", R"x(Divide{left: "a", right: Fractional{value: "b"}})x", "a / (b % 1f)"},
        {"fractional part in a product", R"x(Multiply{left: "x", right: Fractional{value: "b"}})x", "x * (b % 1f)"},
        {"fractional part negated", R"x(UnaryMinus{value: Fractional{value: "b"}})x", "-(b % 1f)"},
        {"square root is cast", R"x(SquareRoot{value: "a"})x", "(float) Math.sqrt(a)"},
        {"absolute value is not", R"x(Absolute{value: "a"})x", "Math.abs(a)"},
        {"round is cast", R"x(Round{value: "a"})x", "(float) Math.round(a)"},
        {"round without cast", R"x(RoundWithoutCast{value: "a"})x", "Math.round(a)"},
        {"autoresizing floor and round", R"x(Plus{left: FloorAutoresizing{value: "a"}, right: RoundAutoresizing{value: "b"}})x",
         "(float) Math.floor(a) + (float) Math.round(b)"},
        {"two arguments", R"x(Minimum{first: "a", second: Maximum{first: "b", second: "c"}})x", "Math.min(a, Math.max(b, c))"},
        {"arc tangent and hypotenuse", R"x(ArcTangent{first: "y", second: Pythagoras{x: "a", y: "b"}})x",
         "(float) Math.atan2(y, (float) Math.hypot(a, b))"},
        {"binary logarithm", R"x(LogarithmBinary{value: "a"})x", "(float) Math.log(a) / (float) Math.log(2f)"},
        {"powers", R"x(Power{base: "a", exponent: PowerNatural{exponent: "b"}})x", "(float) Math.pow(a, (float) Math.exp(b))"},
        {"a cast call under a negation", R"x(UnaryMinus{value: Sine{value: "a"}})x", "-(float) Math.sin(a)"},
        {"pi and e", R"x(Plus{left: Pi{}, right: E{}})x", "(float) Math.PI + (float) Math.E"},
        {"degrees to radians", R"x(AngleInput{degrees: "d"})x", "d * (float) Math.PI / 180f"},
        {"radians to degrees", R"x(AngleOutput{radians: "r"})x", "r * 180f / (float) Math.PI"},
        {"degree factor as a divisor", R"x(Divide{left: "x", right: DegToRad{}})x", "x / ((float) Math.PI / 180f)"},
        {"radian factor as a divisor", R"x(Remainder{left: "x", right: RadToDeg{}})x", "x % (180f / (float) Math.PI)"},
        {"not-a-number leaf", "NaN{}", "Float.NaN"},
        {"infinity leaf", "Infinity{}", "Float.POSITIVE_INFINITY"},
        {"negative infinity leaf", "NegativeInfinity{}", "-Float.POSITIVE_INFINITY"},
        {"point members", R"x(Plus{left: AccessX{expression: "p"}, right: AccessY{expression: "p"}})x", "p.x + p.y"},
        {"size members", R"x(Minus{left: AccessWidth{expression: "s"}, right: AccessHeight{expression: "s"}})x", "s.x - s.y"},
        {"size of a rectangle", R"x(AccessSize{expression: "r"})x", "new PointF(r.width(), r.height())"},
        {"negation of a negation", R"x(UnaryMinus{value: UnaryMinus{value: "w"}})x", "-(-w)"},
        {"negation of a negated call", R"x(UnaryMinus{value: UnaryMinus{value: Absolute{value: "a"}}})x", "-(-Math.abs(a))"},
        {"remainder on the right of a product", R"x(Multiply{left: "x", right: Remainder{left: "a", right: 2}})x", "x * (a % 2f)"},
        {"remainder on the left of a product", R"x(Multiply{left: Remainder{left: "a", right: "b"}, right: "x"})x", "(a % b) * x"},
        {"remainder on the right of a remainder", R"x(Remainder{left: "a", right: Remainder{left: "b", right: "c"}})x", "a % (b % c)"},
    };
    // Each input is given as an unprocessed tree, so a row passes through all phases of printing.
    // For example, an angle d of 90 is printed as d * (float) Math.PI / 180f, which is about
    // 1.5708 when run.
    for (const auto& c : cases)
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.input))).toStdString(), std::string(c.printed)) << c.what;
}

// Looks at the trees between input and text, which show why a cast is printed.
TEST(DGModuleJavaMath, ComposedForms)
{
    // A sum or difference may hold whole numbers in Java: with i = 3 and j = 0, (i - j) / 2 would
    // give 1 and not 1.5. Such a division becomes DivideByFloat with its divisor under
    // CastToNumber. An operand already in Parentheses is not enclosed twice, a division by a Math
    // call stays a plain Divide, and Power without its exponent is left alone.
    const ModuleRun run = javaMathRun();
    const struct {
        const char* what;
        const char* input;
        const char* composed;
    } cases[] = {
        {"a function lacking a key stays", R"x(Power{base: "a"})x", R"x(Power{base: "a"})x"},
        {"a division of two possibly-integer operands", R"x(Divide{left: Minus{left: "i", right: "j"}, right: 2})x",
         R"x(DivideByFloat{left: Parentheses{expression: Minus{left: "i", right: "j"}}, right: CastToNumber{expression: 2}})x"},
        {"a division of an enclosed sum", R"x(Divide{left: Parentheses{expression: Plus{left: "a", right: "b"}}, right: Branch{condition: "c", true: 1, false: 2}})x",
         R"x(DivideByFloat{left: Parentheses{expression: Plus{left: "a", right: "b"}}, right: CastToNumber{expression: Parentheses{expression: Branch{condition: "c", true: 1, false: 2}}}})x"},
        {"a length over a negation", R"x(Divide{left: AccessLength{expression: "s"}, right: UnaryMinus{value: "n"}})x",
         R"x(DivideByFloat{left: AccessLength{expression: "s"}, right: CastToNumber{expression: UnaryMinus{value: "n"}}})x"},
        {"a division by a call stays", R"x(Divide{left: 1, right: Absolute{value: "a"}})x",
         R"x(Divide{left: 1, right: CallMethod{receiver: "Math", name: "abs", arguments: ["a"]}})x"},
        {"origin of a rectangle", R"x(AccessOrigin{expression: "r"})x",
         R"x(ConstructPoint{x: AccessRectangleX{expression: "r"}, y: AccessRectangleY{expression: "r"}})x"},
    };
    // The descriptions are compared as text, so a failure shows both trees in full without a
    // message of its own.
    for (const auto& c : cases)
        EXPECT_EQ(javaMathText(run.compose(ruleTree(QString::fromUtf8(c.input)))),
                  javaMathText(ruleTree(QString::fromUtf8(c.composed))))
            << c.what;
}

} // namespace
