#pragma once
// One object of a parsed PDF file (PDFDocument.h) and the data of streams.
// Written over qpdf; no qpdf type appears here. The header stays within
// C++17, since the one file that includes qpdf's headers is compiled as such.
//
// Files come from anywhere: every read answers a neutral value (none, 0, an
// empty list) for what is missing, damaged or of another type, and never
// throws. Decoding stream data stops at bounds the document sets
// (PDFDecodeLimits), so a small file that inflates to gigabytes costs at
// most the bound.

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

struct PDFDocumentState;
struct PDFInternal;

// The bounds on decoding stream data. A stream stops decoding (and gives no
// data) when its decoded bytes pass `maximumStreamBytes`, when all streams
// decoded from the document together pass `maximumDocumentBytes`, or when,
// past its first `inflationAllowanceBytes`, it has inflated more than
// `maximumInflationRatio` times its stored bytes.
struct PDFDecodeLimits {
    std::int64_t maximumStreamBytes = 256ll * 1024 * 1024;
    std::int64_t maximumDocumentBytes = 2ll * 1024 * 1024 * 1024;
    double maximumInflationRatio = 1000.0;
    std::int64_t inflationAllowanceBytes = 1024 * 1024;
};

// What loading a stream's data gave.
struct PDFStreamData {
    enum class Format {
        Raw,       // decoded bytes
        JPEG,      // the JPEG file of a DCTDecode filter (the filters before it decoded)
        JPEG2000,  // the JPEG 2000 file of a JPXDecode filter (likewise)
    };
    enum class Status {
        Loaded,
        Failed,            // not a stream, damaged data or a filter that cannot be decoded
        OverStreamLimit,   // PDFDecodeLimits::maximumStreamBytes
        OverDocumentLimit, // PDFDecodeLimits::maximumDocumentBytes
        OverInflationLimit // PDFDecodeLimits::maximumInflationRatio
    };
    QByteArray data; // empty unless Loaded
    Format format = Format::Raw;
    Status status = Status::Failed;
    PDFDecodeLimits limits; // the bounds the load ran under
    // Failed at damaged data: the bytes decoded before the damage (content
    // streams keep what they drew up to there).
    QByteArray dataBeforeDamage;

    bool isLoaded() const { return status == Status::Loaded; }
};

// One object of a document: a handle that keeps its document alive. A
// default-constructed handle is "none" (no object at all, as a missing
// dictionary key reads).
class PDFObject {
public:
    enum class Type { None, Null, Boolean, Integer, Real, String, Name, Array, Dictionary, Stream, Other };

    PDFObject();
    ~PDFObject();
    PDFObject(const PDFObject&);
    PDFObject& operator=(const PDFObject&);
    PDFObject(PDFObject&&) noexcept;
    PDFObject& operator=(PDFObject&&) noexcept;

    // Resolves an indirect reference; a reference to a missing or damaged
    // object reads as Null.
    Type type() const;
    bool isNone() const { return type() == Type::None; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isStream() const { return type() == Type::Stream; }
    bool isArray() const { return type() == Type::Array; }

    // Each reads its own type; any other type gives false, 0 or empty.
    bool boolValue() const;
    std::int64_t integerValue() const;
    double numberValue() const;  // integers and reals
    QByteArray stringBytes() const; // the string's bytes, escapes resolved
    QByteArray name() const;     // without the leading "/", #xx escapes resolved

    // Arrays.
    int count() const;
    PDFObject at(int index) const; // none outside the array

    // Dictionaries and the dictionaries of streams. Keys are written without
    // the leading "/", in the parser's (sorted) order.
    std::vector<std::pair<QByteArray, PDFObject>> entries() const;
    PDFObject value(const QByteArray& key) const; // none when absent
    // The stream's dictionary (none for anything else).
    PDFObject streamDictionary() const;

    // The object number and generation of an indirect object, 0 for a
    // direct one: equal identities are one object of the file.
    std::uint64_t identity() const;

    // Loads a stream's data within the document's decode limits. A
    // DCTDecode or JPXDecode filter, alone or last in a chain, gives the
    // encoded image (the filters before it decoded) with its format; any
    // other filter chain is decoded. The bytes count
    // towards the document's total whether or not a bound stopped them.
    PDFStreamData streamData() const;
    // The same for an inline image of a content stream (PDFContentScanner.h),
    // whose filters stand under "F" and "DP" and may be abbreviated ("Fl",
    // "AHx", "DCT"…): its stored bytes decoded through them.
    PDFStreamData inlineImageData() const;

private:
    friend struct PDFInternal;
    friend class PDFContentScanner;
    struct Handle;
    explicit PDFObject(std::shared_ptr<Handle> handle);
    std::shared_ptr<Handle> m_handle;
};

// The samples of a JPEG file as its decoder gives them, without a colour
// conversion or an inversion (four-component files as the CMYK, or YCCK
// turned CMYK, they store): rows top first, `components` bytes a pixel.
// None for data that does not decode, or of more than `maximumPixels`
// pixels by its header.
struct JPEGSamples {
    int width = 0, height = 0, components = 0;
    QByteArray samples;
};
std::optional<JPEGSamples> decodeJPEGSamples(const QByteArray& jpeg, std::int64_t maximumPixels);
// The number of components a JPEG file's frame header names; 0 when it
// names none.
int jpegComponentCount(const QByteArray& jpeg);

} // namespace platform
