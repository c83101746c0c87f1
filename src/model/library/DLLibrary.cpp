/*
 * Holds a document's colours, gradients, shadows, images and variables in five lists and tells one
 * observer about changes to them. A list changes through setList or an in-place append, which
 * registers the undo and sends the notices before and after the change. Queries by identifier, by
 * use or by base name read caches that are built when first needed; a change either patches them
 * or drops them, and they rely on the order of allItems(). A library has to be owned by a shared
 * pointer before its system items are made, which is why library() does that outside the
 * constructor.
 */
#include "model/library/DLLibrary.h"

#include "expressions/KXValueType.h"
#include "foundation/NRVAnalytics.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibraryItemFactory.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/UndoManager.h"

#include <algorithm>
#include <unordered_set>

DL_DEFINE_CLASS(DLLibrary)

namespace {

template <class T>
std::shared_ptr<DLLibraryItem> asItem(const std::shared_ptr<T>& item)
{
    return std::static_pointer_cast<DLLibraryItem>(item);
}

} // namespace

DLLibrary::DLLibrary() = default;

DLLibrary::~DLLibrary()
{
    // Items kept alive by undo or a clipboard copy outlive their library.
    for (const auto& color : m_systemColors)
        color->setLibrary(nullptr);
    for (const auto& item : allItems())
        item->setLibrary(nullptr);
}

std::shared_ptr<DLLibrary> DLLibrary::library()
{
    // The library is the expression language's context: the colours,
    // gradients and shadows its functions make are library items.
    DLLibraryItemFactory::installIfNeeded();
    auto library = std::make_shared<DLLibrary>();
    // The order counts: the compatible colours are grouped from m_systemColors, and the constants
    // hold the alert items, both of which initializeSystemItems makes. It calls
    // shared_from_this(), so the shared pointer must exist first.
    library->initializeSystemItems();
    library->prepareCompatibleSystemColors();
    library->prepareConstants();
    return library;
}

void DLLibrary::initializeSystemItems()
{
    auto self = std::static_pointer_cast<DLLibrary>(shared_from_this());
    List<DLColor> system;
    for (const char* name : {"blackColor", "darkGrayColor", "lightGrayColor", "whiteColor", "grayColor", "redColor",
                             "greenColor", "blueColor", "cyanColor", "clearColor"}) {
        // A name that yields no colour is skipped, so the list can be shorter than the names
        // given.
        if (auto color = DLColor::systemColorWithName(QString::fromLatin1(name),
                                                      DLColor::SystemMacOS | DLColor::SystemIOS, self))
            system.push_back(color);
    }
    m_systemColors = system;
    // These look into m_systemColors, so that list must be assigned first. A name missing from it
    // leaves the member null.
    m_blackColor = systemColorWithName(QStringLiteral("blackColor"));
    m_grayColor = systemColorWithName(QStringLiteral("grayColor"));
    m_whiteColor = systemColorWithName(QStringLiteral("whiteColor"));
    m_alertColor = systemColorWithName(QStringLiteral("redColor"));
    m_nullItem = DLNullItem::nullItem();
    // The alert items know the library but join none of its lists, so allItems() does not return
    // them. Expressions reach them through the MISSING_ constants.
    m_alertGradient = DLGradient::gradientWithName(QStringLiteral("alertGradient"), {m_blackColor, m_alertColor},
                                                   {0.0, 1.0}, self);
    m_alertShadow = DLShadow::shadowWithName(QStringLiteral("alertShadow"), m_alertColor, 5, 5, 10, 1, self);
    m_alertImage = DLImage::imageWithName(QStringLiteral("alertImage"), self);
}

void DLLibrary::prepareCompatibleSystemColors()
{
    // Groups the system colours by valueKey(). The groups stand in the order their first colour
    // was met, and within a group the colours keep the order of m_systemColors.
    m_compatibleSystemColors.clear();
    for (const auto& color : m_systemColors) {
        const quint64 key = color->valueKey();
        auto it = std::find_if(m_compatibleSystemColors.begin(), m_compatibleSystemColors.end(),
                               [key](const auto& group) { return group.first == key; });
        if (it == m_compatibleSystemColors.end())
            m_compatibleSystemColors.emplace_back(key, List<DLColor>{color});
        else
            it->second.push_back(color);
    }
}

void DLLibrary::prepareConstants()
{
    // The constants are put together anew from the current alert items. Only IS_RETINA carries
    // over its present value, and it starts as false when there is none.
    platform::ValueDictionary constants;
    // The display mode of the document; it sets the value itself.
    constants.insert(platform::Value(QStringLiteral("IS_RETINA")),
                     m_constants.contains(platform::Value(QStringLiteral("IS_RETINA")))
                         ? m_constants.value(platform::Value(QStringLiteral("IS_RETINA")))
                         : platform::Value(false));
    constants.insert(platform::Value(QStringLiteral("MISSING_COLOR")), platform::Value(m_alertColor));
    constants.insert(platform::Value(QStringLiteral("MISSING_GRADIENT")), platform::Value(m_alertGradient));
    constants.insert(platform::Value(QStringLiteral("MISSING_SHADOW")), platform::Value(m_alertShadow));
    constants.insert(platform::Value(QStringLiteral("MISSING_IMAGE")), platform::Value(m_alertImage));
    setConstants(constants);
}

void DLLibrary::migrateFromVersion(qint64 version)
{
    // Reaches the five lists only; system colours and alert items are not migrated.
    for (const auto& item : allItems())
        item->migrateFromVersion(version);
}

platform::UndoManager* DLLibrary::undoManager()
{
    // Null without an observer, and callers then register no undo for the change.
    return m_observer ? m_observer->libraryUndoManager(*this) : nullptr;
}

void DLLibrary::setSystemColors(const List<DLColor>& list)
{
    // System colours appear in the index by base name, which therefore goes. The index by key and
    // the derived items are built from allItems(), which leaves system colours out, so those stay.
    m_systemColors = list;
    dropItemsByBaseName();
    dropIdentifierSets();
    prepareCompatibleSystemColors();
}

std::shared_ptr<DLColor> DLLibrary::systemColorWithName(const QString& name) const
{
    for (const auto& color : m_systemColors)
        if (color->name() == name)
            return color;
    return nullptr;
}

