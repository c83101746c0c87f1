// Looksmith: Images. Every canvas the Apple style class offers as an image
// gets a class method "imageOf" + its identifier that draws the canvas
// through the class's own drawing method into an image context and returns
// the image, resizable with the canvas's cap insets and in its rendering
// mode; without parameters the image is drawn once and kept. The rules are
// in LooksmithImages.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Looksmith_Images : public DGRuleFileModule {
public:
    DGModule_Looksmith_Images() : DGRuleFileModule(QStringLiteral("apple_looksmith/LooksmithImages.rules")) {}
    QString name() const override { return QStringLiteral("Looksmith: Images"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isLooksmithClass() && configuration->isUIKitOrAppKit();
    }
};

DG_MODULE(DGModule_Looksmith_Images)
