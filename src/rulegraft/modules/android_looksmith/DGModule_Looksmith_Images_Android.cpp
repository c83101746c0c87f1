// Looksmith: Images. The image method of every canvas the Android style
// class uses as an image, and the private static field that keeps the
// bitmap of a canvas without parameters. Loaded only when the Android style
// class is generated. The rules are in LooksmithImagesAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Looksmith_Images_Android : public DGRuleFileModule {
public:
    DGModule_Looksmith_Images_Android()
        : DGRuleFileModule(QStringLiteral("android_looksmith/LooksmithImagesAndroid.rules"))
    {
    }
    QString name() const override { return QStringLiteral("Looksmith: Images"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isLooksmithClass() && configuration->isAndroid() && configuration->isJava();
    }
};

DG_MODULE(DGModule_Looksmith_Images_Android)
