#pragma once
// The qpdf side of a parsed document, shared by the two files that talk to
// qpdf (PDFObject.cpp, PDFContentScanner.cpp). Both are compiled as C++17
// without the precompiled header (see CMakeLists.txt); nothing else may
// include this header.

#include "platform/PDFObject.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// What the document and every object read from it share: the bytes qpdf reads
// from (they must outlive it), the parser, the page list and the decode budget.
struct PDFDocumentState {
    QByteArray bytes;
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFObjectHandle> pages;
    PDFDecodeLimits limits;
    std::int64_t decodedBytes = 0;
    // Warnings qpdf raised while content streams were parsed, summed over
    // every scan; the scans drain qpdf's own list so it never grows.
    std::int64_t contentWarnings = 0;
};

struct PDFObject::Handle {
    std::shared_ptr<PDFDocumentState> state;
    QPDFObjectHandle object;
};

} // namespace platform
