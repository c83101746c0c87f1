// Random expression trees: printing and parsing again gives the same tree and
// value; arithmetic and built-ins agree with C compiled by gcc; and the
// scanner and parser survive arbitrary text.
#include "FakeContext.h"
#include "platform/NumberFormat.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using kxtest::FakeContext;
using platform::Value;

namespace {

// Precedence levels of printed forms, loosest first.
enum Level { Conditional = 1, Or, And, Comparison, Sum, Term, Prefix, Suffix, Primary };

// Gives the level at which print() treats a node; a higher number binds tighter. Variables,
// constants, literals and calls fall to Primary and so never need parentheses. For number literals
// this rests on Generator making no negative ones, since a leading minus would belong to Prefix.
int levelOf(const KXNode& n)
{
    switch (n.nodeTag()) {
    case KXTagConditional: return Conditional;
    case KXTagOr: return Or;
    case KXTagAnd: return And;
    case KXTagEqual:
    case KXTagNotEqual:
    case KXTagLess:
    case KXTagLessOrEqual:
    case KXTagGreater:
    case KXTagGreaterOrEqual: return Comparison;
    case KXTagPlus:
    case KXTagMinus: return Sum;
    case KXTagMultiply:
    case KXTagDivide:
    case KXTagRemainder: return Term;
    case KXTagNegation:
    case KXTagNot: return Prefix;
    case KXTagOrigin:
    case KXTagSize:
    case KXTagX:
    case KXTagY:
    case KXTagWidth:
    case KXTagHeight:
    case KXTagLength: return Suffix;
    default: return Primary;
    }
}

// Gives an empty string for a tag without an infix or suffix spelling. print() handles such tags,
// negation and the conditional among them, before it asks for operator text.
QString operatorText(int tag)
{
    switch (tag) {
    case KXTagPlus: return QStringLiteral("+");
    case KXTagMinus: return QStringLiteral("-");
    case KXTagMultiply: return QStringLiteral("*");
    case KXTagDivide: return QStringLiteral("/");
    case KXTagRemainder: return QStringLiteral("%");
    case KXTagEqual: return QStringLiteral("==");
    case KXTagNotEqual: return QStringLiteral("!=");
    case KXTagLess: return QStringLiteral("<");
    case KXTagLessOrEqual: return QStringLiteral("<=");
    case KXTagGreater: return QStringLiteral(">");
    case KXTagGreaterOrEqual: return QStringLiteral(">=");
    case KXTagAnd: return QStringLiteral("&&");
    case KXTagOr: return QStringLiteral("||");
    case KXTagOrigin: return QStringLiteral(".origin");
    case KXTagSize: return QStringLiteral(".size");
    case KXTagX: return QStringLiteral(".x");
    case KXTagY: return QStringLiteral(".y");
    case KXTagWidth: return QStringLiteral(".width");
    case KXTagHeight: return QStringLiteral(".height");
    case KXTagLength: return QStringLiteral(".length");
    default: return QString();
    }
}

// Expression text with the fewest parentheses that keep the tree; literals
// through the language's own value literals.
QString print(const KXNode& n, std::mt19937& random)
{
    // Drawn once per node, so a quarter of the nodes print without blanks around their operator. A
    // minus before a negation then reads as "--", which must still scan as two operators.
    const QString space = random() % 4 == 0 ? QString() : QStringLiteral(" ");
    // Adds parentheses where the tree needs them and, one time in ten, where it does not. The
    // extra ones leave the tree unchanged because the parser makes no node for parentheses.
    const auto wrap = [&](const KXNode& child, bool needed) {
        const QString text = print(child, random);
        return needed || random() % 10 == 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
    };
    // Both are null for a leaf, so they may be dereferenced only in cases whose tag has that many
    // subnodes.
    const KXNode* a = n.subnodeAtIndex(0).get();
    const KXNode* b = n.subnodeAtIndex(1).get();
    switch (n.nodeTag()) {
    case KXTagVariable:
    case KXTagConstant:
    case KXTagFunctionName: return n.name();
    case KXTagReal: return KXNode::expressionForType(KXTypeNumber, n.value());
    case KXTagString: return KXNode::expressionForType(KXTypeString, n.value());
    case KXTagFunctionCall: {
        QStringList arguments;
        // Starts at 1 because subnode 0 is the function name. Arguments stand between commas and
        // need no parentheses, not even around a conditional.
        for (size_t i = 1; i < n.subnodes().size(); ++i)
            arguments.append(print(*n.subnodes()[i], random));
        return a->name() + QLatin1Char('(') + arguments.join(QLatin1Char(',') + space) + QLatin1Char(')');
    }
    case KXTagConditional:
        // Only the condition can need parentheses. A conditional there would regroup without them:
        // "a ? b : c ? d : e" reads as a conditional in the last branch. The two branches accept
        // any expression as it stands.
        return wrap(*a, levelOf(*a) <= Conditional) + space + QLatin1Char('?') + space + print(*b, random) + space
            + QLatin1Char(':') + space + print(*n.subnodeAtIndex(2), random);
    // Another prefix operator or a suffix may follow the minus directly, as in "--2" and "-p.x". A
    // sum or product needs parentheses, or the minus would take only its first operand.
    case KXTagNegation: return QLatin1Char('-') + wrap(*a, levelOf(*a) < Prefix);
    case KXTagNot: return QLatin1Char('!') + wrap(*a, levelOf(*a) < Prefix);
    default: break;
    }
    const int level = levelOf(n);
    // A prefix operator below an accessor gets parentheses, since "-p.x" negates the x of p.
    if (level == Suffix)
        return wrap(*a, levelOf(*a) < Suffix) + operatorText(n.nodeTag());
    // Binary operators group from the left, so an operand of equal level needs parentheses only on
    // the right: (1 - 2) - 3 prints as "1 - 2 - 3", while 1 - (2 - 3) keeps its parentheses.
    return wrap(*a, levelOf(*a) < level) + space + operatorText(n.nodeTag()) + space + wrap(*b, levelOf(*b) <= level);
}

// Typed random trees over a fixed set of variables.
class Generator {
public:
    // With numbersOnly set, trees hold just numbers and booleans and use no variables. They can
    // then be evaluated without a context and written as C expressions.
    explicit Generator(unsigned seed, bool numbersOnly = false) : random(seed), m_numbersOnly(numbersOnly) {}