std::vector<std::shared_ptr<DLLibraryItem>> DLLibrary::allItems() const
{
    // The order of the five lists is relied on elsewhere. The first item with an identifier owns
    // it in buildIndex, m_placeOfItem records positions in this order, and takeAppendedVariables
    // needs the variables to come last.
    std::vector<std::shared_ptr<DLLibraryItem>> all;
    all.reserve(m_colors.size() + m_gradients.size() + m_shadows.size() + m_images.size() + m_variables.size());
    for (const auto& item : m_colors)
        all.push_back(item);
    for (const auto& item : m_gradients)
        all.push_back(item);
    for (const auto& item : m_shadows)
        all.push_back(item);
    for (const auto& item : m_images)
        all.push_back(item);
    for (const auto& item : m_variables)
        all.push_back(item);
    return all;
}

// ---------------------------------------------------------------- list setters

template <class T>
void DLLibrary::setList(List<T> DLLibrary::*member, List<T> list, void (DLLibrary::*setter)(List<T>),
                        const QString& itemClass, const QString& actionName, bool changesUsage)
{
    // The undo takes the list it restores when the list is replaced, not a
    // copy of it (a copy per change made adding items one by one quadratic).
    std::shared_ptr<List<T>> restored;
    // The undo shares a list that is still empty here and is filled further down with the one
    // replaced. It holds the library weakly, so it does not keep it alive. Undoing calls the
    // public setter, which comes back to setList and registers the opposite change.
    if (platform::UndoManager* um = undoManager()) {
        std::weak_ptr<DLLibrary> weak = std::static_pointer_cast<DLLibrary>(shared_from_this());
        restored = std::make_shared<List<T>>();
        um->registerUndo(*this, [weak, setter, restored] {
            if (auto library = weak.lock())
                ((*library).*setter)(*restored);
        });
        um->setActionName(actionName);
    }
    // The notices are nested: usage opens first and closes last, with the change of structure
    // inside it.
    if (changesUsage)
        libraryWillChangeUsageStructure();
    libraryWillChangeStructureOfClass(itemClass);
    List<T> previous = std::exchange(this->*member, std::move(list));
    dropItemsByBaseName();
    // A variable added at the end (the common case, one by one as a user
    // adds them) updates the caches in place: rebuilding them from every
    // item's uses on each addition made building a long list quadratic.
    bool appended = false;
    // Applies only when the old list is an unchanged start of the new one: [a, b] to [a, b, c] is
    // followed, while [a, c, b] or [a] leads to a rebuild. The size is compared first, which keeps
    // std::equal from reading past the end of the new list.
    if constexpr (std::is_same_v<T, DLVariable>)
        appended = changesUsage && m_variables.size() > previous.size() &&
                   std::equal(previous.begin(), previous.end(), m_variables.begin()) &&
                   takeAppendedVariables(previous.size());
    if (!appended) {
        // Also reached when takeAppendedVariables refused, so the index never stays behind the
        // list.
        m_indexValid = false;
        dropIdentifierSets();
    }
    m_declarationOrders.clear();
    libraryDidChangeStructureOfClass(itemClass);
    // Handed over only now, because the comparison above still needed the previous list.
    if (restored)
        *restored = std::move(previous);
    if (changesUsage) {
        if (!appended)
            invalidateDerivedItemsCache();
        libraryDidChangeUsageStructure();
    }
}

// Extends the caches by the variables from previousCount on, or returns false and leaves them
// untouched. The size test wants one place per item listed before: with 3 items in the other lists
// and 4 variables before the addition, m_placeOfItem must hold 7. An item listed twice has a
// single place and fails the test.
bool DLLibrary::takeAppendedVariables(size_t previousCount)
{
    // The variables are the last list of allItems(), so an appended variable
    // comes after every item: it is the last user in each list of derived
    // items it joins, and its identifier loses to any listed before it. An
    // item's uses name only items of the library found when they were set,
    // so no listed item uses one that is new to it.
    if (!m_indexValid || m_placeOfItem.size() != previousCount + numberOfListedItems() - m_variables.size())
        return false;
    // All the new variables are checked before any cache is written. A null one, one already
    // indexed or one that occurs twice in the addition refuses the whole batch.
    std::unordered_set<platform::ObjectKey> added;
    for (size_t i = previousCount; i < m_variables.size(); ++i) {
        const auto& item = m_variables[i];
        if (!item || m_itemsByKey.count(item->objectKey()) || !added.insert(item->objectKey()).second)
            return false;
    }
    DLCountedLibraryItems external;
    // There is no flag for the use counts: an empty map means that none are kept. The observer's
    // counts are fetched once for the batch, not once per variable.
    const bool countsKept = !m_numberOfUses.empty();
    if (countsKept && m_observer)
        external = m_observer->libraryCountedSetOfUsedLibraryItems(*this);
    for (size_t i = previousCount; i < m_variables.size(); ++i) {
        const std::shared_ptr<DLLibraryItem> item = m_variables[i];
        const platform::ObjectKey key = item->objectKey();
        if (!m_itemsByIdentifier.contains(item->identifier()))
            m_itemsByIdentifier.insert(item->identifier(), item);
        m_itemsByKey.emplace(key, item);
        // Places run from 0 without gaps, so the newest item's place is one less than the number
        // indexed: the eighth item gets 7.
        m_placeOfItem[key] = m_itemsByKey.size() - 1;
        // Sets that are not valid are left alone; buildIdentifierSets will read the new variables
        // with the rest.
        if (m_identifierSetsValid) {
            m_variableIdentifiers.insert(item->identifier());
            if (m_variables[i]->kind() == DLVariable::KindFunction)
                m_functionVariables.push_back(m_variables[i]);
        }
        const DLLibraryItemSet used = item->usedLibraryItems();
        if (m_derivedItemsValid) {
            // The bare lookup creates an empty list, which marks the variable as listed. A used
            // item without such an entry, a system colour for example, gets no users recorded.
            m_derivedItems[key];
            for (const auto& target : used) {
                const auto it = m_derivedItems.find(target->objectKey());
                if (it != m_derivedItems.end())
                    it->second.push_back(item);
            }
        }
        if (countsKept) {
            // Objects outside the library can use the variable already, so its count starts from
            // what the observer reports and not from zero.
            m_numberOfUses[key] = external.countForObject(*item);
            for (const auto& target : used)
                ++m_numberOfUses[target->objectKey()];
        }
    }
    m_transitivelyUsedItems.clear();
    return true;
}

size_t DLLibrary::numberOfListedItems() const
{
    return m_colors.size() + m_gradients.size() + m_shadows.size() + m_images.size() + m_variables.size();
}

