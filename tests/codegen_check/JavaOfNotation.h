#pragma once
// The Java a tree written in the rule notation prints as: the tree taken
// through the processor's composing and unparsing rewriters, then printed.
// The Android checks write their cases this way.

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <gtest/gtest.h>

namespace codecheck {

inline QString javaOfNotation(const DGProcessorPtr& processor, const char* notation)
{
    const auto file = DGRuleFile::parse(QStringLiteral("tree"), QStringLiteral("composing cleanup:\n") + QString::fromUtf8(notation) + u'\n');
    EXPECT_TRUE(file->isValid()) << file->error().toStdString();
    const DGPatternList trees = file->cleanup(DGRulePhase::Composing);
    if (trees.isEmpty())
        return QString();
    DGRewriteStop stop = DGRewriteStop::None;
    const DGTreeRef composed = processor->composingRewriter()->transformTree(trees.front(), &stop);
    const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed, &stop) : DGTreeRef();
    EXPECT_EQ(stop, DGRewriteStop::None) << notation;
    return processor->printer()->codeFromTree(unparsed);
}

// Every module that loads for Android Java.
inline const DGProcessorPtr& androidJavaProcessor()
{
    static const DGProcessorPtr processor = [] {
        const DGConfigurationPtr java = DGConfiguration::configurationForTarget(256);
        return DGProcessor::processorWithModules(java, DGModule::modulesForConfiguration(java));
    }();
    return processor;
}

} // namespace codecheck
