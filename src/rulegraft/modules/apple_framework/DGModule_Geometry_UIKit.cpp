// Geometry: UIKit. Insets that differ on opposite edges with UIKit's
// edge-insets function, and the edge-insets type. UIKit only.
// The rules are in GeometryUIKit.rules; the module reads no configuration beyond
// the framework that decides whether it loads.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Geometry_UIKit : public DGRuleFileModule {
public:
    DGModule_Geometry_UIKit() : DGRuleFileModule(QStringLiteral("apple_framework/GeometryUIKit.rules")) {}
    QString name() const override { return QStringLiteral("Geometry: UIKit"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKit(); }
};

DG_MODULE(DGModule_Geometry_UIKit)
