#pragma once
// What PDFDocument.cpp asks of the file that wraps qpdf (PDFObject.cpp):
// opening a document and reading its parts. Within C++17, as PDFObject.h.

#include "platform/PDFObject.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

namespace platform {

struct PDFInternal {
    // Null when qpdf cannot open the bytes (any exception, a password one too).
    static std::shared_ptr<PDFDocumentState> open(const QByteArray& data, const QByteArray& password,
                                                  QByteArray* version);
    static const QByteArray& bytes(const PDFDocumentState& state);
    static int pageCount(const PDFDocumentState& state);
    // Zero-based; none outside the pages.
    static PDFObject page(const std::shared_ptr<PDFDocumentState>& state, int index);
    // The page's entry, or its nearest ancestor's in the page tree.
    static PDFObject inheritedAttribute(const PDFObject& page, const char* key);
    static PDFObject info(const std::shared_ptr<PDFDocumentState>& state);
    static bool allowsCopying(const PDFDocumentState& state);
    static bool allowsPrinting(const PDFDocumentState& state);
    static bool isEncrypted(const PDFDocumentState& state);
    static PDFDecodeLimits& limits(PDFDocumentState& state);
    static std::int64_t& decodedBytes(PDFDocumentState& state);
};

} // namespace platform
