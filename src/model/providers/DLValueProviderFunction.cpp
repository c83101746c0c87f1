/*
 * Implements user functions: an expression whose plain identifiers are its arguments, together
 * with the contexts that give those arguments types and values. Compiling infers the argument list
 * from the tree, checks it against the existing one if the function is already in use, and stores
 * it before the tree. A function keeps no value; update() refreshes its return type and notifies
 * the owner, and valueForArgumentValues() evaluates the tree for one call. Both contexts answer
 * variables from the argument list and pass functions and constants to the owner's context.
 * Arguments and values are matched by index, so the order of the list is the function's signature.
 */
#include "model/providers/DLValueProviderFunction.h"

#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"

#include <QSet>

#include <algorithm>
#include <map>

using platform::Value;

DL_DEFINE_CLASS(DLFunctionArgument)
DL_DEFINE_CLASS(DLValueProviderFunction)

namespace {

// Calls of user functions nest through the library; a cycle that slipped in
// (a damaged document) must end in a null value, not a stack overflow.
constexpr int kMaximumCallDepth = 64;
// Shared by the calls of all functions on one thread, since a cycle can run through several
// providers; other threads count separately.
thread_local int callDepth = 0;

bool sameArguments(const DLFunctionArgumentList& a, const DLFunctionArgumentList& b)
{
    // Given both ends of both lists, std::equal also answers false when the lengths differ. Order
    // matters.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const DLFunctionArgumentPtr& x, const DLFunctionArgumentPtr& y) { return x->isEqual(*y); });
}

} // namespace

// ================================================================ argument

std::shared_ptr<DLFunctionArgument> DLFunctionArgument::functionArgumentWithIdentifier(const QString& identifier,
                                                                                      int type)
{
    // An argument with a settled type is stored as a list with one entry, so both factories
    // produce the same form.
    return std::make_shared<DLFunctionArgument>(identifier, std::vector<int>{type});
}

std::shared_ptr<DLFunctionArgument> DLFunctionArgument::functionArgumentWithIdentifier(
    const QString& identifier, const std::vector<int>& alternativeTypes)
{
    return std::make_shared<DLFunctionArgument>(identifier, alternativeTypes);
}

void DLFunctionArgument::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeString(m_identifier, QStringLiteral("identifier"));
    // The whole list is saved in order, so the preferred type stays in front after decoding.
    platform::ValueArray types;
    for (int t : m_types)
        types.push_back(Value(t));
    coder.encodeArray(types, QStringLiteral("types"));
}

void DLFunctionArgument::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_identifier = coder.decodeString(QStringLiteral("identifier"));
    m_types.clear();
    for (const Value& v : coder.decodeArrayOfObjectsOfClasses({QStringLiteral("NSNumber")}, QStringLiteral("types")))
        m_types.push_back(int(v.toInteger()));
}

bool DLFunctionArgument::isEqual(const platform::Object& other) const
{
    const auto* o = dynamic_cast<const DLFunctionArgument*>(&other);
    // Requires the same class, not a subclass. Of the types, type() alone counts: arguments that
    // differ just in their alternatives are equal.
    return o && &o->classInfo() == &classInfo() && o->m_identifier == m_identifier && o->type() == type();
}

std::size_t DLFunctionArgument::hash() const
{
    // Built from the same two parts that isEqual() compares, so equal arguments hash alike.
    return qHash(m_identifier) ^ std::size_t(type());
}

QString DLFunctionArgument::description() const
{
    QString types;
    for (int t : m_types)
        types += QLatin1Char(' ') + KXTypeWord(t);
    return QStringLiteral("(%1 : %2)").arg(m_identifier, types);
}

// ================================================================ evaluation context

DLFunctionEvaluationContext::DLFunctionEvaluationContext(DLFunctionArgumentList arguments,
                                                         std::optional<platform::ValueArray> values,
                                                         KXContextProtocol* context)
    : m_context(context), m_arguments(std::move(arguments)), m_values(std::move(values))
{
}

std::shared_ptr<DLFunctionEvaluationContext> DLFunctionEvaluationContext::evaluationContextWithArguments(
    const DLFunctionArgumentList& arguments, const platform::ValueArray& values, KXContextProtocol* context)
{
    // The values belong to the arguments by index. An empty list is still an evaluation context,
    // one for a function without arguments.
    return std::make_shared<DLFunctionEvaluationContext>(arguments, values, context);
}

