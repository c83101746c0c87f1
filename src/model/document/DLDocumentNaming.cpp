// Free names per namespace, single requests and batches.

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLIdentifiers.h"
#include "foundation/StringAdditions.h"

#include <optional>

// Finds names whose identifiers are still free in a namespace, and answers whether a given
// identifier is reserved. A single request asks a query built for that one call. Between
// beginMultipleNamesAdditionToNamespace and endMultipleNamesAddition, requests share a list of
// reserved entries taken at the start, and each identifier handed out is added to what counts as
// taken, so the names of one batch differ from each other. The batch also remembers numbers
// already tried, which keeps long runs of equal names short. Ending the batch clears all of this.
QString DLDocument::firstAvailableNameForProposedName(const QString& proposed, const QString& defaultName,
                                                      bool useSpaceBeforeNumber, const DLCanvas* nameSpace)
{
    // One name asks about a few identifiers: they are looked up, not found
    // in a list of every identifier of the document made for the purpose.
    std::optional<DLReservedIdentifierQuery> query;
    // Inside a batch the query stays empty, and that emptiness is what sends contains() to the
    // batch tables. The nameSpace argument then matters only for the prefix test below; the batch
    // keeps the namespace it was begun with.
    if (!m_namesAdditionOpen)
        query.emplace(nameSpace, *this);
    struct {
        const std::optional<DLReservedIdentifierQuery>& query;
        const DLDocument& document;
        bool contains(const QString& identifier) const
        {
            return query ? query->contains(identifier) : document.isReservedInMultipleNameAddition(identifier);
        }
    } reserved{query, *this};

    QString name = proposed;
    QString identifier = foundation::identifierString(name);
    // If "3" is refused and the default name is "Color", the request goes on as "Color 3". Name
    // and identifier are replaced together, since the identifier recorded at the end must belong
    // to the name returned.
    if (!foundation::isValidIdentifier(identifier) || DLIdentifiers::hasReservedPrefix(identifier, nameSpace)) {
        name = defaultName + QStringLiteral(" ") + proposed;
        identifier = foundation::identifierString(name);
    }
    if (reserved.contains(identifier)) {
        // The full requested name is the key of the last number, while the base without its number
        // is what new names are built from. With "Oval 7" taken and reduced to "Oval", the result
        // is "Oval" if that is free, else "Oval 2" or a higher number.
        const QString requested = name;
        const QString base = foundation::stringWithoutNumericAndSpaceSuffix(name);
        identifier = foundation::identifierString(base);
        // The search starts one above n, so the first number tried is 2. In a batch, a repeated
        // request goes on after the number it got last time.
        qint64 n = m_namesAdditionOpen ? m_lastReservedNumberForIdentifierInMultipleNameAddition.value(requested, 1) : 1;
        if (reserved.contains(identifier)) {
            const auto numbered = [&](qint64 number) {
                return useSpaceBeforeNumber ? QStringLiteral("%1 %2").arg(base).arg(number)
                                            : base + QString::number(number);
            };
            if (m_namesAdditionOpen) {
                // The first number past n whose name is free, as the plain
                // loop below finds it; numbers found taken (reservations only
                // grow during a batch) are skipped in runs.
                auto& taken = m_takenNumbersInMultipleNameAddition[useSpaceBeforeNumber ? base + u' ' : base];
                // Each entry leads from a taken number to a later one worth trying. With 2 to 3
                // and 3 to 4 stored, skip(2) follows the chain to 4, then rewrites both entries to
                // point straight at 4. A number without an entry is returned unchanged.
                const auto skip = [&taken](qint64 number) {
                    qint64 end = number;
                    while (taken.contains(end))
                        end = taken.value(end);
                    while (number != end) { // shorten the run for later searches
                        const qint64 next = taken.value(number);
                        taken.insert(number, end);
                        number = next;
                    }
                    return end;
                };
                // With "Oval" and "Oval 2" reserved and n at 1, candidate 2 fails and is stored as
                // 2 to 3, then 3 is free and becomes n. The chosen number itself is not stored
                // here; its identifier is recorded below, so a later search finds it taken and
                // stores it then.
                for (qint64 candidate = skip(n + 1);; candidate = skip(candidate + 1)) {
                    name = numbered(candidate);
                    identifier = foundation::identifierString(name);
                    if (!reserved.contains(identifier)) {
                        n = candidate;
                        break;
                    }
                    taken.insert(candidate, candidate + 1);
                }
            } else {
                do {
                    ++n;
                    name = numbered(n);
                    identifier = foundation::identifierString(name);
                } while (reserved.contains(identifier));
            }
        } else {
            name = base;
        }
        // n is still 1 when the bare base was free, so the next equal request begins at 2.
        if (m_namesAdditionOpen)
            m_lastReservedNumberForIdentifierInMultipleNameAddition.insert(requested, n);
    }
    // Names that were free at once are recorded too, or the next request in the batch could get
    // the same one.
    if (m_namesAdditionOpen)
        m_reservedBasesInMultipleNameAddition.insert(identifier);
    return name;
}

