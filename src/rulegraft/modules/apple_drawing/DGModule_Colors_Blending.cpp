// Colors: Blending. Mixing two colours (a gradient's off-centre mid-point
// stop) through a local closure in canvas code or the colour class's
// extension method in the style class, and a shadow colour's alpha
// multiplied by the shadow's opacity. The rules are all in
// ColorsBlending.rules; isLooksmithClass picks the mid-point's form.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Colors_Blending : public DGRuleFileModule {
public:
    DGModule_Colors_Blending() : DGRuleFileModule(QStringLiteral("apple_drawing/ColorsBlending.rules")) {}
    QString name() const override { return QStringLiteral("Colors: Blending"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        return {{QStringLiteral("isLooksmithClass"), DGBooleanWithBool(configurationOrDefault()->isLooksmithClass())}};
    }
};

DG_MODULE(DGModule_Colors_Blending)