// Moves one item from the user lists of what it used before to those of what it uses now, and
// adjusts the counts. False means that the caller must drop the caches. The comparison of empty()
// with before.counts is true when counts were kept then and are gone now, or the other way round.
bool DLLibrary::followChangedUses(const DLLibraryItem& item, const UsesBeforeChange& before)
{
    // A cache made while the change was under way may hold either side of
    // it; and an item listed twice is a user twice, which only a rebuild
    // counts.
    if (!m_indexValid || m_derivedItemsValid != before.derivedItems || m_numberOfUses.empty() == before.counts ||
        m_placeOfItem.size() != numberOfListedItems())
        return false;
    // The index supplies the shared pointer that the user lists hold, as the parameter is only a
    // reference. An item that is not listed cannot be followed.
    const auto listed = m_itemsByKey.find(item.objectKey());
    if (listed == m_itemsByKey.end())
        return false;
    const std::shared_ptr<DLLibraryItem> user = listed->second;
    const DLLibraryItemSet now = item.usedLibraryItems();
    if (m_derivedItemsValid) {
        const auto placeOfUser = m_placeOfItem.find(item.objectKey());
        if (placeOfUser == m_placeOfItem.end())
            return false;
        for (const auto& target : before.used) {
            const auto it = m_derivedItems.find(target->objectKey());
            if (it == m_derivedItems.end())
                continue;
            auto& users = it->second;
            const auto at = std::find(users.begin(), users.end(), user);
            if (at != users.end())
                users.erase(at);
        }
        for (const auto& target : now) {
            const auto it = m_derivedItems.find(target->objectKey());
            if (it == m_derivedItems.end())
                continue;
            // In the order of allItems(), as a rebuild lists them.
            auto& users = it->second;
            // The old entries were erased above, so an item still present means that the lists did
            // not match its earlier uses. Returning with some lists already changed does no harm,
            // since libraryItemDidChangeUsedItems then drops them all.
            if (std::find(users.begin(), users.end(), user) != users.end())
                return false;
            // Finds the first user that stands later in the library: with users at places 2, 5 and
            // 9, an item at place 6 goes in before the one at 9. When there is none, it goes to
            // the end.
            const auto at = std::find_if(users.begin(), users.end(), [&](const auto& other) {
                const auto place = m_placeOfItem.find(other->objectKey());
                return place != m_placeOfItem.end() && place->second > placeOfUser->second;
            });
            users.insert(at, user);
        }
    }
    if (!m_numberOfUses.empty()) {
        // An item counts once for each thing it uses, so a target found both before and now loses
        // one and regains it.
        for (const auto& target : before.used)
            --m_numberOfUses[target->objectKey()];
        for (const auto& target : now)
            ++m_numberOfUses[target->objectKey()];
    }
    // Both caches can depend on uses further along the chain, so they are cleared whole and not
    // patched.
    m_declarationOrders.clear();
    m_transitivelyUsedItems.clear();
    return true;
}

void DLLibrary::setColors(List<DLColor> list)
{
    // Each setter passes itself, so that undo returns through it. The last argument tells whether
    // the list's change also alters who uses what: gradients, shadows and variables pass true,
    // which adds the usage notices and the dropping of the derived items.
    setList(&DLLibrary::m_colors, std::move(list), &DLLibrary::setColors, QStringLiteral("DLColor"),
            QStringLiteral("Change Colors"), false);
}

void DLLibrary::setGradients(List<DLGradient> list)
{
    setList(&DLLibrary::m_gradients, std::move(list), &DLLibrary::setGradients, QStringLiteral("DLGradient"),
            QStringLiteral("Change Gradients"), true);
}

void DLLibrary::setShadows(List<DLShadow> list)
{
    setList(&DLLibrary::m_shadows, std::move(list), &DLLibrary::setShadows, QStringLiteral("DLShadow"),
            QStringLiteral("Change Shadows"), true);
}

void DLLibrary::setImages(List<DLImage> list)
{
    setList(&DLLibrary::m_images, std::move(list), &DLLibrary::setImages, QStringLiteral("DLImage"),
            QStringLiteral("Change Images"), false);
}

void DLLibrary::setVariables(List<DLVariable> list)
{
    setList(&DLLibrary::m_variables, std::move(list), &DLLibrary::setVariables, QStringLiteral("DLVariable"),
            QStringLiteral("Change Variables"), true);
}

// ---------------------------------------------------------------- adding

bool DLLibrary::appendVariableInPlace(const std::shared_ptr<DLVariable>& item)
{
    // The caches must be able to follow (as takeAppendedVariables checks),
    // which is known before anything changes.
    if (!item || !m_indexValid || m_placeOfItem.size() != numberOfListedItems() ||
        m_itemsByKey.count(item->objectKey()))
        return false;
    if (platform::UndoManager* um = undoManager()) {
        // The undo takes the item off again instead of keeping a copy of the
        // whole list per addition. Undone in order, the list is what the
        // addition left, so that is the list before it.
        std::weak_ptr<DLLibrary> weak = std::static_pointer_cast<DLLibrary>(shared_from_this());
        um->registerUndo(*this, [weak, item] {
            auto library = weak.lock();
            if (!library)
                return;
            // Works on a copy, because setList compares the new list with the one still in place
            // and keeps that one for the opposite undo. The last element is tried first, as
            // undoing in order finds the item there.
            List<DLVariable> list = library->m_variables;
            if (!list.empty() && list.back() == item)
                list.pop_back();
            else
                list.erase(std::remove(list.begin(), list.end(), item), list.end());
            library->setVariables(std::move(list));
        });
        um->setActionName(QStringLiteral("Change Variables"));
    }
    const QString itemClass = QStringLiteral("DLVariable");
    // The same nesting of notices as in setList, so the observer cannot tell the two ways apart.
    libraryWillChangeUsageStructure();
    libraryWillChangeStructureOfClass(itemClass);
    m_variables.push_back(item);
    // 5 is the variables' position in m_itemsByBaseName, as numbered in equivalentItem.
    indexItemByBaseName(5, item);
    // The conditions are tested once more inside, after the notices above have run the observer's
    // code. If they no longer hold, the caches are dropped and rebuilt on the next query.
    const bool followed = takeAppendedVariables(m_variables.size() - 1);
    if (!followed) {
        m_indexValid = false;
        dropIdentifierSets();
    }
    m_declarationOrders.clear();
    libraryDidChangeStructureOfClass(itemClass);
    if (!followed)
        invalidateDerivedItemsCache();
    libraryDidChangeUsageStructure();
    return true;
}

