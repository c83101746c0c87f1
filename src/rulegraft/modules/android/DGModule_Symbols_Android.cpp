// Symbols (Android). Every symbol of a canvas as a shape section whose
// drawing is one call of the referenced canvas's drawing method in the
// style class, clipped to the symbol and fitted to it by the canvas's mode
// (resizable, scalable or fixed); a symbol whose canvas is gone as a
// commented warning. The rules are all in SymbolsAndroid.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Symbols_Android : public DGRuleFileModule {
public:
    DGModule_Symbols_Android() : DGRuleFileModule(QStringLiteral("android/SymbolsAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Symbols"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isAndroid() && configuration->isJava() && configuration->isDrawlume();
    }
};

DG_MODULE(DGModule_Symbols_Android)
