// Looksmith: Referencing (Android). References to the style class, the two
// resizing behaviours the drawing modules pass and the context placeholder
// get their Java names, in every Android Java generation, so canvas code
// calls the class by the name the class has. The rules are in
// LooksmithReferencingAndroid.rules; the identifier is the configuration's
// when the module is loaded. A drawable's name is made here too.
#include "rulegraft/modules/DGRuleFile.h"

#include "foundation/StringAdditions.h"

namespace {

// The identifier named as the drawable files are: blanks to "_", made an
// identifier and lower-cased ("myImage" reads R.drawable.myimage). An
// identifier without letter or digit keeps the drawables' fallback name.
DGTreeRef drawableName(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* identifier = bindings ? bindings->value(u"identifier") : nullptr;
    QString spaced = identifier ? identifier->string().value_or(QString()) : QString();
    spaced.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString name = foundation::identifierString(spaced).toLower();
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            return DGString::createWithString(name);
    return DGString::createWithString(QStringLiteral("canvas"));
}

} // namespace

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
    DGRuleFile::Code code() const override { return {{{QStringLiteral("drawableName"), &drawableName}}, {}}; }
    DGRuleFile::Parameters parameters() const override
    {
        // A cleared identifier would name no class ("public class  {", a file
        // "java/.java"): the class keeps its default name then, as on the
        // Apple targets.
        QString identifier = configurationOrDefault()->looksmithIdentifier();
        if (identifier.isEmpty())
            identifier = QStringLiteral("Looksmith");
        return {{QStringLiteral("looksmithIdentifier"), DGString::createWithString(identifier)},
                {QStringLiteral("isLooksmithClass"), DGBooleanWithBool(configurationOrDefault()->isLooksmithClass())}};
    }
};

DG_MODULE(DGModule_Looksmith_Referencing_Android)
