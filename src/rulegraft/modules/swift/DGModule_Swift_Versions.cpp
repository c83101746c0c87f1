// Swift 3 and Swift 4. Exactly one loads for a Swift configuration, chosen by
// its language version (below 40000, 0 included, is Swift 3); together they
// hold the whole difference between the two versions: the key type of text
// attributes, attribute names and prefixed enumeration constants. The rules
// are in Swift3.rules and Swift4.rules; they read no configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Swift_3 : public DGRuleFileModule {
public:
    DGModule_Swift_3() : DGRuleFileModule(QStringLiteral("swift/Swift3.rules")) {}
    QString name() const override { return QStringLiteral("Swift 3"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift3(); }
};

DG_MODULE(DGModule_Swift_3)

class DGModule_Swift_4 : public DGRuleFileModule {
public:
    DGModule_Swift_4() : DGRuleFileModule(QStringLiteral("swift/Swift4.rules")) {}
    QString name() const override { return QStringLiteral("Swift 4"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift4(); }
};

DG_MODULE(DGModule_Swift_4)
