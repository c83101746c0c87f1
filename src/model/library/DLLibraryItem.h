#pragma once
// An item of a document's library (colour, gradient, shadow, image, variable).
// Only name, identifier and identity so far.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QString>
#include <QStringList>

#include <memory>

class DLLibrary;

class DLLibraryItem : public platform::Object {
    DL_OBJECT(DLLibraryItem, platform::Object)

public:
    DLLibraryItem();
    ~DLLibraryItem() override;

    platform::ObjectKey key() const { return objectKey(); }

    QString name() const { return m_name; }
    // Stores the name and its identifier; announces the rename to the
    // library's observer when the item belongs to a library.
    void setName(const QString& name);
    QString identifier() const { return m_identifier; }

    // Documents made for macOS before the current format stored colour
    // components in generic RGB; a colour item converts its own to sRGB. Other
    // items have nothing to convert.
    virtual void migrateComponentsFromGenericRGBtoSRGB() {}

    std::shared_ptr<DLLibrary> library() const { return m_library.lock(); }
    void setLibrary(const std::shared_ptr<DLLibrary>& library) { m_library = library; }

private:
    QString m_name;
    QString m_identifier;
    std::weak_ptr<DLLibrary> m_library;
};

// The library's variable item class.
class DLVariable : public DLLibraryItem {
    DL_OBJECT(DLVariable, DLLibraryItem)

public:
    // Further identifiers the variable declares (the argument list of a function).
    virtual QStringList additionalIdentifiers() const { return {}; }
};

using DLLibraryItemPtr = std::shared_ptr<DLLibraryItem>;
