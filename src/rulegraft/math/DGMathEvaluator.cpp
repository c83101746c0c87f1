/*
 * Rewrites expression trees with a list of pattern rules: operators over number or boolean leaves
 * are folded into one leaf, and neutral operands, doubled signs and needless wrappers are dropped.
 * The constructor fills the rule list first and then makes the rewriter from it, and evaluation is
 * one pass of a tree through that rewriter. The options are consulted only while the rules are
 * being built, so they decide which rules exist, not how a rule behaves. Two further builders
 * return rules for integer division and for brackets without adding them to the list, and the
 * check functions at the end make conditions over a rule's bindings.
 */
#include "rulegraft/math/DGMathEvaluator.h"

#include <cmath>
#include <mutex>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

namespace {

struct DGMathKeys {
    // The last two branch names differ from their strings because true and false are reserved
    // words in C++.
    DGKey value{"value"}, left{"left"}, right{"right"}, first{"first"}, second{"second"}, x{"x"}, y{"y"},
        base{"base"}, exponent{"exponent"}, radians{"radians"}, degrees{"degrees"}, condition{"condition"},
        whenTrue{"true"}, whenFalse{"false"}, expression{"expression"};
};

const DGMathKeys& dgMathKeys()
{
    // Handlers made further down capture this object by reference and run long after the function
    // that built them has returned, so it has to stay static; a local copy of the keys would leave
    // them dangling.
    static const DGMathKeys keys;
    return keys;
}

DGTreeRef dgMathNode(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(DGNode_classForType(type), entries);
}

// Stands in a pattern for a number leaf. The folding handlers call asNumber() on a matched child
// and use the result without a null test, so they depend on this marker being in their pattern.
DGTreeRef dgMathNumberMarker() { return DGMetaTree(DGTreeClass::Number()); }
DGTreeRef dgMathBooleanMarker() { return DGMetaTree(DGTreeClass::Boolean()); }
DGTreeRef dgMathEither(std::initializer_list<DGTreeRef> options) { return DGPattern::patternMatchingOneOfPatterns(options); }

// The number leaf of the block's result on the grid, with `attributes`.
DGTreeRef dgMathFolded(double value, DGNumberAttributes attributes)
{
    return DGNumber::createWithReal(value)->numberWithAttributes(attributes);
}

} // namespace

// ---- evaluator ----------------------------------------------------------------------

std::shared_ptr<DGMathEvaluator> DGMathEvaluator::evaluatorWithOptions(std::uint64_t options)
{
    return std::make_shared<DGMathEvaluator>(options);
}

DGMathEvaluator::DGMathEvaluator(std::uint64_t options) : m_options(options)
{
    // The order matters twice: the options must already be stored because the builders ask for
    // them, and the rules must be in the list before the rewriter is created from it.
    buildRules();
    m_rewriter = DGRewriter::rewriterWithRules(m_rules);
}

const std::shared_ptr<DGMathEvaluator>& DGMathEvaluator::sharedKeepingProducts()
{
    // Never destroyed: trees released at exit would meet the per-thread
    // release lists already gone.
    static std::once_flag once;
    static const std::shared_ptr<DGMathEvaluator>* shared = nullptr;
    std::call_once(once, [] {
        shared = new std::shared_ptr<DGMathEvaluator>(evaluatorWithOptions(DGMathEvaluatorOptionKeepProducts));
    });
    // call_once returns only when the first caller has finished the construction, so concurrent
    // callers wait and the pointer is set by the time it is read here.
    return *shared;
}

DGTreeRef DGMathEvaluator::evaluate(const DGTree* tree) const
{
    // A null tree gives null back and does not reach the rewriter.
    if (!tree)
        return nullptr;
    return m_rewriter->transformTree(tree);
}

// Appends, so the list keeps the order in which the builders add their rules; a null rule is
// dropped.
void DGMathEvaluator::addRule(DGRulePtr rule)
{
    if (rule)
        m_rules.append(std::move(rule));
}

