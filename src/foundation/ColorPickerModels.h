#pragma once
// The arithmetic of the colour picker, kept apart from its views so that it
// can be tested, measured and fuzzed without a window:
// - DLColorHSVToRGB, the single-precision hexcone conversion the colour
//   ramp's plane is made with, and the plane itself (DLColorPickerFillRampPlane);
// - the six colour models of the component fields: their units, formats,
//   ranges and captions, the field values of a colour and the colour read
//   back from the fields;
// - pasted colour text: the parser (outside input: it never throws and
//   reads every text in one pass) and how its components land in the fields.
//
// The picker keeps its colour as hue, saturation, brightness and alpha, each
// 0 to 1 (DLColorComponents); red, green and blue only ever pass through.

#include "platform/Bitmap.h"

#include <QString>

#include <array>
#include <vector>

struct DLColorComponents {
    double h = 0;
    double s = 0;
    double b = 0;
    double a = 1;
    friend bool operator==(const DLColorComponents&, const DLColorComponents&) = default;
};

// ---- HSV and the ramp's plane ------------------------------------------------

// Hue in degrees (0 … 360), saturation 0 … 1 in single precision, value as a
// double. h′ = hue ÷ 60, x = 1 − |(h′ mod 2) − 1| and the base triple of the
// sextant; chroma C = saturation × value and m = value − C, both rounded to
// single precision; each output is base × C + m.
void DLColorHSVToRGB(float hue, float saturation, double value, double* red, double* green, double* blue);

// Side of the ramp's plane in pixels.
inline constexpr int kDLColorRampPlaneSide = 256;

// Fills `plane` (made here when it is not an opaque 256 × 256 bitmap, else
// reused; tagged sRGB) with the ramp's colours, top row first:
// - mode 1, the saturation (left to right) × brightness (bottom to top)
//   plane of `hue` (0 … 1), in integer arithmetic: column i takes
//   m = 255 − ⌊i·d ÷ 255⌋ per channel, d = ⌊(1 − c)·255⌋ for the channel c of
//   the pure hue, and row k shows ⌊m·(255 − k) ÷ 256⌋ (white reads 254 at
//   the top, the bottom row is black);
// - mode 0 (any other mode), the hue (left to right, column i at
//   i·360 ÷ 255 degrees, so the last column is red again) × saturation
//   (bottom to top) plane at full brightness, through DLColorHSVToRGB, each
//   channel × 255 truncated.
void DLColorPickerFillRampPlane(platform::Bitmap& plane, int mode, double hue);

// ---- colour models ---------------------------------------------------------------

// The models, as the document stores them (DLDocument::colorPickerColorModel).
enum DLColorModel : int {
    DLColorModelRGBFractions = 1,
    DLColorModelRGBBytes = 2, // the default
    DLColorModelHexadecimal = 3,
    DLColorModelRGBPercentages = 4,
    DLColorModelHSBFractions = 5,
    DLColorModelHSBDegrees = 6,
};
// 1 … 6; anything else reads as the default model.
int DLColorModelValid(qint64 model);

// One component field in one model: the numeric field's unit and format
// (DLNumberTyping's numbers), its range 0 … maximum, caption, and whether
// the field shows at all. A hidden field keeps whatever it had.
struct DLColorFieldFormat {
    bool visible = true;
    int unit = 0;
    int format = 1;
    double maximum = 255;
    QString caption;
};
std::array<DLColorFieldFormat, 4> DLColorModelFieldFormats(int model);

// The four field values that show the components in the model. Model 3
// gives the RGB bytes as one number (R·65536 + G·256 + B) in field A and
// the alpha percentage, cut to a whole number, in field D (B and C: 0).
// Bytes round halves away from zero.
std::array<double, 4> DLColorFieldValues(int model, const DLColorComponents& components);
// The components the four field values give (each read in single
// precision); RGB models go through the standard RGB to HSB conversion.
DLColorComponents DLColorComponentsFromFieldValues(int model, const std::array<double, 4>& values);

// ---- pasted colour text -----------------------------------------------------------

// The components found in pasted text: in model 3 one entry, the first run
// of hexadecimal digits cut to six, padded on the left with "0" and upper-
// cased; in the other models every number that stands alone (not glued to
// a preceding letter or "_", no sign) and lies in 0 … the model's bound (1,
// 255, 100, 1 or 360), as text with six decimals. Empty: nothing found.
std::vector<QString> DLColorComponentsFromPastedText(const QString& text, int model);

// Spreads parsed components over the four field values: one component goes
// to the field that received the paste (`senderIndex`, 0 … 3; in model 3 as
// R·65536 + G·256 + B), two or more go to fields A, B, C, D in order. Each
// field's value is clamped to 0 … its maximum. Answers whether any field
// was given a value.
bool DLColorDistributePastedComponents(int model, const std::vector<QString>& components, int senderIndex,
                                       std::array<double, 4>& values);
