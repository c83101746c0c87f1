#pragma once
// Shared by the tests of the PDF content interpreter: one-page documents
// written around a content stream, scanning them, an extra operator that
// runs a test's code in the middle of a scan, and walks of the layer tree.

#include "import/DLPDFContent.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"

#include "support/PDFTestFiles.h"

#include <functional>
#include <memory>
#include <vector>

namespace pdfcontenttest {

// A document whose one page (media box 0 0 200 100) draws `content` with the
// given resource entries. The content stream is object 4; `more` objects
// follow from number 5.
struct PageFile {
    std::shared_ptr<DLPDFDocument> document;
    DLPDFPage* page = nullptr;
};

inline PageFile pageWithContent(const QByteArray& content, const QByteArray& resources = {},
                                const QList<QByteArray>& more = {}, const QByteArray& pageEntries = {})
{
    QList<QByteArray> objects{testsupport::pdfStream("", content)};
    objects += more;
    PageFile file;
    file.document = DLPDFDocument::documentWithData(testsupport::pdfWithPage(
        "/MediaBox [0 0 200 100] /Contents 4 0 R /Resources << " + resources + " >> " + pageEntries, objects));
    if (file.document && !file.document->pages().empty())
        file.page = file.document->pages().front().get();
    return file;
}

inline std::shared_ptr<DLPDFContent> scanned(const PageFile& file)
{
    auto content = DLPDFContent::contentWithPage(file.page);
    content->scan();
    return content;
}

// The code the operator "probe" runs, with the content being scanned.
inline std::function<void(DLPDFContent&)>& probe()
{
    static std::function<void(DLPDFContent&)> code;
    return code;
}

// Every known operator and "probe".
inline platform::PDFOperatorTable tableWithProbe()
{
    platform::PDFOperatorTable table = DLPDFContent::newOperatorTable();
    table.add("probe", [](platform::PDFContentScanner&, void* info) {
        if (probe())
            probe()(*static_cast<DLPDFContent*>(info));
    });
    return table;
}

// Scans the page with "probe" running `code`.
inline std::shared_ptr<DLPDFContent> scannedWithProbe(const PageFile& file, std::function<void(DLPDFContent&)> code)
{
    probe() = std::move(code);
    auto content = DLPDFContent::contentWithPage(file.page);
    content->scan(tableWithProbe());
    probe() = nullptr;
    return content;
}

// The path layers of a tree, depth first, wrappers and groups looked through.
inline void collectPathLayers(const std::shared_ptr<DLPDFLayer>& layer,
                              std::vector<std::shared_ptr<DLPDFBezierLayer>>& out)
{
    if (auto path = std::dynamic_pointer_cast<DLPDFBezierLayer>(layer)) {
        out.push_back(path);
    } else if (auto group = std::dynamic_pointer_cast<DLPDFGroupLayer>(layer)) {
        for (const auto& child : group->sublayers())
            collectPathLayers(child, out);
    }
}

inline std::vector<std::shared_ptr<DLPDFBezierLayer>> pathLayers(const std::shared_ptr<DLPDFLayer>& root)
{
    std::vector<std::shared_ptr<DLPDFBezierLayer>> out;
    collectPathLayers(root, out);
    return out;
}

inline std::shared_ptr<DLPDFGroupLayer> groupAt(const std::shared_ptr<DLPDFGroupLayer>& group, size_t index)
{
    if (!group || index >= group->sublayers().size())
        return nullptr;
    return std::dynamic_pointer_cast<DLPDFGroupLayer>(group->sublayers()[index]);
}

} // namespace pdfcontenttest
