#pragma once
// The document's library: five ordered lists of user items (colours,
// gradients, shadows, images, variables), the system colours, the null item
// and the alert items that stand in for missing values, and the constants of
// its expression context. Every change reaches its one observer (the
// document) as balanced will/did notices. Three caches answer which items
// use an item, what an item uses transitively and how often an item is used;
// they are rebuilt lazily and dropped when the use structure changes.

#include "expressions/KXContextProtocol.h"
#include "foundation/CountedObjectSet.h"
#include "model/library/DLLibraryItem.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class DLColor;
class DLGradient;
class DLImage;
class DLLibrary;
class DLNullItem;
class DLShadow;
class DLVariable;
namespace platform {
class Color;
class UndoManager;
}

using DLCountedLibraryItems = DLCountedObjectSet<DLLibraryItem>;

// What the library tells its observer; every will-notice is followed by its
// did-notice.
class DLLibraryObserver {
public:
    virtual ~DLLibraryObserver() = default;
    virtual void libraryWillChangeStructureOfClass(DLLibrary& library, const QString& itemClass) = 0;
    virtual void libraryDidChangeStructureOfClass(DLLibrary& library, const QString& itemClass) = 0;
    virtual void libraryWillChangeUsageStructure(DLLibrary& library) = 0;
    virtual void libraryDidChangeUsageStructure(DLLibrary& library) = 0;
    virtual void libraryWillChangeColorsHierarchy(DLLibrary& library) = 0;
    virtual void libraryDidChangeColorsHierarchy(DLLibrary& library) = 0;
    virtual void libraryWillChangeNameOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryDidChangeNameOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryWillChangeValueOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryDidChangeValueOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryWillChangeUsageOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryDidChangeUsageOfItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item) = 0;
    virtual void libraryWillChangeKindOfVariable(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& variable) = 0;
    virtual void libraryDidChangeKindOfVariable(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& variable) = 0;
    virtual void libraryDidChangeItemOldIdentifier(DLLibrary& library, const QString& oldIdentifier,
                                                   const QString& newIdentifier) = 0;
    virtual void libraryWillReplaceItem(DLLibrary& library, const std::shared_ptr<DLLibraryItem>& item,
                                        const std::shared_ptr<DLLibraryItem>& replacement) = 0;
    // One count per reference from a graphic or canvas attribute of the document.
    virtual DLCountedLibraryItems libraryCountedSetOfUsedLibraryItems(DLLibrary&) { return {}; }
    // A free name in the document-wide namespace.
    virtual QString libraryFirstAvailableNameForProposedName(DLLibrary& library, const QString& proposed,
                                                             const QString& defaultName, bool useSpaceBeforeNumber) = 0;
    // Where the library's items register their undo (the document's).
    virtual platform::UndoManager* libraryUndoManager(DLLibrary&) { return nullptr; }
    virtual void libraryBeginChanges(DLLibrary& library) = 0;
    virtual void libraryEndChanges(DLLibrary& library) = 0;
};

// The library is also the context of every ordinary expression of the
// document: its variables are the identifiers of its items, its functions
// its function variables.
class DLLibrary : public platform::Object, public KXContextProtocol {
    DL_OBJECT(DLLibrary, platform::Object)

public:
    template <class T>
    using List = std::vector<std::shared_ptr<T>>;

    // A new library with its system colours, null and alert items and constants.
    static std::shared_ptr<DLLibrary> library();
    // An empty library without system items or constants.
    DLLibrary();
    ~DLLibrary() override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // Version fixes: every item gets the document's version.
    void migrateFromVersion(qint64 version);

    DLLibraryObserver* observer() const { return m_observer; }
    // Non-owning; the observer clears it before it goes away.
    void setObserver(DLLibraryObserver* observer) { m_observer = observer; }
    platform::UndoManager* undoManager();

