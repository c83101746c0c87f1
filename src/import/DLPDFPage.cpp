/*
 * Wraps one page of a PDF for the import: the constructor copies the page's geometry and
 * resources, contentData() joins its decoded streams, and scan() passes the page to the installed
 * scanner, which returns the layer tree. The scanner is shared by all pages. Problems met on the
 * way go through the report methods into addIssueOfType(), which keeps and logs each one once.
 */
#include "import/DLPDFPage.h"

#include "import/DLPDFBridge.h"
#include "import/DLPDFContent.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFImportLog.h"
#include "import/DLPDFStream.h"

#include "platform/Assert.h"

#include <algorithm>

namespace {

// The static is built on first use with the default scanner. Returning a reference lets
// setContentScanner() replace it in place.
DLPDFPage::ContentScanner& installedScanner()
{
    static DLPDFPage::ContentScanner scanner = [](DLPDFPage& page) {
        std::shared_ptr<DLPDFContent> content = DLPDFContent::contentWithPage(&page);
        content->scan();
        return content->rootGroupLayer();
    };
    return scanner;
}

} // namespace

// The change applies to every page scanned afterwards. With an empty function installed, scan()
// returns null.
void DLPDFPage::setContentScanner(ContentScanner scanner)
{
    installedScanner() = std::move(scanner);
}

const DLPDFPage::ContentScanner& DLPDFPage::contentScanner()
{
    return installedScanner();
}

std::shared_ptr<DLPDFPage> DLPDFPage::pageWithUnderlying(const platform::PDFPage& underlying, DLPDFDocument* document)
{
    return std::make_shared<DLPDFPage>(underlying, document);
}

DLPDFPage::DLPDFPage(const platform::PDFPage& underlying, DLPDFDocument* document)
    : m_underlying(underlying), m_document(document)
{
    DL_PRECONDITION(underlying.isValid());
    DL_PRECONDITION(document);
    m_number = quint64(underlying.number());
    const platform::Rect media = underlying.boxRect(platform::PDFBox::Media);
    const platform::Rect crop = underlying.boxRect(platform::PDFBox::Crop);
    // Both boxes move by the crop origin. A crop box of (10, 20, 500, 700) in a media box of (0,
    // 0, 600, 800) gives bounds of (0, 0, 500, 700) and a frame of (-10, -20, 600, 800).
    m_bounds = crop.offsetBy(-crop.origin.x, -crop.origin.y);
    m_frame = media.offsetBy(-crop.origin.x, -crop.origin.y);
    m_rotation = underlying.rotation();
    // The inherited entry: a page may take its resources from the page tree.
    const platform::PDFObject resources = underlying.resources();
    if (resources.isDictionary())
        m_resources = DLPDFBridgeDictionary(resources);
}

QByteArray DLPDFPage::contentData()
{
    QByteArray out;
    for (const platform::PDFObject& object : m_underlying.contentStreams()) {
        auto stream = DLPDFStream::streamWithUnderlying(object, {});
        std::optional<QByteArray> bytes = stream->data();
        if (!bytes) {
            // A null limit label means that the data itself was damaged; otherwise a bound stopped
            // the stream, and its label is reported.
            if (stream->limitLabel().isNull())
                reportParseFailure();
            else
                reportStreamLimit(*stream);
            // A damaged stream keeps what it drew before the damage.
            bytes = stream->dataBeforeDamage();
            if (bytes->isEmpty())
                continue;
        }
        // Without the break, a token ending one stream would run into the next: "q" and "BT" would
        // read as "qBT".
        if (!out.isEmpty())
            out.append('\n');
        out.append(*bytes);
    }
    return out;
}

std::shared_ptr<DLPDFGroupLayer> DLPDFPage::scan()
{
    const ContentScanner& scanner = contentScanner();
    return scanner ? scanner(*this) : nullptr;
}

void DLPDFPage::reportUnsupportedFeature(const QString& label)
{
    // Only a null label gets the fallback text; an empty but non-null one is kept as given.
    addIssueOfType(DLPDFIssue::kUnsupportedFeature, label.isNull() ? QStringLiteral("Unspecified feature") : label);
}

void DLPDFPage::reportLimitedSupport(const QString& label)
{
    addIssueOfType(DLPDFIssue::kLimitedSupport, label.isNull() ? QStringLiteral("features") : label);
}

void DLPDFPage::reportMissingFont(const QString& label)
{
    addIssueOfType(DLPDFIssue::kMissingFont, label.isNull() ? QStringLiteral("???") : label);
}

void DLPDFPage::reportParseFailure()
{
    // The label holds just the page number, so several damaged streams on a page make one issue.
    addIssueOfType(DLPDFIssue::kParseFailure, QStringLiteral("page %1").arg(m_number));
}

void DLPDFPage::reportStreamLimit(const DLPDFStream& stream)
{
    const QString label = stream.limitLabel();
    if (!label.isNull())
        reportLimitedSupport(label);
}

void DLPDFPage::addIssueOfType(const QString& type, const QString& label)
{
    platform::IndexSet pages;
    pages.add(qsizetype(m_number));
    DLPDFIssue issue(type, label, pages);
    // Returning before the log call keeps a repeated problem from being logged again.
    if (std::find(m_issues.begin(), m_issues.end(), issue) != m_issues.end())
        return;
    DLPDFLogImportError(issue.message());
    m_issues.push_back(std::move(issue));
}
