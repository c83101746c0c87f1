// Transforms: Optimizations. Single-step transforms become explicit
// rotation, offset and scale steps, and steps that change nothing vanish
// into the transform below them. The rules are in
// TransformsOptimizations.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Transforms_Optimizations : public DGRuleFileModule {
public:
    DGModule_Transforms_Optimizations()
        : DGRuleFileModule(QStringLiteral("general/TransformsOptimizations.rules"))
    {
    }
    QString name() const override { return QStringLiteral("Transforms: Optimizations"); }
    bool shouldLoad() const override { return true; }
};

DG_MODULE(DGModule_Transforms_Optimizations)
