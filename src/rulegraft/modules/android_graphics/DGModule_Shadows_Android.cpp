// Shadows: Android. Outer, inner and text shadows with blurred paints.
// One of the Android graphics-call modules, all selected together for
// Android Java; its rules are still to come, so it answers none yet.
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Shadows_Android : public DGModule {
public:
    QString name() const override { return QStringLiteral("Shadows: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Shadows_Android)
