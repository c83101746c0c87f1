// Symbols. Every symbol instance of an Apple drawing method as one commented
// section that draws the instance's canvas into the instance's rectangle
// through the canvas's drawing method, or a warning when the canvas is
// gone. The rules are all in Symbols.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Symbols : public DGRuleFileModule {
public:
    DGModule_Symbols() : DGRuleFileModule(QStringLiteral("apple_drawing/Symbols.rules")) {}
    QString name() const override { return QStringLiteral("Symbols"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isUIKitOrAppKit() && configuration->isDrawlume();
    }
};

DG_MODULE(DGModule_Symbols)
