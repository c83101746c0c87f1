// Objective-C: Types. Object types as pointers to their class, arrays and
// dictionaries with generic parameters, number and bridging casts, typed
// identifiers and block declarators when composing; the type names, the
// star, generic braces, type lists, Core Foundation references, C casts
// and the address-of operator when unparsing. The rules are in
// ObjectiveCTypes.rules; the star's spacing and the generic parameters are
// the configuration's when the module is loaded.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_ObjectiveC_Types : public DGRuleFileModule {
public:
    DGModule_ObjectiveC_Types() : DGRuleFileModule(QStringLiteral("objc/ObjectiveCTypes.rules")) {}
    QString name() const override { return QStringLiteral("Objective-C: Types"); }
    bool shouldLoad() const override { return configurationOrDefault()->isObjectiveC(); }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return {{QStringLiteral("spaceAfterPointerStar"), DGString::createWithString(configuration->spaceAfterPointerStar())},
                {QStringLiteral("spaceBeforePointerStar"), DGString::createWithString(configuration->spaceBeforePointerStar())},
                {QStringLiteral("usesGenericTypes"), configuration->usesGenericTypes() ? DGTrueTree() : DGFalseTree()}};
    }
};

DG_MODULE(DGModule_ObjectiveC_Types)
