// Swift: Memory. The neutral memory-management nodes vanish from Swift code:
// wrappers give way to their value, retaining statements are removed. The
// rules are in SwiftMemory.rules; they read no configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Swift_Memory : public DGRuleFileModule {
public:
    DGModule_Swift_Memory() : DGRuleFileModule(QStringLiteral("swift/SwiftMemory.rules")) {}
    QString name() const override { return QStringLiteral("Swift: Memory"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift(); }
};

DG_MODULE(DGModule_Swift_Memory)