    // ---- lists and special items ----
    const List<DLColor>& systemColors() const { return m_systemColors; }
    const List<DLColor>& colors() const { return m_colors; }
    const List<DLGradient>& gradients() const { return m_gradients; }
    const List<DLShadow>& shadows() const { return m_shadows; }
    const List<DLImage>& images() const { return m_images; }
    const List<DLVariable>& variables() const { return m_variables; }
    // Colours, gradients, shadows, images, variables; no system or special items.
    std::vector<std::shared_ptr<DLLibraryItem>> allItems() const;
    // Undoable ("Change Colors" … "Change Variables"), announced as a
    // structure change of the class (and, for gradients, shadows and
    // variables, of the use structure). Taken by value: an added item moves
    // the grown list in.
    void setColors(List<DLColor> list);
    void setGradients(List<DLGradient> list);
    void setShadows(List<DLShadow> list);
    void setImages(List<DLImage> list);
    void setVariables(List<DLVariable> list);
    // Regroups the system colours by value (compatibleSystemColors).
    void setSystemColors(const List<DLColor>& list);
    const std::shared_ptr<DLColor>& alertColor() const { return m_alertColor; }
    const std::shared_ptr<DLColor>& blackColor() const { return m_blackColor; }
    const std::shared_ptr<DLColor>& grayColor() const { return m_grayColor; }
    const std::shared_ptr<DLColor>& whiteColor() const { return m_whiteColor; }
    const std::shared_ptr<DLNullItem>& nullItem() const { return m_nullItem; }
    const std::shared_ptr<DLGradient>& alertGradient() const { return m_alertGradient; }
    const std::shared_ptr<DLShadow>& alertShadow() const { return m_alertShadow; }
    const std::shared_ptr<DLImage>& alertImage() const { return m_alertImage; }
    // System colours grouped by equal colour value, each group in list order.
    const std::vector<std::pair<quint64, List<DLColor>>>& compatibleSystemColors() const
    {
        return m_compatibleSystemColors;
    }
    std::shared_ptr<DLColor> systemColorWithName(const QString& name) const;

    // ---- adding, replacing, removing ----
    // Each records a usage event and names the item with the observer's first
    // free name for the proposal.
    std::shared_ptr<DLColor> addColorWithName(const QString& name, const platform::Color& color);
    std::shared_ptr<DLGradient> addGradientWithName(const QString& name,
                                                    const std::vector<std::shared_ptr<DLLibraryItem>>& colors,
                                                    const std::vector<double>& locations);
    std::shared_ptr<DLGradient> addGradientWithName(const QString& name, const std::shared_ptr<DLLibraryItem>& color1,
                                                    const std::shared_ptr<DLLibraryItem>& color2);
    std::shared_ptr<DLShadow> addShadowWithName(const QString& name, const std::shared_ptr<DLLibraryItem>& color,
                                                double xOffset, double yOffset, double blurRadius, double opacity);
    std::shared_ptr<DLImage> addImageWithName(const QString& name);
    std::shared_ptr<DLVariable> addVariableWithName(const QString& name, int kind);
    // A new item for an expression value type under the class's default name.
    std::shared_ptr<DLLibraryItem> addLibraryItemWithType(int type, const platform::Value& value);
    // Adds an item made elsewhere under a free name and answers the item now
    // in the library (a system colour is added as a basic copy).
    std::shared_ptr<DLLibraryItem> addLibraryItem(const std::shared_ptr<DLLibraryItem>& item);
    // An equivalent item already in the library (the exact name wins), else
    // the item added.
    std::shared_ptr<DLLibraryItem> equivalentItemOrAddedItem(const std::shared_ptr<DLLibraryItem>& item);
    // The item equivalentItemOrAddedItem answers without adding: the first
    // equivalent item of the same name, else the last equivalent one, walking
    // colours, system colours, gradients, shadows, images and variables.
    std::shared_ptr<DLLibraryItem> equivalentItem(const DLLibraryItem& item) const;
    // Imports a whole set (every non-variable ahead of the variables) and
    // answers old identifier -> new identifier for the items that came in
    // under another name; the imported variables' expressions follow. Opens
    // no bracket of its own.
    void importLibraryItems(const std::vector<std::shared_ptr<DLLibraryItem>>& items,
                            QHash<QString, QString>* nameChanges);

