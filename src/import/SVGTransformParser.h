#pragma once
// SVG transform lists ("translate(10,20) rotate(45)"). Stateless. A list
// stops at its first function that cannot be read and keeps the functions
// before it; the result is never infinite.

#include "platform/AffineTransform.h"

#include <QStringView>

#include <optional>

class SVGScanner;

class SVGTransformParser {
public:
    // The transform of the whole list; the identity for no or empty text.
    static platform::AffineTransform parseString(QStringView text);
    // One function by name ("translate(" and "translate" alike), reading its
    // numbers from the scanner; none for an unknown or incomplete one.
    static std::optional<platform::AffineTransform> parseTransform(QStringView name, SVGScanner& scanner);

    static std::optional<platform::AffineTransform> loadMatrixTransformFrom(SVGScanner& scanner);
    static std::optional<platform::AffineTransform> loadTranslateTransformFrom(SVGScanner& scanner);
    static std::optional<platform::AffineTransform> loadScaleTransformFrom(SVGScanner& scanner);
    static std::optional<platform::AffineTransform> loadRotateTransformFrom(SVGScanner& scanner);
    static std::optional<platform::AffineTransform> loadSkewXTransformFrom(SVGScanner& scanner);
    static std::optional<platform::AffineTransform> loadSkewYTransformFrom(SVGScanner& scanner);
};
