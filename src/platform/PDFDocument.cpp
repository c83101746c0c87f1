/*
 * Answers questions about an opened PDF and its pages by asking PDFInternal, and works out page
 * geometry, version numbers and dates itself. Opening bytes yields a shared state, which the
 * document hands to each valid page, so a page goes on working after the document object is gone.
 * In a page without that state, the box, rotation, resources and streams come out empty or zero.
 * The drawing transform builds on the box and the page's own rotation, both read again at every
 * call.
 */
#include "platform/PDFDocument.h"

#include "platform/PDFInternal.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Accepts only four finite numbers and orders the corners, so [612 792 0 0] gives the same
// rectangle as [0 0 612 792]. On false `rect` is left as it was, and boxRect puts its own default
// in place.
bool readRectangle(const PDFObject& array, Rect* rect)
{
    if (array.count() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const PDFObject item = array.at(i);
        const PDFObject::Type type = item.type();
        if (type != PDFObject::Type::Integer && type != PDFObject::Type::Real)
            return false;
        v[i] = item.numberValue();
        if (!std::isfinite(v[i]))
            return false;
    }
    *rect = Rect(std::min(v[0], v[2]), std::min(v[1], v[3]), std::fabs(v[2] - v[0]), std::fabs(v[3] - v[1]));
    return true;
}

} // namespace

// ---- PDFPage ----------------------------------------------------------------

Rect PDFPage::boxRect(PDFBox box) const
{
    const Rect letter(0, 0, 612, 792);
    if (!m_state)
        return Rect();
    Rect media;
    // Keys for inheritedAttribute carry their slash, as they go to qpdf unchanged, while value()
    // adds the slash itself.
    if (!readRectangle(PDFInternal::inheritedAttribute(m_page, "/MediaBox"), &media) || media.isEmpty())
        media = letter;
    if (box == PDFBox::Media)
        return media;
    Rect crop;
    if (!readRectangle(PDFInternal::inheritedAttribute(m_page, "/CropBox"), &crop))
        crop = media;
    crop = crop.intersected(media);
    if (crop.isNull())
        crop = media;
    if (box == PDFBox::Crop)
        return crop;
    // These three are looked up in the page's own dictionary alone, not in the page tree.
    const char* key = box == PDFBox::Bleed ? "BleedBox" : box == PDFBox::Trim ? "TrimBox" : "ArtBox";
    Rect other;
    if (!readRectangle(m_page.value(key), &other))
        return crop;
    other = other.intersected(media);
    return other.isNull() ? crop : other;
}

int PDFPage::rotation() const
{
    if (!m_state)
        return 0;
    const PDFObject rotate = PDFInternal::inheritedAttribute(m_page, "/Rotate");
    if (rotate.type() != PDFObject::Type::Integer)
        return 0;
    // The remainder keeps the sign of the number, so -90 is lifted to 270; 450 becomes 90, and 45
    // ends as 0.
    std::int64_t r = rotate.integerValue() % 360;
    if (r < 0)
        r += 360;
    return r % 90 == 0 ? int(r) : 0;
}

PDFObject PDFPage::dictionary() const
{
    return m_page;
}

PDFObject PDFPage::resources() const
{
    if (!m_state)
        return {};
    PDFObject resources = PDFInternal::inheritedAttribute(m_page, "/Resources");
    return resources.isDictionary() ? resources : PDFObject();
}

std::vector<PDFObject> PDFPage::contentStreams() const
{
    std::vector<PDFObject> streams;
    if (!m_state)
        return streams;
    const PDFObject contents = m_page.value("Contents");
    if (contents.isStream()) {
        streams.push_back(contents);
    } else if (contents.isArray()) {
        const int n = contents.count();
        for (int i = 0; i < n; ++i) {
            PDFObject item = contents.at(i);
            if (item.isStream())
                streams.push_back(item);
        }
    }
    return streams;
}

AffineTransform PDFPage::drawingTransform(PDFBox box, const Rect& rect, int rotate, bool preserveAspectRatio) const
{
    const Rect b = boxRect(box);
    int angle = (rotation() + rotate) % 360;
    if (angle < 0)
        angle += 360;
    if (angle % 90 != 0)
        angle = 0;
    double sine = 0, cosine = 1;
    sinCosDegrees(angle, &sine, &cosine);
    // A quarter turn swaps the sides that must fit: a 612 by 792 box turned by 90 is 792 wide, so
    // a rectangle of 396 by 612 gives a scale of 0.5.
    const bool turned = angle == 90 || angle == 270;
    const double w = turned ? b.height() : b.width();
    const double h = turned ? b.width() : b.height();
    double s = 1;
    if (preserveAspectRatio && w > 0 && h > 0)
        s = std::min(1.0, std::min(rect.width() / w, rect.height() / h));
    // Clockwise rotation by the angle, scaled, centring the box in the rectangle.
    AffineTransform t(s * cosine, -s * sine, s * sine, s * cosine, 0, 0);
    // The linear part is fixed by now; the translation is what still separates the mapped centre
    // of the box from the centre of the rectangle.
    t.tx = rect.midX() - (t.a * b.midX() + t.c * b.midY());
    t.ty = rect.midY() - (t.b * b.midX() + t.d * b.midY());
    return t;
}

