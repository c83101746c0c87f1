// Colors: Derivation Android. Derived library colours computed in the
// generated code. The rules are in ColorsDerivationAndroid.rules.
// The class name is spelled so on purpose: stored configurations and
// module descriptions name it.
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Colors_Derivation_Andrioid : public DGRuleFileModule {
public:
    DGModule_Colors_Derivation_Andrioid() : DGRuleFileModule(QStringLiteral("android_graphics/ColorsDerivationAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Colors: Derivation Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Colors_Derivation_Andrioid)
