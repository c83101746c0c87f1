// Images: Android. Library images as bitmaps, their files per density, image fills.
// One of the Android graphics-call modules, all selected together for
// Android Java; its rules are still to come, so it answers none yet.
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Images_Android : public DGModule {
public:
    QString name() const override { return QStringLiteral("Images: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Images_Android)