template <class T>
std::shared_ptr<T> DLLibrary::appendItem(List<T> DLLibrary::*member, void (DLLibrary::*setter)(List<T>),
                                         const std::shared_ptr<T>& item)
{
    if constexpr (std::is_same_v<T, DLVariable>) {
        // The fallback hands a grown copy to the setter, which brings its own undo and notices, so
        // nothing else is registered here.
        if (appendVariableInPlace(item))
            return item;
        List<T> list;
        // Room for one more is reserved before the copy, so the push_back that follows need not
        // move the whole list again.
        list.reserve((this->*member).size() + 1);
        list = this->*member;
        list.push_back(item);
        (this->*setter)(std::move(list));
    } else {
        appendInPlace(member, setter, item);
    }
    return item;
}

template <class T>
void DLLibrary::appendInPlace(List<T> DLLibrary::*member, void (DLLibrary::*setter)(List<T>),
                              const std::shared_ptr<T>& item)
{
    // What setList does for a list grown by the item, without copying the
    // list per addition (adding many items one by one was quadratic).
    QString itemClass;
    QString actionName;
    // The item's position in m_itemsByBaseName, as numbered in equivalentItem. Colours keep 0, and
    // 1 belongs to the system colours, which are not added here.
    size_t searchList = 0;
    if constexpr (std::is_same_v<T, DLColor>) {
        itemClass = QStringLiteral("DLColor");
        actionName = QStringLiteral("Change Colors");
    } else if constexpr (std::is_same_v<T, DLGradient>) {
        itemClass = QStringLiteral("DLGradient");
        actionName = QStringLiteral("Change Gradients");
        searchList = 2;
    } else if constexpr (std::is_same_v<T, DLShadow>) {
        itemClass = QStringLiteral("DLShadow");
        actionName = QStringLiteral("Change Shadows");
        searchList = 3;
    } else {
        // A new item class stops the build here instead of being announced as an image.
        static_assert(std::is_same_v<T, DLImage>);
        itemClass = QStringLiteral("DLImage");
        actionName = QStringLiteral("Change Images");
        searchList = 4;
    }
    // Must agree with the last argument that the matching setter passes to setList, or adding an
    // item and undoing it would send different notices.
    const bool changesUsage = std::is_same_v<T, DLGradient> || std::is_same_v<T, DLShadow>;
    if (platform::UndoManager* um = undoManager()) {
        // Undone in order, the list is what the addition left, so taking the
        // item off again gives the list before it.
        std::weak_ptr<DLLibrary> weak = std::static_pointer_cast<DLLibrary>(shared_from_this());
        // The undo goes through the setter, so setList registers the opposite change and drops the
        // caches.
        um->registerUndo(*this, [weak, member, setter, item] {
            auto library = weak.lock();
            if (!library)
                return;
            List<T> list = (*library).*member;
            if (!list.empty() && list.back() == item)
                list.pop_back();
            else
                list.erase(std::remove(list.begin(), list.end(), item), list.end());
            ((*library).*setter)(std::move(list));
        });
        um->setActionName(actionName);
    }
    if (changesUsage)
        libraryWillChangeUsageStructure();
    libraryWillChangeStructureOfClass(itemClass);
    (this->*member).push_back(item);
    // The index by base name can simply grow, but the index by place cannot. With 3 colours and 2
    // variables, a new colour takes place 3 and moves the variables from 3 and 4 to 4 and 5.
    indexItemByBaseName(searchList, item);
    m_indexValid = false;
    dropIdentifierSets();
    m_declarationOrders.clear();
    libraryDidChangeStructureOfClass(itemClass);
    if (changesUsage) {
        // Dropped before the closing notice, so an observer that asks for users or counts in reply
        // gets fresh ones.
        invalidateDerivedItemsCache();
        libraryDidChangeUsageStructure();
    }
}

void DLLibrary::indexItemByBaseName(size_t list, const std::shared_ptr<DLLibraryItem>& item) const
{
    // While the index is not valid nothing is filed, as equivalentItem will read every list when
    // it builds it. The name is shortened with the same function there; the two must agree or
    // lookups miss.
    if (m_itemsByBaseNameValid)
        m_itemsByBaseName[list][foundation::stringWithoutNumericAndSpaceSuffix(item->name())].push_back(item);
}

void DLLibrary::dropItemsByBaseName() const
{
    if (!m_itemsByBaseNameValid)
        return;
    m_itemsByBaseNameValid = false;
    // Clearing the entries also releases the items they hold, so a removed item is not kept alive
    // by this index.
    for (auto& items : m_itemsByBaseName)
        items.clear();
}

QString DLLibrary::freeName(const QString& proposed, const QString& defaultName, bool useSpaceBeforeNumber)
{
    // Without an observer the proposed name is used as it is, even if another item has it.
    // Variables ask for no space before the number, the other kinds for one.
    return m_observer ? m_observer->libraryFirstAvailableNameForProposedName(*this, proposed, defaultName,
                                                                            useSpaceBeforeNumber)
                      : proposed;
}

std::shared_ptr<DLColor> DLLibrary::addColorWithName(const QString& name, const platform::Color& color)
{
    NRVAnalytics::sendEventWithName(QStringLiteral("add_color"));
    auto self = std::static_pointer_cast<DLLibrary>(shared_from_this());
    auto item = DLColor::colorWithName(freeName(name, QStringLiteral("Color"), true), color, self);
    return appendItem(&DLLibrary::m_colors, &DLLibrary::setColors, item);
}

std::shared_ptr<DLGradient> DLLibrary::addGradientWithName(const QString& name,
                                                           const std::vector<std::shared_ptr<DLLibraryItem>>& colors,
                                                           const std::vector<double>& locations)
{
    NRVAnalytics::sendEventWithName(QStringLiteral("add_gradient"));
    // Brackets the addition so that the observer can take its notices as one change. The guard
    // closes the bracket on each way out, including an exception.
    beginChanges();
    platform::ScopeGuard end([this] { endChanges(); });
    auto self = std::static_pointer_cast<DLLibrary>(shared_from_this());
    auto item = DLGradient::gradientWithName(freeName(name, QStringLiteral("Gradient"), true), colors, locations, self);
    appendItem(&DLLibrary::m_gradients, &DLLibrary::setGradients, item);
    // The append has dropped these caches once, but queries made by the observer during its
    // notices can fill them again; this drops what they filled.
    invalidateDerivedItemsCache();
    return item;
}

std::shared_ptr<DLGradient> DLLibrary::addGradientWithName(const QString& name,
                                                           const std::shared_ptr<DLLibraryItem>& color1,
                                                           const std::shared_ptr<DLLibraryItem>& color2)
{
    return addGradientWithName(name, {color1, color2}, {0.0, 1.0});
}

