/*
 * Builds a KXNode tree from a token list by recursive descent. Control runs from the loosest
 * binding to the tightest: conditional, or, and, comparison, sum, product, prefix operator,
 * accessor, and last literal, call or parenthesis, which can start again at the top. The parse
 * methods share the token position, the nesting count and the first error. Each one starts with
 * its first token current and, on success, leaves current the token after what it used. A null
 * node means that an error has been recorded, so callers pass it straight up.
 */
#include "expressions/KXParser.h"

#include "platform/StackSpace.h"

using platform::Range;
using platform::Value;

namespace {

// The smallest range covering both, including any gap between them: {4, 3} and {9, 1} give start 4
// and end 10, so {4, 6}.
Range unionRange(Range a, Range b)
{
    const qint64 start = std::min(a.location, b.location);
    const qint64 end = std::max(a.end(), b.end());
    return Range{start, end - start};
}

// Counts what makes the parser recurse (parentheses, calls, prefix
// operators, the options of conditionals) so deeply nested input becomes an
// error instead of a stack overflow, on any thread. Chains of binary
// operators are read in loops and cost nothing here.
class NestingGuard {
public:
    explicit NestingGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~NestingGuard() { --m_depth; }
    // The constructor has already counted the level being entered, so exactly kMaximumDepth open
    // levels pass and the next one fails. The stack test can stop the parse sooner.
    bool tooDeep() const { return m_depth > KXNode::kMaximumDepth || !platform::stackHasRoom(); }

private:
    // A reference to the parser's counter, so the destructor lowers the count on every way out of
    // a method, early error returns included.
    int& m_depth;
};

const QString kTooDeep = QStringLiteral("This expression is nested too deeply");

} // namespace

// Returns null whenever an error was recorded, whether or not the caller asked for it. On success
// *error is left untouched.
KXNodePtr KXParser::parseTokens(const std::vector<KXToken>& tokens, KXError* error)
{
    KXParser parser(tokens);
    KXNodePtr node = parser.parseSingleExpression();
    if (error && parser.error())
        *error = *parser.error();
    return parser.error() ? nullptr : node;
}

KXParser::KXParser(std::vector<KXToken> tokens) : m_tokens(std::move(tokens))
{
    // Guarantees a closing end token, which failAtCurrent relies on when it takes m_tokens.back().
    // An added one sits one place past the last token: if that ends at 5, the range is {6, 1}; for
    // an empty list it is {1, 1}.
    if (m_tokens.empty() || m_tokens.back().kind() != KXTokenEnd) {
        const qint64 end = m_tokens.empty() ? 0 : m_tokens.back().position().end();
        const KXSource source = m_tokens.empty() ? 0 : m_tokens.back().source();
        m_tokens.emplace_back(KXTokenEnd, Value(), Range{end + 1, 1}, source);
    }
    // Makes the first token current, as the parse methods expect on entry.
    readToken();
}

void KXParser::readToken()
{
    if (m_index < qsizetype(m_tokens.size()))
        ++m_index;
}

KXNodePtr KXParser::fail(const KXToken& at, QString message)
{
    // Only the first error is kept. It lies closest to the cause, and a later failure while
    // unwinding must not replace it.
    if (!m_error)
        m_error = KXError(at.position(), at.source(), std::move(message));
    return nullptr;
}

QString KXParser::currentDescription() const
{
    return token() ? token()->prettyDescription() : QStringLiteral("end");
}

KXNodePtr KXParser::failAtCurrent(QString message)
{
    // The end token always exists and is never read past.
    const KXToken* t = token() ? token() : &m_tokens.back();
    return fail(*t, std::move(message));
}

// Every node of the tree is made here, so position, source and the depth limit are handled in one
// place. A caller must check for null even when all its operands parsed well.
KXNodePtr KXParser::makeNode(int tag, Value value, std::vector<KXNodePtr> subnodes, const KXToken& at, Range position)
{
    auto node = KXNode::nodeWithTag(tag, std::move(value), std::move(subnodes));
    node->setPosition(position);
    node->setSource(at.source());
    // NestingGuard counts only the parser's recursion. Accessors such as a.origin.x are read in a
    // loop and still wrap the node again each time, so the finished node is measured as well.
    if (node->nesting() > KXNode::kMaximumDepth)
        return fail(at, kTooDeep);
    return node;
}

