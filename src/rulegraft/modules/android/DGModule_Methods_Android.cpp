// Methods (Android). What differs on Android in every drawing method: the
// leading parameters (the drawing Canvas, then a Context where the canvas
// draws text or images) and the same leading arguments in every call of a
// drawing method, the whole method that is the code of a single canvas, the
// general declarations at the top of a body and the local images. The rules
// are all in MethodsAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Methods_Android : public DGRuleFileModule {
public:
    DGModule_Methods_Android() : DGRuleFileModule(QStringLiteral("android/MethodsAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Methods: Android"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isAndroid() && configuration->isJava();
    }
};

DG_MODULE(DGModule_Methods_Android)
