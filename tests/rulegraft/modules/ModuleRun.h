#pragma once
// The rule modules' test kit: a processor for a set of modules that runs
// hand-made trees through the phases and prints them, or runs a whole
// generation and answers its result.
//
// A run is made for a configuration with every registered module that loads
// for it, or with the registered modules of the given class names only, plus
// any test modules handed over. DGModuleTestJavaPrinting gives a run of any
// configuration the Java language's ends of the layout (marks, comments,
// statement ends, scopes, file names).

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/DGResult.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

class ModuleRun {
public:
    // Every registered module that loads for the configuration, then `extra`.
    static ModuleRun everyModule(const DGConfigurationPtr& configuration, DGModuleSet extra = {});
    // The same without the Android graphics-call modules: the Android
    // drawing statements as the drawing modules leave them (the drawing
    // context still printed "canvas"), for tests of those statements that
    // later call modules must not change.
    static ModuleRun everyModuleButAndroidGraphics(const DGConfigurationPtr& configuration, DGModuleSet extra = {});
    // The registered modules of these classes, made for the configuration
    // (each must load for it), then `extra`.
    static ModuleRun withModules(const QStringList& classNames, DGModuleSet extra = {},
                                 const DGConfigurationPtr& configuration = DGConfiguration::create());

    const DGConfigurationPtr& configuration() const { return m_configuration; }
    const DGModuleSet& modules() const { return m_modules; }
    const DGProcessorPtr& processor() const { return m_processor; }

    // One phase over the tree (none when it was deleted).
    DGTreeRef prune(const DGTree* tree) const;
    DGTreeRef compose(const DGTree* tree) const;
    DGTreeRef unparse(const DGTree* tree) const;
    // Composing then unparsing.
    DGTreeRef composeAndUnparse(const DGTree* tree) const;
    // The tree composed, unparsed and printed by the processor's printer.
    QString print(const DGTree* tree) const;
    // A whole generation of the tree (pruning, composing, reading the
    // result node's resources, unparsing, printing the sources).
    DGResultPtr generate(const DGTree* tree) const;

private:
    ModuleRun(DGConfigurationPtr configuration, DGModuleSet modules);
    DGConfigurationPtr m_configuration;
    DGModuleSet m_modules;
    DGProcessorPtr m_processor;
};

// The Java structure module made for a Java configuration: Mark, Comment,
// DocumentationComment, EndStatement, ScopeBraces, Scope, ImplementationFile
// and ImplementationFileSuffix in their Java forms, in a run of any
// configuration.
DGModulePtr DGModuleTestJavaPrinting();

// Stand-ins for what the Objective-C language modules' neighbours print,
// in the forms those give, until they exist: the Apple framework names
// (TypeNumber "CGFloat", TypePoint, TypeSize, TypeRectangle, TypeInsets,
// TypeTransform2D, the UIKit and Foundation classes, the Core Graphics
// colour as a CoreType of "CGColor") and the Foundation strings module's
// StringWithFormat (composed into the stringWithFormat: message to the
// string class). (The memory, math and strings forms are the real modules':
// list DGModule_ObjectiveC_Math, DGModule_Strings_ObjectiveC and
// objectiveCMemoryModule(configuration).)
DGModulePtr DGModuleTestObjectiveCNeighbours();
// The class name of the memory module that loads for the Objective-C
// configuration: DGModule_ObjectiveC_MMM or DGModule_ObjectiveC_ARC.
QString objectiveCMemoryModule(const DGConfigurationPtr& configuration);

// The same for the Swift language modules: the Apple framework names as
// above, TypeInsets "UIEdgeInsets" and TypeUnderlineStyle "NSUnderlineStyle". (Attribute names and font weights are the real version modules':
// list DGModule_Swift_3 or DGModule_Swift_4, whichever loads.)
DGModulePtr DGModuleTestSwiftNeighbours();

// A test module whose composing and unparsing maps are a rule text of the
// test's own (stand-ins for what neighbouring modules will print).
DGModulePtr DGModuleTestFromRules(const QString& name, const char* rules);

// Trees written in the rule notation (a test's input and expectations).
DGTreeRef ruleTree(const QString& text);

// A Java configuration (Android) and a run of the Java modules with the
// general ones they print through (numbers, layout), for tests of one Java
// module's forms as a whole Java processor prints them.
DGConfigurationPtr javaTestConfiguration();
ModuleRun javaModulesRun(const DGConfigurationPtr& configuration = javaTestConfiguration());

// One row of a table of printed forms: the tree in the rule notation and
// the exact text the run prints for it.
struct PrintedCase {
    const char* what;
    const char* input;
    const char* printed;
};
void expectPrinted(const ModuleRun& run, std::initializer_list<PrintedCase> cases);
