// Geometry: Optimizations. Which geometry expressions reach the generated
// code: zero constants, values rebuilt from one value, positions relative to
// a rectangle, components of literal values, and the zero value or struct
// construction of what is left. The maps are in GeometryOptimizations.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Geometry_Optimizations : public DGRuleFileModule {
public:
    DGModule_Geometry_Optimizations() : DGRuleFileModule(QStringLiteral("general/GeometryOptimizations.rules")) {}
    QString name() const override { return QStringLiteral("Geometry: Optimizations"); }
    bool shouldLoad() const override { return true; }
};

DG_MODULE(DGModule_Geometry_Optimizations)
