// Geometry: Objective-C. Points, sizes, rectangles and insets as the Core
// Graphics constructors and functions, rectangle fields through origin and
// size, struct comparisons as the comparison functions. The rules are in
// GeometryObjectiveC.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Geometry_ObjectiveC : public DGRuleFileModule {
public:
    DGModule_Geometry_ObjectiveC() : DGRuleFileModule(QStringLiteral("objc/GeometryObjectiveC.rules")) {}
    QString name() const override { return QStringLiteral("Geometry: Objective-C"); }
    bool shouldLoad() const override { return configurationOrDefault()->isObjectiveC(); }
};

DG_MODULE(DGModule_Geometry_ObjectiveC)
