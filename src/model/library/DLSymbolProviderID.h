#pragma once
// The identity of a symbol provider as symbols store it: a small immutable
// value that survives copying, pasting between documents, undo and renames
// of the provider. Identity is the key alone: the package (none for IDs made
// here) and the identifier. The name is what the provider was called when
// the ID was made, shown while the provider is missing.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QString>

#include <memory>

class DLSymbolProviderID;
using DLSymbolProviderIDPtr = std::shared_ptr<const DLSymbolProviderID>;

class DLSymbolProviderID : public platform::Object {
    DL_OBJECT(DLSymbolProviderID, platform::Object)

public:
    DLSymbolProviderID() = default;
    // An empty package is none.
    static DLSymbolProviderIDPtr symbolProviderIDWithIdentifier(const QString& identifier, const QString& name,
                                                                const QString& package = QString());

    const QString& identifier() const { return m_identifier; }
    const QString& name() const { return m_name; }
    // Empty: none.
    const QString& package() const { return m_package; }
    // ".Identifier" without a package, "Package.Identifier" with one.
    const QString& key() const { return m_key; }

    // Same class and equal keys.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    // Two IDs (either may be none): both none, or equal.
    static bool equal(const DLSymbolProviderID* a, const DLSymbolProviderID* b);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void updateKey();

    QString m_identifier;
    QString m_name;
    QString m_package;
    QString m_key;
};
