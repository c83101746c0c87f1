/*
 * Models the colour spaces a PDF can name and turns component values into platform colours. A
 * space is a handle on constant shared data, built by the factory functions and never changed
 * afterwards. The resolver at the end reads bridged names and arrays, calls itself for nested
 * spaces and picks a factory; colorWithComponents then resolves operands or samples against the
 * chosen space. A separation carries the Gray model with a flag, so code that switches on the
 * model has to test for separation first.
 */
#include "import/DLPDFColorSpace.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFImportLog.h"
#include "import/DLPDFStream.h"

#include "platform/DeviceColor.h"
#include "platform/ICCSamples.h"

#include <algorithm>
#include <cmath>

// Held through a pointer to const, so copies of a space can share it. Fields that do not apply to
// a kind of space keep their defaults.
struct DLPDFColorSpace::Data {
    Model model = Model::Unknown;
    // Stays 0 for pattern spaces, which is why they can be neither the base of an indexed space
    // nor given components.
    int components = 0;
    std::optional<DLPDFColorSpace> base;   // indexed and pattern spaces; a separation's target
    QByteArray table;                      // indexed
    // Empty when the tint transform gave no palette; the tint is then drawn as grey ink.
    std::optional<platform::Gradient> tintPalette; // separation
    QString separationName;
    QByteArray iccProfile;
    bool separation = false;
    // Selects the calibrated colour constructors in place of the device ones for Gray and RGB.
    bool generic = false;
};

namespace {

// NaN and both infinities become 0, so an infinite component ends at the low end and not at 1.
double pdfFiniteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// Non-finite values are replaced before clamping, because std::clamp would hand a NaN straight
// through.
double pdfUnitInterval(double v)
{
    return std::clamp(pdfFiniteOrZero(v), 0.0, 1.0);
}

// A failed conversion falls back to black and keeps the alpha, so the caller still gets a usable
// colour.
platform::Color pdfColorFromRGBA(const std::optional<platform::RGBA>& rgba, double alpha)
{
    return rgba ? platform::Color::colorWithSRGBRed(rgba->red, rgba->green, rgba->blue, alpha)
                : platform::Color::colorWithSRGBRed(0, 0, 0, alpha);
}

} // namespace

// Built on first use and then shared; C++ makes the initialisation of a local static happen once
// even with several threads.
DLPDFColorSpace DLPDFColorSpace::deviceGray()
{
    static const DLPDFColorSpace space(std::make_shared<const Data>(Data{Model::Gray, 1}));
    return space;
}

DLPDFColorSpace DLPDFColorSpace::deviceRGB()
{
    static const DLPDFColorSpace space(std::make_shared<const Data>(Data{Model::RGB, 3}));
    return space;
}

DLPDFColorSpace DLPDFColorSpace::deviceCMYK()
{
    static const DLPDFColorSpace space(std::make_shared<const Data>(Data{Model::CMYK, 4}));
    return space;
}

DLPDFColorSpace DLPDFColorSpace::lab()
{
    static const DLPDFColorSpace space(std::make_shared<const Data>(Data{Model::Lab, 3}));
    return space;
}

// The channel count alone picks the model, and counts other than 1, 3 and 4 give none. The profile
// is kept for iccProfile(); colorWithComponents resolves such a space like the device space of the
// same model.
std::optional<DLPDFColorSpace> DLPDFColorSpace::iccBased(int components, const QByteArray& profile)
{
    Data data;
    data.components = components;
    data.iccProfile = profile;
    switch (components) {
    case 1: data.model = Model::Gray; break;
    case 3: data.model = Model::RGB; break;
    case 4: data.model = Model::CMYK; break;
    default: return std::nullopt;
    }
    return DLPDFColorSpace(std::make_shared<const Data>(std::move(data)));
}

// Covers 1 to 32 colourants; a count of 0, as from a missing name list, gives none.
std::optional<DLPDFColorSpace> DLPDFColorSpace::deviceN(int components)
{
    if (components < 1 || components > 32)
        return std::nullopt;
    Data data;
    data.model = Model::DeviceN;
    data.components = components;
    return DLPDFColorSpace(std::make_shared<const Data>(std::move(data)));
}

