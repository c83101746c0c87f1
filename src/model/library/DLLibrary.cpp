#include "model/library/DLLibrary.h"

#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"

// Decoding makes libraries as new ones are made (with their constants).
DL_DEFINE_CLASS(DLLibrary, [](auto& c) { c.factory([] { return platform::ObjectPtr(DLLibrary::library()); }); })

DLLibrary::DLLibrary() = default;
DLLibrary::~DLLibrary() = default;

std::shared_ptr<DLLibrary> DLLibrary::library()
{
    std::shared_ptr<DLLibrary> library(new DLLibrary());
    library->m_constants.insert(QStringLiteral("IS_RETINA"), platform::Value(false));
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

platform::Value DLLibrary::valueForConstant(const QString& constant) const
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
