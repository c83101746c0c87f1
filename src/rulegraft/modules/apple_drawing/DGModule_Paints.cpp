// Paints. A shape's fill and stroke requests as path and paint statements
// (fill rule, fills by paint kind under their shadows, inner shadow; line
// width, join, cap, miter limit, dash, stroke under its shadow) for the
// Apple framework-call modules. The rules are all in Paints.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Paints : public DGRuleFileModule {
public:
    DGModule_Paints() : DGRuleFileModule(QStringLiteral("apple_drawing/Paints.rules")) {}
    QString name() const override { return QStringLiteral("Paints"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isUIKitOrAppKit() && configuration->isDrawlume();
    }
};

DG_MODULE(DGModule_Paints)
