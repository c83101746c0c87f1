// Objective-C: Structure. The tokens and layout in which every Objective-C
// module's output ends (statement ends, scopes, comments, control-flow
// heads, class blocks, imports, enumerations, file suffixes), and the
// composing rules that adapt the neutral files, loops and enumerations.
// The rules are in ObjectiveCStructure.rules; the scope settings are the
// configuration's when the module is loaded.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_ObjectiveC_Structure : public DGRuleFileModule {
public:
    DGModule_ObjectiveC_Structure() : DGRuleFileModule(QStringLiteral("objc/ObjectiveCStructure.rules")) {}
    QString name() const override { return QStringLiteral("Objective-C: Structure"); }
    bool shouldLoad() const override { return configurationOrDefault()->isObjectiveC(); }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return {{QStringLiteral("stringBeforeScope"), DGString::createWithString(configuration->stringBeforeScope())},
                {QStringLiteral("prefersScopeOnNewLine"), configuration->prefersScopeOnNewLine() ? DGTrueTree() : DGFalseTree()}};
    }
};

DG_MODULE(DGModule_ObjectiveC_Structure)
