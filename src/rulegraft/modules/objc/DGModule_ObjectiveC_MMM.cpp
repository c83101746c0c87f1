// Objective-C: MMM. The memory-management nodes under manual memory management: retain, autorelease and dealloc written out.
// The rules are in ObjectiveCMMM.rules. Exactly one of the two memory modules
// loads for an Objective-C configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_ObjectiveC_MMM : public DGRuleFileModule {
public:
    DGModule_ObjectiveC_MMM() : DGRuleFileModule(QStringLiteral("objc/ObjectiveCMMM.rules")) {}
    QString name() const override { return QStringLiteral("Objective-C: MMM"); }
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isObjectiveC() && configuration->usesManualMemoryManagement();
    }
};

DG_MODULE(DGModule_ObjectiveC_MMM)
