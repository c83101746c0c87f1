#pragma once
// The colour spaces of PDF content as one value type: device grey, RGB and
// CMYK, CIE L*a*b*, ICC-based spaces (kept with their profile, read by their
// component count), indexed spaces over a base with their table, separation
// spaces (one tint shown through a palette in a target space), DeviceN and
// pattern spaces over an optional base. Colours made in a space keep that
// space (DLPDFColor), so a paint can tell whether a colour belongs to its
// space; each resolves to a platform::Color for drawing.
//
// Spaces compare by identity: the device spaces are one each, every other
// space made is a space of its own (two separations of one name are two
// spaces, as two resolutions of a file's colour space are).

#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DLPDFColor;

class DLPDFColorSpace {
public:
    enum class Model { Gray, RGB, CMYK, Lab, DeviceN, Indexed, Pattern, Unknown };

    static DLPDFColorSpace deviceGray();
    static DLPDFColorSpace deviceRGB();
    static DLPDFColorSpace deviceCMYK();
    static DLPDFColorSpace lab();
    // An ICC-based space of 1, 3 or 4 components (others: none), its profile kept.
    static std::optional<DLPDFColorSpace> iccBased(int components, const QByteArray& profile);
    // A space of `components` colourants shown through an alternate space
    // by the caller's conversion; colours resolve by their component count.
    static std::optional<DLPDFColorSpace> deviceN(int components);
    // The pattern space; `base` for uncoloured patterns, none for coloured ones.
    static DLPDFColorSpace patternWithBase(const std::optional<DLPDFColorSpace>& base);
    // One tint 0…1 shown as the palette's colour at that location, in `target`.
    // Without a palette a tint shows as grey ink (tint 1 black).
    static DLPDFColorSpace separation(const DLPDFColorSpace& target, const std::optional<platform::Gradient>& tintPalette,
                                      const QString& name);
    // The calibrated spaces approximated by the generic ones: grey of gamma
    // 2.2 and RGB of gamma 1.8 (colours made in them are calibrated colours).
    static DLPDFColorSpace genericGray();
    static DLPDFColorSpace genericRGB();

    // An indexed space over this one with indexes 0…count−1 and `lookup` as
    // its table (components bytes per entry). None without data, for a count
    // outside 1…256, over a separation or pattern space (logged), and for a
    // table shorter than count × components (it would be read past its end).
    std::optional<DLPDFColorSpace> indexedWithCount(int count, const QByteArray& lookup) const;

    Model model() const;
    // Colour components without alpha (an indexed space: 1; a pattern: 0).
    int numberOfComponents() const;
    bool isSeparation() const;
    // Whether this is genericGray() or genericRGB().
    bool isGeneric() const;
    std::optional<DLPDFColorSpace> separationTargetColorSpace() const;
    std::optional<platform::Gradient> separationTintPalette() const;
    QString separationName() const;
    const QByteArray& iccProfile() const;
    const QByteArray& indexedTable() const;
    // A separation's target, an indexed or pattern space's base; none otherwise.
    std::optional<DLPDFColorSpace> baseColorSpace() const;

    // n components give an opaque colour, n + 1 take the last as alpha;
    // other counts none. A separation takes the tint (and alpha); an
    // indexed space the index (rounded, limited to the table) and alpha.
    std::optional<DLPDFColor> colorWithComponents(const std::vector<double>& components) const;
    // Black (zeros with the last CMYK component 1), the first table entry,
    // a separation's tint 0; the clear colour for pattern and unknown spaces.
    std::optional<DLPDFColor> defaultColor() const;

    friend bool operator==(const DLPDFColorSpace& a, const DLPDFColorSpace& b) { return a.m_data == b.m_data; }

private:
    struct Data;
    explicit DLPDFColorSpace(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}
    std::shared_ptr<const Data> m_data;
};

// A colour as content gives it: its space, its components and alpha, and
// the platform colour it resolves to.
class DLPDFColor {
public:
    DLPDFColor(const DLPDFColorSpace& space, std::vector<double> components, double alpha, const platform::Color& color)
        : m_space(space), m_components(std::move(components)), m_alpha(alpha), m_color(color)
    {
    }
    const DLPDFColorSpace& colorSpace() const { return m_space; }
    const std::vector<double>& components() const { return m_components; }
    double alpha() const { return m_alpha; }
    const platform::Color& color() const { return m_color; }
    // The same colour with another alpha.
    DLPDFColor colorWithAlpha(double alpha) const
    {
        return DLPDFColor(m_space, m_components, alpha, m_color.colorWithAlphaComponent(alpha));
    }

private:
    DLPDFColorSpace m_space;
    std::vector<double> m_components;
    double m_alpha = 1;
    platform::Color m_color;
};

class DLPDFStream;

// Turns the colour-space entries of PDF content (device and
// resource names, family arrays) into spaces. Calibrated families become the
// generic spaces, Lab the L*a*b* space, ICC-based streams a space of their
// profile (or their fallback), DeviceN its alternate space (reported).
// Outside input is bounded: arrays nest at most 8 deep, ICC profiles are at
// most 4 MiB and an indexed table has at most 256 entries; past a bound the
// space is none and the page gets a limited-support issue.
class DLPDFColorSpaceResolver {
public:
    // Where resource names are looked up, and where problems are reported
    // (either may be empty).
    const platform::ValueDictionary* resources = nullptr;
    std::function<void(const QString& feature)> reportUnsupportedFeature;
    std::function<void(const QString& label)> reportLimitedSupport;
    // The gradient a separation's tint transform gives over its target
    // space; a separation without one shows as grey ink.
    std::function<std::optional<platform::Gradient>(const platform::Value& function, const DLPDFColorSpace& space)>
        tintPalette;

    // "DeviceGray", "DefaultGray", "DeviceRGB", "DefaultRGB", "DeviceCMYK",
    // "DefaultCMYK", the inline images' "G", "RGB" and "CMYK", and "Pattern"
    // (without base); none otherwise.
    static std::optional<DLPDFColorSpace> deviceColorSpaceForName(const QString& name);
    // "CalGray", "CalRGB", "Lab" and "CalCMYK"; none otherwise.
    static std::optional<DLPDFColorSpace> CIEBasedColorSpaceForName(const QString& family);

    // A device name, else the resources' "ColorSpace" entry of that name.
    std::optional<DLPDFColorSpace> colorSpaceForName(const QString& name) const;
    // A name is read as a device name only; an array by its family.
    std::optional<DLPDFColorSpace> colorSpaceFromObject(const platform::Value& object) const;
    // The profile's space when lcms2 can use it with "N" channels; else
    // "Alternate" as a device name, else by "N" (1, 3, 4), else none.
    std::optional<DLPDFColorSpace> ICCBasedColorSpaceWithStream(const DLPDFStream& stream) const;

    static constexpr int kMaximumArrayDepth = 8;
    static constexpr qsizetype kMaximumProfileBytes = 4 * 1024 * 1024;

private:
    std::optional<DLPDFColorSpace> fromObject(const platform::Value& object, int depth) const;
};
