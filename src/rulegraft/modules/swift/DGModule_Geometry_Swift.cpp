// Swift geometry. Points, sizes, rectangles and insets as labelled
// initialisers, zero values as the type's "zero", multi-line rectangles and
// the members of a rectangle. The rules are in GeometrySwift.rules; they
// read no configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Geometry_Swift : public DGRuleFileModule {
public:
    DGModule_Geometry_Swift() : DGRuleFileModule(QStringLiteral("swift/GeometrySwift.rules")) {}
    QString name() const override { return QStringLiteral("Swift"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift(); }
};

DG_MODULE(DGModule_Geometry_Swift)