std::shared_ptr<DLShadow> DLLibrary::addShadowWithName(const QString& name, const std::shared_ptr<DLLibraryItem>& color,
                                                       double xOffset, double yOffset, double blurRadius,
                                                       double opacity)
{
    NRVAnalytics::sendEventWithName(QStringLiteral("add_shadow"));
    beginChanges();
    platform::ScopeGuard end([this] { endChanges(); });
    auto self = std::static_pointer_cast<DLLibrary>(shared_from_this());
    auto item = DLShadow::shadowWithName(freeName(name, QStringLiteral("Shadow"), true), color, xOffset, yOffset,
                                         blurRadius, opacity, self);
    appendItem(&DLLibrary::m_shadows, &DLLibrary::setShadows, item);
    invalidateDerivedItemsCache();
    return item;
}

std::shared_ptr<DLImage> DLLibrary::addImageWithName(const QString& name)
{
    NRVAnalytics::sendEventWithName(QStringLiteral("add_image"));
    auto self = std::static_pointer_cast<DLLibrary>(shared_from_this());
    auto item = DLImage::imageWithName(freeName(name, QStringLiteral("Image"), true), self);
    return appendItem(&DLLibrary::m_images, &DLLibrary::setImages, item);
}

std::shared_ptr<DLVariable> DLLibrary::addVariableWithName(const QString& name, int kind)
{
    NRVAnalytics::sendEventWithName(
        QStringLiteral("add_variable"),
        {{platform::Value(QStringLiteral("kind")), platform::Value(DLVariable::defaultNameFromKind(kind))}});
    auto self = std::static_pointer_cast<DLLibrary>(shared_from_this());
    auto item = DLVariable::variableWithName(freeName(name, QStringLiteral("var"), false), kind, self);
    appendItem(&DLLibrary::m_variables, &DLLibrary::setVariables, item);
    // Updated once it is listed, so that it is worked out as a member of the library.
    item->update();
    return item;
}

std::shared_ptr<DLLibraryItem> DLLibrary::addLibraryItemWithType(int type, const platform::Value& value)
{
    // The four drawable types start from fixed settings and ignore the value. It is used only for
    // the variables below.
    switch (type) {
    case KXTypeColor: return addColorWithName(QStringLiteral("Color"), platform::Color::redColor());
    case KXTypeGradient: return addGradientWithName(QStringLiteral("Gradient"), m_alertColor, m_blackColor);
    case KXTypeShadow: return addShadowWithName(QStringLiteral("Shadow"), m_alertColor, 3, -3, 5, 1);
    case KXTypeImage: return addImageWithName(QStringLiteral("Image"));
    default: break;
    }
    const int kind = DLVariable::kindFromType(type);
    // Checks that type and kind convert both ways, since the switch below sets the value by type
    // on a variable made by kind.
    DL_SOFT_ASSERT(DLVariable::typeFromKind(kind) == type, QStringLiteral("Incompatible type and kind"));
    auto variable = addVariableWithName(DLVariable::defaultNameFromKind(kind), kind);
    switch (type) {
    case KXTypeNumber: variable->setDoubleValue(value.toDouble()); break;
    case KXTypeString:
        // An empty string is replaced by a sample text, so a new string variable shows something.
        variable->setStringValue(value.toString().isEmpty() ? QStringLiteral("Hello") : value.toString());
        break;
    case KXTypeBoolean: variable->setBoolValue(value.toBool()); break;
    case KXTypePoint: variable->setPointValue(value.toPoint()); break;
    case KXTypeRect: variable->setRectValue(value.isNull() ? platform::Rect() : value.toRect()); break;
    case KXTypeSize: variable->setSizeValue(value.toSize()); break;
    // A type without a case keeps whatever its kind starts with.
    default: break;
    }
    return variable;
}

std::shared_ptr<DLLibraryItem> DLLibrary::addLibraryItem(const std::shared_ptr<DLLibraryItem>& item)
{
    if (!item)
        return item;
    beginChanges();
    platform::ScopeGuard end([this] { endChanges(); });
    // A system colour is shared by every library and stays as it is: a basic
    // copy of it is added instead.
    if (auto color = std::dynamic_pointer_cast<DLColor>(item); color && color->isSystem()) {
        // While this is set, hasOtherItemWithIdentifier passes over the colour being copied, so
        // its own identifier does not count as taken when the copy is named. It is a bare pointer
        // that is only compared, and the guard resets it on leaving.
        m_systemColorBeingCopied = color.get();
        platform::ScopeGuard copied([this] { m_systemColorBeingCopied = nullptr; });
        return addColorWithName(color->name(), color->nsColor());
    }
    // The item belongs to no library while it is renamed and is linked afterwards, so the rename
    // does not reach this library as a change of a listed item.
    item->setLibrary(nullptr);
    const bool isVariable = std::dynamic_pointer_cast<DLVariable>(item) != nullptr;
    item->setName(freeName(item->name(), item->defaultName(), !isVariable));
    auto self = std::static_pointer_cast<DLLibrary>(shared_from_this());
    item->setLibrary(self);
    // The class decides which list the item joins. Each branch goes through appendItem, so the
    // addition can be undone and is announced.
    if (auto color = std::dynamic_pointer_cast<DLColor>(item))
        return appendItem(&DLLibrary::m_colors, &DLLibrary::setColors, color);
    if (auto gradient = std::dynamic_pointer_cast<DLGradient>(item))
        return appendItem(&DLLibrary::m_gradients, &DLLibrary::setGradients, gradient);
    if (auto shadow = std::dynamic_pointer_cast<DLShadow>(item))
        return appendItem(&DLLibrary::m_shadows, &DLLibrary::setShadows, shadow);
    if (auto image = std::dynamic_pointer_cast<DLImage>(item))
        return appendItem(&DLLibrary::m_images, &DLLibrary::setImages, image);
    if (auto variable = std::dynamic_pointer_cast<DLVariable>(item)) {
        appendItem(&DLLibrary::m_variables, &DLLibrary::setVariables, variable);
        // Its expression is evaluated among the items it can see only now.
        variable->update();
        return variable;
    }
    return item;
}

std::shared_ptr<DLLibraryItem> DLLibrary::equivalentItemOrAddedItem(const std::shared_ptr<DLLibraryItem>& item)
{
    if (!item)
        return item;
    // m_nullItem is set only by initializeSystemItems; before that the null item is fetched
    // directly. It is never added to a list.
    if (item->isNull())
        return m_nullItem ? std::shared_ptr<DLLibraryItem>(m_nullItem) : std::shared_ptr<DLLibraryItem>(DLNullItem::nullItem());
    auto found = equivalentItem(*item);
    // The search covers the system colours too, so the answer can be a shared system colour, where
    // addLibraryItem alone would have added a copy of it.
    return found ? found : addLibraryItem(item);
}

