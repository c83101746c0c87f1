// General: Testing. Loads only for runs of the rule engine under test (the
// caller sets the configuration's isTesting, testClass and testMethod):
// whatever a test feeds in as a Testing node is gathered into one source
// file named "Result", a generation's several sources joined into it behind
// banner comments; TestName prints the name of the running test. The rules
// are in GeneralTesting.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_General_Testing : public DGRuleFileModule {
public:
    DGModule_General_Testing() : DGRuleFileModule(QStringLiteral("general/GeneralTesting.rules")) {}
    QString name() const override { return QStringLiteral("General: Testing"); }
    bool shouldLoad() const override { return configuration() && configuration()->isTesting(); }

protected:
    // The test class followed by the method's name without its leading
    // "test". A method name of fewer than four characters has nothing past
    // that prefix: the class alone names the test.
    DGRuleFile::Parameters parameters() const override
    {
        const DGConfigurationPtr& settings = configuration();
        const QString testClass = settings ? settings->testClass() : QString();
        const QString testMethod = settings ? settings->testMethod() : QString();
        return {{QStringLiteral("testName"), DGString::createWithString(testClass + testMethod.mid(4))}};
    }
};

DG_MODULE(DGModule_General_Testing)
