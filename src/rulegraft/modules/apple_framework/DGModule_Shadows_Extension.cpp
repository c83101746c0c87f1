// Shadows: Extension. The makeShadow closure of drawing methods and the
// shadow-class category of the style class. Loads for UIKit and AppKit.
// The rules are in ShadowsExtension.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Shadows_Extension : public DGRuleFileModule {
public:
    DGModule_Shadows_Extension() : DGRuleFileModule(QStringLiteral("apple_framework/ShadowsExtension.rules")) {}
    QString name() const override { return QStringLiteral("Shadows: Extension"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Shadows_Extension)
