#include "model/library/DLLibrary.h"

#include "expressions/KXValueType.h"
#include "foundation/NRVAnalytics.h"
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
        if (auto color = DLColor::systemColorWithName(QString::fromLatin1(name),
                                                      DLColor::SystemMacOS | DLColor::SystemIOS, self))
            system.push_back(color);
    }
    m_systemColors = system;
    m_blackColor = systemColorWithName(QStringLiteral("blackColor"));
    m_grayColor = systemColorWithName(QStringLiteral("grayColor"));
    m_whiteColor = systemColorWithName(QStringLiteral("whiteColor"));
    m_alertColor = systemColorWithName(QStringLiteral("redColor"));
    m_nullItem = DLNullItem::nullItem();
    m_alertGradient = DLGradient::gradientWithName(QStringLiteral("alertGradient"), {m_blackColor, m_alertColor},
                                                   {0.0, 1.0}, self);
    m_alertShadow = DLShadow::shadowWithName(QStringLiteral("alertShadow"), m_alertColor, 5, 5, 10, 1, self);
    m_alertImage = DLImage::imageWithName(QStringLiteral("alertImage"), self);
}

void DLLibrary::prepareCompatibleSystemColors()
{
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
    for (const auto& item : allItems())
        item->migrateFromVersion(version);
}

platform::UndoManager* DLLibrary::undoManager()
{
    return m_observer ? m_observer->libraryUndoManager(*this) : nullptr;
}