    // Makes a tree whose value has the given type; a type not listed here is treated as a size.
    // The depth is a budget: nested calls get one less, and at zero or below a leaf is returned,
    // which ends the recursion. Branches may also stop early at random.
    KXNodePtr make(int type, int depth)
    {
        switch (type) {
        case KXTypeNumber: return number(depth);
        case KXTypeBoolean: return boolean(depth);
        case KXTypeString: return string(depth);
        case KXTypePoint: return geometry(KXTypePoint, depth);
        case KXTypeRect: return geometry(KXTypeRect, depth);
        default: return geometry(KXTypeSize, depth);
        }
    }

    std::mt19937 random;

private:
    static KXNodePtr node(int tag, std::vector<KXNodePtr> subnodes = {}, Value value = {})
    {
        return KXNode::nodeWithTag(tag, std::move(value), std::move(subnodes));
    }
    static KXNodePtr call(const char* name, std::vector<KXNodePtr> arguments)
    {
        // The function name must come first, because the parser, print() and cText() all take
        // subnode 0 for the name and the rest for arguments.
        arguments.insert(arguments.begin(), node(KXTagFunctionName, {}, QString::fromLatin1(name)));
        return node(KXTagFunctionCall, std::move(arguments));
    }
    // Draws from 0 to n - 1; n must be above zero. Callers pass table sizes and case counts as
    // plain numbers, so a table or switch that grows or shrinks needs its bound changed too.
    int pick(int n) { return int(random() % unsigned(n)); }

