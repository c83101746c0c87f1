/*
 * Opens a PDF from bytes or a path, reads its information and pages once during construction, and
 * then serves scans and issues from that stored page list. Both factories return null when the
 * platform cannot open the bytes, so a constructed document has an underlying one. The decode
 * limits are set before anything is read from it. Scans walk the pages in order and return one
 * entry per page, and the issues gathered on the pages are merged afterwards on request.
 */
#include "import/DLPDFDocument.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFBridge.h"

#include "platform/Assert.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Reads the import limits current at the time of the call; the constructor passes them on once, so
// a later change of the limits does not reach a document already open.
platform::PDFDecodeLimits decodeLimitsOfImport()
{
    const DLImportLimits& limits = DLImportLimits::current();
    platform::PDFDecodeLimits bounds;
    bounds.maximumStreamBytes = limits.maximumStreamBytes;
    bounds.maximumDocumentBytes = limits.maximumImportDecodedBytes;
    bounds.maximumInflationRatio = limits.maximumInflationRatio;
    return bounds;
}

} // namespace

std::shared_ptr<DLPDFDocument> DLPDFDocument::documentWithData(const QByteArray& data)
{
    std::shared_ptr<platform::PDFDocument> underlying = platform::PDFDocument::fromData(data);
    if (!underlying)
        return nullptr;
    auto document = std::make_shared<DLPDFDocument>(std::move(underlying));
    // Set after the constructor has finished, so the pages, which are created inside it, cannot
    // yet see the data; the same holds for the path in documentWithURL.
    document->m_data = data;
    return document;
}

std::shared_ptr<DLPDFDocument> DLPDFDocument::documentWithURL(const QString& path)
{
    const QFileInfo info(path);
    // The size is checked before opening, so an oversized file is turned down without reading a
    // byte. Directories and missing paths fail the first test.
    if (!info.isFile() || info.size() > DLImportLimits::current().maximumFileBytes)
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // The file's own size, not the bound: reading up to the bound would make
    // a buffer of the bound first. A file that grew meanwhile is refused.
    const QByteArray bytes = file.read(info.size() + 1);
    // One byte more than the size was asked for to make growth visible: a file of 100 bytes that
    // grew returns 101, one that shrank returns fewer than 100, and both are refused.
    if (bytes.size() != info.size())
        return nullptr;
    std::shared_ptr<platform::PDFDocument> underlying = platform::PDFDocument::fromData(bytes);
    if (!underlying)
        return nullptr;
    auto document = std::make_shared<DLPDFDocument>(std::move(underlying));
    document->m_url = path;
    return document;
}

DLPDFDocument::DLPDFDocument(std::shared_ptr<platform::PDFDocument> underlying) : m_underlying(std::move(underlying))
{
    // Tests the member, since the parameter has already been moved from.
    DL_PRECONDITION(m_underlying);
    // Must come before readUnderlying, so that whatever is decoded while reading the information
    // and pages already falls under the limits.
    m_underlying->setDecodeLimits(decodeLimitsOfImport());
    readUnderlying();
}

void DLPDFDocument::readUnderlying()
{
    m_majorVersion = m_underlying->majorVersion();
    m_minorVersion = m_underlying->minorVersion();

    const platform::ValueDictionary info = DLPDFBridgeDictionary(m_underlying->info());
    auto string = [&](const char* key) { return stringFromObject(info.value(QString::fromLatin1(key))); };
    m_title = string("Title");
    m_author = string("Author");
    m_subject = string("Subject");
    m_keywords = string("Keywords");
    m_creator = string("Creator");
    m_producer = string("Producer");
    auto date = [&](const char* key) {
        // An absent entry or one that does not convert to a date gives an invalid QDateTime.
        auto d = info.value(QString::fromLatin1(key)).objectAs<DLPDFDate>();
        return d ? d->date() : QDateTime();
    };
    m_creationDate = date("CreationDate");
    m_modificationDate = date("ModDate");

    m_allowsCopying = m_underlying->allowsCopying();
    m_allowsPrinting = m_underlying->allowsPrinting();
    m_isEncrypted = m_underlying->isEncrypted();
    m_isUnlocked = m_underlying->isUnlocked();

    m_pages.clear();
    // Null rectangles are the neutral start for the unions below; starting from a zero rectangle
    // at the origin could stretch the result to include that point.
    m_bounds = platform::Rect::null();
    m_frame = platform::Rect::null();
    const int count = m_underlying->pageCount();
    // PDF page numbers start at 1. Invalid pages are skipped, so m_pages can be shorter than the
    // page count and an index into it need not be the page number less one.
    for (int number = 1; number <= count; ++number) {
        platform::PDFPage page = m_underlying->page(number);
        if (!page.isValid())
            continue;
        // The page receives this document while its constructor is still running: the version,
        // information and permissions are filled in by now, but the page list, bounds and frame
        // are not complete.
        auto p = DLPDFPage::pageWithUnderlying(page, this);
        m_bounds = m_bounds.united(p->bounds());
        m_frame = m_frame.united(p->frame());
        m_pages.push_back(std::move(p));
    }
}