// Wraps a handler that wants a node into a rule block that gets any tree. The new rule is
// labelled, added to this evaluator's list and also returned to the caller.
DGRulePtr DGMathEvaluator::matchHandle(DGTreeRef pattern, NodeHandler handler, const QString& label)
{
    DGRulePtr rule = DGRule::matchWithBlock(
        std::move(pattern), [handler = std::move(handler)](const DGTree* tree, DGRuleBindingsPtr&) -> DGTreeRef {
            const DGNode* node = tree->asNode();
            // A match that is not a node, or an empty handler, gives the same tree back, so the
            // rule then changes nothing.
            if (!node || !handler)
                return DGTreeRef::retain(tree);
            return DGConvertToTree(handler(node));
        });
    rule->label(QStringLiteral("Math: ") + label);
    addRule(rule);
    return rule;
}

DGRulePtr DGMathEvaluator::matchReplace(DGTreeRef pattern, DGTreeRef replacement, const QString& label)
{
    DGRulePtr rule = DGRule::matchReplace(std::move(pattern), std::move(replacement));
    rule->label(QStringLiteral("Math: ") + label);
    addRule(rule);
    return rule;
}

// Folds a node with one operand, but only when the operand is already a number leaf: -(3) becomes
// the leaf -3, while -(width) does not match. The result takes over the operand's number
// attributes.
DGRulePtr DGMathEvaluator::matchNodeSingleKey(QStringView type, DGKey key, UnaryBlock block, const QString& label)
{
    return matchHandle(dgMathNode(type, {{key, dgMathNumberMarker()}}),
                       [key, block = std::move(block)](const DGNode* node) -> DGTreeRef {
                           const DGNumber* operand = node->child(key)->asNumber();
                           return dgMathFolded(block(operand->value()), operand->attributes());
                       },
                       label);
}

// The form for two operands; both must be number leaves, so 2 + 3 becomes 5 and width + 3 is left
// for the simplification rules. The operands may carry different attributes, which are merged for
// the result.
DGRulePtr DGMathEvaluator::matchNodeFirstKeySecondKey(QStringView type, DGKey firstKey, DGKey secondKey,
                                                      BinaryBlock block, const QString& label)
{
    return matchHandle(dgMathNode(type, {{firstKey, dgMathNumberMarker()}, {secondKey, dgMathNumberMarker()}}),
                       [firstKey, secondKey, block = std::move(block)](const DGNode* node) -> DGTreeRef {
                           const DGNumber* a = node->child(firstKey)->asNumber();
                           const DGNumber* b = node->child(secondKey)->asNumber();
                           return dgMathFolded(block(a->value(), b->value()),
                                           DGNumber::mergeAttributes(a->attributes(), b->attributes()));
                       },
                       label);
}

void DGMathEvaluator::buildRules()
{
    buildEvaluationRules();
    buildSimplificationRules();
    const DGTreeRef exp = DGPattern::bindingNamed(QStringLiteral("exp"));
    // The same binding stands in the pattern and as the replacement, so whatever subtree the
    // wrapper holds takes the wrapper's place.
    matchReplace(dgMathNode(u"StaticMath", {{dgMathKeys().expression, exp}}), exp, QStringLiteral("Unwrap Math"));
}