    KXNodePtr literal()
    {
        // The zero makes division by zero and the logarithm of zero turn up, so infinities and NaN
        // reach the comparisons in the tests.
        static const double samples[] = {0, 1, 2, 3, 0.5, 10, 90, 180, 0.25, 1.5, 7, 45, 100, 0.1, 1e-5, 12345.6789};
        if (pick(3) == 0)
            return node(KXTagReal, {}, samples[pick(16)]);
        // Up to 5 fraction digits, as printed literals carry.
        const double v = double(random() % 100000000) / std::pow(10.0, pick(6));
        // For example, a draw of 12345678 with a divisor of 10 to the 5th gives 123.45678.
        return node(KXTagReal, {}, v);
    }

    KXNodePtr number(int depth)
    {
        if (depth <= 0 || pick(5) == 0) {
            // Outcome 4 is PI, 5 the variable n and the others literals. The smaller bound of 5 is
            // what keeps the variable out of trees made with numbersOnly.
            const int k = pick(m_numbersOnly ? 5 : 7);
            if (k == 5)
                return node(KXTagVariable, {}, QStringLiteral("n"));
            return k == 4 ? node(KXTagConstant, {}, QStringLiteral("PI")) : literal();
        }
        static const char* unary[] = {"floor", "ceil", "round", "frac", "sin", "cos", "tan", "sqrt", "abs", "asin",
                                      "acos", "log", "log2", "log10"};
        static const char* binary[] = {"min", "max", "atan2", "pow"};
        static const int operators[] = {KXTagPlus, KXTagMinus, KXTagMultiply, KXTagDivide, KXTagRemainder};
        // Cases 6 and 7 go through strings or geometry, so the bound of 6 leaves them out for
        // numbersOnly. Operators own two cases and come up twice as often as each other form.
        switch (pick(m_numbersOnly ? 6 : 8)) {
        case 0:
        case 1: return node(operators[pick(5)], {number(depth - 1), number(depth - 1)});
        case 2: return node(KXTagNegation, {number(depth - 1)});
        case 3: return call(unary[pick(14)], {number(depth - 1)});
        case 4: return call(binary[pick(4)], {number(depth - 1), number(depth - 1)});
        case 5: return node(KXTagConditional, {boolean(depth - 1), number(depth - 1), number(depth - 1)});
        case 6: {
            // Pairs an accessor with the type of its operand. A rectangle is read directly through
            // .y and .height here, without going through .origin or .size.
            static const int members[][2] = {{KXTagX, KXTypePoint}, {KXTagY, KXTypeRect}, {KXTagWidth, KXTypeSize},
                                             {KXTagHeight, KXTypeRect}, {KXTagLength, KXTypeString}};
            const auto& m = members[pick(5)];
            return node(m[0], {make(m[1], depth - 1)});
        }
        default: return node(KXTagLength, {call("stringFromNumber", {number(depth - 1)})});
        }
    }

    KXNodePtr boolean(int depth)
    {
        if (depth <= 0 || pick(5) == 0) {
            static const char* names[] = {"true", "false", "YES", "NO", "yes", "no"};
            if (!m_numbersOnly && pick(4) == 0)
                return node(KXTagVariable, {}, QStringLiteral("flag"));
            return node(KXTagConstant, {}, QString::fromLatin1(names[pick(6)]));
        }
        static const int comparisons[] = {KXTagLess, KXTagLessOrEqual, KXTagGreater, KXTagGreaterOrEqual, KXTagEqual,
                                          KXTagNotEqual};
        // The last case compares strings or points and is out of reach with numbersOnly.
        switch (pick(m_numbersOnly ? 4 : 5)) {
        case 0: return node(comparisons[pick(6)], {number(depth - 1), number(depth - 1)});
        case 1: return node(pick(2) ? KXTagAnd : KXTagOr, {boolean(depth - 1), boolean(depth - 1)});
        case 2: return node(KXTagNot, {boolean(depth - 1)});
        case 3: return node(KXTagConditional, {boolean(depth - 1), boolean(depth - 1), boolean(depth - 1)});
        default: {
            // The type is drawn once, so both sides of the comparison have the same one. Strings
            // and points are generated with == and != only.
            const int type = pick(2) ? KXTypeString : KXTypePoint;
            return node(pick(2) ? KXTagEqual : KXTagNotEqual, {make(type, depth - 1), make(type, depth - 1)});
        }
        }
    }

