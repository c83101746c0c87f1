#pragma once
// The document's library of colours, gradients, shadows, images and
// variables, and the constants of its expression context. The library reports
// every change to its observer (the document) with will/did pairs.

#include "expressions/DLValueProviderDelegate.h"
#include "expressions/KXContextProtocol.h"
#include "model/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class DLLibrary;
class DLLibraryItem;
class DLVariable;
namespace platform {
class UndoManager;
}

// What the library tells its observer around its changes; always the
// will-operation before and the did-operation after, balanced.
class DLLibraryObserver {
public:
    virtual ~DLLibraryObserver() = default;
    virtual void libraryBeginChanges(DLLibrary& library) = 0;
    virtual void libraryEndChanges(DLLibrary& library) = 0;
    virtual void libraryWillChangeStructureOfClass(DLLibrary& library, const QString& itemClass) = 0;
    virtual void libraryDidChangeStructureOfClass(DLLibrary& library, const QString& itemClass) = 0;
    virtual void libraryWillChangeUsageStructure(DLLibrary& library) = 0;
    virtual void libraryDidChangeUsageStructure(DLLibrary& library) = 0;
    virtual void libraryWillChangeNameOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryDidChangeNameOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryWillChangeValueOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryDidChangeValueOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryWillChangeColorsHierarchy(DLLibrary& library) = 0;
    virtual void libraryDidChangeColorsHierarchy(DLLibrary& library) = 0;
    virtual void libraryWillChangeUsageOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryDidChangeUsageOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryWillChangeKindOfVariable(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& variable) = 0;
    virtual void libraryDidChangeKindOfVariable(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& variable) = 0;
    virtual void libraryDidChangeItemOldIdentifier(DLLibrary& library, const QString& oldIdentifier,
                                                   const QString& newIdentifier) = 0;
    virtual void libraryWillReplaceItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item,
                                        const std::shared_ptr<DLLibraryItem>& replacement) = 0;
    // A free name in the document-wide namespace.
    virtual QString libraryFirstAvailableNameForProposedName(DLLibrary& library, const QString& proposed,
                                                             const QString& defaultName, bool useSpaceBeforeNumber) = 0;
    // Where the library's items register their undo (the document's).
    virtual platform::UndoManager* libraryUndoManager(DLLibrary&) { return nullptr; }
};

// The library is also the context of every ordinary expression of the
// document: its variables are the identifiers of its items, its functions
// its function variables.
class DLLibrary : public platform::Object, public KXContextProtocol {
    DL_OBJECT(DLLibrary, platform::Object)

public:
    enum class ItemKind { Color, Gradient, Shadow, Image, Variable };

    // A new library (with the "IS_RETINA" constant set to false).
    static std::shared_ptr<DLLibrary> library();
    ~DLLibrary() override;


    DLLibraryObserver* observer() const { return m_observer; }
    // Non-owning; the observer clears it before it goes away.
    void setObserver(DLLibraryObserver* observer) { m_observer = observer; }

    // Constants of the expression context.
    void setValueForConstant(const platform::Value& value, const QString& constant);
    // The stored value; a name without a value is a broken precondition.
    platform::Value valueForConstant(const QString& constant) override;
    bool hasConstant(const QString& constant) const;

    // ---- expression context ----
    bool hasVariable(const QString& name) override;
    // A variable's value type; 5 to 8 for a colour, gradient, shadow, image.
    int typeForVariable(const QString& name) override;
    // A variable's value; any other item is its own value.
    platform::Value valueForVariable(const QString& name) override;
    platform::ObjectPtr objectReferencedByVariable(const QString& name) override;
    QString closestAvailableIdentifierForIdentifier(const QString& name) override;
    bool hasFunction(const QString& name) override;
    std::vector<int> argumentTypesForFunction(const QString& name) override;
    int typeForFunction(const QString& name) override;
    platform::Value valueForFunction(const QString& name, const platform::ValueArray& arguments) override;

    // The first item with that identifier, or null.
    std::shared_ptr<DLLibraryItem> itemWithIdentifier(const QString& identifier) const;
    // The function variable with that identifier, or null.
    std::shared_ptr<DLVariable> functionWithIdentifier(const QString& identifier) const;
    // Items that use the item directly / directly or through others. Worked
    // out once for all items and kept until an item's uses, an identifier or
    // the set of items changes.
    std::vector<std::shared_ptr<DLLibraryItem>> derivedItems(const DLLibraryItem& item) const;
    DLLibraryItemSet allTransitivelyDerivedItems(const DLLibraryItem& item) const;
    platform::UndoManager* undoManager();

    const std::vector<std::shared_ptr<DLLibraryItem>>& colors() const { return m_items[0]; }
    const std::vector<std::shared_ptr<DLLibraryItem>>& gradients() const { return m_items[1]; }
    const std::vector<std::shared_ptr<DLLibraryItem>>& shadows() const { return m_items[2]; }
    const std::vector<std::shared_ptr<DLLibraryItem>>& images() const { return m_items[3]; }
    const std::vector<std::shared_ptr<DLLibraryItem>>& variables() const { return m_items[4]; }
    // All items, in the order colours, gradients, shadows, images, variables.
    std::vector<std::shared_ptr<DLLibraryItem>> allItems() const;

    // Adds the item under the first free name, announced as a structure change
    // of the item's class; returns the item.
    std::shared_ptr<DLLibraryItem> addLibraryItem(const std::shared_ptr<DLLibraryItem>& item, ItemKind kind);

    // Version fixes after the library was read from a document of that version.
    void migrateFromVersion(qint64 version);
    // Removes the item: every other item first stops referring to it (uses
    // in expressions become literals of their values), then it leaves its
    // list. Undoable.
    void removeLibraryItem(const std::shared_ptr<DLLibraryItem>& item);
    // An item was renamed: every item follows, then the observer is told.
    void libraryItemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier);
    // Around a change of the items an item uses.
    void libraryItemWillChangeUsedItems(const std::shared_ptr<DLLibraryItem>& item);
    void libraryItemDidChangeUsedItems(const std::shared_ptr<DLLibraryItem>& item);

    // Announce to the observer that an object outside the library changes
    // which library items are used.
    void externalObjectWillChangeLibraryItemUsage();
    void externalObjectDidChangeLibraryItemUsage();

private:
    DLLibrary();
    void reinsertLibraryItem(const std::shared_ptr<DLLibraryItem>& item, int list, qsizetype index);
    void invalidateDerivedItems();

    DLLibraryObserver* m_observer = nullptr;
    platform::ValueDictionary m_constants;
    std::vector<std::shared_ptr<DLLibraryItem>> m_items[5];
    // Used item -> the items that use it; valid while m_derivedItemsValid.
    mutable std::unordered_map<platform::ObjectKey, std::vector<std::shared_ptr<DLLibraryItem>>> m_derivedItems;
    mutable bool m_derivedItemsValid = false;
};

using DLLibraryPtr = std::shared_ptr<DLLibrary>;
