// Geometry: Operations. Point arithmetic expanded into arithmetic on the two
// components of a point. The map is in GeometryOperations.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Geometry_Operations : public DGRuleFileModule {
public:
    DGModule_Geometry_Operations() : DGRuleFileModule(QStringLiteral("general/GeometryOperations.rules")) {}
    QString name() const override { return QStringLiteral("Geometry: Operations"); }
    bool shouldLoad() const override { return true; }
};

DG_MODULE(DGModule_Geometry_Operations)
