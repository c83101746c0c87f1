// Looksmith: IBOutlets. The UIKit style class offers one outlet collection
// per parameterless canvas it exports as an image, so that any number of
// views connected in Interface Builder get the canvas image: setting the
// collection draws the image once and hands it to every object in it. The
// rules are in LooksmithIBOutlets.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Looksmith_IBOutlets : public DGRuleFileModule {
public:
    DGModule_Looksmith_IBOutlets() : DGRuleFileModule(QStringLiteral("apple_looksmith/LooksmithIBOutlets.rules")) {}
    QString name() const override { return QStringLiteral("Looksmith: IBOutlets"); }
    // Interface Builder's outlet collections are UIKit's; asked in this
    // order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isLooksmithClass() && configuration->isUIKit();
    }
};

DG_MODULE(DGModule_Looksmith_IBOutlets)
