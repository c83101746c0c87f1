// Other: UIKit. The context's value from UIKit (optional, so Swift unwraps
// it), offscreen image contexts and the image taken from one, and the
// framework's name for import lines. UIKit only: AppKit's counterparts are
// not written, so under AppKit those nodes reach the printer, which reports
// them.
// The rules are in ContextUIKit.rules; the module reads no configuration beyond
// the framework that decides whether it loads.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Context_UIKit : public DGRuleFileModule {
public:
    DGModule_Context_UIKit() : DGRuleFileModule(QStringLiteral("apple_framework/ContextUIKit.rules")) {}
    QString name() const override { return QStringLiteral("Other: UIKit"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKit(); }
};

DG_MODULE(DGModule_Context_UIKit)
