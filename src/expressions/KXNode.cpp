#include "expressions/KXNode.h"

#include "expressions/KXContextProtocol.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"

#include <algorithm>

using platform::Range;
using platform::Value;

namespace {

KXTypeSet intersection(const KXTypeSet& a, const KXTypeSet& b)
{
    KXTypeSet result;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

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

} // namespace

DL_DEFINE_CLASS(KXNode, [](auto& c) {
    c.property("nodeTag", &KXNode::nodeTag, &KXNode::setNodeTag);
    c.property("value", &KXNode::value, &KXNode::setValue);
})

void KXNode::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(m_tag, QStringLiteral("nodeTag"));
    coder.encodeObject(m_value, QStringLiteral("value"));
    coder.encodeArrayOfObjects(m_subnodes, QStringLiteral("subnodes"));
    coder.encodeObject(Value(m_position), QStringLiteral("position"));
    coder.encodeObject(m_source ? platform::objectForKey(m_source) : platform::ObjectPtr(), QStringLiteral("source"));
}

void KXNode::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_tag = coder.decodeInt32(QStringLiteral("nodeTag"));
    m_value = coder.decodeObjectOfClasses({QStringLiteral("NSNumber"), QStringLiteral("NSString")}, QStringLiteral("value"));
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
        if (n)
            n->m_adopted = true;
    }
    m_decoding = false;
    setSubnodes(std::move(subnodes));
    if (m_height > kMaximumDepth)
        coder.failWithError(QStringLiteral("expression tree is too deep"));
    m_position = coder.decodeObjectOfClasses({QStringLiteral("NSValue")}, QStringLiteral("position")).toRange();
    const platform::ObjectPtr source = coder.decodeObjectOfClass(QStringLiteral("NSObject"), QStringLiteral("source"));
    m_source = source ? source->objectKey() : 0;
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
    int height = 0;
    for (const auto& n : m_subnodes)
        height = std::max(height, n->m_height);
    m_height = height + 1;
}

KXNodePtr KXNode::subnodeAtIndex(qsizetype index) const
{
    if (index < 0 || index >= qsizetype(m_subnodes.size()))
        return nullptr;
    return m_subnodes[size_t(index)];
}

Range KXNode::positionWithSubnodes() const
{
    qint64 start = m_position.location;
    qint64 end = m_position.end();
    for (const auto& n : m_subnodes) {
        const Range r = n->positionWithSubnodes();
        start = std::min(start, r.location);
        end = std::max(end, r.end());
    }
    return Range{start, end - start};
}

// ---------------------------------------------------------------- tables

const std::vector<KXNode::FunctionSignature>& KXNode::functionInfo()
{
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
    for (size_t i = 0; i < table.size(); ++i)
        h.insert(table[i].name, qsizetype(i));
    return h;
}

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

int KXNode::typeInContext(KXContextProtocol* context) const
{
    switch (m_tag) {
    case KXTagVariable: return context ? context->typeForVariable(name()) : 0;
    case KXTagFunctionCall: {
        const KXNodePtr nameNode = subnodeAtIndex(0);
        const QString function = nameNode ? nameNode->name() : QString();
        if (context && context->hasFunction(function))
            return context->typeForFunction(function);
        return returnTypeOfNativeFunction(function);
    }
    case KXTagConditional: {
        const KXNodePtr option = subnodeAtIndex(1);
        return option ? option->typeInContext(context) : 0;
    }
    case KXTagFunctionName: return 0;
    case KXTagConstant: {
        const ConstantInfo* info = constantInfoForName(name());
        return info ? info->type : 0;
    }
    case KXTagString: return KXTypeString;
    case KXTagPlus: {
        const KXNodePtr left = subnodeAtIndex(0);
        return left ? left->typeInContext(context) : 0;
    }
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
    default: return KXTypeNumber;
    }
}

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

std::optional<KXError> KXNode::errorAt(const KXNode& node, QString message) const
{
    return KXError(node.positionWithSubnodes(), node.source(), std::move(message));
}

