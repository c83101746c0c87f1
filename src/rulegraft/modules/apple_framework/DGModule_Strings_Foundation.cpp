// Strings: Foundation. Strings from a format, attributed strings built
// attribute by attribute and drawn, a text shape's string drawn with its
// attributes dictionary; the Foundation class, constant and attribute names.
// Loads for UIKit and AppKit. The rules are in StringsFoundation.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Strings_Foundation : public DGRuleFileModule {
public:
    DGModule_Strings_Foundation() : DGRuleFileModule(QStringLiteral("apple_framework/StringsFoundation.rules")) {}
    QString name() const override { return QStringLiteral("Strings: Foundation"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Strings_Foundation)
