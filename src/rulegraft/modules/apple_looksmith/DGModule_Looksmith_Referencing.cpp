// Looksmith: Referencing. References to the style class and its resizing
// behaviour get their names in Objective-C and Swift: the class's
// identifier, and an enumeration in the class's namespace. Loaded for every
// Objective-C or Swift generation, not only the class's, so single canvases
// call the class by the name the class has. The rules are in
// LooksmithReferencing.rules; the identifier is the configuration's when
// the module is loaded.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Looksmith_Referencing : public DGRuleFileModule {
public:
    DGModule_Looksmith_Referencing() : DGRuleFileModule(QStringLiteral("apple_looksmith/LooksmithReferencing.rules")) {}
    QString name() const override { return QStringLiteral("Looksmith: Referencing"); }
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isObjectiveC() || configuration->isSwift();
    }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        // A cleared identifier would name no class at all and leave every
        // call of the class without a receiver: the class keeps its default
        // name then.
        QString identifier = configurationOrDefault()->looksmithIdentifier();
        if (identifier.isEmpty())
            identifier = QStringLiteral("Looksmith");
        return {{QStringLiteral("looksmithIdentifier"), DGString::createWithString(identifier)}};
    }
};

DG_MODULE(DGModule_Looksmith_Referencing)