// The base is optional: without one the space still says that a pattern is meant.
DLPDFColorSpace DLPDFColorSpace::patternWithBase(const std::optional<DLPDFColorSpace>& base)
{
    Data data;
    data.model = Model::Pattern;
    data.base = base;
    return DLPDFColorSpace(std::make_shared<const Data>(std::move(data)));
}

// One tint component is stored under the Gray model, while the target space goes into base. The
// palette, when given, is expected to hold the colours for tints from 0 to 1.
DLPDFColorSpace DLPDFColorSpace::separation(const DLPDFColorSpace& target,
                                            const std::optional<platform::Gradient>& tintPalette, const QString& name)
{
    Data data;
    data.separation = true;
    data.model = Model::Gray;
    data.components = 1;
    data.base = target;
    data.tintPalette = tintPalette;
    data.separationName = name;
    return DLPDFColorSpace(std::make_shared<const Data>(std::move(data)));
}

// Differs from deviceGray() by the generic flag, which leads colorWithComponents to calibrated
// white.
DLPDFColorSpace DLPDFColorSpace::genericGray()
{
    static const DLPDFColorSpace space = [] {
        Data data;
        data.model = Model::Gray;
        data.components = 1;
        data.generic = true;
        return DLPDFColorSpace(std::make_shared<const Data>(std::move(data)));
    }();
    return space;
}

DLPDFColorSpace DLPDFColorSpace::genericRGB()
{
    static const DLPDFColorSpace space = [] {
        Data data;
        data.model = Model::RGB;
        data.components = 3;
        data.generic = true;
        return DLPDFColorSpace(std::make_shared<const Data>(std::move(data)));
    }();
    return space;
}

// Makes an indexed space whose entries are read in this space. An empty table, a separation base,
// an indexed base or a table too short for the count gives none. Four colours over RGB need 12
// bytes; a table of 14 is cut to 12, so the entry count can later be found by dividing the size by
// the stride.
std::optional<DLPDFColorSpace> DLPDFColorSpace::indexedWithCount(int count, const QByteArray& lookup) const
{
    if (lookup.isEmpty())
        return std::nullopt;
    if (isSeparation()) {
        DLPDFLogImportError(QStringLiteral("Cannot create Indexed Color Space from Separation Color Space."));
        return std::nullopt;
    }
    const int n = numberOfComponents();
    // Requiring at least one component and one entry keeps the later division by the stride and
    // the index limit valid. Widening count before multiplying matches the type of size().
    if (count < 1 || count > 256 || n < 1 || m_data->model == Model::Indexed
        || lookup.size() < qsizetype(count) * n)
        return std::nullopt;
    Data data;
    data.model = Model::Indexed;
    data.components = 1;
    data.base = *this;
    data.table = lookup.left(qsizetype(count) * n);
    return DLPDFColorSpace(std::make_shared<const Data>(std::move(data)));
}

DLPDFColorSpace::Model DLPDFColorSpace::model() const
{
    return m_data->model;
}

int DLPDFColorSpace::numberOfComponents() const
{
    return m_data->components;
}

bool DLPDFColorSpace::isSeparation() const
{
    return m_data->separation && m_data->base.has_value();
}

bool DLPDFColorSpace::isGeneric() const
{
    return m_data->generic;
}

std::optional<DLPDFColorSpace> DLPDFColorSpace::separationTargetColorSpace() const
{
    return isSeparation() ? m_data->base : std::nullopt;
}

std::optional<platform::Gradient> DLPDFColorSpace::separationTintPalette() const
{
    return m_data->tintPalette;
}

QString DLPDFColorSpace::separationName() const
{
    return m_data->separationName;
}

const QByteArray& DLPDFColorSpace::iccProfile() const
{
    return m_data->iccProfile;
}

const QByteArray& DLPDFColorSpace::indexedTable() const
{
    return m_data->table;
}

std::optional<DLPDFColorSpace> DLPDFColorSpace::baseColorSpace() const
{
    return m_data->base;
}

