// Gradients: Android. Gradient fills as paint shaders and their helper classes.
// One of the Android graphics-call modules, all selected together for
// Android Java; its rules are still to come, so it answers none yet.
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Gradients_Android : public DGModule {
public:
    QString name() const override { return QStringLiteral("Gradients: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Gradients_Android)
