// Paints (Android). A shape's fill and stroke as paint operations on the
// drawing method's shared default paint, the paint operations as calls of
// the Android Paint class, the declarations of the shared paints and the
// dash-effect class. The rules are all in PaintsAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Paints_Android : public DGRuleFileModule {
public:
    DGModule_Paints_Android() : DGRuleFileModule(QStringLiteral("android/PaintsAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Paints"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isAndroid() && configuration->isJava();
    }
};

DG_MODULE(DGModule_Paints_Android)