// Takes one value per component, optionally followed by alpha: for RGB both {1, 0, 0} and {1, 0,
// 0, 0.5} are accepted, the first with alpha 1. Another number of values gives none, as do pattern
// and unknown spaces. The components passed on with the colour are made finite but not limited;
// limiting happens where the platform colour is made.
std::optional<DLPDFColor> DLPDFColorSpace::colorWithComponents(const std::vector<double>& given) const
{
    const int n = numberOfComponents();
    if (m_data->model == Model::Pattern || m_data->model == Model::Unknown || n < 1)
        return std::nullopt;
    double alpha = 1;
    std::vector<double> c = given;
    if (int(c.size()) == n + 1) {
        alpha = pdfUnitInterval(c.back());
        c.pop_back();
    } else if (int(c.size()) != n) {
        return std::nullopt;
    }
    for (double& v : c)
        v = pdfFiniteOrZero(v);

    // Ink runs opposite to light: a tint of 0.25 becomes white 0.75. Both separation branches must
    // stay ahead of the switch, where the Gray model would read the tint as lightness.
    if (isSeparation() && !m_data->tintPalette)
        return DLPDFColor(*this, c, alpha, platform::Color::colorWithDeviceWhite(1 - pdfUnitInterval(c[0]), alpha));
    if (isSeparation()) {
        // The palette supplies the hue and the caller's alpha replaces the palette's own.
        const platform::Color tint = m_data->tintPalette->interpolatedColorAtLocation(pdfUnitInterval(c[0]));
        return DLPDFColor(*this, c, alpha, tint.colorWithAlphaComponent(alpha));
    }
    switch (m_data->model) {
    case Model::Gray:
        if (m_data->generic)
            return DLPDFColor(*this, c, alpha, platform::Color::colorWithCalibratedWhite(pdfUnitInterval(c[0]), alpha));
        return DLPDFColor(*this, c, alpha, platform::Color::colorWithDeviceWhite(pdfUnitInterval(c[0]), alpha));
    case Model::RGB:
        if (m_data->generic)
            return DLPDFColor(*this, c, alpha, platform::Color::colorWithCalibratedRed(pdfUnitInterval(c[0]), pdfUnitInterval(c[1]), pdfUnitInterval(c[2]), alpha));
        return DLPDFColor(*this, c, alpha, platform::Color::colorWithDeviceRed(pdfUnitInterval(c[0]), pdfUnitInterval(c[1]), pdfUnitInterval(c[2]), alpha));
    case Model::CMYK:
        return DLPDFColor(*this, c, alpha, pdfColorFromRGBA(platform::srgbFromDeviceCMYK(c[0], c[1], c[2], c[3]), alpha));
    // Lab components go on unlimited, since L* runs to 100 and a* and b* may be negative; the unit
    // interval would destroy them.
    case Model::Lab:
        return DLPDFColor(*this, c, alpha, pdfColorFromRGBA(platform::srgbFromLab(c[0], c[1], c[2]), alpha));
    case Model::DeviceN: {
        // Tints are inks: one colourant reads as grey ink, three as RGB, four
        // or more by their first four as CMYK.
        platform::Color color = platform::Color::colorWithDeviceWhite(0, alpha);
        // Two colourants match none of these branches and keep the black set above, with the given
        // alpha.
        if (n == 1)
            color = platform::Color::colorWithDeviceWhite(1 - pdfUnitInterval(c[0]), alpha);
        else if (n == 3)
            color = platform::Color::colorWithDeviceRed(pdfUnitInterval(c[0]), pdfUnitInterval(c[1]), pdfUnitInterval(c[2]), alpha);
        else if (n >= 4)
            color = pdfColorFromRGBA(platform::srgbFromDeviceCMYK(c[0], c[1], c[2], c[3]), alpha);
        return DLPDFColor(*this, c, alpha, color);
    }
    // Looks the index up in the table and resolves the entry through the base. With four RGB
    // entries, an index of 2.6 rounds to 3 and reads bytes 9 to 11; an index of 9 is also limited
    // to 3.
    case Model::Indexed: {
        const DLPDFColorSpace& base = *m_data->base;
        const int stride = base.numberOfComponents();
        const int count = int(m_data->table.size() / stride);
        const int index = int(std::clamp(std::round(c[0]), 0.0, double(count - 1)));
        std::vector<double> entry;
        for (int i = 0; i < stride; ++i) {
            // The cast matters where char is signed: a byte of 255 would otherwise read as -1. In
            // a Lab table 255 gives L* 100, and 128 gives 0 for a* or b*.
            const double byte = static_cast<unsigned char>(m_data->table[qsizetype(index) * stride + i]);
            // Lab tables hold L* 0…100 and a*, b* −128…127 as bytes.
            if (base.model() == Model::Lab)
                entry.push_back(i == 0 ? byte * 100.0 / 255.0 : byte - 128.0);
            else
                entry.push_back(byte / 255.0);
        }
        // Alpha travels as the extra last value that colorWithComponents accepts. The call goes
        // one level down at most, because indexedWithCount refuses an indexed base.
        entry.push_back(alpha);
        std::optional<DLPDFColor> resolved = base.colorWithComponents(entry);
        if (!resolved)
            return std::nullopt;
        return DLPDFColor(*this, c, alpha, resolved->color());
    }
    case Model::Pattern:
    case Model::Unknown:
        break;
    }
    return std::nullopt;
}

