/*
 * Builds lcms2 transforms that turn 8-bit grey, RGB or CMYK samples into 8-bit sRGB, and runs them
 * over rows of pixels. Profile bytes in memory and the default CMYK profile file both go through
 * iccTransformFrom, which matches the profile against the channel count. The resulting transform
 * is either deleted at once, when only a yes or no is wanted, or handed to a converter that
 * deletes it when destroyed. A failed step comes back as null.
 */
#include "platform/ICCSamples.h"

#include "platform/DeviceColor.h"

#include <lcms2.h>

#include <QFile>

namespace platform {

namespace {

// Relative colorimetric with black-point compensation, as DeviceColor.cpp.
constexpr cmsUInt32Number kICCSampleFlags = cmsFLAGS_BLACKPOINTCOMPENSATION;

// Zero marks an unsupported channel count, which iccTransformFrom refuses.
cmsUInt32Number iccInputFormat(int channels)
{
    switch (channels) {
    case 1: return TYPE_GRAY_8;
    case 3: return TYPE_RGB_8;
    case 4: return TYPE_CMYK_8;
    default: return 0;
    }
}

// The caller keeps ownership of source and must delete the returned transform.
cmsHTRANSFORM iccTransformFrom(cmsHPROFILE source, int channels, cmsUInt32Number flags)
{
    const cmsUInt32Number format = iccInputFormat(channels);
    // The input format follows the caller's count alone, so a mismatch would step through pixels
    // at the wrong size: an RGB profile with channels 4 gives 3 != 4 and is refused.
    if (!source || !format || int(cmsChannelsOf(cmsGetColorSpace(source))) != channels)
        return nullptr;
    // A Lab or XYZ profile of 3 channels reads its bytes differently: only
    // the device spaces are taken.
    const cmsColorSpaceSignature space = cmsGetColorSpace(source);
    if (space != cmsSigGrayData && space != cmsSigRgbData && space != cmsSigCmykData)
        return nullptr;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (!srgb)
        return nullptr;
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, format, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, flags);
    // A finished transform no longer needs its profiles.
    cmsCloseProfile(srgb);
    return transform;
}

cmsHTRANSFORM iccTransformFromBytes(const QByteArray& bytes, int channels)
{
    if (bytes.isEmpty())
        return nullptr;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    if (!profile)
        return nullptr;
    cmsHTRANSFORM transform = iccTransformFrom(profile, channels, kICCSampleFlags);
    cmsCloseProfile(profile);
    return transform;
}

} // namespace

bool iccProfileConvertsToSRGB(const QByteArray& profile, int channels)
{
    cmsHTRANSFORM transform = iccTransformFromBytes(profile, channels);
    if (!transform)
        return false;
    cmsDeleteTransform(transform);
    return true;
}

std::shared_ptr<SRGBSampleConverter> SRGBSampleConverter::fromICCProfile(const QByteArray& profile, int channels)
{
    cmsHTRANSFORM transform = iccTransformFromBytes(profile, channels);
    if (!transform)
        return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<SRGBSampleConverter>(new SRGBSampleConverter(transform, channels, true));
}

std::shared_ptr<SRGBSampleConverter> SRGBSampleConverter::fromDeviceCMYK()
{
    // Made once and shared between threads: a transform without its one-pixel cache.
    static const std::shared_ptr<SRGBSampleConverter> shared = []() -> std::shared_ptr<SRGBSampleConverter> {
        const QByteArray path = QFile::encodeName(defaultCMYKProfilePath());
        cmsHPROFILE cmyk = cmsOpenProfileFromFile(path.constData(), "r");
        if (!cmyk)
            return nullptr;
        cmsHTRANSFORM transform = iccTransformFrom(cmyk, 4, kICCSampleFlags | cmsFLAGS_NOCACHE);
        cmsCloseProfile(cmyk);
        if (!transform)
            return nullptr;
        return std::shared_ptr<SRGBSampleConverter>(new SRGBSampleConverter(transform, 4, true));
    }();
    // A failure is kept too: after a null first result, later calls return null without reopening
    // the file.
    return shared;
}

SRGBSampleConverter::~SRGBSampleConverter()
{
    if (m_transform && m_owned)
        cmsDeleteTransform(m_transform);
}

void SRGBSampleConverter::convert(const std::uint8_t* in, std::uint8_t* outRGB, std::size_t count) const
{
    // With a count of zero neither buffer is touched; 10 CMYK pixels read 40 bytes and write 30.
    if (count > 0)
        cmsDoTransform(m_transform, in, outRGB, cmsUInt32Number(count));
}

} // namespace platform