    KXNodePtr string(int depth)
    {
        if (depth <= 0 || pick(4) == 0) {
            // Chosen to strain the quoting of literals: no characters at all, either kind of
            // quote, text that looks like a comment, and a letter outside ASCII, for which the
            // table must be read as UTF-8.
            static const char* samples[] = {"", "a", "Don't", "say \"hi\"", "x y", "/* not a comment */", "é"};
            if (pick(4) == 0)
                return node(KXTagVariable, {}, QStringLiteral("s"));
            return node(KXTagString, {}, QString::fromUtf8(samples[pick(7)]));
        }
        switch (pick(3)) {
        case 0: return node(KXTagPlus, {string(depth - 1), string(depth - 1)});
        case 1: return call("stringFromNumber", {number(depth - 1)});
        default: return node(KXTagConditional, {boolean(depth - 1), string(depth - 1), string(depth - 1)});
        }
    }

    KXNodePtr geometry(int type, int depth)
    {
        if (depth <= 0 || pick(4) == 0) {
            // These names must be present in makeContext() with the same types, or the generated
            // tree fails its checks.
            return node(KXTagVariable, {}, type == KXTypePoint ? QStringLiteral("p") : type == KXTypeRect ? QStringLiteral("r")
                                                                                                           : QStringLiteral("z"));
        }
        if (pick(4) == 0)
            return node(KXTagConditional, {boolean(depth - 1), make(type, depth - 1), make(type, depth - 1)});
        if (type == KXTypePoint)
            return pick(2) ? call("makePoint", {number(depth - 1), number(depth - 1)}) : node(KXTagOrigin, {geometry(KXTypeRect, depth - 1)});
        if (type == KXTypeSize)
            return pick(2) ? call("makeSize", {number(depth - 1), number(depth - 1)}) : node(KXTagSize, {geometry(KXTypeRect, depth - 1)});
        // No accessor used here yields a rectangle, so besides a variable or conditional only
        // makeRect remains, whereas points and sizes can also be taken out of a rectangle.
        return call("makeRect", {number(depth - 1), number(depth - 1), number(depth - 1), number(depth - 1)});
    }

    bool m_numbersOnly;
};

// Equality for test results, in which NaN equals NaN. The plain == on doubles would report a
// mismatch whenever both sides correctly give NaN.
bool sameValue(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber() && std::isnan(a.toDouble()) && std::isnan(b.toDouble()))
        return true;
    if (a.type() == Value::Type::Point || a.type() == Value::Type::Rect || a.type() == Value::Type::Size) {
        // Compare field by field, NaN-aware.
        const auto fields = [](const Value& v) {
            const platform::Rect r = v.toRect();
            const platform::Point p = v.toPoint();
            const platform::Size s = v.toSize();
            return std::vector<double>{r.origin.x, r.origin.y, r.size.width, r.size.height, p.x, p.y, s.width, s.height};
        };
        const auto fa = fields(a);
        const auto fb = fields(b);
        for (size_t i = 0; i < fa.size(); ++i) {
            // The == accepts equal infinities, and also 0 against -0; only NaN needs the second
            // test.
            if (!(fa[i] == fb[i] || (std::isnan(fa[i]) && std::isnan(fb[i]))))
                return false;
        }
        // The numbers alone do not settle it, since values of two different types could yield the
        // same ones.
        return a.type() == b.type();
    }
    return a.isEqual(b) || (a.isNull() && b.isNull());
}

