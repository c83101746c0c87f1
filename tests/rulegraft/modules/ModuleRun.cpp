// The rule modules' test kit (ModuleRun.h).
#include "rulegraft/modules/ModuleRun.h"
#include "rulegraft/modules/AndroidGraphicsCases.h"

#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Builds processors for chosen sets of rule modules and runs hand-written trees through them for
// the tests. The factories of ModuleRun pick registered modules for a configuration, append the
// extra ones and build the processor; its phase methods then hand a tree to one of that
// processor's rewriters through moduleRunPhase, which fails the test if the rewriting reports a
// stop. Printing chains composing, unparsing and the printer, while generate leaves the whole
// sequence to the processor. Test modules get their maps from rule texts parsed when they are
// made, and ruleTree reads inputs and expectations in the same notation.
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
    // Reached when the loop finds no such module. The failure is recorded without ending the test,
    // and the caller gets null.
    ADD_FAILURE() << "DGModule_Java_Structure does not load for Java";
    return nullptr;
}

namespace {

// The names sit in the unparsing map, so composed trees still hold nodes such as TypeNumber.
// StringWithFormat sits in the composing map, so the CallMethod it becomes is still a tree that
// the unparsing rules of the run can work on. TypeCGColor takes two steps: a CoreType around
// TypeCGColorStruct, which has its own rule.
const char* const kObjectiveCNeighbours = R"x(
unparsing map:
- TypeNumber() -> T"CGFloat"
- TypePoint() -> T"CGPoint"
- TypeSize() -> T"CGSize"
- TypeRectangle() -> T"CGRect"
- TypeInsets() -> T"UIEdgeInsets"
- TypeTransform2D() -> T"CGAffineTransform"
- ColorClass() -> T"UIColor"
- FontClass() -> T"UIFont"
- ImageClass() -> T"UIImage"
- PathClass() -> T"UIBezierPath"
- ShadowClass() -> T"NSShadow"
- AttributedStringClass() -> T"NSMutableAttributedString"
- ParagraphStyleClass() -> T"NSMutableParagraphStyle"
- TypeCGColor() -> CoreType(type: TypeCGColorStruct())
- TypeCGColorStruct() -> T"CGColor"

composing map:
- StringWithFormat(format: $format, arguments: $arguments) -> CallMethod(receiver: StringClass(), name: T"string", joiner: T"With", argument: MethodArgument(name: T"format", value: [String(content: $format), T",_", $arguments]))
)x";

const char* const kSwiftNeighbours = R"x(
unparsing map:
- TypeNumber() -> T"CGFloat"
- TypePoint() -> T"CGPoint"
- TypeSize() -> T"CGSize"
- TypeRectangle() -> T"CGRect"
- TypeInsets() -> T"UIEdgeInsets"
- TypeTransform2D() -> T"CGAffineTransform"
- ColorClass() -> T"UIColor"
- FontClass() -> T"UIFont"
- ImageClass() -> T"UIImage"
- PathClass() -> T"UIBezierPath"
- ShadowClass() -> T"NSShadow"
- AttributedStringClass() -> T"NSMutableAttributedString"
- ParagraphStyleClass() -> T"NSMutableParagraphStyle"
- TypeCGColor() -> CoreType(type: TypeCGColorStruct())
- TypeCGColorStruct() -> T"CGColor"
- TypeUnderlineStyle() -> T"NSUnderlineStyle"
)x";

// A test module whose maps come from a rule text of the test kit.
class NeighboursModule : public DGModule {
public:
    NeighboursModule(QString name, const QString& path, const char* rules)
        : m_name(std::move(name)), m_file(DGRuleFile::parse(path, QString::fromUtf8(rules)))
    {
        // A mistake in a rule text fails here with the reader's own message, before a rewriting or
        // printing result can differ because of it.
        EXPECT_TRUE(m_file->isValid()) << m_file->error().toStdString();
    }
    QString name() const override { return m_name; }
    bool shouldLoad() const override { return true; }
    DGModuleMap composingMap() const override { return m_file->map(DGRulePhase::Composing); }
    DGModuleMap unparsingMap() const override { return m_file->map(DGRulePhase::Unparsing); }

private:
    QString m_name;
    // Parsed once in the constructor; both maps are read from this one file.
    std::shared_ptr<const DGRuleFile> m_file;
};

} // namespace

