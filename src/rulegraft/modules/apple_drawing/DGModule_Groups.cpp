// Group. Every visible group graphic of an Apple drawing method as one
// commented section in a scope of its own: its members' sections, with the
// group's drawing state, rectangle, transparency layer and mask where the
// group needs them. The rules are all in Groups.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Groups : public DGRuleFileModule {
public:
    DGModule_Groups() : DGRuleFileModule(QStringLiteral("apple_drawing/Groups.rules")) {}
    QString name() const override { return QStringLiteral("Group"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isUIKitOrAppKit() && configuration->isDrawlume();
    }
};

DG_MODULE(DGModule_Groups)
