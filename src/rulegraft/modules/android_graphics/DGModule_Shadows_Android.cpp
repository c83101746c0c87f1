// Shadows: Android. Outer, inner and text shadows drawn with blurred paints
// inside transparency layers, and the DrawlumeShadow helper class. The
// rules are in ShadowsAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Shadows_Android : public DGRuleFileModule {
public:
    DGModule_Shadows_Android() : DGRuleFileModule(QStringLiteral("android_graphics/ShadowsAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Shadows: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Shadows_Android)