std::shared_ptr<DLFunctionEvaluationContext> DLFunctionEvaluationContext::typeEvaluationContextWithArguments(
    const DLFunctionArgumentList& arguments, KXContextProtocol* context)
{
    // No values at all, which differs from an empty list: types can be asked for, while asking for
    // a value is logged as a mistake.
    return std::make_shared<DLFunctionEvaluationContext>(arguments, std::nullopt, context);
}

void DLFunctionEvaluationContext::getType(int* type, Value* value, const QString& argument) const
{
    for (size_t i = 0; i < m_arguments.size(); ++i) {
        // The first argument with this identifier wins. Either output may be null when the caller
        // needs just one of them.
        if (m_arguments[i]->identifier() != argument)
            continue;
        if (type)
            *type = m_arguments[i]->type();
        // A missing value reads as null. With arguments x and y and the values {3}, x is 3 and y
        // is null, while both still have their types.
        if (value)
            *value = m_values && i < m_values->size() ? (*m_values)[i] : Value();
        return;
    }
    // Outputs are reset for an unknown name, so no earlier content passes for an answer.
    if (type)
        *type = 0;
    if (value)
        *value = Value();
}

bool DLFunctionEvaluationContext::hasArgument(const QString& argument) const
{
    return std::any_of(m_arguments.begin(), m_arguments.end(),
                       [&](const DLFunctionArgumentPtr& a) { return a->identifier() == argument; });
}

int DLFunctionEvaluationContext::typeForVariable(const QString& name)
{
    // An unknown name gives 0 and is not looked up in the outer context, so a body cannot read
    // library variables by their plain names.
    int type = 0;
    getType(&type, nullptr, name);
    return type;
}

Value DLFunctionEvaluationContext::valueForVariable(const QString& name)
{
    if (!m_values) {
        platform::logLine(QStringLiteral("valueForVariable called on type evaluation context"));
        return Value();
    }
    Value value;
    getType(nullptr, &value, name);
    return value;
}

bool DLFunctionEvaluationContext::hasFunction(const QString& name)
{
    // Functions, and constants below, are the outer context's business. Without one the answers
    // are neutral: false, an empty list, 0 or null.
    return m_context && m_context->hasFunction(name);
}

std::vector<int> DLFunctionEvaluationContext::argumentTypesForFunction(const QString& name)
{
    return m_context ? m_context->argumentTypesForFunction(name) : std::vector<int>();
}

int DLFunctionEvaluationContext::typeForFunction(const QString& name)
{
    return m_context ? m_context->typeForFunction(name) : 0;
}

Value DLFunctionEvaluationContext::valueForFunction(const QString& name, const platform::ValueArray& arguments)
{
    return m_context ? m_context->valueForFunction(name, arguments) : Value();
}

Value DLFunctionEvaluationContext::valueForConstant(const QString& name)
{
    return m_context ? m_context->valueForConstant(name) : Value();
}

// ================================================================ provider

std::shared_ptr<DLValueProviderFunction> DLValueProviderFunction::providerWithFunctionArguments(
    const DLFunctionArgumentList& arguments, const QString& expression, DLValueProviderDelegate* delegate,
    KXError* error)
{
    auto provider = std::make_shared<DLValueProviderFunction>();
    provider->setDelegate(delegate);
    // Set directly, without undo. If the compile succeeds, the inferred arguments replace these,
    // with no preferences for order or type.
    provider->m_arguments = arguments;
    // The provider is returned even when this fails; error then holds the reason and the provider
    // has no tree. Callers must look at error, not at the result.
    provider->setExpression(expression, {}, error);
    return provider;
}

DLFunctionArgumentList DLValueProviderFunction::argumentsWithIdentifiers(const QStringList& identifiers,
                                                                        const std::vector<int>& types)
{
    // The lists are paired by index, so unequal lengths are a caller's mistake and end in an
    // exception rather than a shortened list.
    if (size_t(identifiers.size()) != types.size())
        throw platform::PreconditionFailure(
            QStringLiteral("Different number of identifiers and values provided when creating arguments"));
    DLFunctionArgumentList arguments;
    for (qsizetype i = 0; i < identifiers.size(); ++i)
        arguments.push_back(DLFunctionArgument::functionArgumentWithIdentifier(identifiers[i], types[size_t(i)]));
    return arguments;
}

