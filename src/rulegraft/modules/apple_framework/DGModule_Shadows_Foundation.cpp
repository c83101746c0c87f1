// Shadows: Foundation. Shadow objects declared, built, set and read, and
// drawing with a shadow or an inner shadow. Loads for UIKit and AppKit.
// The rules are in ShadowsFoundation.rules; whether the style class is
// generated picks the form of three of them when the rules are built.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Shadows_Foundation : public DGRuleFileModule {
public:
    DGModule_Shadows_Foundation() : DGRuleFileModule(QStringLiteral("apple_framework/ShadowsFoundation.rules")) {}
    QString name() const override { return QStringLiteral("Shadows: Foundation"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        return {{QStringLiteral("isLooksmithClass"), configurationOrDefault()->isLooksmithClass() ? DGTrueTree() : DGFalseTree()}};
    }
};

DG_MODULE(DGModule_Shadows_Foundation)
