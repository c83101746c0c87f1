/*
 * Converts single CMYK and Lab colours to sRGB through two lcms2 transforms that are built
 * together on first use and then shared. Each public function limits its input, runs its transform
 * on one pixel and limits the result through rgba(). A transform that could not be made stays
 * null, and its function then returns no value.
 */
#include "platform/DeviceColor.h"

#include <lcms2.h>

#include <QFile>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The finite test comes first because std::clamp would let a NaN through; NaN and infinities
// become 0.
double limited(double v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// Made once; lcms2 transforms made without a cache may be used from several
// threads at once.
struct DeviceTransforms {
    cmsHTRANSFORM cmyk = nullptr;
    cmsHTRANSFORM lab = nullptr;

    DeviceTransforms()
    {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        const QByteArray path = QFile::encodeName(defaultCMYKProfilePath());
        cmsHPROFILE cmykProfile = cmsOpenProfileFromFile(path.constData(), "r");
        const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION;
        // A file that opens but describes another colour space is refused, since the transform
        // reads four ink values per pixel.
        if (srgb && cmykProfile && cmsGetColorSpace(cmykProfile) == cmsSigCmykData)
            cmyk = cmsCreateTransform(cmykProfile, TYPE_CMYK_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, flags);
        cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
        if (srgb && labProfile)
            lab = cmsCreateTransform(labProfile, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, flags);
        // The transforms do not need the profiles once they are made, so these can be closed here.
        if (cmykProfile)
            cmsCloseProfile(cmykProfile);
        if (labProfile)
            cmsCloseProfile(labProfile);
        if (srgb)
            cmsCloseProfile(srgb);
    }
    ~DeviceTransforms()
    {
        if (cmyk)
            cmsDeleteTransform(cmyk);
        if (lab)
            cmsDeleteTransform(lab);
    }

    static const DeviceTransforms& shared()
    {
        // C++ initialises a local static once, even when several threads arrive together.
        static const DeviceTransforms transforms;
        return transforms;
    }
};

RGBA rgba(const double rgb[3])
{
    return RGBA{limited(rgb[0]), limited(rgb[1]), limited(rgb[2]), 1.0};
}

} // namespace

QString defaultCMYKProfilePath()
{
    return QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc");
}

std::optional<RGBA> srgbFromDeviceCMYK(double cyan, double magenta, double yellow, double black)
{
    const cmsHTRANSFORM t = DeviceTransforms::shared().cmyk;
    if (!t)
        return std::nullopt;
    // lcms2 reads CMYK doubles as ink percentages.
    const double in[4] = {limited(cyan) * 100, limited(magenta) * 100, limited(yellow) * 100, limited(black) * 100};
    double out[3] = {0, 0, 0};
    cmsDoTransform(t, in, out, 1);
    return rgba(out);
}

std::optional<RGBA> srgbFromLab(double lightness, double a, double b)
{
    const cmsHTRANSFORM t = DeviceTransforms::shared().lab;
    if (!t)
        return std::nullopt;
    // Limited to the range of each axis: an a of 200 becomes 127, a NaN becomes 0.
    const cmsCIELab in{std::isfinite(lightness) ? std::clamp(lightness, 0.0, 100.0) : 0.0,
                       std::isfinite(a) ? std::clamp(a, -128.0, 127.0) : 0.0,
                       std::isfinite(b) ? std::clamp(b, -128.0, 127.0) : 0.0};
    double out[3] = {0, 0, 0};
    cmsDoTransform(t, &in, out, 1);
    return rgba(out);
}

} // namespace platform
