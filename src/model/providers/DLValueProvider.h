#pragma once
// A value provider is the source of the value of one bound attribute: a
// constant, an expression of the expression language, or a user function
// (DLValueProviderFunction.h). Providers never know their owner's class; they
// talk to it through DLValueProviderDelegate. A provider may carry a limit
// that clamps every value it stores.
//
// Undo: the constant registers "Change Value" for every value it stores; the
// expression provider registers "Change Expression" for its text and its tree
// (one compile is one undo step); undo replays the inverse setters, which
// announce to the delegate as a forward change does. Providers are held by
// shared_ptr (the factories make them so): an undo registration keeps its
// provider alive.

#include "expressions/DLLimit.h"
#include "model/providers/DLValueProviderDelegate.h"
#include "expressions/KXError.h"
#include "expressions/KXNode.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DLFunctionArgument;
class KXContextProtocol;

using DLFunctionArgumentList = std::vector<std::shared_ptr<DLFunctionArgument>>;

class DLValueProvider : public platform::Object {
    DL_OBJECT(DLValueProvider, platform::Object)
public:
    DLValueProvider() = default;
    ~DLValueProvider() override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // Archives and unarchives the provider and gives the copy the delegate.
    // Null when the provider cannot be archived.
    std::shared_ptr<DLValueProvider> copyWithDelegate(DLValueProviderDelegate* delegate) const;

    // Re-evaluates from what the value depends on (nothing here).
    virtual void update() {}
    // The delegate's undo manager, or null.
    platform::UndoManager* undoManager() const;

    // Typed access. An access the kind or type does not support writes a log
    // line ("Cannot get doubleValue from this value provider") and answers a
    // neutral value; a refused setter changes nothing.
    virtual int type() const;
    double doubleValue() const;
    bool boolValue() const;
    QString stringValue() const;
    platform::Point pointValue() const;
    platform::Size sizeValue() const;
    platform::Rect rectValue() const;
    // A library item; DLNullItem's single instance when refused.
    platform::ObjectPtr colorValue() const;
    platform::ObjectPtr gradientValue() const;
    platform::ObjectPtr shadowValue() const;
    platform::ObjectPtr imageValue() const;
    virtual platform::Value value() const;
    void setDoubleValue(double value);
    void setBoolValue(bool value);
    void setStringValue(const QString& value);
    void setPointValue(platform::Point value);
    void setSizeValue(platform::Size value);
    void setRectValue(platform::Rect value);

    // The library items the value depends on.
    virtual DLLibraryItemSet usedLibraryItems() const { return {}; }

    // Stores the limit, then update(): an expression applies it at once, a
    // constant with the next value it stores.
    void setLimit(DLLimitPtr limit);
    const DLLimitPtr& limit() const { return m_limit; }
    bool isBeingLimited() const { return m_isBeingLimited; }
    void setIsBeingLimited(bool limited) { m_isBeingLimited = limited; }

    virtual bool isEquivalentTo(const DLValueProvider& other) const;

    DLValueProviderDelegate* delegate() const { return m_delegate; }
    // Non-owning; the owner clears it before it goes away.
    void setDelegate(DLValueProviderDelegate* delegate) { m_delegate = delegate; }

protected:
    // The stored value when this kind can give a value of `type` and its
    // type is `type`; else null.
    virtual const platform::Value* readableValue(int type) const;
    // Whether this kind stores values of `type` given from outside.
    virtual bool acceptsValueOfType(int type) const;
    // Steps shared by the setValue of every kind: announce, limit, mark, store.
    void storeValue(platform::Value* slot, const platform::Value& value);
    virtual void storeGivenValue(const platform::Value&) {}
    // Registers the inverse of a change with the delegate's undo manager under
    // the action name; the undo manager keeps the provider alive for it.
    void registerUndo(const QString& actionName, std::function<void(DLValueProvider&)> inverse);

private:
    template <class T, class Read>
    T read(int type, const char* what, T neutral, Read read) const;
    platform::ObjectPtr itemValue(int type, const char* what) const;
    void write(int type, const char* what, const platform::Value& value);

    bool m_isBeingLimited = false;
    DLValueProviderDelegate* m_delegate = nullptr;
    DLLimitPtr m_limit;
};

using DLValueProviderPtr = std::shared_ptr<DLValueProvider>;

// A fixed value of a type fixed at creation.
class DLValueProviderConstant : public DLValueProvider {
    DL_OBJECT(DLValueProviderConstant, DLValueProvider)
public:
    DLValueProviderConstant() = default;

    // Sets the delegate, the type and then the value through setValue(), so
    // the first value is limited, announced and registered for undo.
    static std::shared_ptr<DLValueProviderConstant> providerWithType(int type, const platform::Value& value,
                                                                     DLValueProviderDelegate* delegate);
    static std::shared_ptr<DLValueProviderConstant> providerWithNumber(double number, DLValueProviderDelegate* delegate);
    static std::shared_ptr<DLValueProviderConstant> providerWithString(const QString& string,
                                                                       DLValueProviderDelegate* delegate);
    static std::shared_ptr<DLValueProviderConstant> providerWithBool(bool value, DLValueProviderDelegate* delegate);
    static std::shared_ptr<DLValueProviderConstant> providerWithPoint(platform::Point point,
                                                                      DLValueProviderDelegate* delegate);
    static std::shared_ptr<DLValueProviderConstant> providerWithRect(platform::Rect rect,
                                                                     DLValueProviderDelegate* delegate);
    static std::shared_ptr<DLValueProviderConstant> providerWithSize(platform::Size size,
                                                                     DLValueProviderDelegate* delegate);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    int type() const override { return m_type; }
    // Without side effects.
    void setType(int type) { m_type = type; }
    platform::Value value() const override { return m_value; }
    // Undoable ("Change Value"), announced, limited.
    void setValue(const platform::Value& value);

