#pragma once
// The document's file format: one keyed archive, stored either as a package
// (a folder holding "content.dldata" and an empty "QuickLook" folder) or as a
// flat file. The document's own reading and writing operations live on
// DLDocument; this header holds what readers, writers and their callers share.

#include "platform/Error.h"
#include "platform/KeyedArchiver.h"

#include <QString>

#include <memory>
#include <stdexcept>

class DLLibrary;

// Error domain and codes of documents that cannot be opened.
inline const QString kDLDocumentErrorDomain = QStringLiteral("com.norvane.drawlume3");
constexpr qint64 kDLDocumentErrorDamaged = 2;
constexpr qint64 kDLDocumentErrorNewerVersion = 3;
// Domain and code of a save or read that failed in the file system.
inline const QString kDLFileErrorDomain = QStringLiteral("com.norvane.drawlume3.file");
constexpr qint64 kDLFileWriteError = 512;
constexpr qint64 kDLFileReadError = 256;

// Where damaged documents may be sent.
inline const QString kDLSupportAddress = QStringLiteral("support@norvane.com");

// The package's archive file and its empty preview folder.
inline const QString kDLPackageContentFileName = QStringLiteral("content.dldata");
inline const QString kDLPackageQuickLookFolderName = QStringLiteral("QuickLook");

// The errors a reader reports.
platform::Error DLDamagedDocumentError(const QString& documentPath);
platform::Error DLNewerDocumentVersionError();

// A programming error with a name and a reason ("UnimplementedMethod").
class DLNamedException : public std::logic_error {
public:
    DLNamedException(const QString& name, const QString& reason);
    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }

private:
    QString m_name;
    QString m_reason;
};

// The unarchiver documents are read with: it carries the document's library,
// so decoders of graphics can resolve the library items they refer to, and
// it reads the text graphics of old documents ("DLText") as rectangles.
class DLKeyedUnarchiver : public platform::KeyedUnarchiver {
public:
    explicit DLKeyedUnarchiver(const QByteArray& data);

    std::shared_ptr<DLLibrary> library() const;
    void setLibrary(const std::shared_ptr<DLLibrary>& library);
};
