// Gradients: Android. Gradient fills as paint shaders and their helper
// classes. The rules are in GradientsAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Gradients_Android : public DGRuleFileModule {
public:
    DGModule_Gradients_Android() : DGRuleFileModule(QStringLiteral("android_graphics/GradientsAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Gradients: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Gradients_Android)
