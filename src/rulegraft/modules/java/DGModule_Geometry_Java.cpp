// Geometry: Java. Points, sizes and rectangles in Java: RectF holds edges
// (left, top, right, bottom) where the generic trees hold an origin and a
// size, and a size is a PointF. The rules are in GeometryJava.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Geometry_Java : public DGRuleFileModule {
public:
    DGModule_Geometry_Java() : DGRuleFileModule(QStringLiteral("java/GeometryJava.rules")) {}
    QString name() const override { return QStringLiteral("Geometry: Java"); }
    bool shouldLoad() const override { return configuration() && configuration()->isJava(); }
};

DG_MODULE(DGModule_Geometry_Java)
