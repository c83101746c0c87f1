// Images: CGContext. The image fill of a shape: clipped to the path, drawn
// once at a point or tiled on a vertically inverted context, under a shadow
// inside a transparency layer. Loads for UIKit and AppKit.
// The rules are in ImagesCGContext.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Images_CGContext : public DGRuleFileModule {
public:
    DGModule_Images_CGContext() : DGRuleFileModule(QStringLiteral("apple_framework/ImagesCGContext.rules")) {}
    QString name() const override { return QStringLiteral("Images: CGContext"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Images_CGContext)
