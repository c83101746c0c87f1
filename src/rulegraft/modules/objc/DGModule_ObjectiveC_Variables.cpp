// Objective-C: Variables. Declarations, assignments and property writes,
// C arrays of numbers, block variables, properties with observer code,
// results cached in a static local and reads of struct fields when
// composing; assignments, dot-syntax and instance-variable access, block
// declarators and literal heads, C initialisers and system colours when
// unparsing. The rules are in ObjectiveCVariables.rules; they read no
// configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_ObjectiveC_Variables : public DGRuleFileModule {
public:
    DGModule_ObjectiveC_Variables() : DGRuleFileModule(QStringLiteral("objc/ObjectiveCVariables.rules")) {}
    QString name() const override { return QStringLiteral("Objective-C: Variables"); }
    bool shouldLoad() const override { return configurationOrDefault()->isObjectiveC(); }
};

DG_MODULE(DGModule_ObjectiveC_Variables)
