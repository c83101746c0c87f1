// Shadows: CGContext. Every shadow setting as one set-shadow call on the
// drawing context. Loads for UIKit and AppKit.
// The rules are in ShadowsCGContext.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Shadows_CGContext : public DGRuleFileModule {
public:
    DGModule_Shadows_CGContext() : DGRuleFileModule(QStringLiteral("apple_framework/ShadowsCGContext.rules")) {}
    QString name() const override { return QStringLiteral("Shadows: CGContext"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Shadows_CGContext)
