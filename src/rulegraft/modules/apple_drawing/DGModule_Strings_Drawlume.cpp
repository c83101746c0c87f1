// Strings: Drawlume. A shape's text in Apple drawing code: paragraph style,
// attributes, the string drawn into the inset text rectangle under its
// shadows, vertical alignment by measuring, and the string, font and text
// rectangle declared once where they are used more than once. The rules
// are all in StringsDrawlume.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Strings_Drawlume : public DGRuleFileModule {
public:
    DGModule_Strings_Drawlume() : DGRuleFileModule(QStringLiteral("apple_drawing/StringsDrawlume.rules")) {}
    QString name() const override { return QStringLiteral("Strings: Drawlume"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isUIKitOrAppKit() && configuration->isDrawlume();
    }
};

DG_MODULE(DGModule_Strings_Drawlume)