    // Every use of the item inside the library switches to the replacement
    // (none: is dropped), the canvases are told first, then the item leaves
    // its list. Undoable.
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement);
    void removeLibraryItem(const std::shared_ptr<DLLibraryItem>& item) { replaceLibraryItem(item, nullptr); }

    // ---- uses ----
    // The items that use the item directly (none for items outside the lists).
    std::vector<std::shared_ptr<DLLibraryItem>> derivedItemsOfItem(const DLLibraryItem& item) const;
    // Everything the item uses, directly or through other items: the kept
    // set itself, valid until the library's next change (an edit clears the
    // kept sets); copy it to hold it longer.
    const DLLibraryItemSet& transitivelyUsedItemsOfItem(const DLLibraryItem& item) const;
    // References from graphics and canvases plus direct uses by other items.
    qint64 numberOfUsesOfLibraryItem(const DLLibraryItem& item) const;
    // Brings every item derived from the item up to date, each once and after
    // the items it is built on; nested value changes inside the run are
    // covered by it.
    void updateItemsDerivedFromItem(const DLLibraryItem& item);

    // ---- pickers and use queries ----
    // The colours (list order, no system colours) the colour may be built on:
    // valid parents by usage, never the colour itself or anything built on it.
    List<DLColor> validParentColorsForColor(const DLColor& color) const;
    List<DLColor> validStepColorsForGradient(const DLGradient& gradient) const;
    List<DLColor> validColorsForShadow(const DLShadow& shadow) const;
    // The items of allItems of the item's type, without the item and
    // everything built on it.
    std::vector<std::shared_ptr<DLLibraryItem>> validReplacementItemsForItem(const DLLibraryItem& item) const;
    // Items of allItems (in order) that use some of the set, through other
    // items or directly.
    std::vector<std::shared_ptr<DLLibraryItem>> allItemsTransitivelyUsingSomeOfLibraryItems(
        const DLLibraryItemSet& items) const;
    std::vector<std::shared_ptr<DLLibraryItem>> allItemsUsingSomeOfLibraryItems(const DLLibraryItemSet& items) const;
    // The system colour standing for a system colour on the other operating
    // systems: same value, the same name preferred. Not a system colour: a
    // broken precondition ("Color must be a system color").
    std::shared_ptr<DLColor> systemColorMostCompatibleWithSystemColor(const DLColor& color,
                                                                      int operatingSystems) const;
    // The first basic user colour whose platform colour equals the colour in sRGB.
    std::shared_ptr<DLColor> basicUserColorEqualToNSColor(const platform::Color& color) const;

    // ---- declaration order (read only the arguments and their use relations) ----
    // Every item once, each after the items of its own class it is derived from.
    static std::vector<std::shared_ptr<DLLibraryItem>> itemsOptimallyOrderedForDeclarations(
        const std::vector<std::shared_ptr<DLLibraryItem>>& items);
    // The same order, kept for a list of this library's items while neither
    // a list nor any use relation changes (a document's code asks for it at
    // every change).
    std::vector<std::shared_ptr<DLLibraryItem>> cachedItemsOptimallyOrderedForDeclarations(
        const std::vector<std::shared_ptr<DLLibraryItem>>& items) const;
    // The item, then its same-class dependents among the items, depth first;
    // an item reached on several paths stands once, at its last place.
    static std::vector<std::shared_ptr<DLLibraryItem>> prefixItemsStartingInItem(
        const std::shared_ptr<DLLibraryItem>& item, const std::vector<std::shared_ptr<DLLibraryItem>>& items);
    // The colour, then the colours derived from it, depth first, in the
    // colour's library's order.
    static List<DLColor> hierarchyForColor(const std::shared_ptr<DLColor>& color);
    // The colours with every colour after its parent, each family together;
    // a derived colour whose root is missing from the argument is left out.
    static List<DLColor> colorsInPreorder(const List<DLColor>& colors);

    // ---- notices (from items and the document) ----
    void beginChanges();
    void endChanges();
    void libraryWillChangeStructureOfClass(const QString& itemClass);
    void libraryDidChangeStructureOfClass(const QString& itemClass);
    void libraryItemWillChangeName(const std::shared_ptr<DLLibraryItem>& item);
    void libraryItemDidChangeName(const std::shared_ptr<DLLibraryItem>& item);
    void libraryItemWillChangeValue(const std::shared_ptr<DLLibraryItem>& item);
    void libraryItemDidChangeValue(const std::shared_ptr<DLLibraryItem>& item);
    void libraryWillChangeUsageStructure();
    void libraryDidChangeUsageStructure();
    void externalObjectWillChangeLibraryItemUsage();
    void externalObjectDidChangeLibraryItemUsage();
    void invalidateDerivedItemsCache();
    void libraryItemWillChangeUsedItems(const std::shared_ptr<DLLibraryItem>& item);
    void libraryItemDidChangeUsedItems(const std::shared_ptr<DLLibraryItem>& item);
    void variableWillChangeKind(const std::shared_ptr<DLLibraryItem>& variable);
    void variableDidChangeKind(const std::shared_ptr<DLLibraryItem>& variable);
    void libraryWillChangeColorsHierarchy();
    void libraryDidChangeColorsHierarchy();
    void libraryWillChangeUsageOfItem(const std::shared_ptr<DLLibraryItem>& item);
    void libraryDidChangeUsageOfItem(const std::shared_ptr<DLLibraryItem>& item);
    // An item's identifier changed: the variables' expressions follow, then
    // the observer (every canvas).
    void itemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier);

    // ---- expression context ----
    const platform::ValueDictionary& constants() const { return m_constants; }
    // Stores the map; every variable whose expression names a changed
    // constant is updated (no undo, no notice of its own).
    void setConstants(const platform::ValueDictionary& constants);
    void setValueForConstant(const platform::Value& value, const QString& constant);
    // The stored value; a name without a value is a broken precondition.
    platform::Value valueForConstant(const QString& constant) override;
    bool hasConstant(const QString& constant) const { return m_constants.contains(platform::Value(constant)); }
    platform::ObjectPtr objectReferencedByVariable(const QString& name) override;
    platform::Value valueForVariable(const QString& name) override;
    // Variables first; then 5 to 8 for a colour, gradient, shadow, image.
    int typeForVariable(const QString& name) override;
    bool hasVariable(const QString& name) override;
    // The first item in list order whose identifier is the text, its
    // identifier form, starts with it or is its beginning.
    QString closestAvailableIdentifierForIdentifier(const QString& name) override;
    bool hasFunction(const QString& name) override;
    std::vector<int> argumentTypesForFunction(const QString& name) override;
    int typeForFunction(const QString& name) override;
    platform::Value valueForFunction(const QString& name, const platform::ValueArray& arguments) override;
    // The first item of allItems with that identifier, or null.
    std::shared_ptr<DLLibraryItem> itemWithIdentifier(const QString& identifier) const;
    // What the names check asks of the library, without listing every
    // item's identifiers on each question: whether a listed variable has
    // the identifier, whether a listed function takes an argument of that
    // name, and whether another listed item or a system colour has it. The
    // identifiers of the listed items are kept until a list, a name or a
    // variable's kind changes.
    bool hasVariableWithIdentifier(const QString& identifier) const;
    bool hasFunctionArgumentNamed(const QString& name) const;
    bool hasOtherItemWithIdentifier(const QString& identifier) const;
    // The first function variable with that identifier, or null.
    std::shared_ptr<DLVariable> functionWithIdentifier(const QString& identifier) const;

