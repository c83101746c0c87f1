#pragma once
// The entry points of every import and the registry of importer kinds. An
// importer kind accepts some uniform types and turns data of such a type into
// canvases, graphics and library items of a document, reporting to a delegate.

#include "platform/Geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class DLCanvas;
class DLDocument;
class DLGraphic;
namespace platform {
class Pasteboard;
}

// What an import reports to its caller; every message has a default that does nothing.
class DLImporterDelegate {
public:
    virtual ~DLImporterDelegate() = default;
    virtual void importWillStartSequence(qsizetype count) {}
    virtual void importWillBeginWithType(const QString& type, const QString& title) {}
    virtual void importCreatedCanvas(const std::shared_ptr<DLCanvas>& canvas) {}
    virtual void importFinishedCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                      const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                                      const platform::Rect& boundingBox) {}
    virtual bool importShouldCancel() { return false; }
    virtual void importDidUpdateProgressTo(double fraction, const QString& title) {}
    virtual void importFinishedWithIssues(const QStringList& issues) {}
    virtual void importFailedWithIssue(const QString& issue) {}
    virtual void importDidCancel() {}
    virtual void importDidEndSequence() {}
};

class DLImporter {
public:
    DLImporter() = delete;

    // One kind of importer: the types it accepts and the import itself, which
    // answers whether it succeeded.
    struct Kind {
        QString name;
        QString mainType;
        std::function<bool(const QString& type)> accepts;
        std::function<bool(const QByteArray& data, const QString& type, const QString& title,
                           const std::shared_ptr<DLDocument>& document, const std::shared_ptr<DLCanvas>& preferredCanvas,
                           platform::Point preferredPosition, DLImporterDelegate* delegate)>
            import;
    };
    // Adds a kind at the end of the list (kinds are tried in list order).
    static void registerImporterKind(Kind kind);
    // Removes the kind with that name (tests).
    static void unregisterImporterKind(const QString& name);

    static bool isUTISupported(const QString& type);
    // The main type of every kind, in list order.
    static QStringList supportedBaseUTIs();

    // Imports one file into the document; the file's type decides the importer.
    static bool importURL(const QUrl& url, const std::shared_ptr<DLDocument>& document,
                          const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                          DLImporterDelegate* delegate);
    // The same for several files, in order, as one sequence.
    static bool importURLs(const std::vector<QUrl>& urls, const std::shared_ptr<DLDocument>& document,
                           const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                           DLImporterDelegate* delegate);
    // Imports data of a type; an unsupported type is reported to the delegate
    // as an "unsupported file" issue and answers false.
    static bool importData(const QByteArray& data, const QString& type, const std::shared_ptr<DLDocument>& document,
                           const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                           DLImporterDelegate* delegate);

    // Imports what the pasteboard offers as one sequence: its files of
    // accepted types, then the data of every type some importer accepts.
    // Nothing importable: reported to the delegate, answers false.
    static bool importPasteboard(const platform::Pasteboard& pasteboard, const std::shared_ptr<DLDocument>& document,
                                 const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                                 DLImporterDelegate* delegate);

private:
    static bool runOne(const QByteArray& data, const QString& type, const QString& title,
                       const std::shared_ptr<DLDocument>& document, const std::shared_ptr<DLCanvas>& preferredCanvas,
                       platform::Point preferredPosition, DLImporterDelegate* delegate);
};
