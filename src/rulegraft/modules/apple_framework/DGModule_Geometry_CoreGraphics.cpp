// Geometry: Optimizations (the Core Graphics one; the general geometry
// module carries the same name, classes tell them apart). Rectangle insets
// in their cheapest form, points in the drawing method's base space, an
// autoresized axis by its size, and the number, point, size and rectangle
// types as Core Graphics'. Loads for UIKit and AppKit.
// The rules are in GeometryCoreGraphics.rules; the module reads no configuration beyond
// the framework that decides whether it loads.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Geometry_CoreGraphics : public DGRuleFileModule {
public:
    DGModule_Geometry_CoreGraphics() : DGRuleFileModule(QStringLiteral("apple_framework/GeometryCoreGraphics.rules")) {}
    QString name() const override { return QStringLiteral("Geometry: Optimizations"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Geometry_CoreGraphics)
