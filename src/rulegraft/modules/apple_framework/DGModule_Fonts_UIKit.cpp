// Fonts: UIKit. The font of a text shape as a UIFont expression: system
// fonts by weight (the San Francisco UI faces detected by name), italics
// through the font descriptor, other fonts by name. Loads for UIKit only;
// AppKit has no counterpart.
// The rules are in FontsUIKit.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Fonts_UIKit : public DGRuleFileModule {
public:
    DGModule_Fonts_UIKit() : DGRuleFileModule(QStringLiteral("apple_framework/FontsUIKit.rules")) {}
    QString name() const override { return QStringLiteral("Fonts: UIKit"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKit(); }
};

DG_MODULE(DGModule_Fonts_UIKit)
