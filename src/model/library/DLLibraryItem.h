#pragma once
// The base of everything a document library holds (colours, gradients,
// shadows, images, variables) and of the one null item: a user-visible name,
// the code identifier derived from it, the usage that tells code generation
// how the item is declared, a back reference to the library and a cached
// thumbnail. Questions about uses and derivations are answered by the
// library's caches.

#include "model/providers/DLValueProviderDelegate.h"
#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DLLibrary;
namespace platform {
class Context;
class Image;
class UndoManager;
}

class DLLibraryItem : public platform::Object {
    DL_OBJECT(DLLibraryItem, platform::Object)

public:
    // How generated code declares an item.
    enum Usage : qint64 {
        UsageLocal = 0,       // declared where it draws
        UsageParameter = 1,   // passed into the drawing method
        UsageStyleClass = 4,  // a member of the generated style class
    };

    DLLibraryItem();
    ~DLLibraryItem() override;

    // Sets the name (deriving the identifier) and usage 0; an item without a
    // library registers no undo and sends no notices.
    void initWithName(const QString& name);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // The name a new item of the class gets ("LibraryItem" here).
    virtual QString defaultName() const { return QStringLiteral("LibraryItem"); }
    // The expression value type of the item (0 here).
    virtual int type() const { return 0; }
    virtual void migrateFromVersion(qint64) {}
    // Documents made for macOS before the current format stored colour
    // components in generic RGB; a colour item converts its own to sRGB.
    virtual void migrateComponentsFromGenericRGBtoSRGB() {}
    static platform::Size thumbnailSize() { return {16, 16}; }
    platform::UndoManager* undoManager() const;

    // A handle for views: a number leading back to this item within the
    // process (never archived).
    platform::ObjectKey key() const { return objectKey(); }
    static std::shared_ptr<DLLibraryItem> itemForKey(platform::ObjectKey key);

    virtual QString description() const { return m_name; }
    // Draws the item's preview into the current context; nothing here.
    virtual void drawPreviewInRect(const platform::Rect&) const {}

    QString name() const { return m_name; }
    QString identifier() const { return m_identifier; }
    // Undoable ("Change Name"); inside one library bracket: the will/did
    // name notices, then the identifier change every expression and canvas
    // follows. The name is taken as given: callers ask the document for a
    // free one first.
    void setName(const QString& name);
    virtual qint64 usage() const { return m_usage; }
    // Undoable ("Change Library Item Usage"); keeps the rule that a
    // style-class member uses only style-class members (validateUsage).
    void setUsage(qint64 usage);
    void validateUsage();
    // Whether the candidate may be something this item is built on: a
    // style-class member may not be built on a parameter.
    bool isValidParentLibraryItem(const DLLibraryItem& candidate) const;

    virtual bool isEditable() const { return true; }
    virtual bool isNull() const { return false; }

    // Bracket every change of the item's value; they reach the library's
    // observer.
    void willChangeValue();
    void didChangeValue();
    // Recomputes the value from what the item uses; nothing here.
    virtual void update() {}
    // Brings every item derived from this one up to date: each once, after
    // the items it is built on.
    void updateDerivedItems();

    // The item and everything derived from it, transitively.
    DLLibraryItemSet allTransitivelyDerivedItems() const;
    // The items that use this item directly.
    std::vector<std::shared_ptr<DLLibraryItem>> derivedItems() const;
    // Everything this item uses, directly or through other items.
    DLLibraryItemSet transitivelyUsedLibraryItems() const;
    // References from graphics, canvases and other items; 0 without a library.
    qint64 numberOfUses() const;
    bool isBeingUsed() const { return numberOfUses() != 0; }
    // The items this item uses directly.
    virtual DLLibraryItemSet usedLibraryItems() const { return {}; }
    bool usesLibraryItem(const std::shared_ptr<DLLibraryItem>& item) const;
    // Another item is replaced (null: removed): stop referring to it.
    virtual void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>&, const std::shared_ptr<DLLibraryItem>&) {}
    // Another item's identifier changed (only variables follow it).
    virtual void boundVariableDidChangeOldIdentifier(const QString&, const QString&) {}

    // The item standing for this one in the library: with forceAdd this one
    // added under a free name, otherwise an equivalent item already there.
    virtual std::shared_ptr<DLLibraryItem> importedToLibrary(DLLibrary& library, bool forceAdd);
    std::shared_ptr<DLLibraryItem> importedToLibrary(DLLibrary& library) { return importedToLibrary(library, false); }
    // Interchangeable items: exactly the same class and names equal up to a
    // numeric suffix ("Color 2", "Color", "Color " are; "Color 1 2" is not).
    // Kinds add the comparison of their values.
    virtual bool isEquivalentTo(const DLLibraryItem& other) const;

    // The live-preview form: {"identifier", "name"}, each "" when unset.
    virtual platform::ValueDictionary flickstageDictionary() const;
    static std::shared_ptr<DLLibraryItem> createFromFlickstageDictionary(const platform::ValueDictionary&)
    {
        return nullptr;
    }
    // The small picture of the item; each kind draws its own (the base has
    // none: a broken precondition).
    virtual std::shared_ptr<platform::Image> thumbnail() const;
    const std::shared_ptr<platform::Image>& cachedThumbnail() const { return m_cachedThumbnail; }
    void setCachedThumbnail(std::shared_ptr<platform::Image> image) const { m_cachedThumbnail = std::move(image); }

    // By name, the platform's plain string comparison.
    int compare(const DLLibraryItem& other) const;

    std::shared_ptr<DLLibrary> library() const { return m_library.lock(); }
    // Linking registers no undo and sends no notices.
    void setLibrary(const std::shared_ptr<DLLibrary>& library) { m_library = library; }

protected:
    // An image of the thumbnail size drawn by `draw` with a current context
    // (points, y up) into a bitmap of `factor` pixels per point.
    static std::shared_ptr<platform::Image> drawThumbnail(double factor,
                                                          const std::function<void(platform::Context&)>& draw);
    // The cached thumbnail, drawn at 2 pixels per point by `draw` when there
    // is none; every kind's thumbnail is made this way.
    std::shared_ptr<platform::Image> cachedThumbnailDrawnBy(const std::function<void(platform::Context&)>& draw) const;
    // The cached thumbnail showing the item's preview over the whole square.
    std::shared_ptr<platform::Image> previewThumbnail() const;

    // Registers the inverse of a continuous edit once per undo group
    // (coalesced under the identifier) with the library's undo manager.
    void registerCoalescedUndo(const QString& identifier, const QString& actionName, std::function<void()> inverse);
    // Registers the inverse of a change with the library's undo manager.
    void registerUndo(const QString& actionName, std::function<void()> inverse);

    std::shared_ptr<DLLibraryItem> self() { return std::static_pointer_cast<DLLibraryItem>(shared_from_this()); }
    std::shared_ptr<const DLLibraryItem> self() const
    {
        return std::static_pointer_cast<const DLLibraryItem>(shared_from_this());
    }

private:
    QString m_name;
    QString m_identifier;
    std::weak_ptr<DLLibrary> m_library;
    qint64 m_usage = UsageLocal;
    mutable std::shared_ptr<platform::Image> m_cachedThumbnail;
};

using DLLibraryItemPtr = std::shared_ptr<DLLibraryItem>;