// Defines the variables that Generator writes into its trees: n, flag, s, p, r and z. Names and
// types have to be kept in step with it.
FakeContext makeContext()
{
    FakeContext context;
    context.variables[QStringLiteral("n")] = {KXTypeNumber, Value(2.5)};
    context.variables[QStringLiteral("flag")] = {KXTypeBoolean, Value(true)};
    context.variables[QStringLiteral("s")] = {KXTypeString, Value(QStringLiteral("it's"))};
    context.variables[QStringLiteral("p")] = {KXTypePoint, Value(platform::Point{3, -4})};
    context.variables[QStringLiteral("r")] = {KXTypeRect, Value(platform::Rect(1, 2, 30, 40))};
    context.variables[QStringLiteral("z")] = {KXTypeSize, Value(platform::Size{5, 6})};
    return context;
}

TEST(KXProperty, PrintingThenParsingGivesTheSameTreeAndValue)
{
    FakeContext context = makeContext();
    Generator generator(20261213);
    // Printing has its own random stream, so a change to print() that draws more or fewer numbers
    // leaves the generated trees as they were.
    std::mt19937 printRandom(7);
    const int types[] = {KXTypeNumber, KXTypeBoolean, KXTypeString, KXTypePoint, KXTypeRect, KXTypeSize};
    for (int i = 0; i < 1500; ++i) {
        const int type = types[i % 6];
        const KXNodePtr tree = generator.make(type, 1 + i % 6);
        // The tree is checked before it is printed, so that a later failure points to printing,
        // scanning or parsing and not to a badly built tree.
        ASSERT_FALSE(tree->checkStructureInContext(&context));
        ASSERT_FALSE(tree->checkTypesInContext(&context)) << tree->description().toStdString();
        const QString text = print(*tree, printRandom);
        const auto parsed = kxtest::compile(text, &context);
        // The streamed text is evaluated only when the assertion fails, so parsed.error is read
        // only when there is no node.
        ASSERT_TRUE(parsed.node) << text.toStdString() << ": " << parsed.error->message().toStdString();
        // The generated tree never came from text, so this equivalence cannot depend on positions.
        EXPECT_TRUE(parsed.node->isEquivalentTo(*tree)) << text.toStdString() << "\n"
                                                        << tree->description().toStdString() << "\n"
                                                        << parsed.node->description().toStdString();
        EXPECT_EQ(parsed.node->typeInContext(&context), type) << text.toStdString();
        EXPECT_TRUE(sameValue(parsed.node->evaluateInContext(&context), tree->evaluateInContext(&context)))
            << text.toStdString();
    }
}

// ---- independent check against C compiled by gcc ----