void DGMathEvaluator::buildEvaluationRules()
{
    const DGMathKeys& k = dgMathKeys();
    const bool keepProducts = hasOption(DGMathEvaluatorOptionKeepProducts);
    constexpr double pi = std::numbers::pi;

    matchNodeSingleKey(u"UnaryMinus", k.value, [](double v) { return -v; }, QStringLiteral("-x"));
    matchNodeFirstKeySecondKey(u"Plus", k.left, k.right, [](double l, double r) { return l + r; },
                               QStringLiteral("x + y"));
    matchNodeFirstKeySecondKey(u"Minus", k.left, k.right, [](double l, double r) { return l - r; },
                               QStringLiteral("x − y"));
    // Without these two folds 100 × 0.5 stays a Multiply node, while 100 + 0.5 still becomes
    // 100.5. The option also switches off a good part of the simplification rules, so both places
    // have to be kept in step.
    if (!keepProducts) {
        matchNodeFirstKeySecondKey(u"Multiply", k.left, k.right, [](double l, double r) { return l * r; },
                                   QStringLiteral("x × y"));
        matchNodeFirstKeySecondKey(u"Divide", k.left, k.right, [](double l, double r) { return l / r; },
                                   QStringLiteral("x / y"));
    }
    // fmod takes the sign of the dividend: -7 % 3 gives -1, not 2.
    matchNodeFirstKeySecondKey(u"Remainder", k.left, k.right, [](double l, double r) { return std::fmod(l, r); },
                               QStringLiteral("x % y"));
    matchNodeSingleKey(u"Floor", k.value, [](double v) { return std::floor(v); }, QStringLiteral("floor(x)"));
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    matchNodeSingleKey(u"Round", k.value, [](double v) { return std::round(v); }, QStringLiteral("round(x)"));
    matchNodeSingleKey(u"Ceil", k.value, [](double v) { return std::ceil(v); }, QStringLiteral("ceil(x)"));
    matchNodeSingleKey(u"FloorAutoresizing", k.value, [](double v) { return std::floor(v); },
                       QStringLiteral("fastFloor(x)"));
    matchNodeSingleKey(u"Absolute", k.value, [](double v) { return v < 0 ? -v : v; }, QStringLiteral("|x|"));
    // Keeps the sign of the operand, so -1.25 gives -0.25 and not 0.75.
    matchNodeSingleKey(u"Fractional", k.value, [](double v) { return std::fmod(v, 1.0); }, QStringLiteral("frac(x)"));
    matchNodeSingleKey(u"SquareRoot", k.value, [](double v) { return std::sqrt(v); }, QStringLiteral("√x"));
    // Written out rather than std::fmin/fmax: a NaN operand wins or loses by
    // its place, as the comparison decides.
    matchNodeFirstKeySecondKey(u"Minimum", k.first, k.second, [](double a, double b) { return a < b ? a : b; },
                               QStringLiteral("min(x, y)"));
    // With a NaN on either side the comparison is false, so this gives the first operand, whereas
    // the minimum above gives the second. Swapping the operands or turning the comparison round
    // would change that.
    matchNodeFirstKeySecondKey(u"Maximum", k.first, k.second, [](double a, double b) { return b > a ? b : a; },
                               QStringLiteral("max(x, y)"));
    // hypot does not overflow on the squares in between, as a written-out square root of a sum
    // could; 3 and 4 give 5.
    matchNodeFirstKeySecondKey(u"Pythagoras", k.x, k.y, [](double x, double y) { return std::hypot(x, y); },
                               QStringLiteral("√(x² + y²)"));
    matchNodeFirstKeySecondKey(u"Power", k.base, k.exponent, [](double b, double e) { return std::pow(b, e); },
                               QStringLiteral("xʸ"));
    matchNodeSingleKey(u"PowerNatural", k.exponent, [](double v) { return std::exp(v); }, QStringLiteral("eˣ"));
    matchNodeSingleKey(u"LogarithmNatural", k.value, [](double v) { return std::log(v); }, QStringLiteral("ln(x)"));
    matchNodeSingleKey(u"LogarithmDecimal", k.value, [](double v) { return std::log10(v); },
                       QStringLiteral("log₁₀(x)"));
    matchNodeSingleKey(u"LogarithmBinary", k.value, [](double v) { return std::log2(v); }, QStringLiteral("log₂(x)"));
    matchNodeSingleKey(u"Sine", k.value, [](double v) { return std::sin(v); }, QStringLiteral("sin(x)"));
    matchNodeSingleKey(u"Cosine", k.value, [](double v) { return std::cos(v); }, QStringLiteral("cos(x)"));
    matchNodeSingleKey(u"Tangent", k.value, [](double v) { return std::tan(v); }, QStringLiteral("tan(x)"));
    matchNodeSingleKey(u"ArcSine", k.value, [](double v) { return std::asin(v); }, QStringLiteral("arcsin(x)"));
    matchNodeSingleKey(u"ArcCosine", k.value, [](double v) { return std::acos(v); }, QStringLiteral("arccos(x)"));
    // The first operand is y and the second x, as atan2 wants them: (1, 0) gives π/2, and the
    // swapped pair gives 0.
    matchNodeFirstKeySecondKey(u"ArcTangent", k.first, k.second, [](double y, double x) { return std::atan2(y, x); },
                               QStringLiteral("arctan(y, x)"));
    // An AngleInput folds to radians, which the trigonometric folds above expect, and an
    // AngleOutput folds to degrees. The key of the child tells the unit it is given in; in these
    // two rules it is already the wanted one, so the value passes unchanged.
    matchNodeSingleKey(u"AngleInput", k.radians, [](double v) { return v; }, QStringLiteral("rad"));
    matchNodeSingleKey(u"AngleOutput", k.degrees, [](double v) { return v; }, QStringLiteral("°"));
    // In this order of operations, so a folded angle keeps the grid rounding
    // of its operand (π/2 on the grid gives 90.000000000006 degrees).
    matchNodeSingleKey(u"AngleInput", k.degrees, [](double v) { return v / 180 * pi; }, QStringLiteral("° → rad"));
    matchNodeSingleKey(u"AngleOutput", k.radians, [](double v) { return v / pi * 180; }, QStringLiteral("rad → °"));

    // Comparisons are exact on the stored values.
    auto comparison = [&](QStringView type, bool (*compare)(double, double), const QString& label) {
        // The comparison is held as a plain function pointer, copied into the handler, so nothing
        // in it refers to this function's locals. The result is a boolean leaf, and the operands'
        // number attributes end here.
        matchHandle(dgMathNode(type, {{k.left, dgMathNumberMarker()}, {k.right, dgMathNumberMarker()}}),
                    [&k, compare](const DGNode* node) {
                        return DGBooleanWithBool(compare(node->child(k.left)->real(), node->child(k.right)->real()));
                    },
                    label);
    };
    comparison(u"IsEqual", [](double a, double b) { return a == b; }, QStringLiteral("x = y"));
    comparison(u"IsNotEqual", [](double a, double b) { return a != b; }, QStringLiteral("x ≠ y"));
    comparison(u"Less", [](double a, double b) { return a < b; }, QStringLiteral("x < y"));
    comparison(u"More", [](double a, double b) { return a > b; }, QStringLiteral("x > y"));
    comparison(u"LessOrEqual", [](double a, double b) { return a <= b; }, QStringLiteral("x ≤ y"));
    comparison(u"MoreOrEqual", [](double a, double b) { return a >= b; }, QStringLiteral("x ≥ y"));

    matchHandle(dgMathNode(u"Not", {{k.value, dgMathBooleanMarker()}}),
                [&k](const DGNode* node) { return DGBooleanWithBool(!node->child(k.value)->boolean()); },
                QStringLiteral("¬x"));
    // Both sides must be boolean leaves. An And with false on one side and an open expression on
    // the other does not match, even though its value is settled; the same goes for true in the Or
    // below.
    matchHandle(dgMathNode(u"And", {{k.left, dgMathBooleanMarker()}, {k.right, dgMathBooleanMarker()}}),
                [&k](const DGNode* node) {
                    return DGBooleanWithBool(node->child(k.left)->boolean() && node->child(k.right)->boolean());
                },
                QStringLiteral("x ∧ y"));
    matchHandle(dgMathNode(u"Or", {{k.left, dgMathBooleanMarker()}, {k.right, dgMathBooleanMarker()}}),
                [&k](const DGNode* node) {
                    return DGBooleanWithBool(node->child(k.left)->boolean() || node->child(k.right)->boolean());
                },
                QStringLiteral("x ∨ y"));
    // The chosen branch as it stands; a missing one gives the null leaf.
    matchHandle(dgMathNode(u"Branch", {{k.condition, dgMathBooleanMarker()}}),
                [&k](const DGNode* node) {
                    // The pattern names only the condition, so the branches may be any trees and
                    // are read here. The branch not chosen is dropped without being looked at.
                    const DGTree* chosen = node->child(node->child(k.condition)->boolean() ? k.whenTrue : k.whenFalse);
                    return DGConvertToTree(DGTreeRef::retain(chosen));
                },
                QStringLiteral("x ? true : false"));
}

