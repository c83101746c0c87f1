// Code: Methods. What Objective-C and Swift share of methods and calls:
// methods as an interface and a scope (or a declaration), inline methods,
// the method prefix, message-send statements, positional arguments, and
// function calls with their arguments one indentation step deeper. The
// tokens that differ between the two languages are the language modules'.
// The rules are in CodeMethods.rules; they read no configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Code_Methods : public DGRuleFileModule {
public:
    DGModule_Code_Methods() : DGRuleFileModule(QStringLiteral("objc/CodeMethods.rules")) {}
    QString name() const override { return QStringLiteral("Code: Methods"); }
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isObjectiveC() || configuration->isSwift();
    }
};

DG_MODULE(DGModule_Code_Methods)
