#pragma once
// Colours in named colour spaces, with the platform colour's semantics:
// components are doubles (normally 0…1) plus alpha, kept exactly as given;
// conversions between spaces go through ICC profiles (lcms2) built from the
// published primaries, white points and transfer curves of each space.
//
// Equality is strict: same colour space and identical components. Use
// colorUsingColorSpace() or srgbComponents() to compare colours by looks.

#include "platform/Geometry.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform {

class Image;

enum class ColorSpace {
    SRGB,        // IEC 61966-2-1
    GenericRGB,  // the "calibrated RGB" space: P22 phosphors, D65 white, gamma 1.8
    GenericGray, // the "calibrated white" space: D65 neutral, gamma 2.2
    LinearSRGB,  // sRGB primaries, linear transfer
    DisplayP3,   // DCI-P3 primaries, D65 white, sRGB transfer
    DeviceRGB,   // device RGB, treated as sRGB
    DeviceGray,  // device white, treated as the grey axis of sRGB
    Pattern,     // an image tiled from a phase; no components
};

// Colour components per space, without alpha (3, 1 or 0).
int colorSpaceComponentCount(ColorSpace space);
bool isRGBColorSpace(ColorSpace space);
bool isGrayColorSpace(ColorSpace space);
// A short stable name ("sRGB", "GenericRGB", "GenericGray", "LinearSRGB",
// "DisplayP3", "DeviceRGB", "DeviceGray", "Pattern"), and back.
QString colorSpaceName(ColorSpace space);
std::optional<ColorSpace> colorSpaceFromName(const QString& name);

struct RGBA {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    friend bool operator==(const RGBA&, const RGBA&) = default;
};

class Color {
public:
    // Transparent black (the clear colour).
    Color();

    // The plain RGB constructor: sRGB.
    static Color colorWithRed(double r, double g, double b, double a = 1);
    static Color colorWithSRGBRed(double r, double g, double b, double a = 1);
    static Color colorWithCalibratedRed(double r, double g, double b, double a = 1); // GenericRGB
    static Color colorWithDeviceRed(double r, double g, double b, double a = 1);
    static Color colorWithDisplayP3Red(double r, double g, double b, double a = 1);
    static Color colorWithLinearSRGBRed(double r, double g, double b, double a = 1);
    // Grey levels: colorWithWhite and colorWithCalibratedWhite are GenericGray.
    static Color colorWithWhite(double w, double a = 1);
    static Color colorWithCalibratedWhite(double w, double a = 1);
    static Color colorWithGenericGamma22White(double w, double a = 1);
    static Color colorWithDeviceWhite(double w, double a = 1);
    // Hue, saturation, brightness (hexcone model). The plain one is sRGB,
    // the calibrated one GenericRGB. Hue wraps into [0, 1) (1 is red again);
    // saturation and brightness are limited to 0…1.
    static Color colorWithHue(double h, double s, double b, double a = 1);
    static Color colorWithCalibratedHue(double h, double s, double b, double a = 1);
    static Color colorWithDeviceHue(double h, double s, double b, double a = 1);
    // Any non-pattern space; `components` holds colorSpaceComponentCount(space)
    // values followed by alpha. Non-finite values read as 0.
    static Color colorWithColorSpace(ColorSpace space, const double* components);
    // A pattern colour: `image` tiled from `phase` (in the base space of the
    // drawing); alpha 1, no components.
    static Color colorWithPatternImage(std::shared_ptr<const Image> image, Point phase = {});

    // The platform's named colours: greys in GenericGray, the rest in sRGB.
    static Color blackColor();     // white 0
    static Color darkGrayColor();  // white 1/3
    static Color grayColor();      // white 0.5
    static Color lightGrayColor(); // white 2/3
    static Color whiteColor();     // white 1
    static Color clearColor();     // white 0, alpha 0
    static Color redColor();       // 1, 0, 0
    static Color greenColor();     // 0, 1, 0
    static Color blueColor();      // 0, 0, 1
    static Color cyanColor();      // 0, 1, 1
    static Color yellowColor();    // 1, 1, 0
    static Color magentaColor();   // 1, 0, 1
    static Color orangeColor();    // 1, 0.5, 0
    static Color purpleColor();    // 0.5, 0, 0.5
    static Color brownColor();     // 0.6, 0.4, 0.2
    // The desktop platform's named colours by selector name ("blackColor" …
    // "headerTextColor", 31 names): fixed light-appearance values, converted
    // to sRGB; never taken from the running desktop's palette. None for any
    // other name.
    static std::optional<Color> systemColorNamed(const QString& name);

    ColorSpace colorSpace() const { return m_space; }
    bool isPattern() const { return m_space == ColorSpace::Pattern; }
    // Components including alpha (4 for RGB, 2 for grey, 1 for a pattern).
    int numberOfComponents() const;
    // numberOfComponents() values, alpha last.
    void getComponents(double* out) const;

    // Components as stored, without conversion. For a grey colour red, green
    // and blue all read the white level; a pattern reads 0.
    double redComponent() const;
    double greenComponent() const;
    double blueComponent() const;
    // The grey level of a grey colour; other colours are converted to
    // GenericGray first (pattern: 0).
    double whiteComponent() const;
    double alphaComponent() const { return m_alpha; }

    // Hexcone hue, saturation and brightness of the stored RGB components
    // (grey: hue 0, saturation 0, brightness = white). Hue in [0, 1).
    double hueComponent() const;
    double saturationComponent() const;
    double brightnessComponent() const;
    void getHue(double* hue, double* saturation, double* brightness, double* alpha) const;

    // Converted to sRGB (a pattern gives transparent black).
    RGBA srgbComponents() const;
    double srgbRed() const { return srgbComponents().red; }
    double srgbGreen() const { return srgbComponents().green; }
    double srgbBlue() const { return srgbComponents().blue; }

    // The same colour in another space; components limited to 0…1, alpha
    // kept. None for a pattern colour or the Pattern space (a pattern
    // converted to Pattern is itself).
    std::optional<Color> colorUsingColorSpace(ColorSpace space) const;
    Color colorWithAlphaComponent(double alpha) const;

    // Weighted mix: each component becomes c·(1−f) + other·f, alpha too, with
    // f limited to 0…1. An RGB receiver blends in its own space (the other
    // colour is converted into it first); a grey receiver blends in grey
    // when the other is grey, otherwise in the matching RGB space (GenericRGB
    // for GenericGray, sRGB for DeviceGray). None when either is a pattern.
    std::optional<Color> blendedColorWithFraction(double fraction, const Color& color) const;
    // Blends toward opaque white / opaque black by `level`.
    std::optional<Color> highlightWithLevel(double level) const;
    std::optional<Color> shadowWithLevel(double level) const;

    const std::shared_ptr<const Image>& patternImage() const { return m_patternImage; }
    Point patternPhase() const { return m_patternPhase; }

    bool isEqual(const Color& other) const;
    friend bool operator==(const Color& a, const Color& b) { return a.isEqual(b); }
    size_t hash() const;

    // "sRGB 1 0 0 1" — for logs and test messages.
    QString description() const;

private:
    Color(ColorSpace space, double c0, double c1, double c2, double alpha);

    ColorSpace m_space;
    double m_c[3] = {0, 0, 0};
    double m_alpha = 0;
    std::shared_ptr<const Image> m_patternImage;
    Point m_patternPhase;
};

// Hexcone model on plain numbers (hue in [0, 1)), shared by Color and tests.
void rgbToHSB(double r, double g, double b, double* h, double* s, double* v);
void hsbToRGB(double h, double s, double v, double* r, double* g, double* b);

} // namespace platform
