// Java-C: Variables. Declarations, member fields, multiple declarations,
// the local cache idiom and the member refresh idiom as Java statements,
// and assignments and property accesses as Java expressions. The rules are
// in JavaVariables.rules; they read no configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Java_Variables : public DGRuleFileModule {
public:
    DGModule_Java_Variables() : DGRuleFileModule(QStringLiteral("java/JavaVariables.rules")) {}
    QString name() const override { return QStringLiteral("Java-C: Variables"); }
    bool shouldLoad() const override { return configuration() && configuration()->isJava(); }
};

DG_MODULE(DGModule_Java_Variables)
