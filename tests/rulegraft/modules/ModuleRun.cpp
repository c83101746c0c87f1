// The rule modules' test kit (ModuleRun.h).
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

DGTreeRef moduleRunPhase(const std::shared_ptr<DGRewriter>& rewriter, const DGTree* tree)
{
    DGRewriteStop stop = DGRewriteStop::None;
    DGTreeRef result = rewriter->transformTree(tree, &stop);
    EXPECT_EQ(stop, DGRewriteStop::None);
    return result;
}

} // namespace

DGModulePtr DGModuleTestJavaPrinting()
{
    // Made for a Java configuration, so that it loads and opens blocks on
    // the line of their head, whatever the run's own configuration.
    const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(java)) {
        if (module->className() == u"DGModule_Java_Structure")
            return module;
    }
    ADD_FAILURE() << "DGModule_Java_Structure does not load for Java";
    return nullptr;
}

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