// Adds rewrites whose operands may be any subtree, not just numbers; x and y are bindings that
// carry the matched subtree into the replacement. The rules outside the keepProducts tests are in
// force in both modes.
void DGMathEvaluator::buildSimplificationRules()
{
    const DGMathKeys& k = dgMathKeys();
    const bool keepProducts = hasOption(DGMathEvaluatorOptionKeepProducts);
    const DGTreeRef x = DGPattern::bindingNamed(QStringLiteral("x"));
    const DGTreeRef y = DGPattern::bindingNamed(QStringLiteral("y"));
    const DGTreeRef zero = DGNumberWithReal(0);
    const DGTreeRef one = DGNumberWithReal(1);
    const DGTreeRef minusOne = DGNumberWithReal(-1);
    auto pair = [&](QStringView type, DGTreeRef l, DGTreeRef r) {
        return dgMathNode(type, {{k.left, std::move(l)}, {k.right, std::move(r)}});
    };
    auto negation = [&](DGTreeRef v) { return dgMathNode(u"UnaryMinus", {{k.value, std::move(v)}}); };
    auto plus = [&](DGTreeRef l, DGTreeRef r) { return pair(u"Plus", std::move(l), std::move(r)); };
    auto minus = [&](DGTreeRef l, DGTreeRef r) { return pair(u"Minus", std::move(l), std::move(r)); };
    auto multiply = [&](DGTreeRef l, DGTreeRef r) { return pair(u"Multiply", std::move(l), std::move(r)); };
    auto divide = [&](DGTreeRef l, DGTreeRef r) { return pair(u"Divide", std::move(l), std::move(r)); };
    // The Divide or the DivideByFloat form with the same operands.
    auto eitherDivision = [&](const DGTreeRef& l, const DGTreeRef& r) {
        return dgMathEither({pair(u"Divide", l, r), pair(u"DivideByFloat", l, r)});
    };

    // Without this option π and e stay symbolic nodes, and a fold such as the sine's, which wants
    // a number leaf, does not match them.
    if (hasOption(DGMathEvaluatorOptionNumericConstants)) {
        matchReplace(dgMathNode(u"Pi"), DGNumberWithReal(std::numbers::pi), QStringLiteral("π"));
        matchReplace(dgMathNode(u"E"), DGNumberWithReal(std::numbers::e), QStringLiteral("e"));
    }

    const DGTreeRef literal = DGPattern::bindingNamed(QStringLiteral("literal"));
    // The annotation has to go because the folds look for a bare number directly under the
    // operator.
    addRule(DGRule::matchReplace(dgMathNode(u"UserLiteral", {{k.value, literal}}), literal)
                ->label(QStringLiteral("Discard User Literal Annotations (Math)")));

    matchReplace(negation(zero), zero, QStringLiteral("-0"));
    matchReplace(negation(negation(x)), x, QStringLiteral("--x"));

    matchReplace(plus(x, zero), x, QStringLiteral("x + 0"));
    // Matches a UnaryMinus node, not a negative number leaf: a + -b becomes a − b, but a + (leaf
    // -3) is untouched by this rule.
    matchReplace(plus(x, negation(y)), minus(x, y), QStringLiteral("x + -y"));
    // With products kept the neutral element is removed only on the right: width + 0 becomes
    // width, but 0 + width stays as it is.
    if (!keepProducts) {
        matchReplace(plus(zero, x), x, QStringLiteral("0 + x"));
        matchReplace(plus(negation(x), y), minus(y, x), QStringLiteral("-x + y"));
    }

    matchReplace(minus(x, zero), x, QStringLiteral("x − 0"));
    matchReplace(minus(x, negation(y)), plus(x, y), QStringLiteral("x − -y"));
    if (!keepProducts) {
        // Relies on a name used twice standing for equal subtrees on both sides; otherwise a − b
        // would turn into 0 as well.
        matchReplace(minus(x, x), zero, QStringLiteral("x − x"));
        matchReplace(minus(zero, x), negation(x), QStringLiteral("0 − x"));
    }

    // These three work with products kept too, so a factor of 0, 1 or -1 on the right disappears
    // in either mode, while one on the left is handled only by the rules inside the test below.
    matchReplace(multiply(x, zero), zero, QStringLiteral("x × 0"));
    // (a + b) × 1 becomes a + b: the bracketed option binds the inner expression, whereas a plain
    // x would take the brackets along. The grouping is not lost, since the shape of the tree
    // carries it.
    matchReplace(multiply(dgMathEither({dgMathNode(u"Parentheses", {{k.expression, x}}), x}), one), x,
                 QStringLiteral("x × 1"));
    matchReplace(multiply(x, minusOne), negation(x), QStringLiteral("x × -1"));
    if (!keepProducts) {
        matchReplace(multiply(zero, x), zero, QStringLiteral("0 × x"));
        matchReplace(multiply(one, x), x, QStringLiteral("1 × x"));
        matchReplace(multiply(minusOne, x), negation(x), QStringLiteral("-1 × x"));
        matchReplace(multiply(negation(x), negation(y)), multiply(x, y), QStringLiteral("-x × -y"));
        // Moves the sign outwards so that the sum rules can reach it: a + (-b × c) turns into a +
        // -(b × c) and then into a − b × c.
        matchReplace(multiply(negation(x), y), negation(multiply(x, y)), QStringLiteral("-x × y"));
        matchReplace(multiply(x, negation(y)), negation(multiply(x, y)), QStringLiteral("x × -y"));
        // a × (1 / b) becomes a / b. The result is a plain Divide even when the matched division
        // was a DivideByFloat.
        matchReplace(multiply(x, eitherDivision(one, y)), divide(x, y), QStringLiteral("x × 1/y"));

        matchReplace(eitherDivision(x, x), one, QStringLiteral("x / x"));
        matchReplace(eitherDivision(x, one), x, QStringLiteral("x / 1"));
        matchReplace(eitherDivision(zero, x), zero, QStringLiteral("0 / x"));
        matchReplace(eitherDivision(x, eitherDivision(one, y)), multiply(x, y), QStringLiteral("x / 1/y"));
    }

    const DGTreeRef value = DGPattern::bindingNamed(QStringLiteral("value"));
    // Only brackets around a number go: (3) becomes 3, so that 2 + (3) can fold to 5, while (a +
    // b) keeps its brackets.
    addRule(DGRule::matchCheckReplace(dgMathNode(u"Parentheses", {{k.expression, value}}),
                                      DGCheckBindingMatchesPattern(QStringLiteral("value"), dgMathNumberMarker()), value)
                ->label(QStringLiteral("Unwrap Number From Parentheses")));

    // Points closer than a millionth on both axes are the same point.
    matchHandle(pair(u"IsNotEqual", dgMathNode(u"Point"), dgMathNode(u"Point")),
                [&k](const DGNode* node) {
                    const DGNode* a = node->child(k.left)->asNode();
                    const DGNode* b = node->child(k.right)->asNode();
                    // A missing coordinate counts as NaN, which makes every comparison with it
                    // false.
                    auto real = [](const DGNode* point, DGKey key) {
                        const DGTree* child = point->child(key);
                        return child ? child->real() : std::nan("");
                    };
                    const double dx = std::fabs(real(a, k.x) - real(b, k.x));
                    const double dy = std::fabs(real(a, k.y) - real(b, k.y));
                    // Written as a negated "close on both axes" so that a NaN distance makes the
                    // points differ. Distances of 0.0000005 and 0 give false; 0.000002 on one axis
                    // is enough for true.
                    return DGBooleanWithBool(!(dx < 1e-6 && dy < 1e-6));
                },
                QStringLiteral("point1 != point2"));
}

