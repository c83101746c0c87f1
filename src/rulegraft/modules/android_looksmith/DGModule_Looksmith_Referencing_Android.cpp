// Looksmith: Referencing (Android). References to the style class, the two
// resizing behaviours the drawing modules pass and the context placeholder
// get their Java names, in every Android Java generation, so canvas code
// calls the class by the name the class has. The rules are in
// LooksmithReferencingAndroid.rules; the identifier is the configuration's
// when the module is loaded.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Looksmith_Referencing_Android : public DGRuleFileModule {
public:
    DGModule_Looksmith_Referencing_Android()
        : DGRuleFileModule(QStringLiteral("android_looksmith/LooksmithReferencingAndroid.rules"))
    {
    }
    QString name() const override { return QStringLiteral("Looksmith: Referencing"); }
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isAndroid() && configuration->isJava();
    }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        // A cleared identifier would name no class ("public class  {", a file
        // "java/.java"): the class keeps its default name then, as on the
        // Apple targets.
        QString identifier = configurationOrDefault()->looksmithIdentifier();
        if (identifier.isEmpty())
            identifier = QStringLiteral("Looksmith");
        return {{QStringLiteral("looksmithIdentifier"), DGString::createWithString(identifier)}};
    }
};

DG_MODULE(DGModule_Looksmith_Referencing_Android)