std::shared_ptr<DLLibraryItem> DLLibrary::equivalentItem(const DLLibraryItem& item) const
{
    if (!m_itemsByBaseNameValid) {
        // Set before the filling, because indexItemByBaseName does nothing while the flag is
        // false.
        m_itemsByBaseNameValid = true;
        const auto index = [this](size_t list, const auto& items) {
            for (const auto& listed : items)
                indexItemByBaseName(list, listed);
        };
        // The numbers fix the order of the search, and the append functions use the same ones.
        // System colours come right after the library's own colours.
        index(0, m_colors);
        index(1, m_systemColors);
        index(2, m_gradients);
        index(3, m_shadows);
        index(4, m_images);
        index(5, m_variables);
    }
    // Only items that share this base name are compared, so an equal item under an unrelated name
    // is not found.
    const QString baseName = foundation::stringWithoutNumericAndSpaceSuffix(item.name());
    std::shared_ptr<DLLibraryItem> last;
    for (const auto& byName : m_itemsByBaseName) {
        const auto candidates = byName.constFind(baseName);
        if (candidates == byName.cend())
            continue;
        for (const auto& candidate : *candidates) {
            if (!candidate->isEquivalentTo(item))
                continue;
            // An equivalent item of exactly the same name is returned at once. Otherwise the
            // search goes on through all the lists, and of several equivalent items the last one
            // met is returned.
            if (candidate->name() == item.name())
                return candidate;
            last = candidate;
        }
    }
    return last;
}

// ---------------------------------------------------------------- replacing

void DLLibrary::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                   const std::shared_ptr<DLLibraryItem>& replacement)
{
    if (!item)
        return;
    if (replacement) {
        DL_SOFT_ASSERT(!replacement->isNull(), QStringLiteral("Cannot use DLNullItem as a replacement library item; use "
                                                              "nil if you wish to remove the item"));
        DL_SOFT_ASSERT(replacement->type() == item->type(),
                       QStringLiteral("The replacement library item must be of the same type as the item to be "
                                      "replaced"));
        const auto color = std::dynamic_pointer_cast<DLColor>(replacement);
        DL_SOFT_ASSERT(!(color && color->isSystem()),
                       QStringLiteral("Cannot replace color with system color (due to inability to use system colors "
                                      "in variables"));
        DL_SOFT_ASSERT(replacement != item, QStringLiteral("Cannot replace item with itself"));
    }
    // Told before anything moves, while the item is still listed and its users still refer to it.
    if (m_observer)
        m_observer->libraryWillReplaceItem(*this, item, replacement);
    beginChanges();
    platform::ScopeGuard end([this] { endChanges(); });
    // Runs over a copy of the list: each replacement reports changed uses, which edits or drops
    // the cached list of this very item.
    for (const auto& derived : derivedItemsOfItem(*item))
        derived->replaceLibraryItem(item, replacement);
    // Takes the list by value, so the member keeps the old one until the setter replaces it and
    // stores it for the undo.
    auto without = [&item](auto list) {
        list.erase(std::remove_if(list.begin(), list.end(), [&item](const auto& i) { return asItem(i) == item; }),
                   list.end());
        return list;
    };
    // The item leaves its list only after its users have let go of it. The replacement is not
    // added here, so the caller sees to it that it is listed; without one the item is just
    // removed.
    if (std::dynamic_pointer_cast<DLColor>(item))
        setColors(without(m_colors));
    else if (std::dynamic_pointer_cast<DLGradient>(item))
        setGradients(without(m_gradients));
    else if (std::dynamic_pointer_cast<DLShadow>(item))
        setShadows(without(m_shadows));
    else if (std::dynamic_pointer_cast<DLImage>(item))
        setImages(without(m_images));
    else if (std::dynamic_pointer_cast<DLVariable>(item))
        setVariables(without(m_variables));
}

// ---------------------------------------------------------------- notices

void DLLibrary::beginChanges()
{
    // Each call needs a matching endChanges(); the functions here tie the two together with a
    // scope guard.
    if (m_observer)
        m_observer->libraryBeginChanges(*this);
}

void DLLibrary::endChanges()
{
    if (m_observer)
        m_observer->libraryEndChanges(*this);
}

void DLLibrary::libraryWillChangeStructureOfClass(const QString& itemClass)
{
    if (m_observer)
        m_observer->libraryWillChangeStructureOfClass(*this, itemClass);
}

void DLLibrary::libraryDidChangeStructureOfClass(const QString& itemClass)
{
    // Cleared before the observer is told, as it may ask for used items in reply.
    m_transitivelyUsedItems.clear();
    if (m_observer)
        m_observer->libraryDidChangeStructureOfClass(*this, itemClass);
}

void DLLibrary::libraryItemWillChangeName(const std::shared_ptr<DLLibraryItem>& item)
{
    if (m_observer)
        m_observer->libraryWillChangeNameOfItem(*this, item);
}

void DLLibrary::libraryItemDidChangeName(const std::shared_ptr<DLLibraryItem>& item)
{
    // The identifier sets and the index by base name go before the observer hears of the new name.
    // The index by identifier is dropped in itemDidChangeOldIdentifier.
    dropIdentifierSets();
    dropItemsByBaseName();
    if (m_observer)
        m_observer->libraryDidChangeNameOfItem(*this, item);
}

void DLLibrary::libraryItemWillChangeValue(const std::shared_ptr<DLLibraryItem>& item)
{
    if (m_observer)
        m_observer->libraryWillChangeValueOfItem(*this, item);
}

void DLLibrary::libraryItemDidChangeValue(const std::shared_ptr<DLLibraryItem>& item)
{
    // A new value alters neither identifiers nor uses, so no cache is dropped. Items built on this
    // one are not updated here; updateItemsDerivedFromItem does that.
    if (m_observer)
        m_observer->libraryDidChangeValueOfItem(*this, item);
}

void DLLibrary::libraryWillChangeUsageStructure()
{
    if (m_observer)
        m_observer->libraryWillChangeUsageStructure(*this);
}

void DLLibrary::libraryDidChangeUsageStructure()
{
    if (m_observer)
        m_observer->libraryDidChangeUsageStructure(*this);
}

void DLLibrary::externalObjectWillChangeLibraryItemUsage()
{
    libraryWillChangeUsageStructure();
}