// ---- rule builders --------------------------------------------------------------------

DGRulePtr DGMathEvaluator::ruleForDivisionWithPossibleIntegerPatterns(const QList<DGTreeRef>& patterns)
{
    // The rule fires only when both operands match one of the patterns, bare or in one pair of
    // brackets. It turns the Divide into a DivideByFloat with the right operand cast, since one
    // floating operand is enough to keep 1 / 2 from being cut to 0. Its output is no longer a
    // Divide, so the rule does not match it again.
    const DGMathKeys& k = dgMathKeys();
    const DGTreeRef possibleInteger = DGPattern::patternMatchingOneOfPatterns(patterns);
    const DGTreeRef operand =
        dgMathEither({possibleInteger, dgMathNode(u"Parentheses", {{k.expression, possibleInteger}})});
    static const DGTreeClass* const divideByFloat = DGNode_classForType(u"DivideByFloat");
    static const DGTreeClass* const castToNumber = DGNode_classForType(u"CastToNumber");
    return DGRule::matchWithBlock(
        dgMathNode(u"Divide", {{k.left, operand}, {k.right, operand}}),
        [&k](const DGTree* tree, DGRuleBindingsPtr&) -> DGTreeRef {
            const DGNode* node = tree->asNode();
            return DGNode::createWithChildren(
                divideByFloat,
                {{k.left, DGTreeRef::retain(node->child(k.left))},
                 {k.right, DGNode::createWithChildren(castToNumber,
                                                      {{k.expression, DGTreeRef::retain(node->child(k.right))}})}});
        });
}

