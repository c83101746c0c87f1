// Colors: CGContext. The Core Graphics colour, colour-space and
// colour-array types. Loads for UIKit and AppKit.
// The rules are in ColorsCGContext.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Colors_CGContext : public DGRuleFileModule {
public:
    DGModule_Colors_CGContext() : DGRuleFileModule(QStringLiteral("apple_framework/ColorsCGContext.rules")) {}
    QString name() const override { return QStringLiteral("Colors: CGContext"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Colors_CGContext)
