#pragma once
// The drag types the library views write and read, and the array of item
// identifiers that travels under each local drag type.
//
// The identifiers go as a JSON array of strings ("["Red","Blue"]"): a
// bounded, self-describing form another table or the catalog can read back
// without an archiver. Readers take outside bytes (a drop from another
// process carries them), so the reader refuses anything but a flat array
// of at most maxIdentifierCount strings of at most maxIdentifierLength
// characters each, and never throws.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace DLLibraryDragTypes {

// Local drags out of each section (content: the identifier array).
inline const QString colors = QStringLiteral("Norvane Drawlume Colors Local Drag Pasteboard Type");
inline const QString gradients = QStringLiteral("Norvane Drawlume Gradients Local Drag Pasteboard Type");
inline const QString shadows = QStringLiteral("Norvane Drawlume Shadows Local Drag Pasteboard Type");
inline const QString images = QStringLiteral("Norvane Drawlume Images Local Drag Pasteboard Type");
// Registered by the outlines; nothing writes it.
inline const QString variables = QStringLiteral("Norvane Drawlume Variables Local Drag Pasteboard Type");
// A reorder inside the variables table (content: the empty string).
inline const QString variablesReorder = QStringLiteral("Norvane Drawlume Variables Local Reorder Pasteboard Type");
// The library archive of the dragged items and all they use.
inline const QString library = QStringLiteral("Norvane Drawlume 3 Library Pasteboard Type");
// Graphics (registered by the outlines; no library drop takes it alone).
inline const QString graphics = QStringLiteral("Norvane Drawlume 3 Pasteboard Type");

constexpr qsizetype maxIdentifierCount = 100000;
constexpr qsizetype maxIdentifierLength = 4096;
// Bytes: bounds the parse before any element is looked at.
constexpr qsizetype maxIdentifierArrayBytes = 16 * 1024 * 1024;

// Compact JSON array of the strings.
QByteArray dataWithIdentifiers(const QStringList& identifiers);
// The strings, or nullopt for anything that is not such an array within
// the bounds (bad JSON, another value, a non-string element, too many or
// too long).
std::optional<QStringList> identifiersWithData(const QByteArray& data);

} // namespace DLLibraryDragTypes
