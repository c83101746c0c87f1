#pragma once
// The document's library of colours, gradients, shadows, images and
// variables, and the constants of its expression context. The library reports
// every change to its observer (the document) with will/did pairs.

#include "model/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>

#include <memory>
#include <vector>

class DLLibrary;
class DLLibraryItem;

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
};

class DLLibrary : public platform::Object {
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
    platform::Value valueForConstant(const QString& constant) const;
    bool hasConstant(const QString& constant) const;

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

    // Announce to the observer that an object outside the library changes
    // which library items are used.
    void externalObjectWillChangeLibraryItemUsage();
    void externalObjectDidChangeLibraryItemUsage();

private:
    DLLibrary();

    DLLibraryObserver* m_observer = nullptr;
    platform::ValueDictionary m_constants;
    std::vector<std::shared_ptr<DLLibraryItem>> m_items[5];
};

using DLLibraryPtr = std::shared_ptr<DLLibrary>;
