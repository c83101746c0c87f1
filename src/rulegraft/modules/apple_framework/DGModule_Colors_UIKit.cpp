// Colors: UIKit. UIColor constructions from RGB, grey and HSB components,
// a colour's CGColor and alpha, a colour with another alpha, and the
// spelling of the colour class and the named system colours. Loads for
// UIKit only; Colors: CGContext, which loads wherever this does, spells the
// CGColor struct type of the alpha read.
// The rules are in ColorsUIKit.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Colors_UIKit : public DGRuleFileModule {
public:
    DGModule_Colors_UIKit() : DGRuleFileModule(QStringLiteral("apple_framework/ColorsUIKit.rules")) {}
    QString name() const override { return QStringLiteral("Colors: UIKit"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKit(); }
};

DG_MODULE(DGModule_Colors_UIKit)
