// Colour text pasted into the colour picker's component fields: the first
// byte picks the colour model (1 … 6, and an unknown one), the rest is the
// text (UTF-8). The parser runs over it and its components are spread over
// four field values, which must stay within the fields' ranges.
#include "FuzzSupport.h"

#include "foundation/ColorPickerModels.h"

#include <cmath>
#include <cstdlib>

namespace {

QByteArray pasteSeed(char model, const char* text) { return QByteArray(1, model) + QByteArray(text); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        return write(QStringLiteral("bytes"), pasteSeed(2, "255 0 0"))
               && write(QStringLiteral("fractions-alpha"), pasteSeed(1, "1 0 0 0.5"))
               && write(QStringLiteral("css"), pasteSeed(2, "rgba(255, 128, 0, 0.5)"))
               && write(QStringLiteral("swift"), pasteSeed(1, "UIColor(red: 0.5, green: 0.2, blue: 1.0, alpha: 1.0)"))
               && write(QStringLiteral("hash-in-bytes"), pasteSeed(2, "#FF8800"))
               && write(QStringLiteral("degrees"), pasteSeed(6, "400, 50, 50"))
               && write(QStringLiteral("percent"), pasteSeed(4, "150 50"))
               && write(QStringLiteral("hex"), pasteSeed(3, "#12"))
               && write(QStringLiteral("hex-long"), pasteSeed(3, "0xFF8800CC"))
               && write(QStringLiteral("words"), pasteSeed(5, "color2 = _7 -0.25 .5 12."))
               && write(QStringLiteral("unknown-model"), pasteSeed(9, "1 2 3"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int model = int(data[0] % 8);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const std::vector<QString> components = DLColorComponentsFromPastedText(text, model);
    const int valid = DLColorModelValid(model);
    if (valid == DLColorModelHexadecimal && components.size() > 1)
        std::abort();
    std::array<double, 4> values{0, 0, 0, 0};
    DLColorDistributePastedComponents(model, components, int(data[0] / 8) % 4, values);
    const auto formats = DLColorModelFieldFormats(model);
    for (size_t i = 0; i < 4; ++i)
        if (!std::isfinite(values[i]) || values[i] < 0 || values[i] > formats[i].maximum)
            std::abort();
    const DLColorComponents c = DLColorComponentsFromFieldValues(model, values);
    for (double v : {c.h, c.s, c.b, c.a})
        if (!(v >= 0 && v <= 1))
            std::abort();
    return 0;
}
