// Looksmith: Cache. The Objective-C style class keeps every library item it
// offers in a static variable of its own ("_" and the item's identifier):
// the "Cache" section declares them, the class initialiser fills the
// colours, gradients and shadows, and each image accessor fills its own on
// first use. Swift's class properties need none of it, so the module loads
// for Objective-C only. The rules are in LooksmithCache.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Looksmith_Cache : public DGRuleFileModule {
public:
    DGModule_Looksmith_Cache() : DGRuleFileModule(QStringLiteral("apple_looksmith/LooksmithCache.rules")) {}
    QString name() const override { return QStringLiteral("Looksmith: Cache"); }
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isLooksmithClass() && configuration->isObjectiveC();
    }
};

DG_MODULE(DGModule_Looksmith_Cache)
