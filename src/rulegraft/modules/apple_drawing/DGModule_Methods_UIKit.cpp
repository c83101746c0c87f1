// Methods: UIKit. The general declarations and the local images of an Apple
// drawing method. AppKit methods need the same declarations (the context,
// shadows and blended colours are used the same way), so the module loads
// for both frameworks. The rules are in MethodsUIKit.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Methods_UIKit : public DGRuleFileModule {
public:
    DGModule_Methods_UIKit() : DGRuleFileModule(QStringLiteral("apple_drawing/MethodsUIKit.rules")) {}
    QString name() const override { return QStringLiteral("Methods: UIKit"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Methods_UIKit)
