// Looksmith: Resizing (Android). Fills the style class's resizing section
// with the ResizingBehavior enumeration and its resizingBehaviorApply
// method, and names the enum's type inside and outside the class. Loaded
// only when the Android style class is generated. The rules are in
// LooksmithResizingAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Looksmith_Resizing_Android : public DGRuleFileModule {
public:
    DGModule_Looksmith_Resizing_Android()
        : DGRuleFileModule(QStringLiteral("android_looksmith/LooksmithResizingAndroid.rules"))
    {
    }
    QString name() const override { return QStringLiteral("Looksmith: Resizing (Android)"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isLooksmithClass() && configuration->isAndroid() && configuration->isJava();
    }
};

DG_MODULE(DGModule_Looksmith_Resizing_Android)
