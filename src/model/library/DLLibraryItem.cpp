#include "model/library/DLLibraryItem.h"

#include "model/library/DLLibrary.h"
#include "foundation/StringAdditions.h"

DL_DEFINE_CLASS(DLLibraryItem)
DL_DEFINE_CLASS(DLVariable)

DLLibraryItem::DLLibraryItem() = default;
DLLibraryItem::~DLLibraryItem() = default;

void DLLibraryItem::setName(const QString& name)
{
    auto library = m_library.lock();
    DLLibraryObserver* observer = library ? library->observer() : nullptr;
    auto self = std::static_pointer_cast<DLLibraryItem>(shared_from_this());
    const QString oldIdentifier = m_identifier;
    if (observer)
        observer->libraryWillChangeNameOfItem(*library, self);
    m_name = name;
    m_identifier = foundation::identifierString(name);
    if (observer) {
        observer->libraryDidChangeNameOfItem(*library, self);
        if (oldIdentifier != m_identifier)
            observer->libraryDidChangeItemOldIdentifier(*library, oldIdentifier, m_identifier);
    }
}

