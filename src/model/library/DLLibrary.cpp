#include "model/library/DLLibrary.h"

#include "model/library/DLLibraryItem.h"
#include "expressions/KXValueType.h"
#include "foundation/StringAdditions.h"
#include "platform/Assert.h"
#include "platform/UndoManager.h"

#include <algorithm>

// Decoding makes libraries as new ones are made (with their constants).
DL_DEFINE_CLASS(DLLibrary, [](auto& c) { c.factory([] { return platform::ObjectPtr(DLLibrary::library()); }); })

DLLibrary::DLLibrary() = default;
DLLibrary::~DLLibrary() = default;

std::shared_ptr<DLLibrary> DLLibrary::library()
{
    std::shared_ptr<DLLibrary> library(new DLLibrary());
    library->m_constants.insert(QStringLiteral("IS_RETINA"), platform::Value(false));
    // Stand-ins written into expressions when a colour, gradient, shadow or
    // image they used is removed. They evaluate to nothing until the library
    // holds alert items to answer with.
    for (const char* missing : {"MISSING_COLOR", "MISSING_GRADIENT", "MISSING_SHADOW", "MISSING_IMAGE"})
        library->m_constants.insert(QString::fromLatin1(missing), platform::Value());
    return library;
}

void DLLibrary::migrateFromVersion(qint64 version)
{
    // No library of an earlier format needs fixing yet.
    Q_UNUSED(version);
}

void DLLibrary::setValueForConstant(const platform::Value& value, const QString& constant)
{
    m_constants.insert(constant, value);
}

platform::Value DLLibrary::valueForConstant(const QString& constant)
{
    if (!m_constants.contains(constant))
        throw platform::PreconditionFailure(QStringLiteral("Unknown constant requested by KXNode"));
    return m_constants.value(constant);
}

bool DLLibrary::hasConstant(const QString& constant) const
{
    return m_constants.contains(constant);
}

std::vector<std::shared_ptr<DLLibraryItem>> DLLibrary::allItems() const
{
    std::vector<std::shared_ptr<DLLibraryItem>> all;
    for (const auto& list : m_items)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

std::shared_ptr<DLLibraryItem> DLLibrary::addLibraryItem(const std::shared_ptr<DLLibraryItem>& item, ItemKind kind)
{
    if (!item)
        return item;
    const QString itemClass = item->className();
    if (m_observer)
        m_observer->libraryWillChangeStructureOfClass(*this, itemClass);
    if (m_observer)
        item->setName(m_observer->libraryFirstAvailableNameForProposedName(*this, item->name(), item->name(), true));
    item->setLibrary(std::static_pointer_cast<DLLibrary>(shared_from_this()));
    m_items[int(kind)].push_back(item);
    invalidateDerivedItems();
    // Its value may depend on the items it can see only now.
    item->update();
    if (m_observer)
        m_observer->libraryDidChangeStructureOfClass(*this, itemClass);
    return item;
}

void DLLibrary::externalObjectWillChangeLibraryItemUsage()
{
    if (m_observer)
        m_observer->libraryWillChangeUsageStructure(*this);
}

void DLLibrary::externalObjectDidChangeLibraryItemUsage()
{
    if (m_observer)
        m_observer->libraryDidChangeUsageStructure(*this);
}

void DLLibrary::removeLibraryItem(const std::shared_ptr<DLLibraryItem>& item)
{
    if (!item)
        return;
    int list = -1;
    qsizetype index = -1;
    for (int k = 0; k < 5 && list < 0; ++k) {
        const auto it = std::find(m_items[k].begin(), m_items[k].end(), item);
        if (it != m_items[k].end()) {
            list = k;
            index = it - m_items[k].begin();
        }
    }
    if (list < 0)
        return;
    if (m_observer)
        m_observer->libraryBeginChanges(*this);
    platform::ScopeGuard end([this] {
        if (m_observer)
            m_observer->libraryEndChanges(*this);
    });
    if (m_observer)
        m_observer->libraryWillReplaceItem(*this, item, nullptr);
    // Uses are rewritten while the item can still be evaluated.
    for (const auto& other : allItems()) {
        if (other != item)
            other->replaceLibraryItem(item, nullptr);
    }
    const QString itemClass = item->className();
    if (m_observer)
        m_observer->libraryWillChangeStructureOfClass(*this, itemClass);
    m_items[list].erase(m_items[list].begin() + index);
    invalidateDerivedItems();
    if (platform::UndoManager* um = undoManager()) {
        std::weak_ptr<DLLibrary> weak = std::static_pointer_cast<DLLibrary>(shared_from_this());
        um->registerUndo(*this, [weak, item, list, index] {
            if (auto library = weak.lock())
                library->reinsertLibraryItem(item, list, index);
        });
        um->setActionName(QStringLiteral("Delete Library Item"));
    }
    if (m_observer)
        m_observer->libraryDidChangeStructureOfClass(*this, itemClass);
}

void DLLibrary::reinsertLibraryItem(const std::shared_ptr<DLLibraryItem>& item, int list, qsizetype index)
{
    const QString itemClass = item->className();
    if (m_observer)
        m_observer->libraryWillChangeStructureOfClass(*this, itemClass);
    auto& items = m_items[list];
    items.insert(items.begin() + std::min<qsizetype>(index, qsizetype(items.size())), item);
    invalidateDerivedItems();
    if (platform::UndoManager* um = undoManager()) {
        std::weak_ptr<DLLibrary> weak = std::static_pointer_cast<DLLibrary>(shared_from_this());
        um->registerUndo(*this, [weak, item] {
            if (auto library = weak.lock())
                library->removeLibraryItem(item);
        });
    }
    if (m_observer)
        m_observer->libraryDidChangeStructureOfClass(*this, itemClass);
}

void DLLibrary::libraryItemDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier)
{
    for (const auto& item : allItems())
        item->boundVariableDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    // Identifiers may now name other items.
    invalidateDerivedItems();
    if (m_observer)
        m_observer->libraryDidChangeItemOldIdentifier(*this, oldIdentifier, newIdentifier);
}

