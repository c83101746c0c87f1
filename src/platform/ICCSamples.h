#pragma once
// Converting rows of 8-bit samples into sRGB through lcms2: samples of an
// embedded ICC profile (the images of PDF files name theirs), and device
// CMYK through the same profile and intent as DeviceColor.h's single colours.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Whether lcms2 reads the bytes as a grey, RGB or CMYK profile of
// `channels` colour channels (1, 3 or 4) that converts into sRGB.
bool iccProfileConvertsToSRGB(const QByteArray& profile, int channels);

class SRGBSampleConverter {
public:
    // From a profile (see iccProfileConvertsToSRGB); null when unusable.
    static std::shared_ptr<SRGBSampleConverter> fromICCProfile(const QByteArray& profile, int channels);
    // Device CMYK; null when the CMYK profile cannot be read.
    static std::shared_ptr<SRGBSampleConverter> fromDeviceCMYK();
    ~SRGBSampleConverter();
    SRGBSampleConverter(const SRGBSampleConverter&) = delete;
    SRGBSampleConverter& operator=(const SRGBSampleConverter&) = delete;

    int channels() const { return m_channels; }
    // `count` pixels of channels() bytes each (CMYK as ink, 0 none … 255
    // full) into sRGB, 3 bytes a pixel.
    void convert(const std::uint8_t* in, std::uint8_t* outRGB, std::size_t count) const;

private:
    SRGBSampleConverter(void* transform, int channels, bool owned)
        : m_transform(transform), m_channels(channels), m_owned(owned)
    {
    }
    void* m_transform = nullptr;
    int m_channels = 0;
    bool m_owned = true;
};

} // namespace platform