KXNodePtr KXParser::parseSingleExpression()
{
    KXNodePtr node = parseExpression();
    if (!node)
        return nullptr;
    // A valid expression may be followed by leftovers: in "1 2" the parse stops after 1, and the
    // error is placed on 2.
    if (!currentIs(KXTokenEnd))
        return failAtCurrent(QStringLiteral("Expression is already complete, %1 is unexpected")
                                 .arg(currentDescription()));
    return node;
}

KXNodePtr KXParser::parseExpression()
{
    return parseConditionals();
}

// Both options are parsed by this same method, which makes the operator group to the right: a ? b
// : c ? d : e reads as a ? b : (c ? d : e).
KXNodePtr KXParser::parseConditionals()
{
    KXNodePtr condition = parseLogicalOrs();
    if (!condition)
        return nullptr;
    if (!currentIs(KXTokenQuestionMark))
        return condition;
    // Taken only once a question mark is seen, so a plain expression passing through costs no
    // level. It stays in force for both options.
    NestingGuard guard(m_nesting);
    if (guard.tooDeep())
        return failAtCurrent(kTooDeep);
    const KXToken question = *token();
    readToken();
    KXNodePtr ifTrue = parseConditionals();
    if (!ifTrue)
        return nullptr;
    if (!currentIs(KXTokenColon))
        return failAtCurrent(QStringLiteral("Expecting : but %1 is unexpected").arg(currentDescription()));
    readToken();
    KXNodePtr ifFalse = parseConditionals();
    if (!ifFalse)
        return nullptr;
    return makeNode(KXTagConditional, Value(), {condition, ifTrue, ifFalse}, question, question.position());
}

// Reads one level of left-associative operators. Each row of kinds pairs a token kind with a node
// tag, count says how many rows are in use, and next parses the tighter level. The node so far
// becomes the left operand of the following one, so 10 - 4 - 3 is (10 - 4) - 3 = 3.
template <class Next>
KXNodePtr KXParser::parseBinaryLevel(const int (&kinds)[2][2], int count, Next next)
{
    KXNodePtr node = (this->*next)();
    if (!node)
        return nullptr;
    for (;;) {
        int tag = -1;
        for (int i = 0; i < count && token(); ++i) {
            if (token()->kind() == kinds[i][0])
                tag = kinds[i][1];
        }
        if (tag < 0)
            return node;
        // Copied before reading on, because the node is built after the right operand but takes
        // its position and source from the operator.
        const KXToken op = *token();
        readToken();
        KXNodePtr right = (this->*next)();
        if (!right)
            return nullptr;
        node = makeNode(tag, Value(), {node, right}, op, op.position());
        if (!node)
            return nullptr;
    }
}

KXNodePtr KXParser::parseLogicalOrs()
{
    static const int kinds[2][2] = {{KXTokenOr, KXTagOr}, {0, 0}};
    return parseBinaryLevel(kinds, 1, &KXParser::parseLogicalAnds);
}

KXNodePtr KXParser::parseLogicalAnds()
{
    static const int kinds[2][2] = {{KXTokenAnd, KXTagAnd}, {0, 0}};
    return parseBinaryLevel(kinds, 1, &KXParser::parseComparisons);
}

// Has its own loop because the kinds table holds just two rows. The six comparisons share one
// level and group to the left: 3 > 2 > 1 becomes (3 > 2) > 1, which evaluates to 1 > 1, that is 0.
KXNodePtr KXParser::parseComparisons()
{
    KXNodePtr node = parseSummation();
    if (!node)
        return nullptr;
    for (;;) {
        int tag = -1;
        switch (token() ? token()->kind() : 0) {
        case KXTokenLess: tag = KXTagLess; break;
        case KXTokenLessOrEqual: tag = KXTagLessOrEqual; break;
        case KXTokenGreater: tag = KXTagGreater; break;
        case KXTokenGreaterOrEqual: tag = KXTagGreaterOrEqual; break;
        case KXTokenEqual: tag = KXTagEqual; break;
        case KXTokenNotEqual: tag = KXTagNotEqual; break;
        default: return node;
        }
        const KXToken op = *token();
        readToken();
        KXNodePtr right = parseSummation();
        if (!right)
            return nullptr;
        node = makeNode(tag, Value(), {node, right}, op, op.position());
        if (!node)
            return nullptr;
    }
}