DGRulePtr DGMathEvaluator::ruleForResolvingPrecedences(const PrecedenceTable& precedences,
                                                       const QStringList& associativeSafeNodeTypes)
{
    // Shared pointers, because the returned rule outlives this call and its block holds copies of
    // them.
    auto byClass = std::make_shared<std::unordered_map<const DGTreeClass*, std::int64_t>>();
    QList<DGTreeRef> options;
    for (const auto& [type, precedence] : precedences) {
        const DGTreeClass* nodeClass = DGNode_classForType(type);
        // When a type is listed twice the later precedence wins, but its pattern is added only
        // once, since the flag is true only for a new entry.
        if (byClass->insert_or_assign(nodeClass, precedence).second)
            options.append(DGNode::create(nodeClass));
    }
    auto safe = std::make_shared<std::unordered_set<const DGTreeClass*>>();
    for (const QString& type : associativeSafeNodeTypes)
        safe->insert(DGNode_classForType(type));
    // 0: no operator (not a node, or a type the table does not list).
    auto precedenceOf = [byClass](const DGTree* tree) -> std::int64_t {
        if (!tree || tree->kind() != DGTreeClass::Kind::Node)
            return 0;
        const auto found = byClass->find(tree->treeClass());
        return found == byClass->end() ? 0 : found->second;
    };
    auto precedenceOfType = [&](QStringView type) {
        const auto found = byClass->find(DGNode_classForType(type));
        return found == byClass->end() ? std::int64_t(0) : found->second;
    };
    // A type the table lacks gives 0 here, and its special case below then cannot apply, because a
    // parent of 0 has already returned. The cases compare precedence numbers, so an operator that
    // shares the Or's number is treated like an Or.
    const std::int64_t orPrecedence = precedenceOfType(u"Or");
    const std::int64_t andPrecedence = precedenceOfType(u"And");
    const std::int64_t branchPrecedence = precedenceOfType(u"Branch");
    static const DGKey right("right");
    static const DGKey expression("expression");
    static const DGTreeClass* const parentheses = DGNode_classForType(u"Parentheses");

    return DGRule::matchWithBlock(
        DGPattern::patternMatchingOneOfPatterns(options),
        [=](const DGTree* tree, DGRuleBindingsPtr&) -> DGTreeRef {
            const DGNode* node = tree->asNode();
            const std::int64_t parent = precedenceOf(tree);
            if (!node || parent == 0)
                return DGTreeRef::retain(tree);
            // Matters only for operators of equal precedence, as the looser child and the two
            // special cases are decided before it. With Plus listed as safe, a + (b + c) is
            // written without brackets.
            const bool parentIsSafe = safe->contains(node->treeClass());
            return node->nodeWithTransformation([&](DGKey key, const DGTree* child) -> DGTreeRef {
                // A higher number binds tighter. With Plus and Minus at 1 and Multiply at 2, a sum
                // under a product is enclosed (2 > 1) and a product under a sum is not. At equal
                // precedence only the right operand is enclosed: a − (b − c) needs the brackets,
                // (a − b) − c does not.
                const std::int64_t own = precedenceOf(child);
                bool enclose = false;
                if (own == 0)
                    enclose = false;
                else if (parent > own)
                    enclose = true;
                else if (parent == orPrecedence && own == andPrecedence)
                    enclose = true; // an And inside an Or is always bracketed
                else if (parent == branchPrecedence && own == branchPrecedence)
                    enclose = true; // a conditional inside a conditional
                else if (parentIsSafe)
                    enclose = false;
                else
                    enclose = parent == own && key == right;
                if (!enclose)
                    return DGTreeRef::retain(child);
                // Unless the table lists Parentheses, the new child has precedence 0, so applying
                // the rule again adds no second pair.
                return DGNode::createWithChildren(parentheses, {{expression, DGTreeRef::retain(child)}});
            });
        });
}