// Gives the colour a space starts with, before components are set. Pattern and unknown spaces get
// a clear colour with alpha 0, since they have no components to resolve.
std::optional<DLPDFColor> DLPDFColorSpace::defaultColor() const
{
    // Tint 0 is no ink, so without a palette this gives white; the model switch below cannot tell
    // a separation from plain gray.
    if (isSeparation())
        return colorWithComponents({0});
    switch (m_data->model) {
    case Model::Pattern:
    case Model::Unknown:
        return DLPDFColor(*this, {}, 0, platform::Color::clearColor());
    default:
        break;
    }
    // The last value in each list is alpha. Four components start at full black ink, three at
    // zero, and one at zero, which for an indexed space means its first entry. Other counts, such
    // as a DeviceN space of two, give none.
    switch (numberOfComponents()) {
    case 4: return colorWithComponents({0, 0, 0, 1, 1});
    case 3: return colorWithComponents({0, 0, 0, 1});
    case 1: return colorWithComponents({0, 1});
    default: return std::nullopt;
    }
}

// ---- Resolving colour-space entries -----------------------------------------------

namespace {

// Bridged PDF names are strings while PDF strings are data, so testing the type keeps a PDF string
// from passing as a name. Anything else gives an empty name, which matches no family.
QString pdfSpaceNameOf(const platform::Value& value)
{
    return value.type() == platform::Value::Type::String ? value.toString() : QString();
}

} // namespace

// Accepts the long names and the short forms used by inline images. The Default names lead
// straight to the device spaces and are not looked up in the resources.
std::optional<DLPDFColorSpace> DLPDFColorSpaceResolver::deviceColorSpaceForName(const QString& name)
{
    if (name == QLatin1String("DeviceGray") || name == QLatin1String("DefaultGray") || name == QLatin1String("G"))
        return DLPDFColorSpace::deviceGray();
    if (name == QLatin1String("DeviceRGB") || name == QLatin1String("DefaultRGB") || name == QLatin1String("RGB"))
        return DLPDFColorSpace::deviceRGB();
    if (name == QLatin1String("DeviceCMYK") || name == QLatin1String("DefaultCMYK") || name == QLatin1String("CMYK"))
        return DLPDFColorSpace::deviceCMYK();
    if (name == QLatin1String("Pattern"))
        return DLPDFColorSpace::patternWithBase(std::nullopt);
    return std::nullopt;
}

