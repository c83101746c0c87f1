#pragma once
// A rectangular graphic drawn as a styled path: the base of the primitive
// shapes, Bézier graphics and text.

#include "model/graphics/DLRectangularGraphic.h"

class DLLibraryItem;

class DLPathGraphic : public DLRectangularGraphic {
    DL_OBJECT(DLPathGraphic, DLRectangularGraphic)

public:
    QString defaultName() const override { return QStringLiteral("Path Graphic"); }
    const platform::ClassInfo& rendererClass() const override;
    // Whether the graphic carries text.
    virtual bool hasTextContent() const { return false; }
    // The fill (a library item); null for none.
    virtual std::shared_ptr<DLLibraryItem> fill() const { return nullptr; }
};