// ---- condition builders ---------------------------------------------------------------

namespace {

// Gives a borrowed pointer, or null when there are no bindings at all.
const DGTree* dgMathBound(const DGRuleBindingsPtr& bindings, const QString& name)
{
    return bindings ? bindings->value(name) : nullptr;
}

} // namespace

DGRuleCheck DGCheckBindingMatchesPattern(const QString& name, DGTreeRef pattern)
{
    // Converted once, when the check is made, and then held by the check, so the caller need not
    // keep the pattern alive.
    pattern = DGConvertToTree(std::move(pattern));
    return [name, pattern](const DGTree*, const DGRuleBindingsPtr& bindings) {
        return DGPattern::matches(pattern, dgMathBound(bindings, name));
    };
}

DGRuleCheck DGCheckBindingContainsPattern(const QString& name, std::uint64_t count, DGTreeRef pattern)
{
    pattern = DGConvertToTree(std::move(pattern));
    return [name, count, pattern](const DGTree*, const DGRuleBindingsPtr& bindings) {
        const DGTree* bound = dgMathBound(bindings, name);
        // A name that is not bound fails the check, whatever the count asked for.
        if (!bound)
            return false;
        return DGFinder::finderForTree(DGTreeRef::retain(bound)).containsPattern(pattern, std::size_t(count));
    };
}

