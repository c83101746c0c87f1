#pragma once
// What a value provider asks of its owner. Kept apart from the providers so
// owners (library items, graphics) can adopt it without the expression
// headers.

#include "foundation/ObjectSet.h"

#include <QString>

#include <memory>

class DLLibraryItem;
class DLValueProvider;
class KXContextProtocol;
namespace platform {
class UndoManager;
}

using DLLibraryItemSet = DLObjectSet<DLLibraryItem>;

// What every owner of a value provider answers (graphics, Bézier points,
// library variables).
class DLValueProviderDelegate {
public:
    virtual ~DLValueProviderDelegate() = default;

    // Every undo registration of the provider goes here; null: none.
    virtual platform::UndoManager* undoManager() = 0;
    // The context expressions are validated and evaluated in; null means the
    // provider is not attached yet and update() does nothing.
    virtual KXContextProtocol* context() = 0;
    // The item an identifier of an expression names, or null.
    virtual std::shared_ptr<DLLibraryItem> variableWithIdentifier(const QString& identifier) = 0;
    // Around every change of the provider's value.
    virtual void willChangeValueOfProvider(DLValueProvider& provider) = 0;
    virtual void didChangeValueOfProvider(DLValueProvider& provider) = 0;
    // Around every change of the parsed tree (the set of used items).
    virtual void willChangeUsedItemsOfProvider(DLValueProvider& provider) = 0;
    virtual void didChangeUsedItemsOfProvider(DLValueProvider& provider) = 0;
    // Whether the provider may use these items; false (with the offending
    // item) means a cyclic dependency.
    virtual bool canProvider(DLValueProvider& provider, const DLLibraryItemSet& variables,
                             std::shared_ptr<DLLibraryItem>* badVariable) = 0;
    // Whether the provider's type must stay (the owner is used somewhere with it).
    virtual bool shouldMaintainTypeOfProvider(DLValueProvider& provider) = 0;
};
