// Gradients: CGGradient, the drawing (the gradient-object module carries
// the same name). A shape's gradient fill as a saved state with the clip
// to its path (and, for a shadow, a transparency layer over the path's
// bounds) and one linear or radial gradient call on the drawing context,
// fixed or rescaled and re-aimed at drawing time. Loads for UIKit only.
// The rules are in GradientsCGContext.rules; composing map only.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Gradients_CGContext : public DGRuleFileModule {
public:
    DGModule_Gradients_CGContext() : DGRuleFileModule(QStringLiteral("apple_framework/GradientsCGContext.rules")) {}
    QString name() const override { return QStringLiteral("Gradients: CGGradient"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKit(); }
};

DG_MODULE(DGModule_Gradients_CGContext)
