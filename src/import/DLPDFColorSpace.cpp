#include "import/DLPDFColorSpace.h"

#include "import/DLPDFImportLog.h"

#include "platform/DeviceColor.h"

#include <algorithm>
#include <cmath>

struct DLPDFColorSpace::Data {
    Model model = Model::Unknown;
    int components = 0;
    std::optional<DLPDFColorSpace> base;   // indexed and pattern spaces; a separation's target
    QByteArray table;                      // indexed
    std::optional<platform::Gradient> tintPalette; // separation
    QString separationName;
    QByteArray iccProfile;
};

namespace {

double pdfFiniteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

double pdfUnitInterval(double v)
{
    return std::clamp(pdfFiniteOrZero(v), 0.0, 1.0);
}

platform::Color pdfColorFromRGBA(const std::optional<platform::RGBA>& rgba, double alpha)
{
    return rgba ? platform::Color::colorWithSRGBRed(rgba->red, rgba->green, rgba->blue, alpha)
                : platform::Color::colorWithSRGBRed(0, 0, 0, alpha);
}

} // namespace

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

std::optional<DLPDFColorSpace> DLPDFColorSpace::deviceN(int components)
{
    if (components < 1 || components > 32)
        return std::nullopt;
    Data data;
    data.model = Model::DeviceN;
    data.components = components;
    return DLPDFColorSpace(std::make_shared<const Data>(std::move(data)));
}

DLPDFColorSpace DLPDFColorSpace::patternWithBase(const std::optional<DLPDFColorSpace>& base)
{
    Data data;
    data.model = Model::Pattern;
    data.base = base;
    return DLPDFColorSpace(std::make_shared<const Data>(std::move(data)));
}

DLPDFColorSpace DLPDFColorSpace::separation(const DLPDFColorSpace& target, const platform::Gradient& tintPalette,
                                            const QString& name)
{
    Data data;
    data.model = Model::Gray;
    data.components = 1;
    data.base = target;
    data.tintPalette = tintPalette;
    data.separationName = name;
    return DLPDFColorSpace(std::make_shared<const Data>(std::move(data)));
}

std::optional<DLPDFColorSpace> DLPDFColorSpace::indexedWithCount(int count, const QByteArray& lookup) const
{
    if (lookup.isEmpty())
        return std::nullopt;
    if (isSeparation()) {
        DLPDFLogImportError(QStringLiteral("Cannot create Indexed Color Space from Separation Color Space."));
        return std::nullopt;
    }
    const int n = numberOfComponents();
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
    return m_data->tintPalette.has_value() && m_data->base.has_value();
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

    if (isSeparation()) {
        const platform::Color tint = m_data->tintPalette->interpolatedColorAtLocation(pdfUnitInterval(c[0]));
        return DLPDFColor(*this, c, alpha, tint.colorWithAlphaComponent(alpha));
    }
    switch (m_data->model) {
    case Model::Gray:
        return DLPDFColor(*this, c, alpha, platform::Color::colorWithDeviceWhite(pdfUnitInterval(c[0]), alpha));
    case Model::RGB:
        return DLPDFColor(*this, c, alpha, platform::Color::colorWithDeviceRed(pdfUnitInterval(c[0]), pdfUnitInterval(c[1]), pdfUnitInterval(c[2]), alpha));
    case Model::CMYK:
        return DLPDFColor(*this, c, alpha, pdfColorFromRGBA(platform::srgbFromDeviceCMYK(c[0], c[1], c[2], c[3]), alpha));
    case Model::Lab:
        return DLPDFColor(*this, c, alpha, pdfColorFromRGBA(platform::srgbFromLab(c[0], c[1], c[2]), alpha));
    case Model::DeviceN: {
        // Tints are inks: one colourant reads as grey ink, three as RGB, four
        // or more by their first four as CMYK.
        platform::Color color = platform::Color::colorWithDeviceWhite(0, alpha);
        if (n == 1)
            color = platform::Color::colorWithDeviceWhite(1 - pdfUnitInterval(c[0]), alpha);
        else if (n == 3)
            color = platform::Color::colorWithDeviceRed(pdfUnitInterval(c[0]), pdfUnitInterval(c[1]), pdfUnitInterval(c[2]), alpha);
        else if (n >= 4)
            color = pdfColorFromRGBA(platform::srgbFromDeviceCMYK(c[0], c[1], c[2], c[3]), alpha);
        return DLPDFColor(*this, c, alpha, color);
    }
    case Model::Indexed: {
        const DLPDFColorSpace& base = *m_data->base;
        const int stride = base.numberOfComponents();
        const int count = int(m_data->table.size() / stride);
        const int index = int(std::clamp(std::round(c[0]), 0.0, double(count - 1)));
        std::vector<double> entry;
        for (int i = 0; i < stride; ++i) {
            const double byte = static_cast<unsigned char>(m_data->table[qsizetype(index) * stride + i]);
            // Lab tables hold L* 0…100 and a*, b* −128…127 as bytes.
            if (base.model() == Model::Lab)
                entry.push_back(i == 0 ? byte * 100.0 / 255.0 : byte - 128.0);
            else
                entry.push_back(byte / 255.0);
        }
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

std::optional<DLPDFColor> DLPDFColorSpace::defaultColor() const
{
    if (isSeparation())
        return colorWithComponents({0});
    switch (m_data->model) {
    case Model::Pattern:
    case Model::Unknown:
        return DLPDFColor(*this, {}, 0, platform::Color::clearColor());
    default:
        break;
    }
    switch (numberOfComponents()) {
    case 4: return colorWithComponents({0, 0, 0, 1, 1});
    case 3: return colorWithComponents({0, 0, 0, 1});
    case 1: return colorWithComponents({0, 1});
    default: return std::nullopt;
    }
}
