// Gradients: CGGradient, the gradient objects. Declared gradients (the
// short two-colour form or colour and locations arrays), inline two-colour
// gradients and the constructions other modules hand over, each new
// gradient autoreleased; the gradient type and the two drawing options
// spelled. Loads for UIKit only.
// The rules are in GradientsCGGradient.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Gradients_CGGradient : public DGRuleFileModule {
public:
    DGModule_Gradients_CGGradient() : DGRuleFileModule(QStringLiteral("apple_framework/GradientsCGGradient.rules")) {}
    QString name() const override { return QStringLiteral("Gradients: CGGradient"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKit(); }
};

DG_MODULE(DGModule_Gradients_CGGradient)
