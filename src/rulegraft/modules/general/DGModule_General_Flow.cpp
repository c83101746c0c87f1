// General: Flow. Conditional content, trees with a fallback, and the
// Isolate wrappers that keep a tree out of other rules' reach until
// unparsing. The rules are in GeneralFlow.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_General_Flow : public DGRuleFileModule {
public:
    DGModule_General_Flow() : DGRuleFileModule(QStringLiteral("general/GeneralFlow.rules")) {}
    QString name() const override { return QStringLiteral("General: Flow"); }
    bool shouldLoad() const override { return true; }
};

DG_MODULE(DGModule_General_Flow)
