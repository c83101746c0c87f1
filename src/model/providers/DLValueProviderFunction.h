#pragma once
// User functions: a library variable whose provider is a function provider.
// Its expression is the body; every plain identifier of the body is an
// argument, whose type is inferred from how the body uses it. The user only
// chooses the order of the arguments and, where several types fit, which one.
// Other expressions call the function by the variable's identifier through
// their context (the library), which asks the provider.

#include "model/providers/DLValueProvider.h"
#include "expressions/KXContextProtocol.h"

#include <optional>

// One argument of a user function: its name in the body and the types it may
// have, the first being its type.
class DLFunctionArgument : public platform::Object {
    DL_OBJECT(DLFunctionArgument, platform::Object)
public:
    DLFunctionArgument() = default;
    DLFunctionArgument(QString identifier, std::vector<int> types)
        : m_identifier(std::move(identifier)), m_types(std::move(types))
    {
    }
    static std::shared_ptr<DLFunctionArgument> functionArgumentWithIdentifier(const QString& identifier, int type);
    static std::shared_ptr<DLFunctionArgument> functionArgumentWithIdentifier(const QString& identifier,
                                                                              const std::vector<int>& alternativeTypes);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // The first of the types; a number when there are none.
    int type() const { return m_types.empty() ? int(KXTypeNumber) : m_types.front(); }
    // Same class, identifier and type; the alternatives do not count.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    // For logs: "(x :  Number String)".
    QString description() const;

    const QString& identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    const std::vector<int>& types() const { return m_types; }
    void setTypes(const std::vector<int>& types) { m_types = types; }

private:
    QString m_identifier;
    std::vector<int> m_types;
};

using DLFunctionArgumentPtr = std::shared_ptr<DLFunctionArgument>;

// The context of a function body: it answers for the arguments itself (with
// their values, or only their types in a type context) and forwards named
// constants and functions to the outer context. Library variables are
// invisible inside a body.
class DLFunctionEvaluationContext : public KXContextProtocol {
public:
    DLFunctionEvaluationContext(DLFunctionArgumentList arguments, std::optional<platform::ValueArray> values,
                                KXContextProtocol* context);
    static std::shared_ptr<DLFunctionEvaluationContext> evaluationContextWithArguments(
        const DLFunctionArgumentList& arguments, const platform::ValueArray& values, KXContextProtocol* context);
    static std::shared_ptr<DLFunctionEvaluationContext> typeEvaluationContextWithArguments(
        const DLFunctionArgumentList& arguments, KXContextProtocol* context);

    // The first argument of that name: its type and value (null without
    // values); 0 and null when there is none.
    void getType(int* type, platform::Value* value, const QString& argument) const;
    bool hasArgument(const QString& argument) const;

    bool hasVariable(const QString& name) override { return hasArgument(name); }
    int typeForVariable(const QString& name) override;
    platform::Value valueForVariable(const QString& name) override;
    platform::ObjectPtr objectReferencedByVariable(const QString&) override { return nullptr; }
    QString closestAvailableIdentifierForIdentifier(const QString&) override { return QString(); }
    bool hasFunction(const QString& name) override;
    std::vector<int> argumentTypesForFunction(const QString& name) override;
    int typeForFunction(const QString& name) override;
    platform::Value valueForFunction(const QString& name, const platform::ValueArray& arguments) override;
    platform::Value valueForConstant(const QString& name) override;

    KXContextProtocol* context() const { return m_context; }
    void setContext(KXContextProtocol* context) { m_context = context; }
    const DLFunctionArgumentList& arguments() const { return m_arguments; }
    void setArguments(DLFunctionArgumentList arguments) { m_arguments = std::move(arguments); }
    const std::optional<platform::ValueArray>& values() const { return m_values; }

private:
    KXContextProtocol* m_context = nullptr;
    DLFunctionArgumentList m_arguments;
    std::optional<platform::ValueArray> m_values;
};

class DLValueProviderFunction : public DLValueProviderExpression {
    DL_OBJECT(DLValueProviderFunction, DLValueProviderExpression)
public:
    DLValueProviderFunction() = default;

    // Sets the delegate and the arguments, then compiles the body. Always
    // answers a provider: on a compile error (handed back through `error`)
    // it holds the given arguments and no body; on success the inferred
    // arguments replace the given ones.
    static std::shared_ptr<DLValueProviderFunction> providerWithFunctionArguments(
        const DLFunctionArgumentList& arguments, const QString& expression, DLValueProviderDelegate* delegate,
        KXError* error);
    // One argument per position with the given type.
    // Arrays of different lengths are a broken precondition.
    static DLFunctionArgumentList argumentsWithIdentifiers(const QStringList& identifiers, const std::vector<int>& types);
    // "no arguments", "1 argument", "3 arguments".
    static QString stringNumberOfArguments(qsizetype count);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // The type context of the current arguments over the delegate's context;
    // null while the delegate has no context.
    KXContextProtocol* context() const override;
    // Works out the return type and announces a value change; a function has
    // no value of its own.
    void update() override;

    const DLFunctionArgumentList& arguments() const { return m_arguments; }
    // Undoable ("Change Arguments"), then update().
    void setArguments(const DLFunctionArgumentList& arguments);
    bool hasArgumentWithIdentifier(const QString& identifier) const;
    std::vector<int> argumentTypes() const;
    QStringList argumentNames() const;

    // The functions the body calls; its plain identifiers are arguments.
    DLLibraryItemSet allFreeVariablesOfNode(const KXNodePtr& node) const override;

    // Evaluates the body with the arguments bound to the values (one per
    // argument, in order; the caller has checked arity and types).
    platform::Value valueForArgumentValues(const platform::ValueArray& values) const;

    bool isEquivalentTo(const DLValueProvider& other) const override;

    std::shared_ptr<KXContextProtocol> inferredContextForNode(const KXNodePtr& node,
                                                              const platform::ValueDictionary& data,
                                                              DLFunctionArgumentList* inferredData,
                                                              KXError* error) override;
    void changeWithInferredData(const DLFunctionArgumentList& inferredData) override;
    QString descriptionOfChangedTypeErrorForOldType(int oldType, int newType) const override;
    QString descriptionOfCyclicalErrorForVariableIdentifier(const QString& identifier) const override;
    // Besides the expression's rules: while the function is in use, its
    // number of arguments and the type of each stay.
    bool checkAdditionalValidityInNode(const KXNodePtr& node, KXContextProtocol* inferredContext,
                                       const DLFunctionArgumentList& inferredData, KXError* error) override;

protected:
    // Renames, removals and replacements of library items leave the
    // arguments alone: only calls name items.
    bool namesLibraryItem(const KXNode& node) const override { return node.nodeTag() != KXTagVariable; }
    // A function has no value whose literal could stand for it.
    bool replaceByLiteralOfValue() override { return false; }

private:
    DLFunctionArgumentList m_arguments;
    // Handed out by context(); updated in place so an answer stays valid.
    mutable std::shared_ptr<DLFunctionEvaluationContext> m_typeContext;
};