DGModulePtr DGModuleTestObjectiveCNeighbours()
{
    return std::make_shared<NeighboursModule>(QStringLiteral("Test: Objective-C Neighbours"), QStringLiteral("ObjectiveCNeighbours.rules"),
                                              kObjectiveCNeighbours);
}

QString objectiveCMemoryModule(const DGConfigurationPtr& configuration)
{
    return configuration->usesManualMemoryManagement() ? QStringLiteral("DGModule_ObjectiveC_MMM")
                                                       : QStringLiteral("DGModule_ObjectiveC_ARC");
}

DGModulePtr DGModuleTestSwiftNeighbours()
{
    return std::make_shared<NeighboursModule>(QStringLiteral("Test: Swift Neighbours"), QStringLiteral("SwiftNeighbours.rules"),
                                              kSwiftNeighbours);
}

DGModulePtr DGModuleTestFromRules(const QString& name, const char* rules)
{
    return std::make_shared<NeighboursModule>(name, name + QStringLiteral(".rules"), rules);
}

// Wraps the text as a list entry, so "TypeNumber{}" is read from "composing
// cleanup:\nTypeNumber{}\n". The first entry is the answer; a text that gives no entry answers a
// null tree, which callers must expect.
DGTreeRef ruleTree(const QString& text)
{
    // An entry of a one-entry cleanup list: the reader's own notation.
    const auto file = DGRuleFile::parse(QStringLiteral("test"), QStringLiteral("composing cleanup:\n") + text + u'\n');
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    return trees.isEmpty() ? DGTreeRef() : trees.front();
}

DGConfigurationPtr javaTestConfiguration() { return DGConfiguration::configurationForTarget(256); }

ModuleRun javaModulesRun(const DGConfigurationPtr& configuration)
{
    return ModuleRun::withModules({QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_Code_Structure"),
                                   QStringLiteral("DGModule_Java_Structure"), QStringLiteral("DGModule_Java"),
                                   QStringLiteral("DGModule_Java_Types"), QStringLiteral("DGModule_Java_Literals")},
                                  {}, configuration);
}

// Each row is composed, unparsed and printed by the same run and compared as a whole text. The
// checks are not fatal, so one wrong row does not hide the later ones.
void expectPrinted(const ModuleRun& run, std::initializer_list<PrintedCase> cases)
{
    for (const PrintedCase& c : cases)
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.input))).toStdString(), std::string(c.printed)) << c.what;
}

// The processor is built from the members, not from the parameters, which have been moved from by
// then. This relies on m_processor being declared after the other two in the class.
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

ModuleRun ModuleRun::everyModuleButAndroidGraphics(const DGConfigurationPtr& configuration, DGModuleSet extra)
{
    DGModuleSet modules;
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
        if (!androidGraphicsModuleClasses().contains(module->className()))
            modules.push_back(module);
    // The drawing context still prints as the canvas parameter.
    modules.push_back(DGModuleTestFromRules(QStringLiteral("CanvasName"), "unparsing map:\n- `DrawingContext{}` → \"canvas\"\n"));
    // The extra modules go in last here as in the other factories, after the canvas rule.
    modules.insert(modules.end(), extra.begin(), extra.end());
    return ModuleRun(configuration, std::move(modules));
}

// The set follows the order of classNames, not the registry's order, and a name given twice adds
// its module twice.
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
        // The check above does not end the test, so the end iterator must be kept from being
        // dereferenced; the run is then built without the missing module.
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
    // Composing may delete the tree; the unparsing rewriter is then not called, and print hands
    // the null on to the printer.
    return composed ? unparse(composed) : DGTreeRef();
}

QString ModuleRun::print(const DGTree* tree) const { return m_processor->printer()->codeFromTree(composeAndUnparse(tree)); }

// Does not pass through moduleRunPhase, so no stop is checked here; a test has to look at the
// sources and warnings of the result.
DGResultPtr ModuleRun::generate(const DGTree* tree) const
{
    return m_processor->synchronouslyProcessObject(DGProcessorObject(DGTreeRef::retain(tree)));
}
