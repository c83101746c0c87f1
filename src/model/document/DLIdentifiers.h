#pragma once
// Every identifier that generated code may use for itself or derive from a
// user's name, so the document can refuse names that would clash and number
// proposed names until they are free.

#include "platform/Object.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DLCanvas;
class DLDocument;
class DLLibrary;

class DLIdentifiers {
public:
    DLIdentifiers() = delete;

    // The keywords of every target language.
    static const QSet<QString>& allKeywords();
    // The keywords and literals of Java (package names must avoid them).
    static const QSet<QString>& javaKeywords();
    // The identifiers generated code declares for itself.
    static QStringList allKeywordIdentifiers();
    // The suffixes generators append to identifiers, in a fixed order.
    static const QStringList& allIdentifierSuffixes();
    // The identifier followed by the identifier with each suffix appended.
    static QStringList allIdentifiersReservedByIdentifier(const QString& identifier);
    // Every identifier taken in the namespace: a canvas (its graphics) or
    // none (all graphics); library items, desks and canvases count in every
    // namespace. The given objects are left out.
    static QSet<QString> allReservedIdentifiersForCanvas(const DLCanvas* canvas, const DLDocument& document,
                                                        const std::vector<platform::ObjectPtr>& exceptForObjects);
    // The same with the excepted objects given by their identity keys.
    static QSet<QString> allReservedIdentifiersForCanvas(const DLCanvas* canvas, const DLDocument& document,
                                                        const QSet<platform::ObjectKey>& exceptForKeys);
    // The same identifiers, spelt compactly: each identifier reserved alone,
    // and each identifier reserved with all its suffixes once, marked as
    // such; reservedEntriesContain answers from them exactly as the full
    // set would. (Spelling every base out with every suffix made each
    // imported page gather thousands of names.)
    static QSet<QString> reservedIdentifierEntriesForCanvas(const DLCanvas* canvas, const DLDocument& document,
                                                           const std::vector<platform::ObjectPtr>& exceptForObjects);
    static bool reservedEntriesContain(const QSet<QString>& entries, const QString& identifier);
    // Without a canvas: the identifier begins with "alloc", "copy", "mutableCopy" or "new".
    static bool hasReservedPrefix(const QString& identifier, const DLCanvas* canvas);
};

// Answers, one identifier at a time, whether
// DLIdentifiers::allReservedIdentifiersForCanvas (leaving nothing out)
// holds it, without listing every library item's identifiers with their
// suffixes: the library answers from the identifiers it keeps, and only the
// desks, canvases and graphics are listed, once, when the query is made.
// Valid while the document's names do not change.
class DLReservedIdentifierQuery {
public:
    DLReservedIdentifierQuery(const DLCanvas* canvas, const DLDocument& document);
    bool contains(const QString& identifier) const;

private:
    bool reservesWithSuffixes(const QString& base) const;

    std::shared_ptr<DLLibrary> m_library;
    // The identifiers that reserve themselves followed by every suffix.
    QSet<QString> m_bases;
};