// Chosen by family name alone: white point, gamma and range entries of the array are not read.
std::optional<DLPDFColorSpace> DLPDFColorSpaceResolver::CIEBasedColorSpaceForName(const QString& family)
{
    if (family == QLatin1String("CalGray"))
        return DLPDFColorSpace::genericGray();
    if (family == QLatin1String("CalRGB"))
        return DLPDFColorSpace::genericRGB();
    if (family == QLatin1String("Lab"))
        return DLPDFColorSpace::lab();
    if (family == QLatin1String("CalCMYK"))
        return DLPDFColorSpace::deviceCMYK();
    return std::nullopt;
}

// Device names are tried first, so a resource entry with such a name does not replace the device
// space. Other names need a ColorSpace dictionary in the resources.
std::optional<DLPDFColorSpace> DLPDFColorSpaceResolver::colorSpaceForName(const QString& name) const
{
    if (std::optional<DLPDFColorSpace> device = deviceColorSpaceForName(name))
        return device;
    if (!resources)
        return std::nullopt;
    const platform::Value spaces = resources->value(QStringLiteral("ColorSpace"));
    if (spaces.type() != platform::Value::Type::Dictionary)
        return std::nullopt;
    // A resource naming another resource would go round: names are read as device names only.
    return colorSpaceFromObject(spaces.toDictionary().value(name));
}

std::optional<DLPDFColorSpace> DLPDFColorSpaceResolver::colorSpaceFromObject(const platform::Value& object) const
{
    return fromObject(object, 0);
}

// Reads a name as a device space and an array by the family in its first item. Pattern, Indexed,
// Separation and DeviceN resolve their inner space through this method with depth raised by one.
// Null, empty arrays and unknown families give none.
std::optional<DLPDFColorSpace> DLPDFColorSpaceResolver::fromObject(const platform::Value& object, int depth) const
{
    if (object.type() == platform::Value::Type::String)
        return deviceColorSpaceForName(object.toString());
    if (object.type() != platform::Value::Type::Array || object.toArray().empty())
        return std::nullopt;
    // Bounds the recursion for arrays; a plain name at the same depth is still read, since it
    // cannot nest further.
    if (depth >= kMaximumArrayDepth) {
        if (reportLimitedSupport)
            reportLimitedSupport(QStringLiteral("colour spaces nested over %1 deep").arg(kMaximumArrayDepth));
        return std::nullopt;
    }
    const platform::ValueArray& items = object.toArray();
    // Positions past the end read as a null Value, so an array that is too short fails the type
    // tests below and is never read out of bounds.
    auto item = [&](size_t index) { return index < items.size() ? items[index] : platform::Value(); };
    const QString family = pdfSpaceNameOf(items[0]);
    if (std::optional<DLPDFColorSpace> calibrated = CIEBasedColorSpaceForName(family))
        return calibrated;
    if (family == QLatin1String("ICCBased")) {
        auto stream = item(1).objectAs<DLPDFStream>();
        return stream ? ICCBasedColorSpaceWithStream(*stream) : std::nullopt;
    }
    if (family == QLatin1String("Pattern")) {
        // A base that does not resolve stays empty and the result is still a pattern space, unlike
        // the Indexed and Separation cases, which fail without their inner space.
        std::optional<DLPDFColorSpace> base;
        if (items.size() > 1)
            base = fromObject(items[1], depth + 1);
        return DLPDFColorSpace::patternWithBase(base);
    }
    if (family == QLatin1String("Indexed") || family == QLatin1String("I")) {
        const std::optional<DLPDFColorSpace> base = fromObject(item(1), depth + 1);
        const platform::Value highest = item(2);
        if (!base || !highest.isNumber())
            return std::nullopt;
        const double hival = highest.toDouble();
        // Written as a negated range so that NaN is refused as well. A value above 255 is
        // reported; a negative one is refused silently.
        if (!(hival >= 0 && hival <= 255)) {
            if (reportLimitedSupport && hival > 255)
                reportLimitedSupport(QStringLiteral("indexed colour spaces of over 256 colours"));
            return std::nullopt;
        }
        // The table may be a stream or a string. If it is neither, or the stream yields no data,
        // lookup stays empty and indexedWithCount refuses it.
        QByteArray lookup;
        const platform::Value table = item(3);
        if (auto stream = table.objectAs<DLPDFStream>())
            lookup = stream->data().value_or(QByteArray());
        else if (table.type() == platform::Value::Type::Data)
            lookup = table.toData();
        // The file gives the highest index, not the count: 3 means four colours and 255 means 256.
        return base->indexedWithCount(int(hival) + 1, lookup);
    }
    if (family == QLatin1String("Separation")) {
        const std::optional<DLPDFColorSpace> alternate = fromObject(item(2), depth + 1);
        if (!alternate)
            return std::nullopt;
        // A sampled tint transform (a stream) becomes the palette; a
        // function dictionary gives none and the separation shows as grey ink.
        std::optional<platform::Gradient> palette;
        // Needs both the callback and a stream; the colours are asked for in the alternate space,
        // which is why that is resolved first.
        if (tintPalette && item(3).objectAs<DLPDFStream>())
            palette = tintPalette(item(3), *alternate);
        const QString colorant = item(1).type() == platform::Value::Type::String ? item(1).toString() : QString();
        return DLPDFColorSpace::separation(*alternate, palette, colorant);
    }
    if (family == QLatin1String("DeviceN")) {
        if (reportUnsupportedFeature)
            reportUnsupportedFeature(QStringLiteral("DeviceN Color Space"));
        const std::optional<DLPDFColorSpace> alternate = fromObject(item(2), depth + 1);
        const platform::Value names = item(1);
        // A missing or malformed name list counts as 0 colourants, which deviceN refuses.
        const int colorants = names.type() == platform::Value::Type::Array ? int(names.toArray().size()) : 0;
        // Operands and samples come in the colourants' count: the alternate
        // serves when it has as many components, ink of that count otherwise.
        if (alternate && alternate->numberOfComponents() == colorants)
            return alternate;
        // Four names over a CMYK alternate have returned above; two names over the same alternate
        // arrive here and keep two components, so samples are still split correctly.
        return DLPDFColorSpace::deviceN(colorants);
    }
    return std::nullopt;
}