void DLLibrary::externalObjectDidChangeLibraryItemUsage()
{
    // Only the counts include uses from outside the library, so the lists of derived items stay.
    // The records of changes under way go as well, since they state whether counts were kept; such
    // a change then ends in a rebuild.
    m_numberOfUses.clear();
    m_usesBeforeChange.clear();
    libraryDidChangeUsageStructure();
}

void DLLibrary::invalidateDerivedItemsCache()
{
    // The derived items need a flag besides the map, because the map of an empty library is empty
    // too. The counts have none, and clearing them is what marks them as not kept.
    m_derivedItems.clear();
    m_derivedItemsValid = false;
    m_declarationOrders.clear();
    m_numberOfUses.clear();
    m_usesBeforeChange.clear();
    m_transitivelyUsedItems.clear();
}

void DLLibrary::libraryItemWillChangeUsedItems(const std::shared_ptr<DLLibraryItem>& item)
{
    // What it uses now, so that the change can be followed in the caches
    // instead of rebuilding them from every item's uses.
    if (item && (m_derivedItemsValid || !m_numberOfUses.empty())) {
        // Nothing is recorded when neither cache exists, as there is nothing to follow. If the
        // same item announces a second change before the first has ended, its record is
        // overwritten, and the did-change that comes last finds none and drops the caches.
        const DLLibraryItemSet used = item->usedLibraryItems();
        m_usesBeforeChange[item->objectKey()] = {std::vector<std::shared_ptr<DLLibraryItem>>(used.begin(), used.end()),
                                                 m_derivedItemsValid, !m_numberOfUses.empty()};
    }
    libraryWillChangeUsageStructure();
}

void DLLibrary::libraryItemDidChangeUsedItems(const std::shared_ptr<DLLibraryItem>& item)
{
    bool followed = false;
    if (item) {
        const auto before = m_usesBeforeChange.find(item->objectKey());
        if (before != m_usesBeforeChange.end()) {
            // The record is taken out before it is used, so each one serves a single change.
            // Without a record the change counts as not followed.
            const auto used = std::move(before->second);
            m_usesBeforeChange.erase(before);
            followed = followChangedUses(*item, used);
        }
    }
    if (!followed)
        invalidateDerivedItemsCache();
    libraryDidChangeUsageStructure();
}

void DLLibrary::variableWillChangeKind(const std::shared_ptr<DLLibraryItem>& variable)
{
    if (m_observer)
        m_observer->libraryWillChangeKindOfVariable(*this, variable);
}

void DLLibrary::variableDidChangeKind(const std::shared_ptr<DLLibraryItem>& variable)
{
    // A variable that becomes a function, or stops being one, enters or leaves
    // m_functionVariables, which is kept with the identifier sets.
    dropIdentifierSets();
    if (m_observer)
        m_observer->libraryDidChangeKindOfVariable(*this, variable);
}

void DLLibrary::libraryWillChangeColorsHierarchy()
{
    // This notice and the three after it are passed on only; no cache is touched.
    if (m_observer)
        m_observer->libraryWillChangeColorsHierarchy(*this);
}

void DLLibrary::libraryDidChangeColorsHierarchy()
{
    if (m_observer)
        m_observer->libraryDidChangeColorsHierarchy(*this);
}

void DLLibrary::libraryWillChangeUsageOfItem(const std::shared_ptr<DLLibraryItem>& item)
{
    if (m_observer)
        m_observer->libraryWillChangeUsageOfItem(*this, item);
}

void DLLibrary::libraryDidChangeUsageOfItem(const std::shared_ptr<DLLibraryItem>& item)
{
    if (m_observer)
        m_observer->libraryDidChangeUsageOfItem(*this, item);
}

void DLLibrary::itemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier)
{
    // Identifiers may now name other items.
    m_indexValid = false;
    // Everything that depends on identifiers is dropped before the variables are told, so lookups
    // they make find the new names. The observer comes last, when the variables have taken the
    // change.
    dropIdentifierSets();
    invalidateDerivedItemsCache();
    for (const auto& variable : m_variables)
        variable->boundVariableDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    if (m_observer)
        m_observer->libraryDidChangeItemOldIdentifier(*this, oldIdentifier, newIdentifier);
}

// ---------------------------------------------------------------- caches

void DLLibrary::buildIdentifierSets() const
{
    if (m_identifierSetsValid)
        return;
    // Variables and other items go to separate sets, because they are asked about separately. The
    // functions are kept as items, not names, so that their arguments can be read afresh with each
    // query.
    m_variableIdentifiers.clear();
    m_otherItemIdentifiers.clear();
    m_functionVariables.clear();
    for (const auto& item : allItems()) {
        if (const auto variable = std::dynamic_pointer_cast<DLVariable>(item)) {
            m_variableIdentifiers.insert(variable->identifier());
            if (variable->kind() == DLVariable::KindFunction)
                m_functionVariables.push_back(variable);
        } else {
            m_otherItemIdentifiers.insert(item->identifier());
        }
    }
    m_identifierSetsValid = true;
}

bool DLLibrary::hasVariableWithIdentifier(const QString& identifier) const
{
    buildIdentifierSets();
    return m_variableIdentifiers.contains(identifier);
}

bool DLLibrary::hasFunctionArgumentNamed(const QString& name) const
{
    // The argument names are read as they are now: editing a function's
    // arguments tells the library nothing.
    buildIdentifierSets();
    for (const auto& function : m_functionVariables)
        if (function->additionalIdentifiers().contains(name))
            return true;
    return false;
}

bool DLLibrary::hasOtherItemWithIdentifier(const QString& identifier) const
{
    buildIdentifierSets();
    if (m_otherItemIdentifiers.contains(identifier))
        return true;
    // The system colours are asked as they are now, not from the kept sets.
    return std::any_of(m_systemColors.begin(), m_systemColors.end(), [&](const auto& color) {
        // The colour that addLibraryItem is copying is left out, or its own identifier would block
        // the copy's name.
        return color.get() != m_systemColorBeingCopied && color->identifier() == identifier;
    });
}

void DLLibrary::buildIndex() const
{
    if (m_indexValid)
        return;
    m_itemsByIdentifier.clear();
    m_itemsByKey.clear();
    m_placeOfItem.clear();
    for (const auto& item : allItems()) {
        // The first item in the order of allItems() keeps an identifier that occurs twice, so a
        // colour wins over a variable.
        if (!m_itemsByIdentifier.contains(item->identifier()))
            m_itemsByIdentifier.insert(item->identifier(), item);
        // An item listed twice gets one place, and later places do not skip a number: a, b, a
        // gives 0 and 1. The map is then smaller than the number of listed items, which is how the
        // in-place updates notice the duplicate.
        if (m_itemsByKey.emplace(item->objectKey(), item).second)
            m_placeOfItem.emplace(item->objectKey(), m_placeOfItem.size());
    }
    m_indexValid = true;
}