QString cText(const KXNode& n)
{
    // Writes the tree as C with parentheses around each operator, so C's own precedence plays no
    // part. That matters for comparisons: C puts == below <, while this language keeps them on one
    // level. The text comes from the generated tree and not from the printed expression, which
    // makes a parsing mistake show up as a different value.
    const auto sub = [&](size_t i) { return cText(*n.subnodes()[i]); };
    const auto bin = [&](const char* op) { return QStringLiteral("(%1 %2 %3)").arg(sub(0), QLatin1String(op), sub(1)); };
    switch (n.nodeTag()) {
    case KXTagReal: {
        // A C double literal (never an integer, whose division truncates).
        QString text = platform::formatRoundTrip(n.value().toDouble());
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    case KXTagConstant: {
        const QString name = n.name();
        // The language's PI has ten decimals, unlike PI_D in the C program, which serves to
        // convert degrees. Since results are compared exactly, the two must not be swapped.
        if (name == QLatin1String("PI"))
            return QStringLiteral("3.1415926535");
        return name == QLatin1String("true") || name == QLatin1String("YES") || name == QLatin1String("yes")
            ? QStringLiteral("1")
            : QStringLiteral("0");
    }
    case KXTagPlus: return bin("+");
    case KXTagMinus: return bin("-");
    case KXTagMultiply: return bin("*");
    case KXTagDivide: return bin("/");
    // C has % for integers only. With fmod the result takes the sign of the left operand, so -7
    // and 3 give -1.
    case KXTagRemainder: return QStringLiteral("fmod(%1, %2)").arg(sub(0), sub(1));
    // The parentheses keep a doubled negation from turning into C's decrement operator.
    case KXTagNegation: return QStringLiteral("(-%1)").arg(sub(0));
    case KXTagEqual: return bin("==");
    case KXTagNotEqual: return bin("!=");
    case KXTagLess: return bin("<");
    case KXTagLessOrEqual: return bin("<=");
    case KXTagGreater: return bin(">");
    case KXTagGreaterOrEqual: return bin(">=");
    case KXTagAnd: return bin("&&");
    case KXTagOr: return bin("||");
    case KXTagNot: return QStringLiteral("(!%1)").arg(sub(0));
    case KXTagConditional: return QStringLiteral("(%1 ? %2 : %3)").arg(sub(0), sub(1), sub(2));
    case KXTagFunctionCall: {
        const QString name = n.subnodes()[0]->name();
        QStringList args;
        for (size_t i = 1; i < n.subnodes().size(); ++i)
            args.append(sub(i));
        // These functions have the same name and meaning in C. A one-argument function added to
        // Generator needs a branch here or below; otherwise it reaches the last return, which
        // reads a second argument.
        static const QStringList same = {QStringLiteral("floor"), QStringLiteral("ceil"), QStringLiteral("round"),
                                         QStringLiteral("sqrt"), QStringLiteral("pow"), QStringLiteral("log"),
                                         QStringLiteral("log2"), QStringLiteral("log10")};
        if (same.contains(name))
            return name + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
        // C's abs takes an int and would turn -2.5 into 2.
        if (name == QLatin1String("abs"))
            return QStringLiteral("fabs(%1)").arg(args[0]);
        // The fraction keeps the sign: -2.5 gives -0.5, where subtracting the floor would give
        // 0.5.
        if (name == QLatin1String("frac"))
            return QStringLiteral("fmod(%1, 1.0)").arg(args[0]);
        // Angles are in degrees, so sin(90) is computed as the sine of half PI_D. The order,
        // division before multiplication, affects the rounding and therefore the exact comparison.
        if (name == QLatin1String("sin") || name == QLatin1String("cos") || name == QLatin1String("tan"))
            return QStringLiteral("%1(%2 / 180 * PI_D)").arg(name, args[0]);
        if (name == QLatin1String("asin") || name == QLatin1String("acos"))
            return QStringLiteral("(%1(%2) * 180 / PI_D)").arg(name, args[0]);
        if (name == QLatin1String("atan2"))
            return QStringLiteral("(atan2(%1, %2) * 180 / PI_D)").arg(args[0], args[1]);
        // min and max: the C library's fmin and fmax, not a copy of the
        // evaluator's rule (lib_min and lib_max only note a NaN argument).
        return QStringLiteral("lib_%1(%2, %3)").arg(name, args[0], args[1]);
    }
    // Reached only by tags that a generator with numbersOnly does not produce.
    default: return QStringLiteral("NAN");
    }
}

TEST(KXProperty, AgreesWithCompiledC)
{
    DL_REQUIRE_PROGRAM("gcc");
    Generator generator(424242, true);
    std::mt19937 printRandom(11);
    std::vector<KXNodePtr> trees;
    std::vector<double> ours;
    // The program prints one line per expression, in the order of the vector ours. C evaluates the
    // argument before it enters put(), so the flag there covers just that expression and is
    // cleared for the next. Seventeen significant digits are enough to read back the same double.
    QString program = QStringLiteral(
        "#include <math.h>\n#include <stdio.h>\n"
        "static const double PI_D = 3.14159265358979323846;\n"
        // The language defines min(a, b) as a when a < b, else b (max alike),
        // which differs from fmin and fmax only for a NaN argument: there C
        // has no answer of its own and the case is left out.
        "static int nan_argument = 0;\n"
        "static double lib_min(double a, double b) { nan_argument |= isnan(a) || isnan(b); return fmin(a, b); }\n"
        "static double lib_max(double a, double b) { nan_argument |= isnan(a) || isnan(b); return fmax(a, b); }\n"
        "static void put(double v) {\n"
        "    if (nan_argument) puts(\"skip\"); else if (isnan(v)) puts(\"nan\"); else printf(\"%.17g\\n\", v);\n"
        "    nan_argument = 0;\n"
        "}\n"
        "int main(void) {\n");
    for (int i = 0; i < 600; ++i) {
        const KXNodePtr tree = generator.make(KXTypeNumber, 1 + i % 5);
        // Evaluate the text as the user would write it.
        const QString text = print(*tree, printRandom);
        const auto parsed = kxtest::compile(text, nullptr);
        ASSERT_TRUE(parsed.node) << text.toStdString() << ": " << parsed.error->message().toStdString();
        // The value comes from the parsed text, while the C line below is built from the generated
        // tree. A mismatch can thus stem from printing, scanning, parsing or evaluating.
        ours.push_back(parsed.node->evaluateInContext(nullptr).toDouble());
        trees.push_back(tree);
        program += QStringLiteral("    put(%1);\n").arg(cText(*tree));
    }
    program += QStringLiteral("    return 0;\n}\n");
    const QString source = testsupport::outputPath(QStringLiteral("expressions/oracle.c"));
    const QString binary = testsupport::outputPath(QStringLiteral("expressions/oracle"));
    {
        // The block ends the life of the file object, which flushes and closes it before gcc reads
        // the source.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(program.toUtf8());
    }
    // No constant folding of library calls and no fused multiply-add, so C
    // computes exactly what the evaluator does.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("gcc"),
                                      {QStringLiteral("-O0"), QStringLiteral("-fno-builtin"),
                                       QStringLiteral("-ffp-contract=off"), QStringLiteral("-o"), binary, source,
                                       QStringLiteral("-lm")}),
              0);
    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(binary, {}, &output), 0);
    // Without trimming, the final newline would add an empty entry and the count below would be
    // off by one.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), ours.size());
    int mismatches = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const QString line = QString::fromLatin1(lines[qsizetype(i)]);
        // A skipped case still fills its line, so line i keeps matching ours[i].
        if (line == QLatin1String("skip"))
            continue;
        const double expected = line == QLatin1String("nan") ? std::nan("") : platform::parseDouble(line);
        // No tolerance is allowed: the doubles must be equal, or both NaN.
        const bool same = (std::isnan(expected) && std::isnan(ours[i])) || expected == ours[i];
        // Every mismatch is counted, but only the first five are written out in full.
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << cText(*trees[i]).toStdString() << "\n  C: " << line.toStdString()
                          << "\n  ours: " << platform::formatRoundTrip(ours[i]).toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