QString DLValueProviderFunction::stringNumberOfArguments(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("no arguments");
    if (count == 1)
        return QStringLiteral("1 argument");
    return QStringLiteral("%1 arguments").arg(count);
}

void DLValueProviderFunction::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLValueProviderExpression::encodeWithCoder(coder);
    coder.encodeArrayOfObjects(m_arguments, QStringLiteral("arguments"));
}

void DLValueProviderFunction::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLValueProviderExpression::initWithCoder(coder);
    m_arguments = coder.decodeArrayOfObjectsOfClass<DLFunctionArgument>(QStringLiteral("arguments"));
}

KXContextProtocol* DLValueProviderFunction::context() const
{
    // Without an outer context there is no context at all, and update() then does nothing.
    KXContextProtocol* outer = delegate() ? delegate()->context() : nullptr;
    if (!outer)
        return nullptr;
    if (!m_typeContext)
        m_typeContext = DLFunctionEvaluationContext::typeEvaluationContextWithArguments(m_arguments, outer);
    // The context object is kept and refreshed on each call, since the arguments can change
    // through undo or decoding and the owner's context may differ. The provider owns it: the
    // pointer must not outlive the provider, and a later call changes what it shows.
    m_typeContext->setArguments(m_arguments);
    m_typeContext->setContext(outer);
    return m_typeContext.get();
}

void DLValueProviderFunction::update()
{
    KXContextProtocol* typeContext = context();
    if (!typeContext)
        return;
    // Just the type is found here, as there are no argument values to evaluate with.
    if (m_expressionNode)
        m_type = m_expressionNode->typeInContext(typeContext);
    if (DLValueProviderDelegate* d = delegate()) {
        // Nothing is stored between the two calls. The pair tells the owner that results of the
        // function may have changed, so that it can react as to a new value.
        d->willChangeValueOfProvider(*this);
        d->didChangeValueOfProvider(*this);
    }
}

void DLValueProviderFunction::setArguments(const DLFunctionArgumentList& arguments)
{
    // Undo runs the steps of a compile backwards, so the arguments come back after the old tree.
    // The update() below then finds the type from the matching pair.
    registerUndo(QStringLiteral("Change Arguments"), [old = m_arguments](DLValueProvider& p) {
        static_cast<DLValueProviderFunction&>(p).setArguments(old);
    });
    m_arguments = arguments;
    update();
}

bool DLValueProviderFunction::hasArgumentWithIdentifier(const QString& identifier) const
{
    return std::any_of(m_arguments.begin(), m_arguments.end(),
                       [&](const DLFunctionArgumentPtr& a) { return a->identifier() == identifier; });
}

std::vector<int> DLValueProviderFunction::argumentTypes() const
{
    // In the order of the argument list, which is the order valueForArgumentValues() expects its
    // values in.
    std::vector<int> types;
    for (const auto& a : m_arguments)
        types.push_back(a->type());
    return types;
}

QStringList DLValueProviderFunction::argumentNames() const
{
    QStringList names;
    for (const auto& a : m_arguments)
        names.append(a->identifier());
    return names;
}

DLLibraryItemSet DLValueProviderFunction::allFreeVariablesOfNode(const KXNodePtr& node) const
{
    DLLibraryItemSet items;
    DLValueProviderDelegate* d = delegate();
    if (!node || !d)
        return items;
    // Plain identifiers of a body are its arguments (those of the tree being
    // compiled, too, before its arguments are stored); only calls name items.
    QStringList plain;
    // Taken from the given tree and not from m_arguments, because during a compile the stored
    // arguments still belong to the previous body.
    node->applyToEach([&](KXNode& n) {
        if (n.nodeTag() == KXTagVariable)
            plain.append(n.name());
    });
    for (const QString& name : node->allVariablesAndExternalFunctions()) {
        // For the body "f(x) + x", x is dropped as an argument and f is looked up as a library
        // item.
        if (hasArgumentWithIdentifier(name) || plain.contains(name))
            continue;
        // A name without an item is passed over silently here, while the base version reports it.
        if (auto item = d->variableWithIdentifier(name))
            items.insert(item);
    }
    return items;
}

