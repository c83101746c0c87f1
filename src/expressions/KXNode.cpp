/*
 * Holds the tree of a parsed expression and answers questions about it: the type of a node,
 * whether calls and operands are legal, which types free variables may have, which names occur,
 * and whether two trees match. Long left-leaning chains, such as sums, are followed in loops and
 * archived flat, so their length costs no call depth. checkStructureInContext should pass before
 * checkTypesInContext, because only the first reports a wrong number of arguments. When a call is
 * typed, the context's functions are asked before the built-in table. Height and nesting are
 * stored in each node and kept current by setSubnodes and setNodeTag.
 */
#include "expressions/KXNode.h"

#include "expressions/KXContextProtocol.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"

#include <QSet>

#include <algorithm>
#include <unordered_map>

using platform::Range;
using platform::Value;

namespace {

// std::set_intersection needs both inputs in sorted order, which the set type provides. An empty
// result means that no type suits both sides.
KXTypeSet intersection(const KXTypeSet& a, const KXTypeSet& b)
{
    KXTypeSet result;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

// The head that description() writes after the opening bracket of a node with operands. A tag not
// listed gives a null string, which adds nothing to the text.
QString tagText(int tag)
{
    switch (tag) {
    case KXTagFunctionCall: return QString(QLatin1String(""));
    case KXTagConditional: return QStringLiteral("if");
    case KXTagPlus: return QStringLiteral("+");
    case KXTagMinus: return QStringLiteral("-");
    case KXTagMultiply: return QStringLiteral("*");
    case KXTagDivide: return QStringLiteral("/");
    case KXTagRemainder: return QStringLiteral("%");
    case KXTagNegation: return QStringLiteral("unary-");
    case KXTagEqual: return QStringLiteral("==");
    case KXTagNotEqual: return QStringLiteral("!=");
    case KXTagLess: return QStringLiteral("<");
    case KXTagLessOrEqual: return QStringLiteral("<=");
    case KXTagGreater: return QStringLiteral(">");
    case KXTagGreaterOrEqual: return QStringLiteral(">=");
    case KXTagAnd: return QStringLiteral("&&");
    case KXTagOr: return QStringLiteral("||");
    case KXTagNot: return QStringLiteral("!");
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

// Calls `visit` on `root` and every node below it, in pre-order, until it
// answers false; a loop, so long chains cost no stack.
template <class Visit>
bool forEachNode(const KXNode& root, Visit visit)
{
    std::vector<const KXNode*> stack{&root};
    while (!stack.empty()) {
        const KXNode* node = stack.back();
        stack.pop_back();
        if (!visit(*node))
            return false;
        const auto& subnodes = node->subnodes();
        // Pushed last first, so the first subnode is popped next. The order of the name lists and
        // the choice of the first error to report depend on this.
        for (auto it = subnodes.rbegin(); it != subnodes.rend(); ++it)
            stack.push_back(it->get());
    }
    return true;
}

} // namespace

DL_DEFINE_CLASS(KXNode, [](auto& c) {
    c.property("nodeTag", &KXNode::nodeTag, &KXNode::setNodeTag);
    c.property("value", &KXNode::value, &KXNode::setValue);
})

void KXNode::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(m_tag, QStringLiteral("nodeTag"));
    coder.encodeObject(m_value, QStringLiteral("value"));
    // Height counts every level, so a long sum passes the limit although its nesting stays small.
    // Writing its spine flat avoids one nested encode call per operator. Other trees keep the
    // plain form, which has no chainTags key; the reader tells the two apart by that key.
    if (m_height > kMaximumDepth && isChainLink()) {
        // The left spine, written flat: operators that carry nothing but
        // their tag and position (the common case) become entries of two
        // lists; the first other node ends the spine and writes itself.
        std::vector<KXNodePtr> operands;  // right operands, top down
        platform::ValueArray tags;
        platform::ValueArray positions;
        const KXNode* node = this;
        for (;;) {
            operands.push_back(node->m_subnodes[1]);
            const KXNode* left = node->m_subnodes[0].get();
            // A left operand joins the lists only if they can restore it in full: it has no value
            // of its own and shares the source of the top node, since one source is written for
            // the whole chain.
            if (!left->isChainLink() || !left->m_value.isNull() || left->m_source != m_source)
                break;
            tags.push_back(Value(left->m_tag));
            positions.push_back(Value(left->m_position));
            node = left;
        }
        // For ((a - b) + c) - d the loop has gathered the operands d, c, b and the tags +, -.
        // Adding a and reversing gives a, b, c, d and -, +. The top operator is not among the tags
        // because nodeTag holds it, so there are two more operands than tags.
        operands.push_back(node->m_subnodes[0]);
        std::reverse(operands.begin(), operands.end());
        std::reverse(tags.begin(), tags.end());
        std::reverse(positions.begin(), positions.end());
        coder.encodeArrayOfObjects(operands, QStringLiteral("subnodes"));
        coder.encodeArray(tags, QStringLiteral("chainTags"));
        coder.encodeArray(positions, QStringLiteral("chainPositions"));
    } else {
        coder.encodeArrayOfObjects(m_subnodes, QStringLiteral("subnodes"));
    }
    coder.encodeObject(Value(m_position), QStringLiteral("position"));
    // The archive holds the object behind the key, not the key itself; reading asks that object
    // for its key again. A source of 0 is written as a null object.
    coder.encodeObject(m_source ? platform::objectForKey(m_source) : platform::ObjectPtr(), QStringLiteral("source"));
}

// Reads both the plain and the flat form. A shared subnode or a damaged chain is reported through
// the coder before any subnodes are taken over; the depth test has to wait until setSubnodes has
// measured the tree.
void KXNode::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_tag = coder.decodeInt32(QStringLiteral("nodeTag"));
    m_value = coder.decodeObjectOfClasses({QStringLiteral("NSNumber"), QStringLiteral("NSString")}, QStringLiteral("value"));
    // Set while the subnodes are read, because reading them can lead back to this node. A subnode
    // found with this mark is still being read itself, and m_adopted marks one that already has a
    // parent.
    m_decoding = true;
    std::vector<KXNodePtr> subnodes = coder.decodeArrayOfObjectsOfClass<KXNode>(QStringLiteral("subnodes"));
    // A tree is a tree: a node reached twice (shared, or its own ancestor,
    // this one included) would make every walk revisit it, exponentially or
    // forever.
    for (const KXNodePtr& n : subnodes) {
        if (n && (n->m_decoding || n->m_adopted)) {
            m_decoding = false;
            coder.failWithError(QStringLiteral("expression tree shares a subnode"));
            return;
        }
        // Marked inside the loop, so a node listed twice under this parent is caught at its second
        // entry.
        if (n)
            n->m_adopted = true;
    }
    m_decoding = false;
    // Nulls have to go before the chain test below, which compares the number of operands with the
    // number of tags.
    subnodes.erase(std::remove(subnodes.begin(), subnodes.end(), nullptr), subnodes.end());
    m_position = coder.decodeObjectOfClasses({QStringLiteral("NSValue")}, QStringLiteral("position")).toRange();
    const platform::ObjectPtr source = coder.decodeObjectOfClass(QStringLiteral("NSObject"), QStringLiteral("source"));
    m_source = source ? source->objectKey() : 0;
    if (coder.containsValueForKey(QStringLiteral("chainTags"))) {
        // A left spine written flat: rebuild its operators bottom up.
        const platform::ValueArray tags =
            coder.decodeArrayOfObjectsOfClasses({QStringLiteral("NSNumber")}, QStringLiteral("chainTags"));
        const platform::ValueArray positions =
            coder.decodeArrayOfObjectsOfClasses({QStringLiteral("NSValue")}, QStringLiteral("chainPositions"));
        if (coder.hasError())
            return;
        // Two tags need four operands: three for the two rebuilt operators and one more for this
        // node. Each tag must be a binary operator, as encodeWithCoder puts no other kind in the
        // list.
        bool valid = isBinaryOperatorTag(m_tag) && positions.size() == tags.size() && subnodes.size() == tags.size() + 2;
        for (size_t i = 0; valid && i < tags.size(); ++i)
            valid = tags[i].isNumber() && isBinaryOperatorTag(int(tags[i].toInteger()));
        if (!valid) {
            coder.failWithError(QStringLiteral("damaged expression chain"));
            return;
        }
        // With operands a, b, c, d and tags -, + the loop makes a - b and then (a - b) + c. That
        // result and d become the two subnodes of this node, whose own tag was read at the start.
        KXNodePtr left = subnodes[0];
        for (size_t i = 0; i < tags.size(); ++i) {
            left = nodeWithTag(int(tags[i].toInteger()), {}, {left, subnodes[i + 1]});
            left->m_position = positions[i].toRange();
            // The writer ends the list at a link with another source, so this node's source holds
            // for every rebuilt operator.
            left->m_source = m_source;
        }
        subnodes = {left, subnodes.back()};
    }
    setSubnodes(std::move(subnodes));
    // Nesting is limited, not height. A chain is nested at most one level deeper than its most
    // nested operand, so a long sum passes while deep right-hand operands or calls within calls do
    // not.
    if (m_nesting > kMaximumDepth)
        coder.failWithError(QStringLiteral("expression tree is too deep"));
}

KXNode::~KXNode()
{
    // Subnodes no one else holds are taken apart here, one at a time, so a
    // long chain is not freed by one nested destructor call per level.
    std::vector<KXNodePtr> pending = std::move(m_subnodes);
    while (!pending.empty()) {
        KXNodePtr node = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means this list holds the last reference, so the subnodes can be moved out
        // before the node goes. A node held elsewhere keeps its subnodes and only loses this
        // reference.
        if (node && node.use_count() == 1) {
            for (KXNodePtr& n : node->m_subnodes)
                pending.push_back(std::move(n));
            node->m_subnodes.clear();
        }
    }
}

// Both tests matter: the spine code reads subnodes 0 and 1 without a bounds check, and a function
// call with one argument has two subnodes as well.
bool KXNode::isChainLink() const
{
    return m_subnodes.size() == 2 && isBinaryOperatorTag(m_tag);
}

// The operators that may form a left chain. With a tag missing here, each left operand would add a
// nesting level in updateMeasures, and the chain reader would refuse the tag.
bool KXNode::isBinaryOperatorTag(int tag)
{
    switch (tag) {
    case KXTagPlus:
    case KXTagMinus:
    case KXTagMultiply:
    case KXTagDivide:
    case KXTagRemainder:
    case KXTagEqual:
    case KXTagNotEqual:
    case KXTagLess:
    case KXTagLessOrEqual:
    case KXTagGreater:
    case KXTagGreaterOrEqual:
    case KXTagAnd:
    case KXTagOr: return true;
    default: return false;
    }
}

KXNode::KXNode(int tag, Value value, std::vector<KXNodePtr> subnodes) : m_tag(tag), m_value(std::move(value))
{
    setSubnodes(std::move(subnodes));
}

KXNodePtr KXNode::nodeWithTag(int tag, Value value, std::vector<KXNodePtr> subnodes)
{
    return std::make_shared<KXNode>(tag, std::move(value), std::move(subnodes));
}

void KXNode::setSubnodes(std::vector<KXNodePtr> subnodes)
{
    // Null entries would only crash later walks.
    subnodes.erase(std::remove(subnodes.begin(), subnodes.end(), nullptr), subnodes.end());
    m_subnodes = std::move(subnodes);
    // Both measures derive from the list just stored, so they must be worked out again whenever it
    // is replaced.
    updateMeasures();
}

// The tag decides whether the node is a chain link, so it can change the nesting. Over a left
// operand of nesting 3 and a leaf, a plus has nesting 3, but a function call with the same two
// subnodes has 4.
void KXNode::setNodeTag(int tag)
{
    m_tag = tag;
    updateMeasures();
}

// Reads the stored measures of the direct subnodes only, so a tree is measured from its leaves up.
// A leaf has height 1 and nesting 0. (a + b) + c has height 3 and nesting 1, because a left
// operand adds no level; a + (b + c) also has height 3 but nesting 2.
void KXNode::updateMeasures()
{
    int height = 0;
    int nesting = 0;
    for (const auto& n : m_subnodes) {
        height = std::max(height, n->m_height);
        nesting = std::max(nesting, n->m_nesting);
    }
    m_height = height + 1;
    if (m_subnodes.empty())
        m_nesting = 0;
    else if (isChainLink())
        m_nesting = std::max(m_subnodes[0]->m_nesting, m_subnodes[1]->m_nesting + 1);
    else
        m_nesting = nesting + 1;
}

// Answers null for an index out of range, a negative one included, so callers can use it to test
// for a missing operand.
KXNodePtr KXNode::subnodeAtIndex(qsizetype index) const
{
    if (index < 0 || index >= qsizetype(m_subnodes.size()))
        return nullptr;
    return m_subnodes[size_t(index)];
}

// The smallest range that covers the node and everything below it. In a + b with a at 0, the plus
// at 2 and b at 4, each one long, the start moves from 2 to 0 and the end from 3 to 5, which gives
// location 0 and length 5.
Range KXNode::positionWithSubnodes() const
{
    qint64 start = m_position.location;
    qint64 end = m_position.end();
    forEachNode(*this, [&](const KXNode& n) {
        start = std::min(start, n.position().location);
        end = std::max(end, n.position().end());
        return true;
    });
    return Range{start, end - start};
}

// ---------------------------------------------------------------- tables

const std::vector<KXNode::FunctionSignature>& KXNode::functionInfo()
{
    // Built once, at the first call. The order counts: nativeFunctions lists the names in it, and
    // the search for a similar name takes the first match. A return type may not be 0, because
    // checkStructureInContext reads 0 as an unknown function.
    static const std::vector<FunctionSignature> table = [] {
        std::vector<FunctionSignature> t;
        for (const char* name : {"floor", "ceil", "round", "frac", "sin", "cos", "tan", "sqrt", "abs", "asin", "acos",
                                 "log", "log2", "log10"})
            t.push_back({QString::fromLatin1(name), {KXTypeNumber}, KXTypeNumber});
        for (const char* name : {"min", "max", "atan2", "pow"})
            t.push_back({QString::fromLatin1(name), {KXTypeNumber, KXTypeNumber}, KXTypeNumber});
        t.push_back({QStringLiteral("makePoint"), {KXTypeNumber, KXTypeNumber}, KXTypePoint});
        t.push_back({QStringLiteral("makeSize"), {KXTypeNumber, KXTypeNumber}, KXTypeSize});
        t.push_back({QStringLiteral("makeRect"), {KXTypeNumber, KXTypeNumber, KXTypeNumber, KXTypeNumber}, KXTypeRect});
        t.push_back(
            {QStringLiteral("makeColor"), {KXTypeNumber, KXTypeNumber, KXTypeNumber, KXTypeNumber}, KXTypeColor});
        t.push_back({QStringLiteral("makeGradient"), {KXTypeColor, KXTypeColor}, KXTypeGradient});
        t.push_back(
            {QStringLiteral("makeShadow"), {KXTypeColor, KXTypeNumber, KXTypeNumber, KXTypeNumber}, KXTypeShadow});
        t.push_back({QStringLiteral("stringFromNumber"), {KXTypeNumber}, KXTypeString});
        return t;
    }();
    return table;
}

const std::vector<KXNode::ConstantInfo>& KXNode::constantInfo()
{
    // Names match exactly, so yes and YES each need an entry, and Yes is not a constant. A null
    // value means that only the type is fixed here; the value is left to the context's
    // valueForConstant.
    static const std::vector<ConstantInfo> table = {
        {QStringLiteral("yes"), KXTypeBoolean, Value(true)},
        {QStringLiteral("true"), KXTypeBoolean, Value(true)},
        {QStringLiteral("YES"), KXTypeBoolean, Value(true)},
        {QStringLiteral("no"), KXTypeBoolean, Value(false)},
        {QStringLiteral("false"), KXTypeBoolean, Value(false)},
        {QStringLiteral("NO"), KXTypeBoolean, Value(false)},
        {QStringLiteral("PI"), KXTypeNumber, Value(3.1415926535)},
        {QStringLiteral("MISSING_COLOR"), KXTypeColor, Value()},
        {QStringLiteral("MISSING_GRADIENT"), KXTypeGradient, Value()},
        {QStringLiteral("MISSING_SHADOW"), KXTypeShadow, Value()},
        {QStringLiteral("MISSING_IMAGE"), KXTypeImage, Value()},
        // Set by the document (0 or 1) for the resolution it draws at.
        {QStringLiteral("IS_RETINA"), KXTypeBoolean, Value()},
    };
    return table;
}

namespace {
// Position of each entry of a fixed table by its name, built once.
template <class Table>
QHash<QString, qsizetype> indexByName(const Table& table)
{
    QHash<QString, qsizetype> h;
    // A name listed twice would lead to its last entry, because insert replaces the earlier
    // position.
    for (size_t i = 0; i < table.size(); ++i)
        h.insert(table[i].name, qsizetype(i));
    return h;
}

// The answer points into the table itself, so the table must outlive it and must not change. Both
// callers pass static tables. An unknown name gives null.
template <class Table>
auto* entryNamed(const Table& table, const QHash<QString, qsizetype>& index, const QString& name)
{
    const auto it = index.constFind(name);
    return it == index.constEnd() ? nullptr : &table[size_t(*it)];
}
} // namespace

const KXNode::ConstantInfo* KXNode::constantInfoForName(const QString& name)
{
    static const QHash<QString, qsizetype> index = indexByName(constantInfo());
    return entryNamed(constantInfo(), index, name);
}

const KXNode::FunctionSignature* KXNode::nativeFunctionSignature(const QString& name)
{
    static const QHash<QString, qsizetype> index = indexByName(functionInfo());
    return entryNamed(functionInfo(), index, name);
}

QStringList KXNode::nativeFunctions()
{
    QStringList names;
    for (const auto& f : functionInfo())
        names.append(f.name);
    return names;
}

// An unknown name gives 0. No function in the table takes zero arguments, so 0 cannot mean
// anything else here.
int KXNode::arityOfNativeFunction(const QString& name)
{
    const FunctionSignature* s = nativeFunctionSignature(name);
    return s ? int(s->argumentTypes.size()) : 0;
}

int KXNode::returnTypeOfNativeFunction(const QString& name)
{
    const FunctionSignature* s = nativeFunctionSignature(name);
    return s ? s->returnType : 0;
}

std::vector<int> KXNode::argumentTypesOfNativeFunction(const QString& name)
{
    const FunctionSignature* s = nativeFunctionSignature(name);
    return s ? s->argumentTypes : std::vector<int>();
}

// ---------------------------------------------------------------- typing

const KXNode* KXNode::typeSource(bool* passes) const
{
    *passes = m_tag == KXTagPlus || m_tag == KXTagConditional;
    // A sum takes its type from subnode 0, its left operand. A conditional has its condition
    // there, so its first option is subnode 1.
    const size_t index = m_tag == KXTagPlus ? 0 : 1;
    // Null while `passes` is true means that the deciding subnode is missing; callers turn that
    // into type 0, unknown.
    return *passes && index < m_subnodes.size() ? m_subnodes[index].get() : nullptr;
}

// Follows typeSource down to a node with a type of its own. For (a + b) + c it goes to a + b, then
// to a, and answers the type of a. The right operands are not looked at, so this is the right type
// only for a tree that passes checkTypesInContext.
int KXNode::typeInContext(KXContextProtocol* context) const
{
    // A sum has the type of its left operand and a conditional that of its
    // first option: followed in a loop, so a long sum costs no stack.
    const KXNode* node = this;
    bool passes = false;
    while (const KXNode* source = node->typeSource(&passes))
        node = source;
    return passes ? 0 : node->ownType(context);
}

// The type that a node's tag and name decide. For a sum or a conditional it hands back to
// typeInContext, which calls here only once it has left those two tags, so the pair cannot call
// each other forever.
int KXNode::ownType(KXContextProtocol* context) const
{
    switch (m_tag) {
    case KXTagVariable: return context ? context->typeForVariable(name()) : 0;
    case KXTagFunctionCall: {
        const KXNodePtr nameNode = subnodeAtIndex(0);
        const QString function = nameNode ? nameNode->name() : QString();
        // A context's function shadows a built-in one of the same name. getReturnType and
        // inferFreeVariableIdentifiers ask in the same order and must keep doing so, or a call
        // would be checked against one function and typed as another.
        if (context && context->hasFunction(function))
            return context->typeForFunction(function);
        return returnTypeOfNativeFunction(function);
    }
    case KXTagFunctionName: return 0;
    case KXTagConstant: {
        const ConstantInfo* info = constantInfoForName(name());
        return info ? info->type : 0;
    }
    case KXTagString: return KXTypeString;
    case KXTagPlus:
    case KXTagConditional: return typeInContext(context);
    case KXTagEqual:
    case KXTagNotEqual:
    case KXTagLess:
    case KXTagLessOrEqual:
    case KXTagGreater:
    case KXTagGreaterOrEqual:
    case KXTagAnd:
    case KXTagOr:
    case KXTagNot: return KXTypeBoolean;
    case KXTagOrigin: return KXTypePoint;
    case KXTagSize: return KXTypeSize;
    // Covers number literals, arithmetic other than plus, negation, and the accessors that answer
    // a number, such as .x, .width and .length.
    default: return KXTypeNumber;
    }
}

// Subnode 0 of a call is its name and the rest are the arguments. Any output pointer may be null.
// An unknown function is no failure: it gives type 0, arity 0 and no argument types. A node that
// is not a call breaks the precondition.
void KXNode::getReturnType(int* returnType, int* arity, std::vector<int>* argumentTypes,
                           KXContextProtocol* context) const
{
    if (m_tag != KXTagFunctionCall)
        platform::preconditionFailed(QStringLiteral("This node is not a function call."));
    const KXNodePtr nameNode = subnodeAtIndex(0);
    const QString function = nameNode ? nameNode->name() : QString();
    int type = 0;
    std::vector<int> types;
    if (context && context->hasFunction(function)) {
        type = context->typeForFunction(function);
        types = context->argumentTypesForFunction(function);
    } else if (const FunctionSignature* s = nativeFunctionSignature(function)) {
        type = s->returnType;
        types = s->argumentTypes;
    }
    if (returnType)
        *returnType = type;
    if (arity)
        *arity = int(types.size());
    if (argumentTypes)
        *argumentTypes = std::move(types);
}

// Ignores case and takes the first table entry where one name begins or ends with the other, so
// sine finds sin. The two words tested at the end win over such a match: any name containing rgb
// gives makeColor. A null string means that nothing is close, and the caller then leaves out the
// suggestion.
QString KXNode::bestAlternativeFunctionIdentifierForIdentifier(const QString& identifier, KXContextProtocol*)
{
    const QString lower = identifier.toLower();
    QString found;
    if (!lower.isEmpty()) {
        for (const auto& f : functionInfo()) {
            const QString candidate = f.name.toLower();
            if (candidate.startsWith(lower) || candidate.endsWith(lower) || lower.startsWith(candidate)
                || lower.endsWith(candidate)) {
                found = f.name;
                break;
            }
        }
    }
    if (lower.contains(QLatin1String("rectangle")))
        return QStringLiteral("makeRect");
    if (lower.contains(QLatin1String("rgb")))
        return QStringLiteral("makeColor");
    return found;
}

// Marks the node together with its operands. Errors about a name alone are made directly with the
// node's own position instead.
std::optional<KXError> KXNode::errorAt(const KXNode& node, QString message) const
{
    return KXError(node.positionWithSubnodes(), node.source(), std::move(message));
}

// Looks at function calls only and stops at the first bad one. An outer call is tested before the
// calls in its arguments.
std::optional<KXError> KXNode::checkStructureInContext(KXContextProtocol* context) const
{
    std::optional<KXError> error;
    forEachNode(*this, [&](const KXNode& node) {
        if (node.m_tag != KXTagFunctionCall)
            return true;
        int returnType = 0;
        int arity = 0;
        node.getReturnType(&returnType, &arity, nullptr, context);
        const KXNodePtr nameNode = node.subnodeAtIndex(0);
        const QString function = nameNode ? nameNode->name() : QString();
        // Tested before the count, because an unknown function has arity 0 and would otherwise be
        // reported for its arguments.
        if (returnType == 0) {
            const QString suggestion = bestAlternativeFunctionIdentifierForIdentifier(function, context);
            const QString message = suggestion.isNull()
                ? QStringLiteral("Unknown function '%1'").arg(function)
                : QStringLiteral("Unknown function '%1', did you mean '%2'?").arg(function, suggestion);
            error = KXError(node.m_position, node.m_source, message);
            return false;
        }
        // The name is a subnode too and is not counted. max(a) has two subnodes, so one argument
        // is given where the table asks for two.
        const qsizetype given = qsizetype(node.m_subnodes.size()) - 1;
        if (given != arity) {
            error = KXError(node.m_position, node.m_source,
                            QStringLiteral("Function %1 should have %2 arguments, but has %3")
                                .arg(function, QString::number(arity), QString::number(given)));
            return false;
        }
        return true;
    });
    return error;
}

std::optional<KXError> KXNode::checkTypesInContext(KXContextProtocol* context) const
{
    // Subnodes before their node, in a loop. The type of a sum or a
    // conditional is remembered once worked out, so a long sum is not walked
    // again for each of its operators.
    std::unordered_map<const KXNode*, int> types;
    const auto typeOf = [&](const KXNode& n) {
        const auto it = types.find(&n);
        return it != types.end() ? it->second : n.typeInContext(context);
    };
    struct Frame {
        const KXNode* node;
        size_t next;
    };
    // Each frame remembers which subnode to enter next, and its node is checked once none is left.
    // An error inside an operand is therefore reported before any error it causes higher up.
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.node->m_subnodes.size()) {
            // The index moves on before push_back, which may move the frames to new storage and
            // leave `top` dangling.
            const KXNode* subnode = top.node->m_subnodes[top.next++].get();
            stack.push_back({subnode, 0});
            continue;
        }
        // Copied first, because pop_back ends the life of the frame that `top` refers to.
        const KXNode* node = top.node;
        stack.pop_back();
        if (auto error = node->checkOwnTypes(context, typeOf))
            return error;
        bool passes = false;
        // The source is a subnode, so it has been visited already, and if it is a sum its type is
        // in the map. Each further operator of a long sum then costs one lookup.
        const KXNode* source = node->typeSource(&passes);
        if (passes)
            types.emplace(node, source ? typeOf(*source) : 0);
    }
    return std::nullopt;
}

