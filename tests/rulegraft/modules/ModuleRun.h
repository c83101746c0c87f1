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

class ModuleRun {
public:
    // Every registered module that loads for the configuration, then `extra`.
    static ModuleRun everyModule(const DGConfigurationPtr& configuration, DGModuleSet extra = {});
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

// Trees written in the rule notation (a test's input and expectations).
DGTreeRef ruleTree(const QString& text);