// Hands the block the number of elements of a bound sequence, 1 for any other bound tree and 0 for
// an unbound name. An empty sequence also gives 0, so the block cannot tell it from an unbound
// name. An empty block fails.
DGRuleCheck DGCheckBindingCount(const QString& name, std::function<bool(std::uint64_t count)> block)
{
    return [name, block = std::move(block)](const DGTree*, const DGRuleBindingsPtr& bindings) {
        const DGTree* bound = dgMathBound(bindings, name);
        std::uint64_t count = 0;
        if (bound)
            count = bound->kind() == DGTreeClass::Kind::Sequence ? static_cast<const DGSequence*>(bound)->count() : 1;
        return block && block(count);
    };
}

// An empty check counts as failed, so its negation holds.
DGRuleCheck DGCheckNot(DGRuleCheck check)
{
    return [check = std::move(check)](const DGTree* tree, const DGRuleBindingsPtr& bindings) {
        return !(check && check(tree, bindings));
    };
}

// Stops at the first check that fails, and an empty check among them counts as failing. An empty
// list holds.
DGRuleCheck DGCheckAll(QList<DGRuleCheck> checks)
{
    return [checks = std::move(checks)](const DGTree* tree, const DGRuleBindingsPtr& bindings) {
        for (const DGRuleCheck& check : checks) {
            if (!check || !check(tree, bindings))
                return false;
        }
        return true;
    };
}

// Stops at the first check that holds and passes over empty ones, so an empty list, or one of
// empty checks only, fails.
DGRuleCheck DGCheckAny(QList<DGRuleCheck> checks)
{
    return [checks = std::move(checks)](const DGTree* tree, const DGRuleBindingsPtr& bindings) {
        for (const DGRuleCheck& check : checks) {
            if (check && check(tree, bindings))
                return true;
        }
        return false;
    };
}