Value DLValueProviderFunction::valueForArgumentValues(const platform::ValueArray& values) const
{
    if (!m_expressionNode)
        return Value();
    // May be null. Arguments can then still be read, but calls inside the body give null.
    KXContextProtocol* outer = delegate() ? delegate()->context() : nullptr;
    // The first call sees 0 and the 64th sees 63; a 65th nested inside them sees 64 and gives
    // null, which ends the recursion.
    if (callDepth >= kMaximumCallDepth) {
        platform::softAssertionFailed(QStringLiteral("User functions call each other too deeply"));
        return Value();
    }
    ++callDepth;
    // Lowers the count on every way out, an exception included; otherwise the thread would run out
    // of depth after enough failed calls.
    platform::ScopeGuard leave([] { --callDepth; });
    auto context = DLFunctionEvaluationContext::evaluationContextWithArguments(m_arguments, values, outer);
    // The context is created per call, so a nested call of the same function has its own values
    // and does not disturb those of its caller.
    return m_expressionNode->evaluateInContext(context.get());
}

bool DLValueProviderFunction::isEquivalentTo(const DLValueProvider& other) const
{
    // A function has no value of its own, so the expression's rule (absent
    // values are never equal) would make no two functions equivalent: compare
    // what defines a function instead.
    if (!DLValueProvider::isEquivalentTo(other))
        return false;
    const auto& o = static_cast<const DLValueProviderFunction&>(other);
    // Argument names and order count too: two functions of the same shape with differently named
    // arguments are not equivalent.
    return m_type == o.m_type && m_expressionNode && o.m_expressionNode
        && m_expressionNode->isEquivalentTo(*o.m_expressionNode) && sameArguments(m_arguments, o.m_arguments);
}

// ---------------------------------------------------------------- compile steps

std::shared_ptr<KXContextProtocol> DLValueProviderFunction::inferredContextForNode(const KXNodePtr& node,
                                                                                  const platform::ValueDictionary& data,
                                                                                  DLFunctionArgumentList* inferredData,
                                                                                  KXError*)
{
    KXContextProtocol* outer = delegate() ? delegate()->context() : nullptr;
    QStringList occurrences;
    std::vector<KXTypeSet> occurrenceTypes;
    // Fills two parallel lists with one entry per occurrence, so an identifier used twice appears
    // twice. The outer context is passed along because the arguments have none of their own yet.
    node->inferFreeVariableIdentifiers(&occurrences, &occurrenceTypes, outer);

    // Distinct identifiers in order of first occurrence, with the
    // intersection of the type sets of all their occurrences.
    QStringList identifiers;
    // A map loses the order of appearance, which decides the argument order; identifiers keeps it
    // separately.
    std::map<QString, KXTypeSet> types;
    for (qsizetype i = 0; i < occurrences.size(); ++i) {
        const KXTypeSet& s = occurrenceTypes[size_t(i)];
        auto it = types.find(occurrences[i]);
        if (it == types.end()) {
            identifiers.append(occurrences[i]);
            types.emplace(occurrences[i], s);
        } else {
            // An argument must suit all its uses: {1, 2} at one place and {2, 3} at another leave
            // {2}. Built in a separate set because std::set_intersection must not write into its
            // inputs.
            KXTypeSet both;
            std::set_intersection(it->second.begin(), it->second.end(), s.begin(), s.end(),
                                  std::inserter(both, both.end()));
            it->second = std::move(both);
        }
    }

    // Slots by index; sparse, so a far position in the preferences costs nothing.
    std::map<qint64, DLFunctionArgumentPtr> positions;
    QSet<QString> placed;
    for (const QString& identifier : identifiers) {
        // Preferences are optional and keyed by identifier. Whatever is not a dictionary is
        // ignored, and entries for identifiers that no longer occur are not looked at.
        const Value entry = data.value(Value(identifier));
        if (entry.type() != Value::Type::Dictionary)
            continue;
        const platform::ValueDictionary& preference = entry.toDictionary();
        const Value position = preference.value(Value(QStringLiteral("position")));
        // A missing, negative or already taken position is no error: the argument is placed in a
        // free slot further down. Its type preference is not used in that case.
        if (!position.isNumber() || position.toInteger() < 0 || positions.count(position.toInteger()))
            continue;
        std::vector<int> sorted(types[identifier].begin(), types[identifier].end());
        const Value preferred = preference.value(Value(QStringLiteral("type")));
        if (preferred.isNumber()) {
            // A preferred type counts if the uses allow it. It moves to the front and the others
            // keep their order: with 3 preferred, {1, 2, 3} becomes {3, 1, 2}.
            auto it = std::find(sorted.begin(), sorted.end(), int(preferred.toInteger()));
            if (it != sorted.end())
                std::rotate(sorted.begin(), it, it + 1);
        }
        positions.emplace(position.toInteger(), DLFunctionArgument::functionArgumentWithIdentifier(identifier, sorted));
        placed.insert(identifier);
    }
    // The rest fill the gaps in order of appearance. With x, y and z, where y asks for position 0,
    // x gets 1 and z gets 2.
    qint64 free = 0;
    for (const QString& identifier : identifiers) {
        if (placed.contains(identifier))
            continue;
        while (positions.count(free))
            ++free;
        const KXTypeSet& s = types[identifier];
        positions.emplace(free, DLFunctionArgument::functionArgumentWithIdentifier(identifier, std::vector<int>(s.begin(), s.end())));
    }
    // The map runs by rising index and gaps close up: if y asks for position 5, x and z take 0 and
    // 1 and the list is x, z, y.
    DLFunctionArgumentList arguments;
    for (auto& [index, argument] : positions)
        arguments.push_back(argument);
    if (inferredData)
        *inferredData = arguments;
    // A context of its own, not the cached one of context(), so a compile that fails later leaves
    // the stored arguments and their context alone.
    return DLFunctionEvaluationContext::typeEvaluationContextWithArguments(arguments, outer);
}

