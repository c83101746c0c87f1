// Blending: Android. Transparency layers, alpha and blend modes on the
// canvas and paint. The rules are in BlendingAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Blending_Android : public DGRuleFileModule {
public:
    DGModule_Blending_Android() : DGRuleFileModule(QStringLiteral("android_graphics/BlendingAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Blending: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Blending_Android)
