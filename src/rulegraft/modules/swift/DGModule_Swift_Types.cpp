// Swift: Types. Object types as their bare class, arrays and dictionaries
// in bracket form, number conversions, forced and bridging casts, function
// types and method result types when composing; the type names, brackets,
// generic braces, typed identifiers, function types, type lists, optionals,
// casts, the address-of operator and Core Foundation names when unparsing.
// The rules are in SwiftTypes.rules; they read no configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Swift_Types : public DGRuleFileModule {
public:
    DGModule_Swift_Types() : DGRuleFileModule(QStringLiteral("swift/SwiftTypes.rules")) {}
    QString name() const override { return QStringLiteral("Swift: Types"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift(); }
};

DG_MODULE(DGModule_Swift_Types)