void DLLibrary::libraryItemWillChangeUsedItems(const std::shared_ptr<DLLibraryItem>&)
{
    if (m_observer)
        m_observer->libraryWillChangeUsageStructure(*this);
}

void DLLibrary::libraryItemDidChangeUsedItems(const std::shared_ptr<DLLibraryItem>&)
{
    invalidateDerivedItems();
    if (m_observer)
        m_observer->libraryDidChangeUsageStructure(*this);
}

platform::UndoManager* DLLibrary::undoManager()
{
    return m_observer ? m_observer->libraryUndoManager(*this) : nullptr;
}

// ---------------------------------------------------------------- items and uses

std::shared_ptr<DLLibraryItem> DLLibrary::itemWithIdentifier(const QString& identifier) const
{
    for (const auto& list : m_items) {
        for (const auto& item : list) {
            if (item->identifier() == identifier)
                return item;
        }
    }
    return nullptr;
}

std::shared_ptr<DLVariable> DLLibrary::functionWithIdentifier(const QString& identifier) const
{
    for (const auto& item : variables()) {
        auto variable = std::dynamic_pointer_cast<DLVariable>(item);
        if (variable && variable->kind() == DLVariable::KindFunction && variable->identifier() == identifier)
            return variable;
    }
    return nullptr;
}

std::vector<std::shared_ptr<DLLibraryItem>> DLLibrary::derivedItems(const DLLibraryItem& item) const
{
    if (!m_derivedItemsValid) {
        m_derivedItems.clear();
        for (const auto& user : allItems()) {
            for (const auto& used : user->usedLibraryItems()) {
                if (used != user)
                    m_derivedItems[used->objectKey()].push_back(user);
            }
        }
        m_derivedItemsValid = true;
    }
    const auto it = m_derivedItems.find(item.objectKey());
    return it == m_derivedItems.end() ? std::vector<std::shared_ptr<DLLibraryItem>>() : it->second;
}

void DLLibrary::invalidateDerivedItems()
{
    m_derivedItemsValid = false;
    m_derivedItems.clear();
}

DLLibraryItemSet DLLibrary::allTransitivelyDerivedItems(const DLLibraryItem& item) const
{
    DLLibraryItemSet found;
    std::vector<const DLLibraryItem*> pending{&item};
    while (!pending.empty()) {
        const DLLibraryItem* next = pending.back();
        pending.pop_back();
        for (const auto& derived : derivedItems(*next)) {
            if (found.insert(derived))
                pending.push_back(derived.get());
        }
    }
    return found;
}

// ---------------------------------------------------------------- expression context

bool DLLibrary::hasVariable(const QString& name)
{
    return itemWithIdentifier(name) != nullptr;
}

int DLLibrary::typeForVariable(const QString& name)
{
    for (const auto& item : variables()) {
        if (item->identifier() == name)
            if (auto variable = std::dynamic_pointer_cast<DLVariable>(item))
                return variable->type();
    }
    static const int itemTypes[4] = {KXTypeColor, KXTypeGradient, KXTypeShadow, KXTypeImage};
    for (int k = 0; k < 4; ++k) {
        for (const auto& item : m_items[k]) {
            if (item->identifier() == name)
                return itemTypes[k];
        }
    }
    return 0;
}

platform::Value DLLibrary::valueForVariable(const QString& name)
{
    const auto item = itemWithIdentifier(name);
    if (item && item->isMemberOf(QStringLiteral("DLVariable")))
        return std::static_pointer_cast<DLVariable>(item)->value();
    return platform::Value(platform::ObjectPtr(item));
}

platform::ObjectPtr DLLibrary::objectReferencedByVariable(const QString& name)
{
    return itemWithIdentifier(name);
}

QString DLLibrary::closestAvailableIdentifierForIdentifier(const QString& name)
{
    const QString form = foundation::identifierString(name);
    for (const auto& list : m_items) {
        for (const auto& item : list) {
            const QString id = item->identifier();
            if (id == name || id == form || id.startsWith(form) || form.startsWith(id))
                return id;
        }
    }
    return QString();
}

bool DLLibrary::hasFunction(const QString& name)
{
    return functionWithIdentifier(name) != nullptr;
}

std::vector<int> DLLibrary::argumentTypesForFunction(const QString& name)
{
    const auto function = functionWithIdentifier(name);
    return function ? function->argumentTypes() : std::vector<int>();
}

int DLLibrary::typeForFunction(const QString& name)
{
    const auto function = functionWithIdentifier(name);
    return function ? function->type() : 0;
}

platform::Value DLLibrary::valueForFunction(const QString& name, const platform::ValueArray& arguments)
{
    const auto function = functionWithIdentifier(name);
    return function ? function->valueForArguments(arguments) : platform::Value();
}
