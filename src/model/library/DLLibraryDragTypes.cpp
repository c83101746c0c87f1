/*
 * Turns item identifiers into a compact JSON array for a drag and reads them back, checking size,
 * syntax and each element before it hands out a list.
 */
#include "model/library/DLLibraryDragTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace DLLibraryDragTypes {

QByteArray dataWithIdentifiers(const QStringList& identifiers)
{
    return QJsonDocument(QJsonArray::fromStringList(identifiers)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> identifiersWithData(const QByteArray& data)
{
    // Checked before parsing, so the cost of the parse is bounded too.
    if (data.isEmpty() || data.size() > maxIdentifierArrayBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    if (array.size() > maxIdentifierCount)
        return std::nullopt;
    QStringList identifiers;
    identifiers.reserve(array.size());
    for (const QJsonValue& value : array) {
        // One bad element rejects the whole array, so callers never get a partial list. Without
        // this test toString would turn a number into an empty identifier.
        if (!value.isString())
            return std::nullopt;
        QString identifier = value.toString();
        if (identifier.size() > maxIdentifierLength)
            return std::nullopt;
        identifiers.push_back(std::move(identifier));
    }
    return identifiers;
}

} // namespace DLLibraryDragTypes
