#pragma once
// One page of a PDF document as the importer reads it: its number, its
// boxes as a frame and bounds (the crop box moved to the origin), its
// rotation and inherited resources, the scan of its content into a layer
// tree, and the problems met on it, each kind recorded and logged once.

#include "import/DLPDFIssue.h"

#include "platform/AffineTransform.h"
#include "platform/Geometry.h"
#include "platform/PDFDocument.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DLPDFDocument;
class DLPDFGroupLayer;
class DLPDFStream;

class DLPDFPage {
public:
    // Builds a page's layer tree: by default the content interpreter
    // (DLPDFContent) scans the page; tests may install another.
    using ContentScanner = std::function<std::shared_ptr<DLPDFGroupLayer>(DLPDFPage& page)>;
    static void setContentScanner(ContentScanner scanner);
    static const ContentScanner& contentScanner();

    // Preconditions: a valid page and a document (which owns its pages and
    // outlives them).
    static std::shared_ptr<DLPDFPage> pageWithUnderlying(const platform::PDFPage& underlying, DLPDFDocument* document);
    DLPDFPage(const platform::PDFPage& underlying, DLPDFDocument* document);

    const platform::PDFPage& underlying() const { return m_underlying; }
    DLPDFDocument* document() const { return m_document; }
    quint64 number() const { return m_number; }
    // The media box moved by minus the crop box's origin.
    const platform::Rect& frame() const { return m_frame; }
    // (0, 0, crop width, crop height).
    const platform::Rect& bounds() const { return m_bounds; }
    int rotation() const { return m_rotation; }
    // The page's resources, its own or inherited from the page tree; none
    // when neither is a dictionary.
    const std::optional<platform::ValueDictionary>& resources() const { return m_resources; }

    platform::Rect rectForBox(platform::PDFBox box) const { return m_underlying.boxRect(box); }
    platform::AffineTransform transformForBox(platform::PDFBox box, const platform::Rect& rect, int rotation,
                                              bool preserveAspectRatio) const
    {
        return m_underlying.drawingTransform(box, rect, rotation, preserveAspectRatio);
    }

    // The page's content streams decoded and joined (with a line break
    // between streams, as PDF reads them as one). A stream a bound stopped
    // is left out, a damaged one keeps what decoded before the damage; both
    // are reported on the page.
    QByteArray contentData();

    std::shared_ptr<DLPDFGroupLayer> scan();

    void reportUnsupportedFeature(const QString& label = {});
    void reportLimitedSupport(const QString& label = {});
    void reportMissingFont(const QString& label = {});
    void reportParseFailure();
    // Reports the bound that stopped a stream's load, if one did.
    void reportStreamLimit(const DLPDFStream& stream);
    void addIssueOfType(const QString& type, const QString& label);

    // In the order first reported, one per type and label.
    const std::vector<DLPDFIssue>& issues() const { return m_issues; }

private:
    platform::PDFPage m_underlying;
    DLPDFDocument* m_document = nullptr;
    quint64 m_number = 0;
    platform::Rect m_frame;
    platform::Rect m_bounds;
    int m_rotation = 0;
    std::optional<platform::ValueDictionary> m_resources;
    std::vector<DLPDFIssue> m_issues;
};