void DLValueProviderFunction::changeWithInferredData(const DLFunctionArgumentList& inferredData)
{
    // Through the setter, so that the new argument list can be undone along with text and tree.
    setArguments(inferredData);
}

QString DLValueProviderFunction::descriptionOfChangedTypeErrorForOldType(int oldType, int newType) const
{
    return QStringLiteral("This function is already used by some expressions where it must return %1. It now returns %2.")
        .arg(KXTypePhrase(oldType), KXTypePhrase(newType));
}

QString DLValueProviderFunction::descriptionOfCyclicalErrorForVariableIdentifier(const QString& identifier) const
{
    return QStringLiteral("This function cannot use variable '%1', because it would lead to a cyclical dependency "
                          "between this function and the variable.")
        .arg(identifier);
}

bool DLValueProviderFunction::checkAdditionalValidityInNode(const KXNodePtr& node, KXContextProtocol* inferredContext,
                                                            const DLFunctionArgumentList& inferredData, KXError* error)
{
    // Return type and cycles come first. After this, m_arguments still holds the old list, which
    // makes the comparisons below possible.
    if (!DLValueProviderExpression::checkAdditionalValidityInNode(node, inferredContext, inferredData, error))
        return false;
    DLValueProviderDelegate* d = delegate();
    // A function whose type need not stay may change its arguments freely.
    if (!d || !d->shouldMaintainTypeOfProvider(*this))
        return true;
    // Existing calls pass a fixed number of values, so the count must stay. It also keeps the loop
    // below within both lists.
    if (inferredData.size() != m_arguments.size()) {
        *error = errorAtNode(*node, QStringLiteral("This function now has %1, but it is already used in some "
                                                   "expressions with %2.")
                                        .arg(stringNumberOfArguments(qsizetype(inferredData.size())),
                                             stringNumberOfArguments(qsizetype(m_arguments.size()))));
        return false;
    }
    // Compared by position and not by name, because calls pass values by position. Renaming an
    // argument is therefore allowed, while swapping two arguments of different types is refused at
    // the first of them.
    for (size_t i = 0; i < inferredData.size(); ++i) {
        const int oldType = m_arguments[i]->type();
        const int newType = inferredData[i]->type();
        if (oldType == newType)
            continue;
        // Marks the first use of the argument in the new text, or the whole expression if none is
        // found.
        const KXNodePtr at = firstNode(node, KXTagVariable, inferredData[i]->identifier());
        *error = errorAtNode(at ? *at : *node,
                             QStringLiteral("This argument used to be %1, but it is now %2. You are already using this "
                                            "function in other expressions, so changing the type of this argument is a "
                                            "problem.")
                                 .arg(KXTypePhrase(oldType), KXTypePhrase(newType)));
        return false;
    }
    return true;
}
