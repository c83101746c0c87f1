#pragma once
// A parsed PDF file, read-only: its version, information dictionary,
// permissions, pages with their boxes, rotation and dictionaries, and any
// object reached from them (PDFObject.h), with the data of streams. Written
// over qpdf, whose headers only PDFObject.cpp sees.
//
// Not thread-safe: one document and the objects read from it are used on one
// thread at a time (qpdf resolves objects lazily and caches them).

#include "platform/AffineTransform.h"
#include "platform/Geometry.h"
#include "platform/PDFObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// The boxes of a page. Values are the platform's box codes.
enum class PDFBox { Media = 0, Crop = 1, Bleed = 2, Trim = 3, Art = 4 };

class PDFPage {
public:
    PDFPage() = default;
    bool isValid() const { return bool(m_state); }

    // One-based.
    int number() const { return m_number; }
    // The box in user space, standardised. Boxes are inherited from the
    // page tree; the crop box defaults to the media box and is clipped to
    // it; the bleed, trim and art boxes default to the crop box and are
    // clipped to the media box. A media box that is missing or has no area
    // is US Letter (0, 0, 612, 792).
    Rect boxRect(PDFBox box) const;
    // 0, 90, 180 or 270 (inherited; other angles read as 0).
    int rotation() const;
    PDFObject dictionary() const;
    // The page's resources, inherited from the page tree when the page has
    // none of its own; none when neither has a dictionary.
    PDFObject resources() const;
    // The content streams in drawing order (one, or the elements of a
    // /Contents array that are streams).
    std::vector<PDFObject> contentStreams() const;
    // The transform that draws the box into `rect`: the page's rotation is
    // applied (turning the page clockwise), the rotated box is scaled down
    // to fit (never up) when `preserveAspectRatio`, else not scaled, and
    // centred in the rectangle.
    AffineTransform drawingTransform(PDFBox box, const Rect& rect, int rotation, bool preserveAspectRatio) const;

private:
    friend class PDFDocument;
    std::shared_ptr<PDFDocumentState> m_state;
    PDFObject m_page;
    int m_number = 0;
};

class PDFDocument {
public:
    // The parsed document, or null when the bytes are not a PDF file qpdf can
    // open (damaged past recovery, or encrypted and the password does not
    // open it). Warnings of recovered damage are suppressed.
    static std::shared_ptr<PDFDocument> fromData(const QByteArray& data, const QByteArray& password = {});
    ~PDFDocument();
    PDFDocument(const PDFDocument&) = delete;
    PDFDocument& operator=(const PDFDocument&) = delete;

    // The file's version as qpdf reads it from the header; 0.0 when that
    // does not read.
    int majorVersion() const { return m_major; }
    int minorVersion() const { return m_minor; }

    // The trailer's /Info dictionary (none when absent).
    PDFObject info() const;
    bool allowsCopying() const;
    bool allowsPrinting() const;
    bool isEncrypted() const;
    // A document that opened is readable; an encrypted one opened with a
    // password, or with the empty user password.
    bool isUnlocked() const { return true; }
    // Opens the same bytes again with the password; true when that worked
    // (the document then reads through it) or the document is not encrypted.
    bool unlock(const QByteArray& password);

    int pageCount() const;
    // One-based; an invalid page outside 1…pageCount, and for an entry of
    // the page tree that is no dictionary (a missing object reads as null).
    PDFPage page(int number) const;

    void setDecodeLimits(const PDFDecodeLimits& limits);
    const PDFDecodeLimits& decodeLimits() const;
    // Bytes decoded from this document's streams so far.
    std::int64_t decodedByteCount() const;

    // A PDF date ("D:YYYYMMDDHHmmSSOHH'mm'", the parts after the year
    // optional); an invalid date when the text is not one.
    static QDateTime dateFromString(const QByteArray& text);

private:
    PDFDocument() = default;
    std::shared_ptr<PDFDocumentState> m_state;
    int m_major = 0;
    int m_minor = 0;
};

} // namespace platform