std::optional<KXError> KXNode::checkStructureInContext(KXContextProtocol* context) const
{
    if (m_tag == KXTagFunctionCall) {
        int returnType = 0;
        int arity = 0;
        getReturnType(&returnType, &arity, nullptr, context);
        const KXNodePtr nameNode = subnodeAtIndex(0);
        const QString function = nameNode ? nameNode->name() : QString();
        if (returnType == 0) {
            const QString suggestion = bestAlternativeFunctionIdentifierForIdentifier(function, context);
            const QString message = suggestion.isNull()
                ? QStringLiteral("Unknown function '%1'").arg(function)
                : QStringLiteral("Unknown function '%1', did you mean '%2'?").arg(function, suggestion);
            return KXError(m_position, m_source, message);
        }
        const qsizetype given = qsizetype(m_subnodes.size()) - 1;
        if (given != arity)
            return KXError(m_position, m_source,
                           QStringLiteral("Function %1 should have %2 arguments, but has %3")
                               .arg(function, QString::number(arity), QString::number(given)));
    }
    for (const auto& n : m_subnodes) {
        if (auto error = n->checkStructureInContext(context))
            return error;
    }
    return std::nullopt;
}

std::optional<KXError> KXNode::checkTypesInContext(KXContextProtocol* context) const
{
    for (const auto& n : m_subnodes) {
        if (auto error = n->checkTypesInContext(context))
            return error;
    }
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
        for (size_t i = 1; i < m_subnodes.size() && i - 1 < types.size(); ++i) {
            const KXNode& argument = *m_subnodes[i];
            const int actual = argument.typeInContext(context);
            if (actual != types[i - 1])
                return errorAt(argument, QStringLiteral("This function argument should be %1, but it is %2")
                                             .arg(KXTypePhrase(types[i - 1]), KXTypePhrase(actual)));
        }
        return std::nullopt;
    }
    case KXTagConditional: {
        if (m_subnodes.size() < 3)
            return std::nullopt;
        const int condition = m_subnodes[0]->typeInContext(context);
        if (condition != KXTypeBoolean)
            return should(*m_subnodes[0], aBoolean, condition);
        const int a = m_subnodes[1]->typeInContext(context);
        const int b = m_subnodes[2]->typeInContext(context);
        if (a != b)
            return errorAt(*this, QStringLiteral("The true option is %1, the false option is %2. Both options must be "
                                                 "of the same type.")
                                      .arg(KXTypePhrase(a), KXTypePhrase(b)));
        return std::nullopt;
    }
    case KXTagPlus: {
        if (!right)
            return std::nullopt;
        const int l = left->typeInContext(context);
        const int r = right->typeInContext(context);
        if (l != KXTypeNumber && l != KXTypeString)
            return should(*left, QStringLiteral("a Number or String"), l);
        if (l == KXTypeNumber) {
            if (r != KXTypeNumber)
                return should(*right, aNumber, r);
        } else {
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
        const int wanted = logical ? KXTypeBoolean : KXTypeNumber;
        for (const KXNode* operand : {left, right}) {
            if (!operand)
                continue;
            const int t = operand->typeInContext(context);
            if (t != wanted)
                return should(*operand, logical ? aBoolean : aNumber, t);
        }
        return std::nullopt;
    }
    case KXTagEqual:
    case KXTagNotEqual: {
        if (!right)
            return std::nullopt;
        const int l = left->typeInContext(context);
        const int r = right->typeInContext(context);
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
        const int t = left->typeInContext(context);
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
        const int t = left->typeInContext(context);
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
    switch (m_tag) {
    case KXTagVariable: {
        const auto it = dict.find(name());
        return it != dict.end() ? it->second : KXAllTypes();
    }
    case KXTagPlus: {
        const KXNodePtr left = subnodeAtIndex(0);
        return left ? left->typeSetInContext(context, dict) : KXAllTypes();
    }
    case KXTagConditional: {
        const KXNodePtr a = subnodeAtIndex(1);
        const KXNodePtr b = subnodeAtIndex(2);
        if (!a || !b)
            return KXAllTypes();
        return intersection(a->typeSetInContext(context, dict), b->typeSetInContext(context, dict));
    }
    default: {
        const int type = typeInContext(context);
        return type == 0 ? KXAllTypes() : KXTypeSet{type};
    }
    }
}

void KXNode::inferFreeVariableIdentifiers(QStringList* identifiers, std::vector<KXTypeSet>* types,
                                          KXContextProtocol* context, const KXTypeSetDictionary& dict,
                                          const KXTypeSet& forNodeTypes) const
{
    const auto visit = [&](const KXNodePtr& node, const KXTypeSet& accepted) {
        if (node)
            node->inferFreeVariableIdentifiers(identifiers, types, context, dict, accepted);
    };
    const KXNodePtr first = subnodeAtIndex(0);
    const KXNodePtr second = subnodeAtIndex(1);
    switch (m_tag) {
    case KXTagVariable:
        identifiers->append(name());
        types->push_back(forNodeTypes);
        break;
    case KXTagFunctionCall: {
        std::vector<int> argumentTypes;
        const QString function = first ? first->name() : QString();
        if (context && context->hasFunction(function))
            argumentTypes = context->argumentTypesForFunction(function);
        else
            argumentTypes = argumentTypesOfNativeFunction(function);
        for (size_t i = 1; i < m_subnodes.size(); ++i)
            visit(m_subnodes[i], i - 1 < argumentTypes.size() ? KXTypeSet{argumentTypes[i - 1]} : KXTypeSet{});
        break;
    }
    case KXTagConditional: {
        const KXNodePtr third = subnodeAtIndex(2);
        visit(first, {KXTypeBoolean});
        if (second && third) {
            const KXTypeSet s = intersection(intersection(KXAllTypes(), second->typeSetInContext(context, dict)),
                                             third->typeSetInContext(context, dict));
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
        const KXTypeSet base = m_tag == KXTagPlus ? KXTypeSet{KXTypeNumber, KXTypeString} : KXAllTypes();
        const KXTypeSet s = intersection(intersection(base, first->typeSetInContext(context, dict)),
                                         second->typeSetInContext(context, dict));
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
}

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
            auto it = next.find(names[i]);
            if (it == next.end())
                next.emplace(names[i], sets[size_t(i)]);
            else
                it->second = intersection(it->second, sets[size_t(i)]);
        }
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
    QStringList names;
    const_cast<KXNode*>(this)->applyToEach([&](KXNode& node) {
        if ((node.m_tag == KXTagVariable || node.m_tag == KXTagFunctionName) && !isNativeFunction(node.name())
            && !names.contains(node.name()))
            names.append(node.name());
    });
    return names;
}

QStringList KXNode::allConstants() const
{
    QStringList names;
    const_cast<KXNode*>(this)->applyToEach([&](KXNode& node) {
        if (node.m_tag == KXTagConstant && !names.contains(node.name()))
            names.append(node.name());
    });
    return names;
}

bool KXNode::isEquivalentTo(const KXNode& other) const
{
    if (m_tag != other.m_tag || m_subnodes.size() != other.m_subnodes.size())
        return false;
    if (!(m_value.isNull() && other.m_value.isNull()) && !m_value.isEqual(other.m_value))
        return false;
    for (size_t i = 0; i < m_subnodes.size(); ++i) {
        if (!m_subnodes[i]->isEquivalentTo(*other.m_subnodes[i]))
            return false;
    }
    return true;
}

KXNodePtr KXNode::depthFirstNodeWithPredicate(const std::function<bool(const KXNode&)>& predicate)
{
    if (predicate(*this))
        return std::static_pointer_cast<KXNode>(shared_from_this());
    for (const auto& n : m_subnodes) {
        if (KXNodePtr found = n->depthFirstNodeWithPredicate(predicate))
            return found;
    }
    return nullptr;
}

void KXNode::applyToEach(const std::function<void(KXNode&)>& block)
{
    block(*this);
    for (const auto& n : m_subnodes)
        n->applyToEach(block);
}

QString KXNode::description() const
{
    switch (m_tag) {
    case KXTagVariable:
    case KXTagFunctionName:
    case KXTagConstant: return name();
    case KXTagReal: return KXNumberDescription(m_value.toDouble());
    case KXTagString: return QLatin1Char('\'') + m_value.toString() + QLatin1Char('\'');
    default: break;
    }
    bool nested = false;
    for (const auto& n : m_subnodes)
        nested = nested || !n->m_subnodes.empty();
    const QString separator = nested ? QStringLiteral("\n    ") : QStringLiteral(" ");
    QString parts;
    for (const auto& n : m_subnodes)
        parts += separator + n->description().replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    return QLatin1Char('(') + tagText(m_tag) + parts + QLatin1Char(')');
}