// Checks one node against the types of its direct operands and does not descend. A missing operand
// is passed over without an error. The types come through `typeOf`, so the caller can answer from
// what it remembers.
std::optional<KXError> KXNode::checkOwnTypes(KXContextProtocol* context,
                                             const std::function<int(const KXNode&)>& typeOf) const
{
    const auto should = [this](const KXNode& node, const QString& what, int actual) {
        return errorAt(node, QStringLiteral("This expression should be %1, but it is %2").arg(what, KXTypePhrase(actual)));
    };
    const QString aNumber = QStringLiteral("a Number");
    const QString aBoolean = QStringLiteral("a Boolean (logical value)");
    const KXNode* left = m_subnodes.size() > 0 ? m_subnodes[0].get() : nullptr;
    const KXNode* right = m_subnodes.size() > 1 ? m_subnodes[1].get() : nullptr;

    switch (m_tag) {
    case KXTagVariable: {
        const QString variable = name();
        // Comes before the test for unknown variables, so that max written without a call is
        // reported as a misused function rather than as an unknown name.
        if ((context && context->hasFunction(variable)) || isNativeFunction(variable))
            return KXError(m_position, m_source,
                           QStringLiteral("'%1' is a function, you cannot use it as a variable").arg(variable));
        if (!(context && context->hasVariable(variable))) {
            const QString suggestion = context ? context->closestAvailableIdentifierForIdentifier(variable) : QString();
            const QString message = suggestion.isNull()
                ? QStringLiteral("Unknown variable '%1'").arg(variable)
                : QStringLiteral("Unknown variable '%1', did you mean '%2'?").arg(variable, suggestion);
            return KXError(m_position, m_source, message);
        }
        return std::nullopt;
    }
    case KXTagFunctionCall: {
        std::vector<int> types;
        getReturnType(nullptr, nullptr, &types, context);
        // Subnode i is argument i - 1, because subnode 0 is the name. Arguments past the declared
        // types are not examined; a wrong count is for checkStructureInContext to report.
        for (size_t i = 1; i < m_subnodes.size() && i - 1 < types.size(); ++i) {
            const KXNode& argument = *m_subnodes[i];
            const int actual = typeOf(argument);
            if (actual != types[i - 1])
                return errorAt(argument, QStringLiteral("This function argument should be %1, but it is %2")
                                             .arg(KXTypePhrase(types[i - 1]), KXTypePhrase(actual)));
        }
        return std::nullopt;
    }
    case KXTagConditional: {
        if (m_subnodes.size() < 3)
            return std::nullopt;
        const int condition = typeOf(*m_subnodes[0]);
        if (condition != KXTypeBoolean)
            return should(*m_subnodes[0], aBoolean, condition);
        const int a = typeOf(*m_subnodes[1]);
        const int b = typeOf(*m_subnodes[2]);
        // Either option could be the one to change, so the whole conditional is marked.
        if (a != b)
            return errorAt(*this, QStringLiteral("The true option is %1, the false option is %2. Both options must be "
                                                 "of the same type.")
                                      .arg(KXTypePhrase(a), KXTypePhrase(b)));
        return std::nullopt;
    }
    case KXTagPlus: {
        if (!right)
            return std::nullopt;
        const int l = typeOf(*left);
        const int r = typeOf(*right);
        // The left operand decides what the right one must be: a Number after a Number, a String
        // after a String. That is also why typeSource may take the type of a sum from its left
        // side.
        if (l != KXTypeNumber && l != KXTypeString)
            return should(*left, QStringLiteral("a Number or String"), l);
        if (l == KXTypeNumber) {
            if (r != KXTypeNumber)
                return should(*right, aNumber, r);
        } else {
            // Plus does not convert, so a String followed by a Number gets a message that names
            // the function to use.
            if (r == KXTypeNumber)
                return errorAt(*right, QStringLiteral("Use the stringFromNumber() function to convert this %1 to a String")
                                           .arg(KXTypeWord(r)));
            if (r != KXTypeString)
                return should(*right, QStringLiteral("a String or a Number"), r);
        }
        return std::nullopt;
    }
    case KXTagMinus:
    case KXTagMultiply:
    case KXTagDivide:
    case KXTagRemainder:
    case KXTagLess:
    case KXTagLessOrEqual:
    case KXTagGreater:
    case KXTagGreaterOrEqual:
    case KXTagAnd:
    case KXTagOr: {
        const bool logical = m_tag == KXTagAnd || m_tag == KXTagOr;
        // The ordering operators take numbers but answer a Boolean, so (a < b) < c is refused: its
        // left operand is a Boolean.
        const int wanted = logical ? KXTypeBoolean : KXTypeNumber;
        for (const KXNode* operand : {left, right}) {
            if (!operand)
                continue;
            const int t = typeOf(*operand);
            if (t != wanted)
                return should(*operand, logical ? aBoolean : aNumber, t);
        }
        return std::nullopt;
    }
    case KXTagEqual:
    case KXTagNotEqual: {
        if (!right)
            return std::nullopt;
        const int l = typeOf(*left);
        const int r = typeOf(*right);
        // Equality accepts any type as long as both sides agree. Neither side is preferred, so the
        // mark covers the whole comparison.
        if (l != r)
            return errorAt(*this, QStringLiteral("Left expression is %1, right expression is %2. Cannot compare "
                                                 "expressions of different types")
                                      .arg(KXTypePhrase(l), KXTypePhrase(r)));
        return std::nullopt;
    }
    case KXTagNegation:
    case KXTagNot: {
        if (!left)
            return std::nullopt;
        const int wanted = m_tag == KXTagNot ? KXTypeBoolean : KXTypeNumber;
        const int t = typeOf(*left);
        if (t != wanted)
            return should(*left, wanted == KXTypeBoolean ? aBoolean : aNumber, t);
        return std::nullopt;
    }
    case KXTagOrigin:
    case KXTagSize:
    case KXTagX:
    case KXTagY:
    case KXTagWidth:
    case KXTagHeight:
    case KXTagLength: {
        if (!left)
            return std::nullopt;
        const int t = typeOf(*left);
        // Only .length reaches the default branch of the inner switch. The types accepted here
        // must match the sets that inferFreeVariableIdentifiers hands down for the same tags, or
        // it would offer a variable type that this check refuses.
        bool ok = false;
        QString message;
        switch (m_tag) {
        case KXTagOrigin:
            ok = t == KXTypeRect;
            message = QStringLiteral("To get the origin point, this expression should be a Rectangle, but it is %1");
            break;
        case KXTagSize:
            ok = t == KXTypeRect;
            message = QStringLiteral("To get the size, this expression should be a Rectangle, but it is %1");
            break;
        case KXTagX:
            ok = t == KXTypePoint || t == KXTypeRect;
            message = QStringLiteral("To get x, this expression should be a Point or Rectangle, but it is %1");
            break;
        case KXTagY:
            ok = t == KXTypePoint || t == KXTypeRect;
            message = QStringLiteral("To get y, this expression should be a Point or Rectangle, but it is %1");
            break;
        case KXTagWidth:
            ok = t == KXTypeSize || t == KXTypeRect;
            message = QStringLiteral("To get the width, this expression should be a Size or Rectangle, but it is %1");
            break;
        case KXTagHeight:
            ok = t == KXTypeSize || t == KXTypeRect;
            message = QStringLiteral("To get the height, this expression should be a Size or Rectangle, but it is %1");
            break;
        default:
            ok = t == KXTypeString;
            message = QStringLiteral("This expression should be a String, but it is %1");
            break;
        }
        if (!ok)
            return errorAt(*left, message.arg(KXTypePhrase(t)));
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// ---------------------------------------------------------------- inference

KXTypeSet KXNode::typeSetInContext(KXContextProtocol* context, const KXTypeSetDictionary& dict) const
{
    // A sum has the type set of its left operand: followed in a loop.
    const KXNode* node = this;
    while (node->m_tag == KXTagPlus) {
        // A sum without operands tells nothing, so every type stays possible.
        if (node->m_subnodes.empty())
            return KXAllTypes();
        node = node->m_subnodes[0].get();
    }
    switch (node->m_tag) {
    case KXTagVariable: {
        // A variable that is not in the dictionary may still be anything, which is where the
        // inference starts.
        const auto it = dict.find(node->name());
        return it != dict.end() ? it->second : KXAllTypes();
    }
    case KXTagConditional: {
        const KXNodePtr a = node->subnodeAtIndex(1);
        const KXNodePtr b = node->subnodeAtIndex(2);
        if (!a || !b)
            return KXAllTypes();
        // Both options must end up with one type, so only the types possible for both remain.
        return intersection(a->typeSetInContext(context, dict), b->typeSetInContext(context, dict));
    }
    default: {
        const int type = node->typeInContext(context);
        // An unknown type must not rule anything out, so it becomes the full set. A known type
        // stands alone: a < b gives just Boolean.
        return type == 0 ? KXAllTypes() : KXTypeSet{type};
    }
    }
}

namespace {
// typeSetInContext for one pass of the inference, remembering the sets of
// sums so a long sum is walked once, not once per operator.
class TypeSetMemo {
public:
    // Holds a reference to the dictionary, and the remembered sets are right only for its present
    // content. Use one memo for one pass and no longer.
    TypeSetMemo(KXContextProtocol* context, const KXTypeSetDictionary& dict) : m_context(context), m_dict(dict) {}

    // Goes down the left operands to a remembered sum or to a node that is no sum, then stores the
    // answer for every sum it passed. Asked for (a + b) + c, it stores the set of a under both
    // sums, so a later question about a + b is answered at once.
    KXTypeSet of(const KXNode& start)
    {
        std::vector<const KXNode*> sums;
        const KXNode* node = &start;
        KXTypeSet result;
        bool known = false;
        while (node->nodeTag() == KXTagPlus && !node->subnodes().empty()) {
            const auto it = m_sets.find(node);
            if (it != m_sets.end()) {
                result = it->second;
                known = true;
                break;
            }
            sums.push_back(node);
            node = node->subnodes()[0].get();
        }
        if (!known)
            result = node->typeSetInContext(m_context, m_dict);
        for (const KXNode* sum : sums)
            m_sets.emplace(sum, result);
        return result;
    }

private:
    KXContextProtocol* m_context;
    const KXTypeSetDictionary& m_dict;
    std::unordered_map<const KXNode*, KXTypeSet> m_sets;
};
} // namespace

// One pass of the inference. Each occurrence of a variable adds its name and the types accepted at
// that place, so a name used twice is listed twice. The two lists grow in step, and neither
// pointer may be null here. `dict` holds what the pass before learned about each name.
void KXNode::inferFreeVariableIdentifiers(QStringList* identifiers, std::vector<KXTypeSet>* types,
                                          KXContextProtocol* context, const KXTypeSetDictionary& dict,
                                          const KXTypeSet& forNodeTypes) const
{
    // Pre-order over the tree in a loop; each node hands its subnodes the
    // types they may have.
    struct Visit {
        const KXNode* node;
        KXTypeSet accepted;
    };
    TypeSetMemo typeSets(context, dict);
    std::vector<Visit> stack{{this, forNodeTypes}};
    std::vector<Visit> next;
    while (!stack.empty()) {
        const Visit current = std::move(stack.back());
        stack.pop_back();
        next.clear();
        const KXNode& node = *current.node;
        const auto visit = [&](const KXNodePtr& subnode, KXTypeSet accepted) {
            if (subnode)
                next.push_back({subnode.get(), std::move(accepted)});
        };
        const KXNodePtr first = node.subnodeAtIndex(0);
        const KXNodePtr second = node.subnodeAtIndex(1);
        switch (node.m_tag) {
        case KXTagVariable:
            identifiers->append(node.name());
            types->push_back(current.accepted);
            break;
        case KXTagFunctionCall: {
            std::vector<int> argumentTypes;
            const QString function = first ? first->name() : QString();
            if (context && context->hasFunction(function))
                argumentTypes = context->argumentTypesForFunction(function);
            else
                argumentTypes = argumentTypesOfNativeFunction(function);
            // An argument past the declared ones gets the empty set, which means that no type is
            // accepted there.
            for (size_t i = 1; i < node.m_subnodes.size(); ++i)
                visit(node.m_subnodes[i], i - 1 < argumentTypes.size() ? KXTypeSet{argumentTypes[i - 1]} : KXTypeSet{});
            break;
        }
        case KXTagConditional: {
            const KXNodePtr third = node.subnodeAtIndex(2);
            visit(first, {KXTypeBoolean});
            if (second && third) {
                // The options limit each other: when one is a number, a variable standing as the
                // other can only be a Number. With an option missing, neither is visited.
                const KXTypeSet s = intersection(intersection(KXAllTypes(), typeSets.of(*second)), typeSets.of(*third));
                visit(second, s);
                visit(third, s);
            }
            break;
        }
        case KXTagPlus:
        case KXTagEqual:
        case KXTagNotEqual: {
            if (!first || !second)
                break;
            // Plus works on numbers and strings, equality on all types. In a + 1 the right side
            // leaves only Number, so a gets Number. In a + b, with nothing known yet, both get
            // Number and String.
            const KXTypeSet base = node.m_tag == KXTagPlus ? KXTypeSet{KXTypeNumber, KXTypeString} : KXAllTypes();
            const KXTypeSet s = intersection(intersection(base, typeSets.of(*first)), typeSets.of(*second));
            visit(first, s);
            visit(second, s);
            break;
        }
        case KXTagMinus:
        case KXTagMultiply:
        case KXTagDivide:
        case KXTagRemainder:
        case KXTagLess:
        case KXTagLessOrEqual:
        case KXTagGreater:
        case KXTagGreaterOrEqual:
            visit(first, {KXTypeNumber});
            visit(second, {KXTypeNumber});
            break;
        case KXTagNegation: visit(first, {KXTypeNumber}); break;
        case KXTagAnd:
        case KXTagOr:
            visit(first, {KXTypeBoolean});
            visit(second, {KXTypeBoolean});
            break;
        case KXTagNot: visit(first, {KXTypeBoolean}); break;
        case KXTagOrigin:
        case KXTagSize: visit(first, {KXTypeRect}); break;
        case KXTagX:
        case KXTagY: visit(first, {KXTypePoint, KXTypeRect}); break;
        case KXTagWidth:
        case KXTagHeight: visit(first, {KXTypeRect, KXTypeSize}); break;
        case KXTagLength: visit(first, {KXTypeString}); break;
        default: break;
        }
        // Collected in reading order and pushed in reverse, so the leftmost comes off the stack
        // first and the variables are listed as they are read.
        for (auto it = next.rbegin(); it != next.rend(); ++it)
            stack.push_back(std::move(*it));
    }
}

// Repeats the pass until the sets stop changing, since one use of a variable can limit another
// variable. In (a == b) && (b > 1) the first pass finds that b is a Number and nothing about a;
// the second carries Number over to a through the equality; the third changes nothing and ends the
// loop. Either output pointer may be null.
void KXNode::inferFreeVariableIdentifiers(QStringList* identifiers, std::vector<KXTypeSet>* types,
                                          KXContextProtocol* context) const
{
    KXTypeSetDictionary dict;
    QStringList names;
    std::vector<KXTypeSet> sets;
    // The sets only shrink, so this settles; the bound guards against a
    // context whose answers change while we ask.
    for (int pass = 0; pass < 1000; ++pass) {
        names.clear();
        sets.clear();
        inferFreeVariableIdentifiers(&names, &sets, context, dict, KXAllTypes());
        KXTypeSetDictionary next;
        for (qsizetype i = 0; i < names.size(); ++i) {
            // A variable has one type, so the sets of all its uses are intersected: v.x and
            // v.width leave only Rectangle for v.
            auto it = next.find(names[i]);
            if (it == next.end())
                next.emplace(names[i], sets[size_t(i)]);
            else
                it->second = intersection(it->second, sets[size_t(i)]);
        }
        // The lists from this last pass are the answer, and they stay separate for each
        // occurrence. For v.x and v.width they hold Point or Rectangle and Size or Rectangle, not
        // the single Rectangle the dictionary has reached.
        if (next == dict)
            break;
        dict = std::move(next);
    }
    if (identifiers)
        *identifiers = std::move(names);
    if (types)
        *types = std::move(sets);
}

// ---------------------------------------------------------------- trees

QStringList KXNode::allVariablesAndExternalFunctions() const
{
    // An expression names few items: the list itself answers whether a name
    // was seen until it grows long, without a hash set made per question
    // (the library asks every expression when it rebuilds its uses).
    constexpr qsizetype kShortList = 16;
    // Each name appears once, in the order of its first use.
    QStringList names;
    QSet<QString> seen;
    forEachNode(*this, [&](const KXNode& node) {
        if (node.m_tag != KXTagVariable && node.m_tag != KXTagFunctionName)
            return true;
        const QString name = node.name();
        // Names in the built-in table are left out, whether the node is a variable or a function
        // name.
        if (isNativeFunction(name))
            return true;
        if (names.size() < kShortList) {
            if (names.contains(name))
                return true;
        } else {
            // Filled once from the sixteen names gathered so far. From then on each new name goes
            // into both the set and the list, and the set alone answers whether it was seen.
            if (seen.isEmpty())
                seen = QSet<QString>(names.begin(), names.end());
            if (seen.contains(name))
                return true;
            seen.insert(name);
        }
        names.append(name);
        return true;
    });
    return names;
}

QStringList KXNode::allConstants() const
{
    QStringList names;
    QSet<QString> seen;
    forEachNode(*this, [&](const KXNode& node) {
        // Keeps the first occurrence, so the list follows the order of use without repeats.
        if (node.m_tag == KXTagConstant && !seen.contains(node.name())) {
            seen.insert(node.name());
            names.append(node.name());
        }
        return true;
    });
    return names;
}

// Compares tags, values and the number and order of subnodes. Positions and sources are ignored,
// so the same formula with other spacing is equivalent, but a + b and b + a are not.
bool KXNode::isEquivalentTo(const KXNode& other) const
{
    std::vector<std::pair<const KXNode*, const KXNode*>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a->m_tag != b->m_tag || a->m_subnodes.size() != b->m_subnodes.size())
            return false;
        // Two null values match without asking isEqual; in every other case isEqual decides.
        if (!(a->m_value.isNull() && b->m_value.isNull()) && !a->m_value.isEqual(b->m_value))
            return false;
        // The sizes were found equal above, so one index serves both lists. Counting down puts the
        // first pair on top, to be compared next.
        for (size_t i = a->m_subnodes.size(); i-- > 0;)
            pending.emplace_back(a->m_subnodes[i].get(), b->m_subnodes[i].get());
    }
    return true;
}

// Answers the first match in pre-order, this node included, or null. The node must be owned by a
// shared_ptr, because shared_from_this throws otherwise.
KXNodePtr KXNode::depthFirstNodeWithPredicate(const std::function<bool(const KXNode&)>& predicate)
{
    if (predicate(*this))
        return std::static_pointer_cast<KXNode>(shared_from_this());
    std::vector<KXNodePtr> stack(m_subnodes.rbegin(), m_subnodes.rend());
    while (!stack.empty()) {
        KXNodePtr node = std::move(stack.back());
        stack.pop_back();
        if (predicate(*node))
            return node;
        stack.insert(stack.end(), node->m_subnodes.rbegin(), node->m_subnodes.rend());
    }
    return nullptr;
}

void KXNode::applyToEach(const std::function<void(KXNode&)>& block)
{
    // The block may change the node it is given; its subnodes are read after.
    block(*this);
    // From here on the stack decides what is visited: a node already on it still gets its turn
    // even if the block has since taken it out of its parent.
    std::vector<KXNodePtr> stack(m_subnodes.rbegin(), m_subnodes.rend());
    while (!stack.empty()) {
        // Owned, not a raw pointer, because the block may drop the parent's reference and the
        // subnodes are read after it returns.
        const KXNodePtr node = std::move(stack.back());
        stack.pop_back();
        block(*node);
        stack.insert(stack.end(), node->m_subnodes.rbegin(), node->m_subnodes.rend());
    }
}

// Operators come first, in brackets: a + b becomes (+ a b). When a subnode has subnodes, each goes
// on a line of its own, so a + b * c is written as (+ and then, indented by four blanks, a and (*
// b c)) on two lines.
QString KXNode::description() const
{
    // Written in a loop. Each level of nesting indents its lines by four
    // more blanks, up to kDescriptionIndentLevels levels: a chain thousands
    // of operators long stays readable in size.
    static constexpr int kDescriptionIndentLevels = 16;
    // Made once for levels 0 to 16; level 2 is a line break and eight blanks. Deeper levels reuse
    // the last entry.
    static const std::vector<QString> breaks = [] {
        std::vector<QString> b;
        for (int level = 0; level <= kDescriptionIndentLevels; ++level)
            b.push_back(QLatin1Char('\n') + QString(4 * level, QLatin1Char(' ')));
        return b;
    }();
    const auto breakAt = [](int level) -> const QString& { return breaks[size_t(std::min(level, kDescriptionIndentLevels))]; };
    const auto leafText = [](const KXNode& node) -> std::optional<QString> {
        switch (node.m_tag) {
        case KXTagVariable:
        case KXTagFunctionName:
        case KXTagConstant: return node.name();
        case KXTagReal: return KXNumberDescription(node.m_value.toDouble());
        case KXTagString: return QLatin1Char('\'') + node.m_value.toString() + QLatin1Char('\'');
        default: return std::nullopt;
        }
    };
    struct Frame {
        const KXNode* node;
        int level;      // how many levels indent this node's lines
        size_t next;    // the next subnode to write
        bool nested;    // some subnode has subnodes: one per line
    };
    QString text;
    std::vector<Frame> stack;
    // Writes a leaf at once, or the start of a bracket and a frame for the rest. The loop below
    // closes the bracket when the frame has no subnode left.
    const auto open = [&](const KXNode& node, int level) {
        if (const auto leaf = leafText(node)) {
            QString t = *leaf;
            // A string literal can hold line breaks of its own; they are indented to the level of
            // the node so that the layout holds.
            text += t.replace(QLatin1Char('\n'), breakAt(level));
            return;
        }
        // One subnode with subnodes is enough to put all of them on separate lines.
        bool nested = false;
        for (const auto& n : node.m_subnodes)
            nested = nested || !n->m_subnodes.empty();
        text += QLatin1Char('(');
        text += tagText(node.m_tag);
        stack.push_back({&node, level, 0, nested});
    };
    open(*this, 0);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->m_subnodes.size()) {
            text += QLatin1Char(')');
            stack.pop_back();
            continue;
        }
        // Everything needed from `top` is read before open(), which may push a frame and move the
        // storage that `top` refers to.
        const KXNode& subnode = *top.node->m_subnodes[top.next++];
        const int level = top.level + 1;
        text += top.nested ? breakAt(level) : QStringLiteral(" ");
        open(subnode, level);
    }
    return text;
}