KXNodePtr KXParser::parseSummation()
{
    static const int kinds[2][2] = {{KXTokenPlus, KXTagPlus}, {KXTokenMinus, KXTagMinus}};
    return parseBinaryLevel(kinds, 2, &KXParser::parseTerm);
}

// The three operators rank equally and group to the left, so 20 / 2 * 5 is (20 / 2) * 5 = 50.
KXNodePtr KXParser::parseTerm()
{
    KXNodePtr node = parseFactor();
    if (!node)
        return nullptr;
    for (;;) {
        int tag = -1;
        switch (token() ? token()->kind() : 0) {
        case KXTokenAsterisk: tag = KXTagMultiply; break;
        case KXTokenSlash: tag = KXTagDivide; break;
        case KXTokenPercent: tag = KXTagRemainder; break;
        default: return node;
        }
        const KXToken op = *token();
        readToken();
        KXNodePtr right = parseFactor();
        if (!right)
            return nullptr;
        node = makeNode(tag, Value(), {node, right}, op, op.position());
        if (!node)
            return nullptr;
    }
}

KXNodePtr KXParser::parseFactor()
{
    return parsePrefixedExpression();
}

// Calls itself for the operand, so prefixes can be stacked, as in !!a. A prefix binds tighter than
// the binary operators but looser than an accessor: -a.x negates a.x. A minus after a complete
// operand never gets here, since parseSummation takes it.
KXNodePtr KXParser::parsePrefixedExpression()
{
    if (currentIs(KXTokenExclamationMark) || currentIs(KXTokenMinus)) {
        NestingGuard guard(m_nesting);
        if (guard.tooDeep())
            return failAtCurrent(kTooDeep);
        const KXToken prefix = *token();
        readToken();
        KXNodePtr operand = parsePrefixedExpression();
        if (!operand)
            return nullptr;
        const int tag = prefix.kind() == KXTokenExclamationMark ? KXTagNot : KXTagNegation;
        return makeNode(tag, Value(), {operand}, prefix, prefix.position());
    }
    return parseSuffixedExpression();
}

KXNodePtr KXParser::parseSuffixedExpression()
{
    KXNodePtr node = parseLiteral();
    if (!node)
        return nullptr;
    static const std::pair<const char*, int> members[] = {{"x", KXTagX},          {"y", KXTagY},
                                                          {"width", KXTagWidth},  {"height", KXTagHeight},
                                                          {"origin", KXTagOrigin}, {"size", KXTagSize},
                                                          {"length", KXTagLength}};
    // Each accessor wraps the node before it, so r.origin.x becomes x of (origin of r). Whether
    // the operand has such a member is not checked here.
    while (currentIs(KXTokenPoint)) {
        const KXToken point = *token();
        readToken();
        if (!currentIs(KXTokenIdentifier))
            return failAtCurrent(QStringLiteral("Expecting access identifier (such as .height or .x) instead of %1")
                                     .arg(currentDescription()));
        const KXToken member = *token();
        const QString name = member.value().toString();
        int tag = -1;
        for (const auto& [memberName, memberTag] : members) {
            if (name == QLatin1String(memberName)) {
                tag = memberTag;
                break;
            }
        }
        // The name is still the current token at this point, so the error marks it and not what
        // follows.
        if (tag < 0)
            return failAtCurrent(QStringLiteral("Unknown accessor '%1'").arg(name));
        node = makeNode(tag, Value(), {node}, point, unionRange(point.position(), member.position()));
        if (!node)
            return nullptr;
        readToken();
    }
    return node;
}

