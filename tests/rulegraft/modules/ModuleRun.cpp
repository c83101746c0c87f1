// The rule modules' test kit (ModuleRun.h).
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The Java forms of the language-specific layout nodes, in the rule notation.
const char* const kModuleRunJavaPrinting = R"(
composing map:
- `ImplementationFile{name: $name, content: $content}` → `File{name: $name, content: $content}`

unparsing map:
- `EndStatement{}` → `[";", NewLine{}]`
- `Mark{title: $title}` → `Inline{content: ["//", template "_$title"]}`
- `Comment{content: $content}` → `Inline{content: ["//", template "_$content"]}`
- `Comment{content: NONE}` → `["//", NewLine{}]`
- `DocumentationComment{content: $content}` → `Inline{content: ["//", template "_$content"]}`
- `Scope{content: $content}` → `[@stringBeforeScope, ScopeContent{content: $content}]`
- `ScopeBraces{content: $content}` → `template "{$content}"`
- `ImplementationFileSuffix{}` → `".java"`
)";

class ModuleRunJavaPrintingModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Test: Java Printing"); }
    bool shouldLoad() const override { return true; }
    DGModuleMap composingMap() const override { return file().map(DGRulePhase::Composing); }
    DGModuleMap unparsingMap() const override
    {
        return file().map(DGRulePhase::Unparsing, {{QStringLiteral("stringBeforeScope"), DGString::createWithString(QStringLiteral(" "))}});
    }

private:
    static const DGRuleFile& file()
    {
        static const std::shared_ptr<const DGRuleFile> parsed =
            DGRuleFile::parse(QStringLiteral("JavaPrinting.rules"), QString::fromUtf8(kModuleRunJavaPrinting));
        EXPECT_TRUE(parsed->isValid()) << parsed->error().toStdString();
        return *parsed;
    }
};

DGTreeRef moduleRunPhase(const std::shared_ptr<DGRewriter>& rewriter, const DGTree* tree)
{
    DGRewriteStop stop = DGRewriteStop::None;
    DGTreeRef result = rewriter->transformTree(tree, &stop);
    EXPECT_EQ(stop, DGRewriteStop::None);
    return result;
}

} // namespace

DGModulePtr DGModuleTestJavaPrinting() { return std::make_shared<ModuleRunJavaPrintingModule>(); }

DGTreeRef ruleTree(const QString& text)
{
    // An entry of a one-entry cleanup list: the reader's own notation.
    const auto file = DGRuleFile::parse(QStringLiteral("test"), QStringLiteral("composing cleanup:\n") + text + u'\n');
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    return trees.isEmpty() ? DGTreeRef() : trees.front();
}

ModuleRun::ModuleRun(DGConfigurationPtr configuration, DGModuleSet modules)
    : m_configuration(std::move(configuration)),
      m_modules(std::move(modules)),
      m_processor(DGProcessor::processorWithModules(m_configuration, m_modules))
{
}

ModuleRun ModuleRun::everyModule(const DGConfigurationPtr& configuration, DGModuleSet extra)
{
    DGModuleSet modules = DGModule::modulesForConfiguration(configuration);
    modules.insert(modules.end(), extra.begin(), extra.end());
    return ModuleRun(configuration, std::move(modules));
}

ModuleRun ModuleRun::withModules(const QStringList& classNames, DGModuleSet extra,
                                 const DGConfigurationPtr& configuration)
{
    // Made by the registry for the configuration, as a processor makes them.
    const DGModuleSet registered = DGModule::modulesForConfiguration(configuration);
    DGModuleSet modules;
    for (const QString& className : classNames) {
        auto it = std::find_if(registered.begin(), registered.end(),
                               [&](const DGModulePtr& module) { return module->className() == className; });
        EXPECT_NE(it, registered.end()) << "no registered module " << className.toStdString() << " loads";
        if (it != registered.end())
            modules.push_back(*it);
    }
    modules.insert(modules.end(), extra.begin(), extra.end());
    return ModuleRun(configuration, std::move(modules));
}

DGTreeRef ModuleRun::prune(const DGTree* tree) const { return moduleRunPhase(m_processor->pruningRewriter(), tree); }
DGTreeRef ModuleRun::compose(const DGTree* tree) const
{
    return moduleRunPhase(m_processor->composingRewriter(), tree);
}
DGTreeRef ModuleRun::unparse(const DGTree* tree) const
{
    return moduleRunPhase(m_processor->unparsingRewriter(), tree);
}
DGTreeRef ModuleRun::composeAndUnparse(const DGTree* tree) const
{
    DGTreeRef composed = compose(tree);
    return composed ? unparse(composed) : DGTreeRef();
}

QString ModuleRun::print(const DGTree* tree) const { return m_processor->printer()->codeFromTree(composeAndUnparse(tree)); }

DGResultPtr ModuleRun::generate(const DGTree* tree) const
{
    return m_processor->synchronouslyProcessObject(DGProcessorObject(DGTreeRef::retain(tree)));
}
