// Colors: Derivation. Derived library colours as colour expressions over
// their parent's components, and the component requests as the arrays
// those read. The rules are all in ColorsDerivation.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Colors_Derivation : public DGRuleFileModule {
public:
    DGModule_Colors_Derivation() : DGRuleFileModule(QStringLiteral("apple_drawing/ColorsDerivation.rules")) {}
    QString name() const override { return QStringLiteral("Colors: Derivation"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Colors_Derivation)
