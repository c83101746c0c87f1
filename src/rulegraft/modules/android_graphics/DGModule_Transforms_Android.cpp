// Transforms: Android. Transformations as canvas calls and the tracked
// current transformation of a drawing method. The rules are in
// TransformsAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

class DGModule_Transforms_Android : public DGRuleFileModule {
public:
    DGModule_Transforms_Android() : DGRuleFileModule(QStringLiteral("android_graphics/TransformsAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Transforms: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }
};

DG_MODULE(DGModule_Transforms_Android)
