// Paths: SVG. Path instructions printed as SVG path data, the outline text
// of the vector drawable's pathData attribute (and of an SVG path's "d").
// The rules are in PathsSVG.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Paths_SVG : public DGRuleFileModule {
public:
    DGModule_Paths_SVG() : DGRuleFileModule(QStringLiteral("android/PathsSVG.rules")) {}
    QString name() const override { return QStringLiteral("Paths: SVG"); }
    bool shouldLoad() const override
    {
        return configuration() && (configuration()->isSVG() || configuration()->isDrawables());
    }
};

DG_MODULE(DGModule_Paths_SVG)
