// Code: Structure. The layout vocabulary with which the other modules
// describe printed code (sections, statements, lists, scopes, warnings),
// reduced to the printer's markers and text. The rules are in
// CodeStructure.rules; the indentation is the configuration's, read when
// the rules are built.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Code_Structure : public DGRuleFileModule {
public:
    DGModule_Code_Structure() : DGRuleFileModule(QStringLiteral("general/CodeStructure.rules")) {}
    QString name() const override { return QStringLiteral("Code: Structure"); }
    bool shouldLoad() const override { return true; }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        return {{QStringLiteral("indentation"), DGString::createWithString(configurationOrDefault()->indentationString())}};
    }
};

DG_MODULE(DGModule_Code_Structure)
