#pragma once
// Plain colour names for descriptions of imported paints ("orange", "gray").

#include "platform/Color.h"

#include <QString>

// "image" for a pattern colour, "?" for a colour without an sRGB form;
// otherwise one of black, white, gray, red, orange, yellow, green, blue,
// purple and brown, chosen by the sRGB components quantised to five levels
// each (component × 4, rounded half away from zero, limited to 0…4).
QString DLPDFNaturalName(const platform::Color& color);