KXNodePtr KXParser::parseLiteral()
{
    const KXToken* t = token();
    // A null token is treated as the end, so t can be used without a check in the default case.
    switch (t ? t->kind() : KXTokenEnd) {
    case KXTokenNumber: return parseNumber();
    case KXTokenString: return parseString();
    case KXTokenOpenParenthesis: return parseParentheses();
    case KXTokenIdentifier: {
        // One token of lookahead separates a call from a plain name; an identifier directly
        // followed by "(" is a call even if it also names a constant.
        const KXToken* after = nextToken();
        if (after && after->kind() == KXTokenOpenParenthesis)
            return parseFunction();
        return parseIdentifier();
    }
    case KXTokenEnd:
        // The end token is always in the list, so a size of 1 means there was no input at all.
        // Something like "1 +" runs out later and is called incomplete.
        return failAtCurrent(m_tokens.size() == 1 ? QStringLiteral("Empty expression")
                                                  : QStringLiteral("Incomplete expression"));
    default: return failAtCurrent(QStringLiteral("Unexpected %1").arg(t->prettyDescription()));
    }
}

KXNodePtr KXParser::parseNumber()
{
    const KXToken t = *token();
    readToken();
    // Evaluation returns a literal's stored value as it is, so the conversion here settles that it
    // is a double.
    return makeNode(KXTagReal, Value(t.value().toDouble()), {}, t, t.position());
}

KXNodePtr KXParser::parseString()
{
    const KXToken t = *token();
    readToken();
    return makeNode(KXTagString, Value(t.value().toString()), {}, t, t.position());
}

KXNodePtr KXParser::parseParentheses()
{
    // Parentheses leave no node behind, only the shape of the tree, so makeNode cannot notice
    // their depth and this guard alone limits them.
    NestingGuard guard(m_nesting);
    if (guard.tooDeep())
        return failAtCurrent(kTooDeep);
    readToken();
    KXNodePtr inner = parseExpression();
    if (!inner)
        return nullptr;
    if (!currentIs(KXTokenCloseParenthesis))
        return failAtCurrent(QStringLiteral("Missing closing )"));
    readToken();
    return inner;
}

// Must be entered with a name current and "(" next, as parseLiteral has checked, because both are
// skipped unseen.
KXNodePtr KXParser::parseFunction()
{
    const KXToken name = *token();
    readToken(); // the name
    readToken(); // the "("
    NestingGuard guard(m_nesting);
    if (guard.tooDeep())
        return failAtCurrent(kTooDeep);
    std::vector<KXNodePtr> subnodes;
    // The name is subnode 0 and the arguments follow from 1, the layout evaluateCall reads.
    subnodes.push_back(makeNode(KXTagFunctionName, name.value(), {}, name, name.position()));
    if (!currentIs(KXTokenCloseParenthesis)) {
        for (;;) {
            // Input ending after "f(" or "f(1," leaves the loop here and is reported as a missing
            // parenthesis, while "f(1" fails below with "Expecting , or )".
            if (currentIs(KXTokenEnd))
                break;
            KXNodePtr argument = parseExpression();
            if (!argument)
                return nullptr;
            if (!currentIs(KXTokenCloseParenthesis) && !currentIs(KXTokenSeparator))
                return failAtCurrent(QStringLiteral("Expecting , or )"));
            subnodes.push_back(argument);
            // The test for ")" comes after the separator is read, so a trailing one is accepted:
            // max(1, 2,) has two arguments.
            if (currentIs(KXTokenSeparator))
                readToken();
            if (currentIs(KXTokenCloseParenthesis))
                break;
        }
    }
    if (!currentIs(KXTokenCloseParenthesis))
        return failAtCurrent(QStringLiteral("Missing closing )"));
    const KXToken close = *token();
    readToken();
    return makeNode(KXTagFunctionCall, Value(), std::move(subnodes), name, unionRange(name.position(), close.position()));
}

KXNodePtr KXParser::parseIdentifier()
{
    const KXToken t = *token();
    readToken();
    const QString name = t.value().toString();
    // Constant or variable is decided once, at parse time. The tag later selects which lookup
    // evaluation uses, and an unknown name simply becomes a variable without an error.
    const int tag = KXNode::isNamedConstant(name) ? KXTagConstant : KXTagVariable;
    return makeNode(tag, Value(name), {}, t, t.position());
}