void DLLibrary::buildDerivedItems() const
{
    // The places are needed with the derived items, as followChangedUses sorts a user in by them.
    buildIndex();
    m_derivedItems.clear();
    const auto all = allItems();
    // Every listed item gets an entry first, even if nothing uses it. The second pass adds users
    // only to existing entries, so used items outside the lists stay out. The users come in the
    // order of allItems().
    for (const auto& item : all)
        m_derivedItems[item->objectKey()];
    for (const auto& user : all) {
        for (const auto& used : user->usedLibraryItems()) {
            const auto it = m_derivedItems.find(used->objectKey());
            if (it != m_derivedItems.end())
                it->second.push_back(user);
        }
    }
    m_derivedItemsValid = true;
}

std::vector<std::shared_ptr<DLLibraryItem>> DLLibrary::derivedItemsOfItem(const DLLibraryItem& item) const
{
    if (!m_derivedItemsValid)
        buildDerivedItems();
    // Returns a copy, which the caller can walk while the library changes. An unlisted item gives
    // an empty list.
    const auto it = m_derivedItems.find(item.objectKey());
    return it == m_derivedItems.end() ? std::vector<std::shared_ptr<DLLibraryItem>>() : it->second;
}

const DLLibraryItemSet& DLLibrary::transitivelyUsedItemsOfItem(const DLLibraryItem& item) const
{
    const auto cached = m_transitivelyUsedItems.find(item.objectKey());
    if (cached != m_transitivelyUsedItems.end())
        return cached->second;
    // Breadth first with the set as the visited list, so a cycle from a
    // damaged file ends.
    DLLibraryItemSet used = item.usedLibraryItems();
    // Goes by index and reads the count again each round, since the set grows during the walk. If
    // a uses b and b uses c, it starts as {b}, gains c in the first round and ends after the
    // second.
    for (qsizetype i = 0; i < used.count(); ++i)
        for (const auto& next : used.at(i)->usedLibraryItems())
            used.insert(next);
    // The map's nodes stay where they are as others are added: the answer
    // lasts until the cache is cleared.
    return m_transitivelyUsedItems.emplace(item.objectKey(), std::move(used)).first->second;
}

qint64 DLLibrary::numberOfUsesOfLibraryItem(const DLLibraryItem& item) const
{
    const auto cached = m_numberOfUses.find(item.objectKey());
    if (cached != m_numberOfUses.end())
        return cached->second;
    buildIndex();
    // Tested before the counting, so a question about an unlisted item does not set off a pass
    // over the whole library.
    if (!m_itemsByKey.count(item.objectKey()))
        return 0;
    DLCountedLibraryItems counted;
    // The observer counts the uses outside the library, and the loop adds one for each item that
    // uses another. A colour used by 3 outside objects and 2 gradients ends at 5. The cast is
    // there because the observer takes a library that is not const.
    if (m_observer)
        counted = m_observer->libraryCountedSetOfUsedLibraryItems(const_cast<DLLibrary&>(*this));
    const auto all = allItems();
    for (const auto& user : all)
        for (const auto& used : user->usedLibraryItems())
            counted.add(used);
    // Zeros go in first, so that an unused item has a stored answer; otherwise each question about
    // it would count everything again.
    for (const auto& listed : all)
        m_numberOfUses[listed->objectKey()] = 0;
    for (const auto& [object, count] : counted.entries())
        m_numberOfUses[object->objectKey()] = count;
    const auto it = m_numberOfUses.find(item.objectKey());
    if (it == m_numberOfUses.end()) {
        platform::softAssertionFailed(QStringLiteral("No usage count for this library item"));
        return 0;
    }
    return it->second;
}

void DLLibrary::updateItemsDerivedFromItem(const DLLibraryItem& item)
{
    // A value change inside a run is covered by the run: its dependants are
    // among the run's items, after it.
    if (m_isUpdatingDerivedItems)
        return;
    // Depth-first post-order over the use graph, reversed: every item comes
    // after all the items it is built on. The visited set ends cycles that a
    // damaged file can hold.
    std::vector<std::shared_ptr<DLLibraryItem>> postOrder;
    // The starting item counts as visited, so a cycle leading back to it does not update it a
    // second time.
    std::unordered_set<platform::ObjectKey> visited{item.objectKey()};
    // The walk reads the kept lists of derived items in place: nothing
    // changes them before the updates below.
    static const std::vector<std::shared_ptr<DLLibraryItem>> none;
    // Building can happen only on the first call of the walk. After that the map stays as it is,
    // so the pointers kept in the frames remain good. The static empty list gives items without an
    // entry something to point to.
    auto derivedOf = [this](const DLLibraryItem& of) -> const std::vector<std::shared_ptr<DLLibraryItem>>& {
        if (!m_derivedItemsValid)
            buildDerivedItems();
        const auto it = m_derivedItems.find(of.objectKey());
        return it == m_derivedItems.end() ? none : it->second;
    };
    struct Frame {
        const std::vector<std::shared_ptr<DLLibraryItem>>* children;
        std::size_t next = 0;
        std::shared_ptr<DLLibraryItem> item;
    };
    std::vector<Frame> stack;
    stack.push_back({&derivedOf(item), 0, nullptr});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.children->size()) {
            // The frame of the starting item has no item, which keeps it out of the updates: only
            // what is built on it is updated.
            if (top.item)
                postOrder.push_back(top.item);
            stack.pop_back();
            continue;
        }
        // The child is copied and the position moved on before the push, because growing the stack
        // can move the frames and leave top dangling.
        auto child = (*top.children)[top.next++];
        if (visited.insert(child->objectKey()).second)
            stack.push_back({&derivedOf(*child), 0, child});
    }
    if (postOrder.empty())
        return;
    // Updates below can report value changes that call this function again; the flag makes those
    // calls return at once. The guard clears it even if an update throws.
    m_isUpdatingDerivedItems = true;
    platform::ScopeGuard done([this] { m_isUpdatingDerivedItems = false; });
    // If b and c are built on a, and c on b as well, the walk finishes c before b. Read backwards
    // that gives b, then c, so c is updated once and finds b already new.
    for (auto it = postOrder.rbegin(); it != postOrder.rend(); ++it)
        (*it)->update();
}
