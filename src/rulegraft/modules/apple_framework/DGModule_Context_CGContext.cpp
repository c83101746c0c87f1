// Context: CGContext. The drawing context of generated Apple drawing code:
// the "context" variable declared where a drawing method's composed code
// uses it, saved and restored graphics state, the clipping rectangle, the
// rectangular fill and the flip of an upward canvas; the context, its type
// and reference type spelled. Loads for UIKit and AppKit.
// The rules are in ContextCGContext.rules; the module reads no configuration beyond
// the framework that decides whether it loads.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Context_CGContext : public DGRuleFileModule {
public:
    DGModule_Context_CGContext() : DGRuleFileModule(QStringLiteral("apple_framework/ContextCGContext.rules")) {}
    QString name() const override { return QStringLiteral("Context: CGContext"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Context_CGContext)