private:
    // What an item used when it announced a change of its uses, and which
    // caches held then, until the change is done; dropped with the caches.
    struct UsesBeforeChange {
        std::vector<std::shared_ptr<DLLibraryItem>> used;
        bool derivedItems = false;
        bool counts = false;
    };
    void initializeSystemItems();
    void prepareCompatibleSystemColors();
    void prepareConstants();
    void linkItems();
    template <class T>
    void setList(List<T> DLLibrary::*member, List<T> list, void (DLLibrary::*setter)(List<T>),
                 const QString& itemClass, const QString& actionName, bool changesUsage);
    template <class T>
    std::shared_ptr<T> appendItem(List<T> DLLibrary::*member, void (DLLibrary::*setter)(List<T>),
                                  const std::shared_ptr<T>& item);
    QString freeName(const QString& proposed, const QString& defaultName, bool useSpaceBeforeNumber);
    void buildIndex() const;
    void buildDerivedItems() const;
    size_t numberOfListedItems() const;
    // Brings the caches up to date for the variables from `previousCount`
    // on, just appended to the list; false, changing nothing, when they are
    // not all new to the library or the caches cannot follow.
    bool takeAppendedVariables(size_t previousCount);
    // Adds a variable at the end of the list without copying the list, when
    // the caches can follow; false, changing nothing, otherwise.
    bool appendVariableInPlace(const std::shared_ptr<DLVariable>& item);
    template <class T>
    void appendInPlace(List<T> DLLibrary::*member, void (DLLibrary::*setter)(List<T>), const std::shared_ptr<T>& item);
    // Equivalent items share their class and their name without its numeric
    // and space suffix, so the search for one looks only among the items of
    // that name, per list in the order of the search. Kept while lists only
    // grow at their end and no listed item is renamed.
    void indexItemByBaseName(size_t list, const std::shared_ptr<DLLibraryItem>& item) const;
    void dropItemsByBaseName() const;
    mutable std::array<QHash<QString, std::vector<std::shared_ptr<DLLibraryItem>>>, 6> m_itemsByBaseName;
    mutable bool m_itemsByBaseNameValid = false;
    // Moves one item's uses from `before` to what it uses now in the derived
    // items and the use counts; false when the caches cannot follow.
    bool followChangedUses(const DLLibraryItem& item, const UsesBeforeChange& before);

    List<DLColor> m_systemColors;
    // The system colour a basic copy is being named after: its own name does
    // not count as taken.
    const DLColor* m_systemColorBeingCopied = nullptr;
    List<DLColor> m_colors;
    List<DLGradient> m_gradients;
    List<DLShadow> m_shadows;
    List<DLImage> m_images;
    List<DLVariable> m_variables;
    std::shared_ptr<DLColor> m_alertColor;
    std::shared_ptr<DLColor> m_blackColor;
    std::shared_ptr<DLColor> m_grayColor;
    std::shared_ptr<DLColor> m_whiteColor;
    std::shared_ptr<DLNullItem> m_nullItem;
    std::shared_ptr<DLGradient> m_alertGradient;
    std::shared_ptr<DLShadow> m_alertShadow;
    std::shared_ptr<DLImage> m_alertImage;
    std::vector<std::pair<quint64, List<DLColor>>> m_compatibleSystemColors;
    platform::ValueDictionary m_constants;
    DLLibraryObserver* m_observer = nullptr;

    // Caches. Derived items: every listed item has an entry, valid while
    // m_derivedItemsValid. Use counts and transitive uses fill on demand.
    mutable std::unordered_map<platform::ObjectKey, std::vector<std::shared_ptr<DLLibraryItem>>> m_derivedItems;
    mutable bool m_derivedItemsValid = false;
    // Declaration orders of lists of this library's items, dropped with the
    // derived items and when a list changes.
    struct DeclarationOrder {
        std::vector<std::shared_ptr<DLLibraryItem>> items;
        std::vector<std::shared_ptr<DLLibraryItem>> order;
    };
    mutable std::vector<DeclarationOrder> m_declarationOrders;
    mutable std::unordered_map<platform::ObjectKey, qint64> m_numberOfUses;
    mutable std::unordered_map<platform::ObjectKey, DLLibraryItemSet> m_transitivelyUsedItems;
    // Lookup of the listed items by identifier (the first in list order wins)
    // and by key; dropped when a list or an identifier changes.
    mutable QHash<QString, std::shared_ptr<DLLibraryItem>> m_itemsByIdentifier;
    mutable std::unordered_map<platform::ObjectKey, std::shared_ptr<DLLibraryItem>> m_itemsByKey;
    // Each listed item's place in allItems(), the order of every list of
    // derived items; kept with the index.
    mutable std::unordered_map<platform::ObjectKey, size_t> m_placeOfItem;
    // Uses announced before a change, per item (see UsesBeforeChange).
    std::unordered_map<platform::ObjectKey, UsesBeforeChange> m_usesBeforeChange;
    mutable bool m_indexValid = false;
    void buildIdentifierSets() const;
    void dropIdentifierSets() { m_identifierSetsValid = false; }
    mutable QSet<QString> m_variableIdentifiers;
    mutable QSet<QString> m_otherItemIdentifiers;
    mutable std::vector<std::shared_ptr<DLVariable>> m_functionVariables;
    mutable bool m_identifierSetsValid = false;
    // Set while derived items are brought up to date.
    bool m_isUpdatingDerivedItems = false;
};

using DLLibraryPtr = std::shared_ptr<DLLibrary>;
