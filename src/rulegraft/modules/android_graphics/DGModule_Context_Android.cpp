// Context: Android. Nested drawing states as save and restore of the
// canvas around their content; the drawing context printed as the canvas
// parameter. The rules are in ContextAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Context_Android : public DGRuleFileModule {
public:
    DGModule_Context_Android() : DGRuleFileModule(QStringLiteral("android_graphics/ContextAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Context: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Context_Android)