bool DLDocument::isReservedInMultipleNameAddition(const QString& identifier) const
{
    if (DLIdentifiers::reservedEntriesContain(m_reservedIdentifiersInMultipleNameAddition, identifier)
        || m_reservedBasesInMultipleNameAddition.contains(identifier))
        return true;
    // The empty test also guards the back() call below, which needs at least one character.
    if (m_reservedBasesInMultipleNameAddition.isEmpty() || identifier.isEmpty())
        return false;
    // Numbered proposals end in a digit, which no suffix does: the last
    // character rules most of them out before any suffix is compared.
    static const QString lastCharacters = [] {
        // Built once, on the first call that gets this far. Empty suffixes are left out because
        // they have no last character, and the exact lookup above already covers them.
        QString characters;
        for (const QString& suffix : DLIdentifiers::allIdentifierSuffixes())
            if (!suffix.isEmpty() && !characters.contains(suffix.back()))
                characters.append(suffix.back());
        return characters;
    }();
    if (!lastCharacters.contains(identifier.back()))
        return false;
    for (const QString& suffix : DLIdentifiers::allIdentifierSuffixes()) {
        // A recorded base reserves its suffixed forms as well: if "Path" is one of the suffixes
        // and "oval" was handed out, "ovalPath" counts as taken.
        if (identifier.size() >= suffix.size() && identifier.endsWith(suffix)
            && m_reservedBasesInMultipleNameAddition.contains(identifier.first(identifier.size() - suffix.size())))
            return true;
    }
    return false;
}

QString DLDocument::libraryFirstAvailableNameForProposedName(DLLibrary&, const QString& proposed,
                                                             const QString& defaultName, bool useSpaceBeforeNumber)
{
    // The null namespace stands for the library, and the library argument itself is not read.
    return firstAvailableNameForProposedName(proposed, defaultName, useSpaceBeforeNumber, nullptr);
}

bool DLDocument::isReservedIdentifier(const QString& identifier, const platform::Object* namedObject,
                                      const DLCanvas* nameSpace) const
{
    QString id = identifier;
    // The identifier of a canvas is compared in lower case, so this must come before both tests
    // below.
    if (dynamic_cast<const DLCanvas*>(namedObject))
        id = id.toLower();
    if (DLIdentifiers::hasReservedPrefix(id, nameSpace))
        return true;
    // The object's own key is excluded, so keeping its present identifier is no clash. A null
    // object excludes nothing, and the prefix test above applies either way.
    QSet<platform::ObjectKey> except;
    if (namedObject)
        except.insert(namedObject->objectKey());
    return DLIdentifiers::allReservedIdentifiersForCanvas(nameSpace, *this, except).contains(id);
}

// Batches do not nest: beginning a second one replaces the list and forgets the names handed out
// so far. The list is read once, here, so later names become known to the batch only through
// firstAvailableNameForProposedName.
void DLDocument::beginMultipleNamesAdditionToNamespace(const DLCanvas* nameSpace,
                                                       const std::vector<platform::ObjectPtr>& exceptForObjects)
{
    m_namesAdditionOpen = true;
    m_reservedIdentifiersInMultipleNameAddition =
        DLIdentifiers::reservedIdentifierEntriesForCanvas(nameSpace, *this, exceptForObjects);
    m_reservedBasesInMultipleNameAddition.clear();
    m_lastReservedNumberForIdentifierInMultipleNameAddition.clear();
    m_takenNumbersInMultipleNameAddition.clear();
}

// From here on requests build their own query again, which reads the document as it then stands.
void DLDocument::endMultipleNamesAddition()
{
    m_namesAdditionOpen = false;
    m_reservedIdentifiersInMultipleNameAddition.clear();
    m_reservedBasesInMultipleNameAddition.clear();
    m_lastReservedNumberForIdentifierInMultipleNameAddition.clear();
    m_takenNumbersInMultipleNameAddition.clear();
}
