#pragma once
// The items that the expression functions makeColor, makeGradient and
// makeShadow answer: real library colours, gradients and shadows that belong
// to no library, so a graphic bound to such an expression holds an ordinary
// fill or shadow that the renderers and generators know how to draw.

#include "expressions/KXLibraryItemFactory.h"

class DLLibraryItemFactory final : public KXLibraryItemFactory {
public:
    platform::ObjectPtr colorWithName(const QString& name, double red, double green, double blue,
                                      double alpha) override;
    platform::ObjectPtr gradientWithName(const QString& name, const std::vector<platform::ObjectPtr>& colors,
                                         const std::vector<double>& locations) override;
    platform::ObjectPtr shadowWithName(const QString& name, const platform::ObjectPtr& color, double xOffset,
                                       double yOffset, double blurRadius, double opacity) override;

    // Installs the factory for the expression language unless one is
    // installed already (tests install their own).
    static void installIfNeeded();
};
