// Looksmith: Resizing (UIKit or AppKit). The style class's resizing-behaviour
// enumeration with its apply function, and the call of apply that stands for
// every resized frame a drawing method computes. Loaded only when the Apple
// style class is generated. The rules are in LooksmithResizing.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Looksmith_Resizing : public DGRuleFileModule {
public:
    DGModule_Looksmith_Resizing() : DGRuleFileModule(QStringLiteral("apple_looksmith/LooksmithResizing.rules")) {}
    QString name() const override { return QStringLiteral("Looksmith: Resizing (UIKit or AppKit)"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isLooksmithClass() && configuration->isUIKitOrAppKit();
    }
};

DG_MODULE(DGModule_Looksmith_Resizing)