void DLLibrary::setSystemColors(const List<DLColor>& list)
{
    m_systemColors = list;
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
void DLLibrary::setList(List<T> DLLibrary::*member, const List<T>& list, void (DLLibrary::*setter)(const List<T>&),
                        const QString& itemClass, const QString& actionName, bool changesUsage)
{
    if (platform::UndoManager* um = undoManager()) {
        std::weak_ptr<DLLibrary> weak = std::static_pointer_cast<DLLibrary>(shared_from_this());
        um->registerUndo(*this, [weak, setter, old = this->*member] {
            if (auto library = weak.lock())
                ((*library).*setter)(old);
        });
        um->setActionName(actionName);
    }
    if (changesUsage)
        libraryWillChangeUsageStructure();
    libraryWillChangeStructureOfClass(itemClass);
    this->*member = list;
    m_indexValid = false;
    m_declarationOrders.clear();
    libraryDidChangeStructureOfClass(itemClass);
    if (changesUsage) {
        invalidateDerivedItemsCache();
        libraryDidChangeUsageStructure();
    }
}

void DLLibrary::setColors(const List<DLColor>& list)
{
    setList(&DLLibrary::m_colors, list, &DLLibrary::setColors, QStringLiteral("DLColor"),
            QStringLiteral("Change Colors"), false);
}

void DLLibrary::setGradients(const List<DLGradient>& list)
{
    setList(&DLLibrary::m_gradients, list, &DLLibrary::setGradients, QStringLiteral("DLGradient"),
            QStringLiteral("Change Gradients"), true);
}

void DLLibrary::setShadows(const List<DLShadow>& list)
{
    setList(&DLLibrary::m_shadows, list, &DLLibrary::setShadows, QStringLiteral("DLShadow"),
            QStringLiteral("Change Shadows"), true);
}

void DLLibrary::setImages(const List<DLImage>& list)
{
    setList(&DLLibrary::m_images, list, &DLLibrary::setImages, QStringLiteral("DLImage"),
            QStringLiteral("Change Images"), false);
}

void DLLibrary::setVariables(const List<DLVariable>& list)
{
    setList(&DLLibrary::m_variables, list, &DLLibrary::setVariables, QStringLiteral("DLVariable"),
            QStringLiteral("Change Variables"), true);
}

// ---------------------------------------------------------------- adding

template <class T>
std::shared_ptr<T> DLLibrary::appendItem(List<T> DLLibrary::*member, void (DLLibrary::*setter)(const List<T>&),
                                         const std::shared_ptr<T>& item)
{
    List<T> list = this->*member;
    list.push_back(item);
    (this->*setter)(list);
    return item;
}

QString DLLibrary::freeName(const QString& proposed, const QString& defaultName, bool useSpaceBeforeNumber)
{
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
    beginChanges();
    platform::ScopeGuard end([this] { endChanges(); });
    auto self = std::static_pointer_cast<DLLibrary>(shared_from_this());
    auto item = DLGradient::gradientWithName(freeName(name, QStringLiteral("Gradient"), true), colors, locations, self);
    appendItem(&DLLibrary::m_gradients, &DLLibrary::setGradients, item);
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
    item->update();
    return item;
}

std::shared_ptr<DLLibraryItem> DLLibrary::addLibraryItemWithType(int type, const platform::Value& value)
{
    switch (type) {
    case KXTypeColor: return addColorWithName(QStringLiteral("Color"), platform::Color::redColor());
    case KXTypeGradient: return addGradientWithName(QStringLiteral("Gradient"), m_alertColor, m_blackColor);
    case KXTypeShadow: return addShadowWithName(QStringLiteral("Shadow"), m_alertColor, 3, -3, 5, 1);
    case KXTypeImage: return addImageWithName(QStringLiteral("Image"));
    default: break;
    }
    const int kind = DLVariable::kindFromType(type);
    DL_SOFT_ASSERT(DLVariable::typeFromKind(kind) == type, QStringLiteral("Incompatible type and kind"));
    auto variable = addVariableWithName(DLVariable::defaultNameFromKind(kind), kind);
    switch (type) {
    case KXTypeNumber: variable->setDoubleValue(value.toDouble()); break;
    case KXTypeString:
        variable->setStringValue(value.toString().isEmpty() ? QStringLiteral("Hello") : value.toString());
        break;
    case KXTypeBoolean: variable->setBoolValue(value.toBool()); break;
    case KXTypePoint: variable->setPointValue(value.toPoint()); break;
    case KXTypeRect: variable->setRectValue(value.isNull() ? platform::Rect() : value.toRect()); break;
    case KXTypeSize: variable->setSizeValue(value.toSize()); break;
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
    item->setLibrary(nullptr);
    const bool isVariable = std::dynamic_pointer_cast<DLVariable>(item) != nullptr;
    item->setName(freeName(item->name(), item->defaultName(), !isVariable));
    auto self = std::static_pointer_cast<DLLibrary>(shared_from_this());
    item->setLibrary(self);
    if (auto color = std::dynamic_pointer_cast<DLColor>(item)) {
        if (color->isSystem())
            return addColorWithName(color->name(), color->nsColor());
        return appendItem(&DLLibrary::m_colors, &DLLibrary::setColors, color);
    }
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
    if (item->isNull())
        return m_nullItem ? std::shared_ptr<DLLibraryItem>(m_nullItem) : std::shared_ptr<DLLibraryItem>(DLNullItem::nullItem());
    std::shared_ptr<DLLibraryItem> last;
    auto search = [&](const auto& list) -> std::shared_ptr<DLLibraryItem> {
        for (const auto& candidate : list) {
            if (!candidate->isEquivalentTo(*item))
                continue;
            if (candidate->name() == item->name())
                return candidate;
            last = candidate;
        }
        return nullptr;
    };
    for (auto found : {search(m_colors), search(m_systemColors), search(m_gradients), search(m_shadows),
                       search(m_images), search(m_variables)})
        if (found)
            return found;
    return last ? last : addLibraryItem(item);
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
    if (m_observer)
        m_observer->libraryWillReplaceItem(*this, item, replacement);
    beginChanges();
    platform::ScopeGuard end([this] { endChanges(); });
    for (const auto& derived : derivedItemsOfItem(*item))
        derived->replaceLibraryItem(item, replacement);
    auto without = [&item](auto list) {
        list.erase(std::remove_if(list.begin(), list.end(), [&item](const auto& i) { return asItem(i) == item; }),
                   list.end());
        return list;
    };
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
    m_numberOfUses.clear();
    libraryDidChangeUsageStructure();
}

void DLLibrary::invalidateDerivedItemsCache()
{
    m_derivedItems.clear();
    m_derivedItemsValid = false;
    m_declarationOrders.clear();
    m_numberOfUses.clear();
    m_transitivelyUsedItems.clear();
}

void DLLibrary::libraryItemWillChangeUsedItems(const std::shared_ptr<DLLibraryItem>&)
{
    libraryWillChangeUsageStructure();
}

void DLLibrary::libraryItemDidChangeUsedItems(const std::shared_ptr<DLLibraryItem>&)
{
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
    if (m_observer)
        m_observer->libraryDidChangeKindOfVariable(*this, variable);
}

void DLLibrary::libraryWillChangeColorsHierarchy()
{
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
    invalidateDerivedItemsCache();
    for (const auto& variable : m_variables)
        variable->boundVariableDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    if (m_observer)
        m_observer->libraryDidChangeItemOldIdentifier(*this, oldIdentifier, newIdentifier);
}

// ---------------------------------------------------------------- caches

void DLLibrary::buildIndex() const
{
    if (m_indexValid)
        return;
    m_itemsByIdentifier.clear();
    m_itemsByKey.clear();
    for (const auto& item : allItems()) {
        if (!m_itemsByIdentifier.contains(item->identifier()))
            m_itemsByIdentifier.insert(item->identifier(), item);
        m_itemsByKey.emplace(item->objectKey(), item);
    }
    m_indexValid = true;
}

void DLLibrary::buildDerivedItems() const
{
    buildIndex();
    m_derivedItems.clear();
    const auto all = allItems();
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
    const auto it = m_derivedItems.find(item.objectKey());
    return it == m_derivedItems.end() ? std::vector<std::shared_ptr<DLLibraryItem>>() : it->second;
}

DLLibraryItemSet DLLibrary::transitivelyUsedItemsOfItem(const DLLibraryItem& item) const
{
    const auto cached = m_transitivelyUsedItems.find(item.objectKey());
    if (cached != m_transitivelyUsedItems.end())
        return cached->second;
    // Breadth first with the set as the visited list, so a cycle from a
    // damaged file ends.
    DLLibraryItemSet used = item.usedLibraryItems();
    for (qsizetype i = 0; i < used.count(); ++i)
        for (const auto& next : used.at(i)->usedLibraryItems())
            used.insert(next);
    m_transitivelyUsedItems.emplace(item.objectKey(), used);
    return used;
}

qint64 DLLibrary::numberOfUsesOfLibraryItem(const DLLibraryItem& item) const
{
    const auto cached = m_numberOfUses.find(item.objectKey());
    if (cached != m_numberOfUses.end())
        return cached->second;
    buildIndex();
    if (!m_itemsByKey.count(item.objectKey()))
        return 0;
    DLCountedLibraryItems counted;
    if (m_observer)
        counted = m_observer->libraryCountedSetOfUsedLibraryItems(const_cast<DLLibrary&>(*this));
    const auto all = allItems();
    for (const auto& user : all)
        for (const auto& used : user->usedLibraryItems())
            counted.add(used);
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
    std::unordered_set<platform::ObjectKey> visited{item.objectKey()};
    struct Frame {
        std::vector<std::shared_ptr<DLLibraryItem>> children;
        std::size_t next = 0;
        std::shared_ptr<DLLibraryItem> item;
    };
    std::vector<Frame> stack;
    stack.push_back({derivedItemsOfItem(item), 0, nullptr});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.children.size()) {
            if (top.item)
                postOrder.push_back(top.item);
            stack.pop_back();
            continue;
        }
        auto child = top.children[top.next++];
        if (visited.insert(child->objectKey()).second)
            stack.push_back({derivedItemsOfItem(*child), 0, child});
    }
    if (postOrder.empty())
        return;
    m_isUpdatingDerivedItems = true;
    platform::ScopeGuard done([this] { m_isUpdatingDerivedItems = false; });
    for (auto it = postOrder.rbegin(); it != postOrder.rend(); ++it)
        (*it)->update();
}
