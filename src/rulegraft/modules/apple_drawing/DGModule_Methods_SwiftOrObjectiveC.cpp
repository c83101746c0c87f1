// Methods: SwiftOrObjectiveC. The drawing method of an Apple target: no
// leading arguments before the canvas's parameters, and the shape of one
// canvas generated on its own (bare statements, or an instance method when
// the canvas has parameters). The rules are in MethodsSwiftOrObjectiveC.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Methods_SwiftOrObjectiveC : public DGRuleFileModule {
public:
    DGModule_Methods_SwiftOrObjectiveC()
        : DGRuleFileModule(QStringLiteral("apple_drawing/MethodsSwiftOrObjectiveC.rules"))
    {
    }
    QString name() const override { return QStringLiteral("Methods: SwiftOrObjectiveC"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwiftOrObjectiveC(); }
};

DG_MODULE(DGModule_Methods_SwiftOrObjectiveC)