// ---- PDFDocument --------------------------------------------------------------

std::shared_ptr<PDFDocument> PDFDocument::fromData(const QByteArray& data, const QByteArray& password)
{
    QByteArray version;
    std::shared_ptr<PDFDocumentState> state = PDFInternal::open(data, password, &version);
    if (!state)
        return nullptr;
    std::shared_ptr<PDFDocument> document(new PDFDocument());
    document->m_state = std::move(state);
    const qsizetype dot = version.indexOf('.');
    bool okMajor = false, okMinor = false;
    const int major = version.left(dot).toInt(&okMajor);
    const int minor = dot < 0 ? 0 : version.mid(dot + 1).toInt(&okMinor);
    document->m_major = okMajor && major >= 0 ? major : 0;
    document->m_minor = okMinor && minor >= 0 ? minor : 0;
    return document;
}

PDFDocument::~PDFDocument() = default;

PDFObject PDFDocument::info() const
{
    return PDFInternal::info(m_state);
}

bool PDFDocument::allowsCopying() const
{
    return PDFInternal::allowsCopying(*m_state);
}

bool PDFDocument::allowsPrinting() const
{
    return PDFInternal::allowsPrinting(*m_state);
}

bool PDFDocument::isEncrypted() const
{
    return PDFInternal::isEncrypted(*m_state);
}

bool PDFDocument::unlock(const QByteArray& password)
{
    if (!isEncrypted())
        return true;
    // A second document is built from the kept bytes, so a wrong password leaves this one as it
    // was.
    std::shared_ptr<PDFDocument> reopened = fromData(PDFInternal::bytes(*m_state), password);
    if (!reopened)
        return false;
    // Limits and running count move over before the swap; without that, unlocking would bring back
    // the default limits and start the count afresh. Pages and objects taken earlier keep the
    // former state alive and go on using it.
    PDFInternal::limits(*reopened->m_state) = PDFInternal::limits(*m_state);
    PDFInternal::decodedBytes(*reopened->m_state) = PDFInternal::decodedBytes(*m_state);
    m_state = reopened->m_state;
    return true;
}

int PDFDocument::pageCount() const
{
    return PDFInternal::pageCount(*m_state);
}

PDFPage PDFDocument::page(int number) const
{
    PDFPage page;
    if (number < 1 || number > pageCount())
        return page;
    // A page tree may name an object the file does not hold: no page.
    PDFObject object = PDFInternal::page(m_state, number - 1);
    if (!object.isDictionary())
        return page;
    page.m_state = m_state;
    page.m_page = std::move(object);
    page.m_number = number;
    return page;
}

void PDFDocument::setDecodeLimits(const PDFDecodeLimits& limits)
{
    PDFInternal::limits(*m_state) = limits;
}

const PDFDecodeLimits& PDFDocument::decodeLimits() const
{
    return PDFInternal::limits(*m_state);
}

// Includes the chunk that passed a bound, and images handed on still encoded.
std::int64_t PDFDocument::decodedByteCount() const
{
    return PDFInternal::decodedBytes(*m_state);
}

QDateTime PDFDocument::dateFromString(const QByteArray& text)
{
    // D:YYYY[MM[DD[HH[mm[SS]]]]][Z|(+|-)HH['mm[']]]
    if (!text.startsWith("D:"))
        return {};
    const QByteArray s = text.mid(2);
    qsizetype i = 0;
    // Reads exactly `count` digits at `i` and moves past them, or stores the fallback and leaves
    // `i` in place, so the next check sees the unread character.
    auto digits = [&](int count, int fallback, int* value) {
        if (i + count > s.size() || !std::all_of(s.begin() + i, s.begin() + i + count, [](char c) { return c >= '0' && c <= '9'; })) {
            *value = fallback;
            return false;
        }
        *value = s.mid(i, count).toInt();
        i += count;
        return true;
    };
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    if (!digits(4, 0, &year))
        return {};
    // Each part is read only if the one before it was there: "D:202403" gives 1 March at midnight.
    // A lone digit, as in "D:20243", stays unread and is rejected below because it is no offset
    // sign.
    if (digits(2, 1, &month) && digits(2, 1, &day) && digits(2, 0, &hour) && digits(2, 0, &minute))
        digits(2, 0, &second);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    int offsetSeconds = 0;
    if (i < s.size()) {
        const char sign = s[i];
        if (sign == '+' || sign == '-') {
            ++i;
            int oh = 0, om = 0;
            if (!digits(2, 0, &oh) || oh > 23)
                return {};
            if (i < s.size() && s[i] == '\'')
                ++i;
            if (digits(2, 0, &om) && om > 59)
                return {};
            // For -08'30' this is (8 * 60 + 30) * 60 = 30600, negated to -30600.
            offsetSeconds = (oh * 60 + om) * 60 * (sign == '-' ? -1 : 1);
        } else if (sign != 'Z') {
            return {};
        }
    }
    // A date with Z or without an offset has offset 0 here, so it is taken as UTC.
    return QDateTime(date, time, QTimeZone(offsetSeconds));
}

} // namespace platform
