// Colors: Android. Colours as Color values and constants.
// One of the Android graphics-call modules, all selected together for
// Android Java; its rules are still to come, so it answers none yet.
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Colors_Android : public DGModule {
public:
    QString name() const override { return QStringLiteral("Colors: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Colors_Android)