// Tries the embedded profile, then a device space named by Alternate, then the device space for
// the channel count. An unusable profile therefore still gives a space when either of the others
// is known.
std::optional<DLPDFColorSpace> DLPDFColorSpaceResolver::ICCBasedColorSpaceWithStream(const DLPDFStream& stream) const
{
    const platform::ValueDictionary& dictionary = stream.dictionary();
    const platform::Value n = dictionary.value(QStringLiteral("N"));
    // N outside 1 to 4, or not a number, becomes 0, which rules out both the profile and the
    // fallback by count. A fraction is cut, so 3.5 counts as 3.
    const int channels = n.isNumber() && n.toDouble() >= 1 && n.toDouble() <= 4 ? int(n.toDouble()) : 0;
    const std::optional<QByteArray> profile = stream.data();
    // An oversized profile is reported and then passed over, without being given to the converter;
    // the fallbacks below still apply.
    if (profile && profile->size() > kMaximumProfileBytes) {
        if (reportLimitedSupport)
            reportLimitedSupport(QStringLiteral("colour profiles over %1")
                                     .arg(DLImportLimits::byteCountDescription(kMaximumProfileBytes)));
    } else if (profile && channels && platform::iccProfileConvertsToSRGB(*profile, channels)) {
        // Two channels may pass the profile test but have no model in iccBased, so they go on to
        // Alternate.
        if (std::optional<DLPDFColorSpace> space = DLPDFColorSpace::iccBased(channels, *profile))
            return space;
    }
    // An Alternate written as an array yields an empty name here and is passed over in favour of
    // the channel count.
    if (std::optional<DLPDFColorSpace> alternate = deviceColorSpaceForName(pdfSpaceNameOf(dictionary.value(QStringLiteral("Alternate")))))
        return alternate;
    switch (channels) {
    case 4: return DLPDFColorSpace::deviceCMYK();
    case 3: return DLPDFColorSpace::deviceRGB();
    case 1: return DLPDFColorSpace::deviceGray();
    default: return std::nullopt;
    }
}
