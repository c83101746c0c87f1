// Images: Android. Library images as bitmaps from drawable resources, their
// files per density, image fills through a bitmap shader, and the bitmap
// helper class DrawlumeBitmap. The rules are in ImagesAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Images_Android : public DGRuleFileModule {
public:
    DGModule_Images_Android() : DGRuleFileModule(QStringLiteral("android_graphics/ImagesAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Images: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Images_Android)
