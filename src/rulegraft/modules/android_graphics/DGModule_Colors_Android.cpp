// Colors: Android. Colours as Color values and constants, and the colour
// helper class DrawlumeColor. The rules are in ColorsAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Colors_Android : public DGRuleFileModule {
public:
    DGModule_Colors_Android() : DGRuleFileModule(QStringLiteral("android_graphics/ColorsAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Colors: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Colors_Android)
