#pragma once
// A colour as an imported file gives it: a platform colour (RGB, grey or a
// pattern), or device CMYK inks or CIE L*a*b* numbers, which the document
// never stores. Importers hand these to the importer base, which turns them
// into sRGB library colours (device CMYK and L*a*b* always through colour
// matching, since their numbers mean nothing in sRGB).

#include "platform/Color.h"

#include <array>

class DLImportColor {
public:
    enum class Model { Platform, DeviceCMYK, Lab };

    // A platform colour stands for itself.
    DLImportColor(const platform::Color& color) : m_color(color) {} // NOLINT(google-explicit-constructor)

    // Inks 0…1.
    static DLImportColor deviceCMYK(double cyan, double magenta, double yellow, double black, double alpha = 1)
    {
        DLImportColor color(Model::DeviceCMYK, alpha);
        color.m_components = {cyan, magenta, yellow, black};
        return color;
    }
    // L* 0…100, a* and b* against the D50 white.
    static DLImportColor lab(double lightness, double a, double b, double alpha = 1)
    {
        DLImportColor color(Model::Lab, alpha);
        color.m_components = {lightness, a, b, 0};
        return color;
    }

    Model model() const { return m_model; }
    // The platform colour (Model::Platform only).
    const platform::Color& platformColor() const { return m_color; }
    // The inks (c, m, y, k) or (L*, a*, b*, 0).
    const std::array<double, 4>& components() const { return m_components; }
    double alphaComponent() const { return m_model == Model::Platform ? m_color.alphaComponent() : m_alpha; }

private:
    DLImportColor(Model model, double alpha) : m_model(model), m_alpha(alpha) {}

    Model m_model = Model::Platform;
    platform::Color m_color;
    std::array<double, 4> m_components{};
    double m_alpha = 1;
};
