// Groups (Android). Every group of a canvas as one commented section of the
// Android drawing method, in a block of its own: its children straight in
// the block for a plain group, else a saved drawing state with the group's
// transform and clip path inside a transparency layer when the group is
// isolated. The rules are all in GroupsAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Groups_Android : public DGRuleFileModule {
public:
    DGModule_Groups_Android() : DGRuleFileModule(QStringLiteral("android/GroupsAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Group Android"); }
    // Asked in this order, the configuration fetched anew for each
    // question, stopping at the first that is false.
    bool shouldLoad() const override
    {
        return configuration() && configuration()->isAndroid() && configuration()->isJava() && configuration()->isDrawlume();
    }
};

DG_MODULE(DGModule_Groups_Android)
