// Objective-C: ARC. The memory-management nodes under automatic reference counting: no memory-management message.
// The rules are in ObjectiveCARC.rules. Exactly one of the two memory modules
// loads for an Objective-C configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_ObjectiveC_ARC : public DGRuleFileModule {
public:
    DGModule_ObjectiveC_ARC() : DGRuleFileModule(QStringLiteral("objc/ObjectiveCARC.rules")) {}
    QString name() const override { return QStringLiteral("Objective-C: ARC"); }
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isObjectiveC() && configuration->usesAutomaticReferenceCounting();
    }
};

DG_MODULE(DGModule_ObjectiveC_ARC)