// ---- fuzzing the scanner and parser ----

TEST(KXProperty, ArbitraryTextNeverBreaksTheCompiler)
{
    // Adds a function to the usual variables, so that "f(" from the word list can grow into a
    // valid call with a number and a string.
    FakeContext context = makeContext();
    context.functions[QStringLiteral("f")] = {{KXTypeNumber, KXTypeString}, KXTypeNumber,
                                              [](const platform::ValueArray&) { return Value(1.0); }};
    std::mt19937 random(99);
    Generator generator(5);
    std::mt19937 printRandom(3);
    // Besides the characters of the language this holds a zero character and UTF-16 surrogate
    // halves, which random picks can leave unpaired.
    const QString alphabet = QStringLiteral("0123456789.,;+-*/%()?!:=<>&|'\" \t\nxyzabnprsf_.#\\\fé") + QChar(0)
        + QChar(0xD83D) + QChar(0xDE00) + QChar(0xDC00);
    static const char* words[] = {"max(", "min", "makeRect(", ".origin", ".x", ".length", "PI", "MISSING_COLOR",
                                  "true", "?", ":", "/*", "*/", "//", "stringFromNumber(", "f(", "1e5", "0.", "00"};
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // Even rounds string together random pieces, which mostly test how errors are handled. Odd
        // rounds damage a valid expression slightly, so more of the texts get past the parser to
        // the checks and the evaluation.
        if (i % 2 == 0) {
            const int length = int(random() % 40);
            for (int k = 0; k < length; ++k) {
                if (random() % 5 == 0)
                    text += QString::fromLatin1(words[random() % std::size(words)]);
                else
                    text += alphabet[qsizetype(random() % unsigned(alphabet.size()))];
            }
        } else {
            // A valid expression with a few random edits.
            text = print(*generator.make(KXTypeNumber + int(random() % 5), 3), printRandom);
            const int edits = 1 + int(random() % 3);
            // A removal can leave the text empty, and the next line would then take a remainder by
            // zero.
            for (int k = 0; k < edits && !text.isEmpty(); ++k) {
                const qsizetype at = qsizetype(random() % unsigned(text.size()));
                switch (random() % 3) {
                case 0: text.remove(at, 1); break;
                case 1: text.insert(at, alphabet[qsizetype(random() % unsigned(alphabet.size()))]); break;
                default: text[at] = alphabet[qsizetype(random() % unsigned(alphabet.size()))]; break;
                }
            }
        }
        // Drawn once per text, so both scans below run with the same setting.
        const bool comma = random() % 4 == 0;
        // Lenient scan with comments (syntax colouring).
        const auto lenient = KXScanner::scanCode(text, 1, true, comma, nullptr);
        if (lenient) {
            ASSERT_FALSE(lenient->empty());
            EXPECT_EQ(lenient->back().kind(), KXTokenEnd);
            // Neither the result nor the error matters here; the parser only has to return from a
            // token list that may contain comments.
            KXError ignored;
            KXParser::parseTokens(*lenient, &ignored);
        }
        KXError error;
        const auto tokens = KXScanner::scanCode(text, 1, false, comma, &error);
        if (!tokens) {
            EXPECT_FALSE(error.message().isEmpty());
            EXPECT_GE(error.position().location, 0);
            EXPECT_LE(error.position().location, text.size() + 2);
            continue;
        }
        const KXNodePtr root = KXParser::parseTokens(*tokens, &error);
        if (!root) {
            EXPECT_FALSE(error.message().isEmpty()) << text.toStdString();
            // The end of the input is placed at the text's length plus one with length 1, so an
            // error there ends at the length plus two: for an empty text the place is {1, 1} and
            // its end is 2.
            EXPECT_LE(error.position().end(), text.size() + 2) << text.toStdString();
            continue;
        }
        // The results of this and the next calls are dropped. They must merely cope with any tree
        // the parser accepts, including those with unknown names or wrong types.
        root->description();
        QStringList names;
        std::vector<KXTypeSet> sets;
        root->inferFreeVariableIdentifiers(&names, &sets, &context);
        root->allVariablesAndExternalFunctions();
        // Only trees that pass both checks are evaluated; the type check runs only after the
        // structure was accepted.
        if (root->checkStructureInContext(&context) || root->checkTypesInContext(&context))
            continue;
        const int type = root->typeInContext(&context);
        const Value value = root->evaluateInContext(&context);
        const QString literal = KXNode::expressionForType(type, value);
        // A null literal means that the value has no literal form and there is nothing to compile.
        // Any other literal must be a valid expression in itself, except for colours, which are
        // left out.
        if (!literal.isNull() && type != KXTypeColor) {
            EXPECT_TRUE(kxtest::compile(literal, &context).node) << literal.toStdString();
        }
    }
}

} // namespace
