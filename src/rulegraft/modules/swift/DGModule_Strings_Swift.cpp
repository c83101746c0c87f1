// Swift strings. Texts are values in Swift: "==" and "!=" compare them as
// they stand (no rule here), "+" joins them and interpolation gives the text
// of a number; the length is the character count as a number, ranges and
// underline styles are printed as Foundation's Swift names. The rules are in
// StringsSwift.rules; they read no configuration, so they are the same for
// every Swift language version.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Strings_Swift : public DGRuleFileModule {
public:
    DGModule_Strings_Swift() : DGRuleFileModule(QStringLiteral("swift/StringsSwift.rules")) {}
    // The display name the Swift geometry module has too; the registry
    // tells modules apart by class.
    QString name() const override { return QStringLiteral("Swift"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift(); }
};

DG_MODULE(DGModule_Strings_Swift)