    bool isEquivalentTo(const DLValueProvider& other) const override;

protected:
    const platform::Value* readableValue(int type) const override;
    bool acceptsValueOfType(int type) const override;
    void storeGivenValue(const platform::Value& value) override { setValue(value); }

private:
    int m_type = 0;
    platform::Value m_value;
};

// The value of an expression in the delegate's context, kept up to date by
// update(). A compile either succeeds completely or leaves text, tree, type
// and value as they were.
class DLValueProviderExpression : public DLValueProvider {
    DL_OBJECT(DLValueProviderExpression, DLValueProvider)
public:
    DLValueProviderExpression() = default;

    // Null with `*error` set when the text does not compile (a provider is
    // never made for text that does not compile). `error` must be given.
    static std::shared_ptr<DLValueProviderExpression> providerWithExpression(const QString& expression,
                                                                             DLValueProviderDelegate* delegate,
                                                                             KXError* error);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // Compiles new text: scan, parse, structure check, inferred context,
    // type check, the provider's own rules, then stores the inferred data,
    // the text and the tree. `data` carries the user's preferences for the
    // arguments of a function (identifier -> {"position", "type"}); the
    // inferred arguments are handed out through `inferredData` as soon as
    // they are known, even when a later step fails. Answers whether it
    // compiled; on failure `*error` (when given) says why.
    bool setExpression(const QString& expression, const platform::ValueDictionary& data, KXError* error,
                       DLFunctionArgumentList* inferredData = nullptr);

    void update() override;
    // The delegate's context.
    virtual KXContextProtocol* context() const;
    DLLibraryItemSet usedLibraryItems() const override { return allFreeVariables(); }
    DLLibraryItemSet allFreeVariables() const;
    // The items the tree's free identifiers name, through the delegate.
    virtual DLLibraryItemSet allFreeVariablesOfNode(const KXNodePtr& node) const;

    // Stores through the limit and announces; registers no undo (the value
    // follows from the expression).
    void setValue(const platform::Value& value);
    // Without announcement.
    void setType(int type) { m_type = type; }
    // Undoable ("Change Expression"); announces the used-items change, then update().
    void setExpressionNode(const KXNodePtr& node);
    // Undoable ("Change Expression"); announces nothing.
    void setExpression(const QString& expression);

    int type() const override { return m_type; }
    platform::Value value() const override { return m_value; }
    const KXNodePtr& expressionNode() const { return m_expressionNode; }
    const QString& expression() const { return m_expression; }

    // Every node of the tree in pre-order, stably sorted by start.
    std::vector<KXNodePtr> allExpressionNodesSortedByLocation() const;

    // The item named `oldIdentifier` is now `newIdentifier`: edits the text
    // in place and keeps tree, type and value (with fresh positions). Not
    // undoable by itself: the rename of the item is.
    void renameVariable(const QString& oldIdentifier, const QString& newIdentifier);
    // The item is being deleted: each use becomes the literal of its current
    // value and the text is compiled again. Should that fail, the whole
    // expression becomes the literal of its current value, so nothing refers
    // to the deleted item.
    void removeVariable(const std::shared_ptr<DLLibraryItem>& variable);
    // Uses of `variable` now name `replacement`; no replacement is a removal.
    void replaceVariable(const std::shared_ptr<DLLibraryItem>& variable,
                         const std::shared_ptr<DLLibraryItem>& replacement);

    bool isEquivalentTo(const DLValueProvider& other) const override;

    // ---- steps of a compile that a function provider overrides ----
    // The context in which the types are checked (owned by the answer).
    virtual std::shared_ptr<KXContextProtocol> inferredContextForNode(const KXNodePtr& node,
                                                                      const platform::ValueDictionary& data,
                                                                      DLFunctionArgumentList* inferredData,
                                                                      KXError* error);
    virtual void changeWithInferredData(const DLFunctionArgumentList& inferredData);
    virtual QString descriptionOfChangedTypeErrorForOldType(int oldType, int newType) const;
    virtual QString descriptionOfCyclicalErrorForVariableIdentifier(const QString& identifier) const;
    // The type must be kept while the owner is used; no cyclic dependency.
    virtual bool checkAdditionalValidityInNode(const KXNodePtr& node, KXContextProtocol* inferredContext,
                                               const DLFunctionArgumentList& inferredData, KXError* error);

protected:
    const platform::Value* readableValue(int type) const override;
    KXError errorAtNode(const KXNode& node, const QString& message) const;
    // Whether a name node of the tree refers to a library item (a function
    // body's plain identifiers are its arguments instead).
    virtual bool namesLibraryItem(const KXNode&) const { return true; }
    // The first node with the tag naming `name`, depth first in pre-order.
    static KXNodePtr firstNode(const KXNodePtr& tree, int tag, const QString& name);
    // Compiles the literal of the current value in place of the text.
    virtual bool replaceByLiteralOfValue();

    int m_type = 0;
    KXNodePtr m_expressionNode;
    QString m_expression;
    platform::Value m_value;

private:
    // Shared by remove and replace: each use (as the predicate decides) gets
    // the text the producer makes for it, then the text is compiled again.
    void rewriteUses(const std::function<bool(const KXNode&)>& isUse,
                     const std::function<QString(const KXNode&)>& replacement);
};
