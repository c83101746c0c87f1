/*
 * Wraps qpdf handles as PDFObject values and turns exceptions met while reading into neutral
 * answers. Each handle carries the document state beside the qpdf object, which keeps the QPDF and
 * its bytes alive while an object is in use. Stream data pass through a bounded pipeline that
 * charges them to the stream's and the document's limits; inline images and filter chains ending
 * in an image filter are first rebuilt as simpler streams and then take the same road. JPEG and
 * JPEG 2000 images come out still encoded, and the functions at the end read JPEG headers and
 * samples.
 */
#include "platform/PDFObject.h"

#include "platform/PDFInternal.h"
#include "platform/PDFQpdf.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_DCT.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace platform {

namespace {

// Codes without a case here, such as the operator and inline-image tokens of a content stream,
// come out as Other; an uninitialized handle counts as no object at all.
PDFObject::Type typeOf(QPDFObjectHandle object)
{
    switch (object.getTypeCode()) {
    case ::ot_null:
        return PDFObject::Type::Null;
    case ::ot_boolean:
        return PDFObject::Type::Boolean;
    case ::ot_integer:
        return PDFObject::Type::Integer;
    case ::ot_real:
        return PDFObject::Type::Real;
    case ::ot_string:
        return PDFObject::Type::String;
    case ::ot_name:
        return PDFObject::Type::Name;
    case ::ot_array:
        return PDFObject::Type::Array;
    case ::ot_dictionary:
        return PDFObject::Type::Dictionary;
    case ::ot_stream:
        return PDFObject::Type::Stream;
    case ::ot_uninitialized:
        return PDFObject::Type::None;
    default:
        return PDFObject::Type::Other;
    }
}

QByteArray bytesOf(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::string keyOf(const QByteArray& key)
{
    return "/" + key.toStdString();
}

// Stops the decoding of one stream at the first bound it passes; qpdf catches
// the exception thrown through its filters and reports the stream as failed.
class BoundedPipeline final : public Pipeline {
public:
    struct Stop : std::exception {
        const char* what() const noexcept override { return "stream data past its bound"; }
    };

    BoundedPipeline(PDFDocumentState& state, std::int64_t storedBytes)
        : Pipeline("bounded decode", nullptr), m_state(state), m_storedBytes(storedBytes)
    {
    }

    void write(unsigned char const* data, size_t length) override
    {
        // Once a bound is passed the verdict stands: a filter that writes again is stopped before
        // anything more is counted.
        if (m_status != PDFStreamData::Status::Loaded)
            throw Stop();
        const PDFDecodeLimits& limits = m_state.limits;
        const std::int64_t count = std::int64_t(length);
        const std::int64_t total = std::int64_t(m_data.size()) + count;
        // Counted before the checks, so the chunk that passes a bound is charged to the document
        // too.
        m_state.decodedBytes += count;
        // The first bound passed in this order gives the status. The ratio matters only above the
        // allowance: with 50 stored bytes, a ratio of 100 and an allowance of 1000, output may
        // reach 5000 bytes. An empty stored stream counts as one byte.
        if (total > limits.maximumStreamBytes)
            m_status = PDFStreamData::Status::OverStreamLimit;
        else if (m_state.decodedBytes > limits.maximumDocumentBytes)
            m_status = PDFStreamData::Status::OverDocumentLimit;
        else if (total > limits.inflationAllowanceBytes
                 && double(total) > limits.maximumInflationRatio * double(std::max<std::int64_t>(m_storedBytes, 1)))
            m_status = PDFStreamData::Status::OverInflationLimit;
        if (m_status != PDFStreamData::Status::Loaded) {
            // The partial output is dropped, so takeData() gives nothing after a passed bound.
            m_data.clear();
            throw Stop();
        }
        // Qt's append grows a large array by little more than it needs, so
        // appending a stream's chunks would copy it over and over: grow by doubling.
        if (total > m_data.capacity())
            m_data.reserve(qsizetype(std::max<std::int64_t>(total, 2 * std::int64_t(m_data.capacity()))));
        m_data.append(reinterpret_cast<const char*>(data), qsizetype(length));
    }
    void finish() override {}

    PDFStreamData::Status status() const { return m_status; }
    QByteArray takeData() { return std::move(m_data); }

private:
    PDFDocumentState& m_state;
    std::int64_t m_storedBytes;
    QByteArray m_data;
    PDFStreamData::Status m_status = PDFStreamData::Status::Loaded;
};

// The filter names of a stream dictionary; an empty list for none, and a
// list holding "" for a /Filter that is neither a name nor an array of names.
std::vector<std::string> filtersOf(QPDFObjectHandle dictionary)
{
    std::vector<std::string> names;
    QPDFObjectHandle filter = dictionary.getKey("/Filter");
    if (filter.isName()) {
        names.push_back(filter.getName());
    } else if (filter.isArray()) {
        // An element that is no name keeps its place as "", so the list stays as long as the
        // /Filter array; streamData relies on that length when it matches parameters to filters.
        for (QPDFObjectHandle item : filter.getArrayAsVector())
            names.push_back(item.isName() ? item.getName() : std::string());
    } else if (!filter.isNull()) {
        names.emplace_back();
    }
    return names;
}

// Reads with qpdf throw on damage found while resolving; every reader here
// turns that into its neutral answer.
template <class F, class R>
R guarded(F&& f, R fallback)
{
    // R is deduced from the fallback, so the fallback must have the full result type: a plain 0
    // instead of std::int64_t(0) would narrow the result to int.
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

} // namespace

// ---- PDFObject --------------------------------------------------------------

PDFObject::PDFObject() = default;
PDFObject::~PDFObject() = default;
PDFObject::PDFObject(const PDFObject&) = default;
PDFObject& PDFObject::operator=(const PDFObject&) = default;
PDFObject::PDFObject(PDFObject&&) noexcept = default;
PDFObject& PDFObject::operator=(PDFObject&&) noexcept = default;
PDFObject::PDFObject(std::shared_ptr<Handle> handle) : m_handle(std::move(handle)) {}

PDFObject::Type PDFObject::type() const
{
    // No handle gives None and a failed resolution gives Null, so the two stay apart. The value
    // readers below start with this call; a type other than None proves that there is a handle to
    // dereference.
    if (!m_handle)
        return Type::None;
    return guarded([&] { return typeOf(m_handle->object); }, Type::Null);
}

bool PDFObject::boolValue() const
{
    return type() == Type::Boolean && guarded([&] { return m_handle->object.getBoolValue(); }, false);
}

std::int64_t PDFObject::integerValue() const
{
    if (type() != Type::Integer)
        return 0;
    return guarded([&] { return std::int64_t(m_handle->object.getIntValue()); }, std::int64_t(0));
}

double PDFObject::numberValue() const
{
    // Integers count as well as reals, so 612 and 612.0 read alike; integerValue gives 0 for a
    // real.
    const Type t = type();
    if (t != Type::Integer && t != Type::Real)
        return 0;
    return guarded([&] { return m_handle->object.getNumericValue(); }, 0.0);
}

QByteArray PDFObject::stringBytes() const
{
    if (type() != Type::String)
        return {};
    return guarded([&] { return bytesOf(m_handle->object.getStringValue()); }, QByteArray());
}

QByteArray PDFObject::name() const
{
    if (type() != Type::Name)
        return {};
    return guarded(
        [&] {
            QByteArray n = bytesOf(m_handle->object.getName());
            return n.startsWith('/') ? n.mid(1) : n;
        },
        QByteArray());
}

int PDFObject::count() const
{
    if (type() != Type::Array)
        return 0;
    return guarded([&] { return std::max(0, m_handle->object.getArrayNItems()); }, 0);
}

// An index past the end gives no object, while a null element gives an object of type Null, so the
// other elements keep their positions.
PDFObject PDFObject::at(int index) const
{
    if (type() != Type::Array || index < 0)
        return {};
    return guarded(
        [&] {
            if (index >= m_handle->object.getArrayNItems())
                return PDFObject();
            return PDFObject(std::make_shared<Handle>(Handle{m_handle->state, m_handle->object.getArrayItem(index)}));
        },
        PDFObject());
}

std::vector<std::pair<QByteArray, PDFObject>> PDFObject::entries() const
{
    std::vector<std::pair<QByteArray, PDFObject>> out;
    const Type t = type();
    if (t != Type::Dictionary && t != Type::Stream)
        return out;
    // One handler surrounds the whole loop, so damage at one entry empties the list: the caller
    // gets the complete list or none of it.
    try {
        QPDFObjectHandle dictionary = t == Type::Stream ? m_handle->object.getDict() : m_handle->object;
        for (auto& [key, value] : dictionary.getDictAsMap()) {
            // qpdf lists keys whose value is null as present; PDF treats them as absent.
            if (value.isNull())
                continue;
            QByteArray k = bytesOf(key);
            out.emplace_back(k.startsWith('/') ? k.mid(1) : k,
                             PDFObject(std::make_shared<Handle>(Handle{m_handle->state, value})));
        }
    } catch (...) {
        out.clear();
    }
    return out;
}

// For a stream this looks in its dictionary, so callers need not fetch that first. An entry
// holding null reads as missing, in line with entries().
PDFObject PDFObject::value(const QByteArray& key) const
{
    const Type t = type();
    if (t != Type::Dictionary && t != Type::Stream)
        return {};
    return guarded(
        [&] {
            QPDFObjectHandle dictionary = t == Type::Stream ? m_handle->object.getDict() : m_handle->object;
            const std::string k = keyOf(key);
            if (!dictionary.hasKey(k))
                return PDFObject();
            QPDFObjectHandle v = dictionary.getKey(k);
            if (v.isNull())
                return PDFObject();
            return PDFObject(std::make_shared<Handle>(Handle{m_handle->state, v}));
        },
        PDFObject());
}

PDFObject PDFObject::streamDictionary() const
{
    if (type() != Type::Stream)
        return {};
    return guarded([&] { return PDFObject(std::make_shared<Handle>(Handle{m_handle->state, m_handle->object.getDict()})); },
                   PDFObject());
}

// Packs the object and generation numbers into 32 bits each: object 12, generation 0 gives 12 *
// 2^32 = 51539607552. Direct objects have no number and share 0, so 0 cannot tell two objects
// apart.
std::uint64_t PDFObject::identity() const
{
    if (!m_handle)
        return 0;
    return guarded(
        [&] {
            if (!m_handle->object.isIndirect())
                return std::uint64_t(0);
            QPDFObjGen og = m_handle->object.getObjGen();
            return (std::uint64_t(std::uint32_t(og.getObj())) << 32) | std::uint32_t(og.getGen());
        },
        std::uint64_t(0));
}

PDFStreamData PDFObject::streamData() const
{
    PDFStreamData result;
    if (type() != Type::Stream)
        return result;
    PDFDocumentState& state = *m_handle->state;
    // Copied before any work, so the result shows the limits that held for this read even when it
    // fails.
    result.limits = state.limits;
    try {
        QPDFObjectHandle stream = m_handle->object;
        const std::vector<std::string> filters = filtersOf(stream.getDict());
        // The stored size is the base of the inflation ratio, so the raw bytes are fetched even
        // when qpdf then pipes the stream afresh.
        std::shared_ptr<Buffer> stored = stream.getRawStreamData();
        const std::int64_t storedBytes = stored ? std::int64_t(stored->getSize()) : 0;
        const bool endsEncoded =
            !filters.empty() && (filters.back() == "/DCTDecode" || filters.back() == "/JPXDecode");
        if (endsEncoded && filters.size() > 1) {
            // A chain such as [/FlateDecode /DCTDecode]: the filters before
            // the image's own are decoded as any stream's (a stream of the
            // same document holding the bytes under the shorter chain); the
            // image stays encoded for the image reader.
            QPDFObjectHandle dictionary = stream.getDict();
            // A fresh array is needed because qpdf handles share the object behind them: erasing
            // from the stream's own /Filter would alter the loaded document.
            QPDFObjectHandle chain = QPDFObjectHandle::newArray();
            for (QPDFObjectHandle item : dictionary.getKey("/Filter").getArrayAsVector())
                chain.appendItem(item);
            chain.eraseItem(chain.getArrayNItems() - 1);
            std::string bytes;
            if (storedBytes > 0)
                bytes.assign(reinterpret_cast<const char*>(stored->getBuffer()), size_t(storedBytes));
            stored.reset();
            QPDFObjectHandle copy = QPDFObjectHandle::newStream(stream.getOwningQPDF(), bytes);
            copy.getDict().replaceKey("/Filter", chain);
            QPDFObjectHandle parameters = dictionary.getKey("/DecodeParms");
            if (parameters.isArray()) {
                // Parameters pair with filters by position, so the last one belongs to the dropped
                // filter: two filters with [p0 p1] keep [p0]. A shorter array has no entry for
                // that filter and stays whole.
                QPDFObjectHandle kept = QPDFObjectHandle::newArray();
                for (QPDFObjectHandle item : parameters.getArrayAsVector())
                    kept.appendItem(item);
                if (kept.getArrayNItems() >= int(filters.size()))
                    kept.eraseItem(kept.getArrayNItems() - 1);
                copy.getDict().replaceKey("/DecodeParms", kept);
            }
            // The copy has one filter fewer, so the recursion must end. The limits and the byte
            // count are applied in there, to the output of the shortened chain.
            result = PDFObject(std::make_shared<Handle>(Handle{m_handle->state, copy})).streamData();
            if (result.isLoaded())
                result.format =
                    filters.back() == "/DCTDecode" ? PDFStreamData::Format::JPEG : PDFStreamData::Format::JPEG2000;
            return result;
        }
        if (filters.size() == 1 && (filters[0] == "/DCTDecode" || filters[0] == "/JPXDecode")) {
            // Encoded images stay encoded: the image reader decodes them.
            result.format = filters[0] == "/DCTDecode" ? PDFStreamData::Format::JPEG : PDFStreamData::Format::JPEG2000;
            // Undecoded bytes go through the pipeline too, so they are held to the limits and
            // counted. No qpdf code stands between here, so Stop is caught on the spot; the outer
            // handler would turn the exact status into Failed.
            BoundedPipeline pipeline(state, storedBytes);
            try {
                if (storedBytes > 0)
                    pipeline.write(stored->getBuffer(), size_t(storedBytes));
            } catch (const BoundedPipeline::Stop&) {
            }
            result.status = pipeline.status();
            if (result.isLoaded())
                result.data = pipeline.takeData();
            return result;
        }
        stored.reset();
        BoundedPipeline pipeline(state, storedBytes);
        bool filtered = false;
        // At the specialized level qpdf undoes its lossless filters but not DCT. The last two
        // arguments silence warnings and say that no retry follows. If a filter is beyond qpdf,
        // `filtered` stays false and the bytes come through still encoded, which the check below
        // counts as failure.
        const bool ok = stream.pipeStreamData(&pipeline, &filtered, 0, qpdf_dl_specialized, true, false);
        result.status = pipeline.status();
        // A passed bound makes the piping fail as well, so Failed is set only while the pipeline
        // itself reports no bound.
        if (result.status == PDFStreamData::Status::Loaded && (!ok || (!filters.empty() && !filtered))) {
            result.status = PDFStreamData::Status::Failed;
            // A filter that stopped at damage has passed on what it decoded before it.
            if (!ok)
                result.dataBeforeDamage = pipeline.takeData();
        }
        if (result.isLoaded())
            result.data = pipeline.takeData();
    } catch (...) {
        result.status = PDFStreamData::Status::Failed;
        result.data.clear();
    }
    return result;
}

namespace {

// The full filter name of an inline image's abbreviation.
QPDFObjectHandle fullFilterName(QPDFObjectHandle name)
{
    static const std::pair<const char*, const char*> names[] = {
        {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"}, {"/LZW", "/LZWDecode"},
        {"/Fl", "/FlateDecode"},     {"/RL", "/RunLengthDecode"}, {"/CCF", "/CCITTFaxDecode"},
        {"/DCT", "/DCTDecode"},
    };
    // Names outside the table, full ones included, pass through unchanged, as does the null of an
    // image without a filter.
    if (!name.isName())
        return name;
    for (const auto& [abbreviation, full] : names) {
        if (name.getName() == abbreviation)
            return QPDFObjectHandle::newName(full);
    }
    return name;
}

} // namespace

// Rebuilds the image as an ordinary stream, because qpdf's decoding looks for /Filter and
// /DecodeParms, and lets streamData do the rest. Only those two entries are set; the image's other
// keys stay in the dictionary the scanner made.
PDFStreamData PDFObject::inlineImageData() const
{
    PDFStreamData result;
    if (type() != Type::Stream)
        return result;
    result.limits = m_handle->state->limits;
    try {
        QPDFObjectHandle stream = m_handle->object;
        QPDFObjectHandle dictionary = stream.getDict();
        QPDFObjectHandle filter = dictionary.getKey("/F");
        if (filter.isArray()) {
            // Built anew, so the dictionary the caller holds keeps its names as written.
            QPDFObjectHandle names = QPDFObjectHandle::newArray();
            for (QPDFObjectHandle item : filter.getArrayAsVector())
                names.appendItem(fullFilterName(item));
            filter = names;
        } else {
            filter = fullFilterName(filter);
        }
        std::shared_ptr<Buffer> stored = stream.getRawStreamData();
        std::string bytes;
        if (stored && stored->getSize() > 0)
            bytes.assign(reinterpret_cast<const char*>(stored->getBuffer()), stored->getSize());
        stored.reset();
        // A stream of the same document holding the bytes under the full keys.
        QPDFObjectHandle copy = QPDFObjectHandle::newStream(stream.getOwningQPDF(), bytes);
        if (!filter.isNull())
            copy.getDict().replaceKey("/Filter", filter);
        QPDFObjectHandle parameters = dictionary.getKey("/DP");
        if (!parameters.isNull())
            copy.getDict().replaceKey("/DecodeParms", parameters);
        return PDFObject(std::make_shared<Handle>(Handle{m_handle->state, copy})).streamData();
    } catch (...) {
        result.status = PDFStreamData::Status::Failed;
    }
    return result;
}

// ---- PDFInternal --------------------------------------------------------------

std::shared_ptr<PDFDocumentState> PDFInternal::open(const QByteArray& data, const QByteArray& password,
                                                    QByteArray* version)
{
    auto state = std::make_shared<PDFDocumentState>();
    // qpdf reads from this memory without copying it and resolves objects later, so the bytes must
    // stay unchanged in the state for as long as the QPDF lives.
    state->bytes = data;
    try {
        state->pdf = std::make_unique<QPDF>();
        state->pdf->setSuppressWarnings(true);
        const std::string pw = password.toStdString();
        state->pdf->processMemoryFile("PDF data", state->bytes.constData(), size_t(state->bytes.size()),
                                      password.isEmpty() ? nullptr : pw.c_str());
        // Listing the pages here makes a file whose page tree cannot be walked fail to open, and
        // turns later lookups into plain indexing. The version is written last, so a failure
        // leaves the caller's string untouched.
        state->pages = state->pdf->getAllPages();
        *version = bytesOf(state->pdf->getPDFVersion());
    } catch (...) {
        return nullptr;
    }
    return state;
}

const QByteArray& PDFInternal::bytes(const PDFDocumentState& state)
{
    return state.bytes;
}

int PDFInternal::pageCount(const PDFDocumentState& state)
{
    // Clamped so that a size beyond int cannot turn negative; page() checks its index against the
    // same number.
    return int(std::min<size_t>(state.pages.size(), size_t(std::numeric_limits<int>::max())));
}

PDFObject PDFInternal::page(const std::shared_ptr<PDFDocumentState>& state, int index)
{
    if (index < 0 || index >= pageCount(*state))
        return {};
    return PDFObject(std::make_shared<PDFObject::Handle>(PDFObject::Handle{state, state->pages[size_t(index)]}));
}

PDFObject PDFInternal::inheritedAttribute(const PDFObject& page, const char* key)
{
    if (!page.m_handle)
        return {};
    return guarded(
        [&] {
            QPDFPageObjectHelper helper(page.m_handle->object);
            // qpdf climbs the /Parent links for attributes a page may inherit. The false tells it
            // to hand back a shared value as it is; true would first copy it into the page and so
            // change the loaded document.
            QPDFObjectHandle value = helper.getAttribute(key, false);
            if (!value.isInitialized() || value.isNull())
                return PDFObject();
            return PDFObject(std::make_shared<PDFObject::Handle>(PDFObject::Handle{page.m_handle->state, value}));
        },
        PDFObject());
}

PDFObject PDFInternal::info(const std::shared_ptr<PDFDocumentState>& state)
{
    return guarded(
        [&] {
            QPDFObjectHandle info = state->pdf->getTrailer().getKey("/Info");
            if (!info.isDictionary())
                return PDFObject();
            return PDFObject(std::make_shared<PDFObject::Handle>(PDFObject::Handle{state, info}));
        },
        PDFObject());
}

bool PDFInternal::allowsCopying(const PDFDocumentState& state)
{
    // If qpdf throws, both permission readers answer no.
    return guarded([&] { return state.pdf->allowExtractAll(); }, false);
}

bool PDFInternal::allowsPrinting(const PDFDocumentState& state)
{
    // Low-resolution printing is enough for a yes, so a file that forbids only high quality counts
    // as printable.
    return guarded([&] { return state.pdf->allowPrintLowRes(); }, false);
}

bool PDFInternal::isEncrypted(const PDFDocumentState& state)
{
    return guarded([&] { return state.pdf->isEncrypted(); }, false);
}

PDFDecodeLimits& PDFInternal::limits(PDFDocumentState& state)
{
    // Handed out by reference: PDFDocument assigns through it, and the pipeline reads the same
    // fields at each write.
    return state.limits;
}

std::int64_t& PDFInternal::decodedBytes(PDFDocumentState& state)
{
    return state.decodedBytes;
}

// ---- JPEG samples -------------------------------------------------------------

namespace {

// The frame header (a start-of-frame marker) of a JPEG file: its height,
// width and components. None when the markers end before one.
struct JPEGFrame {
    int width = 0, height = 0, components = 0;
};
std::optional<JPEGFrame> jpegFrame(const QByteArray& jpeg)
{
    // The cast matters because a plain char may be signed: 0xFF would then read as -1, the value
    // that marks a position past the end.
    const auto byte = [&](qsizetype i) { return i < jpeg.size() ? int(std::uint8_t(jpeg[i])) : -1; };
    if (byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    qsizetype at = 2;
    while (at + 3 < jpeg.size()) {
        if (byte(at) != 0xFF)
            return std::nullopt;
        const int marker = byte(at + 1);
        if (marker == 0xFF) { // fill byte
            // Steps a single byte, so the second 0xFF is tried as the start of the marker: FF FF
            // C0 is read as FF C0.
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, start of scan
            return std::nullopt;
        const int length = (byte(at + 2) << 8) | byte(at + 3);
        // The three codes left out lie in the same range but introduce tables or are reserved, so
        // they describe no frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Eight bytes cover the length field (2), precision (1), height (2), width (2) and
            // component count (1); the count sits at offset 9 from the marker.
            if (at + 9 >= jpeg.size() || length < 8)
                return std::nullopt;
            // The file stores height before width, the reverse of the struct. Height bytes 01 2C
            // give 1 * 256 + 44 = 300.
            return JPEGFrame{(byte(at + 7) << 8) | byte(at + 8), (byte(at + 5) << 8) | byte(at + 6), byte(at + 9)};
        }
        if (length < 2)
            return std::nullopt;
        // The length counts its own two bytes but not the marker's, so a length of 16 moves on by
        // 18.
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

// Reads the header only and decodes nothing; 0 means that no frame header was found.
int jpegComponentCount(const QByteArray& jpeg)
{
    const std::optional<JPEGFrame> frame = jpegFrame(jpeg);
    return frame ? frame->components : 0;
}

std::optional<JPEGSamples> decodeJPEGSamples(const QByteArray& jpeg, std::int64_t maximumPixels)
{
    // The header is judged before any decoding, so an image above the pixel limit costs no sample
    // memory. The product is formed in 64 bits because 65535 * 65535 does not fit an int.
    const std::optional<JPEGFrame> frame = jpegFrame(jpeg);
    if (!frame || frame->width < 1 || frame->height < 1 || frame->components < 1 || frame->components > 4
        || std::int64_t(frame->width) * frame->height > maximumPixels)
        return std::nullopt;
    try {
        Pl_Buffer out("jpeg samples");
        Pl_DCT decoder("jpeg decode", &out);
        decoder.write(reinterpret_cast<const unsigned char*>(jpeg.constData()), size_t(jpeg.size()));
        // This completes the decompression and finishes `out` as well; a Pl_Buffer hands over its
        // contents only after that.
        decoder.finish();
        std::shared_ptr<Buffer> buffer = out.getBufferSharedPointer();
        // One byte for each component of each pixel: 100 by 50 with 3 components must give 15000.
        // Another size would disagree with the dimensions returned beside the samples, so it is
        // refused.
        const std::int64_t expected = std::int64_t(frame->width) * frame->height * frame->components;
        if (!buffer || std::int64_t(buffer->getSize()) != expected)
            return std::nullopt;
        JPEGSamples samples{frame->width, frame->height, frame->components,
                            QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(expected))};
        return samples;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace platform
