// Strings: Objective-C. Texts are objects in Objective-C: comparing and
// joining them are messages to the string, the text of a number a format
// call; lengths, character ranges and the underline styles are printed as
// Foundation spells them. The rules are in StringsObjectiveC.rules; they
// read no configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Strings_ObjectiveC : public DGRuleFileModule {
public:
    DGModule_Strings_ObjectiveC() : DGRuleFileModule(QStringLiteral("objc/StringsObjectiveC.rules")) {}
    QString name() const override { return QStringLiteral("Strings: Objective-C"); }
    bool shouldLoad() const override { return configurationOrDefault()->isObjectiveC(); }
};

DG_MODULE(DGModule_Strings_ObjectiveC)