QString DLPDFDocument::versionString() const
{
    return QStringLiteral("%1.%2").arg(m_majorVersion).arg(m_minorVersion);
}

bool DLPDFDocument::unlockWithPassword(const QString& password)
{
    m_isUnlocked = m_underlying->unlock(password.toUtf8());
    return m_isUnlocked;
}

QString DLPDFDocument::stringFromObject(const platform::Value& object)
{
    QString out;
    if (object.type() == platform::Value::Type::String) {
        out = object.toString();
    } else if (object.type() == platform::Value::Type::Data) {
        const QByteArray bytes = object.toData();
        // The length is tested first, so the two index accesses stay in range.
        if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFE
            && static_cast<unsigned char>(bytes[1]) == 0xFF) {
            // The two marker bytes are left out and an odd last byte is ignored. FE FF 00 41 gives
            // one unit, 0x0041, which is "A"; FE FF 00 gives none and ends as a null string.
            const qsizetype units = (bytes.size() - 2) / 2;
            QString text(units, Qt::Uninitialized);
            for (qsizetype i = 0; i < units; ++i) {
                const auto hi = static_cast<unsigned char>(bytes[2 + 2 * i]);
                const auto lo = static_cast<unsigned char>(bytes[3 + 2 * i]);
                text[i] = QChar(char16_t((hi << 8) | lo));
            }
            out = text;
        } else {
            out = DLPDFASCIIString(bytes);
        }
    }
    // Turns an empty string into a null one, so callers have a single form of "absent" to test
    // for.
    return out.isEmpty() ? QString() : out;
}

std::vector<std::shared_ptr<DLPDFGroupLayer>> DLPDFDocument::scanSerially()
{
    std::vector<std::shared_ptr<DLPDFGroupLayer>> layers;
    layers.reserve(m_pages.size());
    for (const auto& page : m_pages)
        layers.push_back(page->scan());
    return layers;
}

std::vector<std::shared_ptr<DLPDFGroupLayer>> DLPDFDocument::scanConcurrently()
{
    // qpdf resolves objects lazily into shared caches, so its documents may
    // not be read from two threads at once: the twelve runs of a large
    // document are scanned one after another, each in page order.
    if (m_pages.size() <= 11)
        return scanSerially();
    constexpr size_t kRuns = 12;
    std::vector<std::shared_ptr<DLPDFGroupLayer>> layers;
    layers.reserve(m_pages.size());
    const size_t n = m_pages.size();
    for (size_t run = 0; run < kRuns; ++run) {
        // Integer bounds that meet without gaps or overlaps, because each run ends where the next
        // begins. With 25 pages, the first run takes indexes 0 and 1, the second 2 and 3, and the
        // last 22 to 24.
        const size_t begin = n * run / kRuns;
        const size_t end = n * (run + 1) / kRuns;
        for (size_t i = begin; i < end; ++i) {
            platform::logLine(QStringLiteral("  Page %1").arg(m_pages[i]->number()));
            layers.push_back(m_pages[i]->scan());
        }
    }
    return layers;
}

std::vector<std::shared_ptr<DLPDFGroupLayer>> DLPDFDocument::scanConcurrently(bool concurrently)
{
    return concurrently ? scanConcurrently() : scanSerially();
}

std::vector<DLPDFIssue> DLPDFDocument::collectIssues() const
{
    std::vector<DLPDFIssue> out;
    for (const auto& page : m_pages) {
        for (const DLPDFIssue& issue : page->issues()) {
            // Equality of issues decides what is merged. The merged issue replaces the earlier one
            // in place, which keeps the order of first occurrence. The search is linear over the
            // distinct issues, not over all that were reported.
            auto same = std::find(out.begin(), out.end(), issue);
            if (same == out.end())
                out.push_back(issue);
            else
                *same = *same->mergedIssueWith(issue);
        }
    }
    return out;
}
