// Java: Types. The type nodes of the generated code as Java names, with
// typed identifiers, casts, generic, enum, static and array types and array
// element accesses. The rules are in JavaTypes.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Java_Types : public DGRuleFileModule {
public:
    DGModule_Java_Types() : DGRuleFileModule(QStringLiteral("java/JavaTypes.rules")) {}
    QString name() const override { return QStringLiteral("Java: Types"); }
    bool shouldLoad() const override { return configuration() && configuration()->isJava(); }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        return {{QStringLiteral("spaceAfterPointerStar"),
                 DGString::createWithString(configurationOrDefault()->spaceAfterPointerStar())}};
    }
};

DG_MODULE(DGModule_Java_Types)
