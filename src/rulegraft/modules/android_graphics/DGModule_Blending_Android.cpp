// Blending: Android. Transparency layers, alpha and blend modes on the canvas and paint.
// One of the Android graphics-call modules, all selected together for
// Android Java; its rules are still to come, so it answers none yet.
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Blending_Android : public DGModule {
public:
    QString name() const override { return QStringLiteral("Blending: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Blending_Android)
