#pragma once
// An item of a document's library (colour, gradient, shadow, image, variable).
// Only name, identifier and identity so far.

#include "expressions/DLValueProviderDelegate.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DLLibrary;
class DLValueProvider;

class DLLibraryItem : public platform::Object {
    DL_OBJECT(DLLibraryItem, platform::Object)

public:
    DLLibraryItem();
    ~DLLibraryItem() override;

    platform::ObjectKey key() const { return objectKey(); }

    QString name() const { return m_name; }
    // Stores the name and its identifier; announces the rename to the
    // library's observer when the item belongs to a library.
    void setName(const QString& name);
    QString identifier() const { return m_identifier; }

    // Documents made for macOS before the current format stored colour
    // components in generic RGB; a colour item converts its own to sRGB. Other
    // items have nothing to convert.
    virtual void migrateComponentsFromGenericRGBtoSRGB() {}

    std::shared_ptr<DLLibrary> library() const { return m_library.lock(); }
    // The value type code of the item (what attributes accept it); 0 unknown.
    virtual int type() const { return 0; }
    void setLibrary(const std::shared_ptr<DLLibrary>& library) { m_library = library; }

    // Whether the items would be interchangeable (finding equal library
    // items); identity unless a kind knows better.
    virtual bool isEquivalentTo(const DLLibraryItem& other) const { return isEqual(other); }

    // Re-evaluates what the item's value depends on.
    virtual void update() {}
    // The items the item uses directly.
    virtual DLLibraryItemSet usedLibraryItems() const { return {}; }
    // Another item's identifier changed: follow it.
    virtual void boundVariableDidChangeOldIdentifier(const QString&, const QString&) {}
    // Another item is replaced (null: removed): stop referring to it.
    virtual void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>&, const std::shared_ptr<DLLibraryItem>&) {}

private:
    QString m_name;
    QString m_identifier;
    std::weak_ptr<DLLibrary> m_library;
};

// The library's variable item class: a named value held by exactly one value
// provider (a constant, an expression or a user function), whose delegate it is.
class DLVariable : public DLLibraryItem, public DLValueProviderDelegate {
    DL_OBJECT(DLVariable, DLLibraryItem)

public:
    enum Kind : int {
        KindNumber = 0,
        KindPercent = 1,
        KindFraction = 2,
        KindAngle = 3,
        KindText = 4,
        KindCondition = 5,
        KindPoint = 6,
        KindSize = 7,
        KindRectangle = 8,
        KindExpression = 13,
        KindFunction = 14,
    };

    DLVariable();
    ~DLVariable() override;

    // A variable of the kind with the kind's default provider, in no library yet.
    static std::shared_ptr<DLVariable> variableWithName(const QString& name, int kind);
    // Number 123, percent 50, fraction 0.5, angle 90, text "Hello, World!",
    // condition true, point (10, 20), size (30, 40), rectangle (10, 20, 30,
    // 40), expression "1 + 2", function "arg1 + arg2" of two numbers; null
    // for kinds without one.
    static std::shared_ptr<DLValueProvider> defaultValueProviderOfKind(int kind, DLValueProviderDelegate* delegate);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    int kind() const { return m_kind; }
    const std::shared_ptr<DLValueProvider>& valueProvider() const { return m_valueProvider; }
    // Installs kind and provider together, undoable as "Change Variable
    // Kind"; the variable becomes the provider's delegate. A variable is never
    // bound to no provider: a null one is refused.
    void setKind(int kind, const std::shared_ptr<DLValueProvider>& provider);

    // The provider's value type and value (0 and null without a provider).
    int type() const override;
    platform::Value value() const;

    void update() override;
    DLLibraryItemSet usedLibraryItems() const override;
    void boundVariableDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier) override;
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;
    // Same class and kind, equivalent providers.
    bool isEquivalentTo(const DLLibraryItem& other) const override;

    // A function variable's result for the argument values and its argument
    // types; any other kind is a broken precondition.
    platform::Value valueForArguments(const platform::ValueArray& values) const;
    std::vector<int> argumentTypes() const;
    // The argument names of a function (reserved while it exists).
    QStringList additionalIdentifiers() const;
    // Used by another item of the library: its type must then stay.
    bool isBeingUsed() const;

    // ---- value-provider delegate ----
    platform::UndoManager* undoManager() override;
    KXContextProtocol* context() override;
    std::shared_ptr<DLLibraryItem> variableWithIdentifier(const QString& identifier) override;
    void willChangeValueOfProvider(DLValueProvider& provider) override;
    void didChangeValueOfProvider(DLValueProvider& provider) override;
    void willChangeUsedItemsOfProvider(DLValueProvider& provider) override;
    void didChangeUsedItemsOfProvider(DLValueProvider& provider) override;
    // Refuses this variable and every item derived from it, so no cycle forms.
    bool canProvider(DLValueProvider& provider, const DLLibraryItemSet& variables,
                     std::shared_ptr<DLLibraryItem>* badVariable) override;
    bool shouldMaintainTypeOfProvider(DLValueProvider& provider) override;

private:
    int m_kind = KindNumber;
    std::shared_ptr<DLValueProvider> m_valueProvider;
    // Set while the variable hands a value change on to the items derived
    // from it, so a cycle in a damaged document cannot recurse for ever.
    bool m_isPropagating = false;
};

// The single "no item" item, answered where an item is asked for and there is none.
class DLNullItem : public DLLibraryItem {
    DL_OBJECT(DLNullItem, DLLibraryItem)

public:
    static std::shared_ptr<DLNullItem> nullItem();
};

using DLLibraryItemPtr = std::shared_ptr<DLLibraryItem>;
