// Colors: Derivation Android. Derived library colours computed in the generated code.
// The class name is spelled so on purpose: stored configurations and
// module descriptions name it.
// One of the Android graphics-call modules, all selected together for
// Android Java; its rules are still to come, so it answers none yet.
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Colors_Derivation_Andrioid : public DGModule {
public:
    QString name() const override { return QStringLiteral("Colors: Derivation Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Colors_Derivation_Andrioid)
