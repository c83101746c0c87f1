#pragma once
// A PDF file opened for import: version, information strings, permissions,
// one DLPDFPage per page, the union of their frames and bounds, scanning
// every page, and the problems of all pages merged by kind.

#include "import/DLPDFIssue.h"
#include "import/DLPDFPage.h"

#include "platform/Geometry.h"
#include "platform/PDFDocument.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class DLPDFGroupLayer;

class DLPDFDocument {
public:
    // None when the bytes do not open as a PDF document (damaged, or
    // encrypted with a password we do not have). The document decodes its
    // streams within DLImportLimits::current().
    static std::shared_ptr<DLPDFDocument> documentWithData(const QByteArray& data);
    static std::shared_ptr<DLPDFDocument> documentWithURL(const QString& path);

    // Precondition: a document.
    explicit DLPDFDocument(std::shared_ptr<platform::PDFDocument> underlying);
    DLPDFDocument(const DLPDFDocument&) = delete;
    DLPDFDocument& operator=(const DLPDFDocument&) = delete;

    const std::shared_ptr<platform::PDFDocument>& underlying() const { return m_underlying; }
    const QString& URL() const { return m_url; }
    const QByteArray& data() const { return m_data; }

    qint64 majorVersion() const { return m_majorVersion; }
    qint64 minorVersion() const { return m_minorVersion; }
    QString versionString() const;

    // Null strings when absent, empty or not decodable.
    const QString& title() const { return m_title; }
    const QString& author() const { return m_author; }
    const QString& subject() const { return m_subject; }
    const QString& keywords() const { return m_keywords; }
    const QString& creator() const { return m_creator; }
    const QString& producer() const { return m_producer; }
    // Invalid when absent or not a date.
    const QDateTime& creationDate() const { return m_creationDate; }
    const QDateTime& modificationDate() const { return m_modificationDate; }

    bool allowsCopying() const { return m_allowsCopying; }
    bool allowsPrinting() const { return m_allowsPrinting; }
    bool isEncrypted() const { return m_isEncrypted; }
    bool isUnlocked() const { return m_isUnlocked; }
    bool unlockWithPassword(const QString& password);

    const std::vector<std::shared_ptr<DLPDFPage>>& pages() const { return m_pages; }
    const platform::Rect& bounds() const { return m_bounds; }
    const platform::Rect& frame() const { return m_frame; }

    // An information string: a string stays; data of at least three bytes
    // starting FE FF is UTF-16 big-endian; other data is ASCII (a byte above
    // 0x7F does not decode). Empty or undecodable: a null string.
    static QString stringFromObject(const platform::Value& object);

    // The root layers of every page, in page order. qpdf is not thread-safe,
    // so the concurrent scan runs its runs one after another.
    std::vector<std::shared_ptr<DLPDFGroupLayer>> scanSerially();
    std::vector<std::shared_ptr<DLPDFGroupLayer>> scanConcurrently();
    std::vector<std::shared_ptr<DLPDFGroupLayer>> scanConcurrently(bool concurrently);

    // One issue per type and label over all pages, in the order first met,
    // each naming every page it occurred on.
    std::vector<DLPDFIssue> collectIssues() const;

private:
    void readUnderlying();

    std::shared_ptr<platform::PDFDocument> m_underlying;
    QString m_url;
    QByteArray m_data;
    qint64 m_majorVersion = 0;
    qint64 m_minorVersion = 0;
    QString m_title, m_author, m_subject, m_keywords, m_creator, m_producer;
    QDateTime m_creationDate, m_modificationDate;
    bool m_allowsCopying = false;
    bool m_allowsPrinting = false;
    bool m_isEncrypted = false;
    bool m_isUnlocked = false;
    std::vector<std::shared_ptr<DLPDFPage>> m_pages;
    platform::Rect m_bounds;
    platform::Rect m_frame;
};
