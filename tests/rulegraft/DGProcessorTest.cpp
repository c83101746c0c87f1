// The processor: whole generations through test modules (each composes a
// RulegraftResult), the debugging report, resources, cancelling, replacing a
// running generation, the late hand-over, deep trees and rules that never
// settle.
#include "rulegraft/DGProcessor.h"

#include "rulegraft/DGConversionCache.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/core/DGPattern.h"

#include "model/document/DLCanvas.h"

#include "platform/ClassRegistry.h"
#include "platform/Services.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>

// A stand-in library item used twice by one drawing.
class RGProcItem : public platform::Object {
    DL_OBJECT(RGProcItem, platform::Object)
};
// The drawing of the cache test. Its converter asks for the same item twice, so two uses of one
// object meet within a single conversion.
class RGProcDrawing : public platform::Object {
    DL_OBJECT(RGProcDrawing, platform::Object)
public:
    std::shared_ptr<RGProcItem> item = std::make_shared<RGProcItem>();
};
DL_DEFINE_CLASS(RGProcItem)
DL_DEFINE_CLASS(RGProcDrawing)

namespace {

using namespace Qt::Literals::StringLiterals;

// Builds input trees and rule patterns alike: the same node shape serves as data in a test and as
// the left or right side of a rule. Without entries it is a bare node of that type.
DGTreeRef procNode(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(type, entries);
}
DGTreeRef procText(const char* utf8) { return DGConvertToTree(utf8); }
// A placeholder for a rule. The name ties both sides together: what "v" matched in the pattern is
// put wherever "v" stands in the replacement.
DGTreeRef procBinding(const char* name) { return DGPattern::bindingNamed(QString::fromUtf8(name)); }
DGTreeRef procSequence(std::initializer_list<DGTreeRef> trees) { return DGSequence::createWithChildren(trees); }

// What the tests hand the module's rules (set before a generation starts;
// the queue's hand-over makes them visible to its thread).
struct ProcTestState {
    // Read when the composing rule runs, not when the rule list is built, so a test can set it at
    // any point before it starts the generation.
    DGTreeRef composed;                    // what ProcTestDocument{} composes into
    // Both latches live on the stack of the test that sets them. The pointers stay behind after
    // it, so only a test that has set them anew may feed in a Slow{} node under the "Slow" method.
    std::latch* slowEntered = nullptr;     // counted down when Slow{} is rewritten
    std::latch* slowRelease = nullptr;     // awaited there
    // Atomic because the rule counts on the generation's thread while the test reads from its own.
    std::atomic<int> slowRuns{0};
    std::atomic<bool> pairShared{false};   // the pair's two items were one tree
    std::atomic<bool> truncated{false};
    std::atomic<int> accounting{-1};       // whether trees were counted while pruning (-1: not asked)
} g_procState;

// Loads for configurations of this test; what it adds depends on the test
// method the configuration names.
class DGProcessorTestModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Processor Test"); }
    // The null check comes first because the other conditions go through the configuration. The
    // test class name keeps the module out of any other configuration, which the first test uses
    // to get a processor without these rules.
    bool shouldLoad() const override
    {
        return configuration() && configuration()->isTesting() &&
               configuration()->testClass() == QStringLiteral("DGProcessorTest");
    }
    // Dereferences the configuration unchecked, which holds for a module that shouldLoad()
    // accepted, as that requires one.
    QString method() const { return configuration()->testMethod(); }

    // Picks the pruning rules by the configuration's method name. For a name not listed here, such
    // as "Result" or "Deep", the list stays empty and the module leaves the tree alone in this
    // step.
    DGRuleList pruningRules() const override
    {
        DGRuleList rules;
        if (method() == u"Slow")
            rules << DGRule::matchWithBlock(procNode(u"Slow"), [](const DGTree*, DGRuleBindingsPtr&) -> DGTreeRef {
                // Counted before the latch opens, so a test that has returned from waiting on
                // slowEntered already sees this run.
                ++g_procState.slowRuns;
                // The tests make this latch with a count of one, so the rule may be entered once
                // per latch: std::latch does not permit counting below zero.
                g_procState.slowEntered->count_down();
                // Holds the generation's thread inside the rewrite until the test lets go, which
                // gives the test a fixed point at which to cancel or start again.
                g_procState.slowRelease->wait();
                return procText("slept");
            });
        // A becomes B and B becomes A, so no tree with either node ever reaches a form that no
        // rule matches. Only the rewriter's budget can end this.
        if (method() == u"Cycle")
            rules << DGRule::matchReplace(procNode(u"A"), procNode(u"B"))
                  << DGRule::matchReplace(procNode(u"B"), procNode(u"A"));
        // The pattern matches any tree, so the block itself has to sort out the sequence and hand
        // everything else back as it came.
        if (method() == u"Cache")
            rules << DGRule::matchWithBlock(DGTreeRef::retain(DGPatternAny()), [](const DGTree* tree, DGRuleBindingsPtr&) {
                if (tree->kind() != DGTreeClass::Kind::Sequence)
                    return DGTreeRef::retain(tree);
                const DGRef<DGSequence> pair = tree->asSequence();
                // Runs in pruning, after the conversion. By then the cache must be both inactive
                // and empty, while the two elements must still be the one tree it handed out.
                g_procState.pairShared = pair->count() == 2 && pair->at(0) == pair->at(1) &&
                                         !DGConversionCache::isActive() && DGConversionCache::count() == 0;
                // Replaces the pair with the node the composing rule looks for, so that the
                // generation goes on to an ordinary RulegraftResult.
                return DGTreeRef(procNode(u"ProcTestDocument"));
            });
        // The question has to be asked from inside a rule, since that is where code of the test
        // runs while the pruning step is under way. The tree is returned unchanged.
        if (method() == u"Accounting")
            rules << DGRule::matchWithBlock(procNode(u"ProcTestDocument"), [](const DGTree* tree, DGRuleBindingsPtr&) {
                g_procState.accounting = DGTreeAccounting::current() ? 1 : 0;
                return DGTreeRef::retain(tree);
            });
        if (method() == u"Truncate")
            rules << DGRule::matchWithBlock(DGTreeRef::retain(DGPatternAny()),
                                            [](const DGTree* tree, DGRuleBindingsPtr&) {
                                                // exchange() returns the old value, so the long list
                                                // is built on the first call alone, however many
                                                // trees the pattern matches. Without this each
                                                // visited tree would build another.
                                                if (!g_procState.truncated.exchange(true))
                                                    DGSequence::createWithCount(70000, [](std::size_t) {
                                                        return DGNumberWithReal(1);
                                                    });
                                                return DGTreeRef::retain(tree);
                                            });
        return rules;
    }
    // Active for every method name, so any generation of this module whose pruned tree holds
    // ProcTestDocument{} gets the tree the test prepared.
    DGRuleList composingRules() const override
    {
        return {DGRule::matchWithBlock(procNode(u"ProcTestDocument"),
                                       [](const DGTree*, DGRuleBindingsPtr&) { return g_procState.composed; })};
    }
    // Wraps the value of an Expression into one source file, deep.txt, whose content is the bound
    // tree itself. The deep chain test reaches the unparsing step through this, without using
    // g_procState.composed.
    DGModuleMap composingMap() const override
    {
        return {{procNode(u"Expression", {{u"value", procBinding("v")}}),
                 procNode(u"RulegraftResult",
                          {{u"sources", procNode(u"File", {{u"name", procText("deep.txt")}, {u"content", procBinding("v")}})}})}};
    }
    // Turns what is left into text for the printer. Plus puts its operands around " + " without
    // parentheses, so Plus(Plus(1, 1), 1) prints as 1 + 1 + 1. The operands may themselves be Plus
    // nodes and are rewritten in turn.
    DGModuleMap unparsingMap() const override
    {
        return {{procNode(u"Yes"), procText("true")},
                {procNode(u"Nil"), procText("null")},
                {procNode(u"Plus", {{u"left", procBinding("l")}, {u"right", procBinding("r")}}),
                 procSequence({procBinding("l"), procText(" + "), procBinding("r")})}};
    }
};

// Completions posted to the manual executor stay queued until a test calls runPending(). That lets
// a test tell a result handed over by waiting from one that came through the executor.
class DGProcessorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registration outlasts a single test, while SetUp() runs before each one. The static
        // flag keeps the class from being registered again.
        static std::once_flag registered;
        std::call_once(registered, [] { DGModule::registerClass<DGProcessorTestModule>(QStringLiteral("DGProcessorTestModule")); });
        // The state is global, so what an earlier test left would leak into the next. A test that
        // composes through ProcTestDocument{} has to set this tree itself.
        g_procState.composed = nullptr;
        g_procState.slowRuns = 0;
        g_procState.pairShared = false;
        g_procState.truncated = false;
    }
    void TearDown() override
    {
        // Both hooks are static on DGProcessor and would otherwise stay in force for the tests
        // that follow, even when a test ended early on a failed assertion.
        DGProcessor::setWaitHook(nullptr);
        DGProcessor::setResourceForkReader(nullptr);
    }

    // The method name selects the module's pruning rules. Any other class name than the default
    // makes shouldLoad() refuse the module.
    static DGConfigurationPtr configuration(const QString& method, const QString& testClass = QStringLiteral("DGProcessorTest"))
    {
        DGConfigurationPtr configuration = DGConfiguration::create();
        configuration->setIsTesting(true);
        configuration->setTestClass(testClass);
        configuration->setTestMethod(method);
        return configuration;
    }
    static QStringList names(const QList<DGFile>& files)
    {
        QStringList list;
        for (const DGFile& file : files)
            list << file.name();
        return list;
    }

    // Must stay declared before m_services: members are initialised in order of declaration, and
    // the scope takes this executor when it is built. It is also destroyed after the scope.
    std::shared_ptr<platform::ManualExecutor> m_executor = std::make_shared<platform::ManualExecutor>();
    platform::ServicesScope m_services{platform::Services{.executor = m_executor}};
};

TEST_F(DGProcessorTest, WithoutRulesTheGenerationRunsAndGivesNoFiles)
{
    // The class name "Nothing" does not match the module's, so nothing contributes rules and the
    // Canvas node passes through each step as it is.
    const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(configuration(u"None"_s, u"Nothing"_s));
    EXPECT_TRUE(processor->pruningRules().isEmpty());
    const DGTreeRef input = procNode(u"Canvas", {{u"identifier", procText("Main")}});
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    const DGResultPtr result = processor->synchronouslyProcessObject(input);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->files().isEmpty());
    EXPECT_TRUE(result->warnings().isEmpty());
    // Neither the composed nor the unparsed tree is a RulegraftResult.
    ASSERT_EQ(log.lines.size(), 2) << log.lines.join(u'\n').toStdString();
    EXPECT_TRUE(log.lines[0].contains(u"composedTree")) << log.lines[0].toStdString();
    EXPECT_TRUE(log.lines[1].contains(u"unparsedTree")) << log.lines[1].toStdString();
    EXPECT_FALSE(processor->isRunning());
}

TEST_F(DGProcessorTest, ConvertedTreeDescriptionListsEveryStepThenTheTree)
{
    DGConfigurationPtr settings = configuration(u"Description"_s);
    // Asks for the tree as it was before any rule ran, which is why the report can be compared
    // with the description of the plain input node further down.
    settings->setWantsConvertedTreeDescription(true);
    g_procState.composed = procNode(u"RulegraftResult");
    const DGResultPtr result = DGProcessor::synchronouslyProcessObject(procNode(u"ProcTestDocument"), settings);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->debuggingReports().size(), 1);
    const DGFile& report = result->debuggingReports()[0];
    EXPECT_EQ(report.name(), u"Description.txt");
    const QStringList lines = report.string()->split(u'\n');
    const QStringList labels = {u"Generation:"_s, u"Conversion:"_s, u"Description:"_s, u"Pruning:"_s,
                                u"Composing:"_s,  u"Unparsing:"_s,  u"Printing:"_s};
    // Seven step lines, two empty lines and the heading make at least ten. Checked with ASSERT
    // because the code below indexes that far.
    ASSERT_GE(lines.size(), labels.size() + 3);
    // Takes the first word after "// " and requires the label to begin with it, so both "Pruning:"
    // and a label cut to "Description" pass. What follows the label, the statistics, is not
    // compared.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(u"// ")) << lines[i].toStdString();
        // (A label as long as the column loses its colon.)
        EXPECT_TRUE(labels[i].startsWith(lines[i].mid(3).trimmed().section(u' ', 0, 0))) << lines[i].toStdString();
    }
    EXPECT_EQ(lines[labels.size()], u"");
    EXPECT_EQ(lines[labels.size() + 1], u"");
    EXPECT_EQ(lines[labels.size() + 2], u"Converted Tree:");
    // A new node equal to the input gives the expected text, so the check does not depend on how
    // descriptions are laid out.
    EXPECT_TRUE(report.string()->endsWith(procNode(u"ProcTestDocument")->description() + u"\n\n"_s));
    EXPECT_EQ(result->files().size(), 1) << "the report is the only file";
}

// The steps' statistics count every tree made; they run only for the
// description report that shows them.
TEST_F(DGProcessorTest, TreesAreCountedOnlyForTheDescription)
{
    for (const bool described : {false, true}) {
        DGConfigurationPtr settings = configuration(u"Accounting"_s);
        // Asks for the composed tree, yet the check sits in pruning: the counting has to cover the
        // steps before the one described too.
        settings->setWantsComposedTreeDescription(described);
        g_procState.composed = procNode(u"RulegraftResult");
        // Back to "not asked" for each pass. Otherwise a rule that never ran in the second pass
        // could pass off the first pass's answer as its own.
        g_procState.accounting = -1;
        const DGResultPtr result = DGProcessor::synchronouslyProcessObject(procNode(u"ProcTestDocument"), settings);
        ASSERT_TRUE(result);
        EXPECT_EQ(g_procState.accounting.load(), described ? 1 : 0) << described;
        EXPECT_EQ(result->debuggingReports().size(), described ? 1 : 0);
    }
}

TEST_F(DGProcessorTest, ResourcesAndSourcesComeFromTheResultNode)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fontPath = folder.filePath(u"Brand.otf"_s);
    const QString forkedPath = folder.filePath(u"Classic"_s);
    // Classic is written with no bytes on purpose: an empty font file is the case in which the
    // fork reader is needed. Missing.ttf is never created.
    for (const auto& [path, bytes] : {std::pair(fontPath, QByteArray("OTTO font")), std::pair(forkedPath, QByteArray())}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Answers for the one forked path. For any other it returns nullopt, meaning there is no fork
    // to read.
    DGProcessor::setResourceForkReader([forkedPath](const QString& path) -> std::optional<QByteArray> {
        if (path == forkedPath)
            return QByteArray("fork font");
        return std::nullopt;
    });

    const auto font = [](const QString& filename, const QString& path) {
        return procNode(u"Font", {{u"filename", DGConvertToTree(filename)}, {u"path", DGConvertToTree(path)}});
    };
    // One result node that holds the edge cases of every list: repeated and empty names, a warning
    // with and without its object, an image and a source without content, and fonts that are
    // readable, forked or absent.
    g_procState.composed = procNode(
        u"RulegraftResult",
        {{u"fontNames", procSequence({procNode(u"FontName", {{u"displayName", procText("Brand Display")}, {u"name", procText("Brand")}}),
                                      procNode(u"FontName", {{u"name", procText("Classic")}}),
                                      procNode(u"FontName", {{u"name", procText("")}}),
                                      procNode(u"FontName", {{u"name", procText("Classic")}}),
                                      // The Java modules' form: the font node the code loads, whose
                                      // display name (else name) is the font's.
                                      procNode(u"FontName", {{u"font", procNode(u"Font", {{u"filename", procText("Java.ttf")},
                                                                                           {u"name", procText("Java-Regular")},
                                                                                           {u"displayName", procText("Java Sans")}})}}),
                                      procNode(u"FontName", {{u"font", procNode(u"Font", {{u"name", procText("Plain-Face")}})}})})},
         // A single element counts as a one-element list.
         {u"warnings", procSequence({procNode(u"Warning", {{u"message", procText("Blur left out")}}),
                                     procNode(u"Warning", {{u"message", procText("Blur left out")}, {u"object", procText("G1")}, {u"scope", procText("C1")}})})},
         {u"images", procSequence({procNode(u"ImageFile", {{u"name", procText("logo.png")}, {u"data", DGData::createWithData("PNG")}}),
                                   procNode(u"ImageFile", {{u"name", procText("empty.png")}})})},
         {u"fonts", procSequence({font(u"Brand.otf"_s, fontPath), font(u"Classic"_s, forkedPath),
                                  font(u"Missing.ttf"_s, folder.filePath(u"Missing.ttf"_s))})},
         {u"sources", procSequence({procNode(u"File", {{u"name", procText("Code.java")},
                                                       {u"content", procSequence({procText("class A {"), procNode(u"NewLine"), procNode(u"IndentBegin"),
                                                                                  procText("boolean b = "), DGBooleanWithBool(true), procText(";"),
                                                                                  procNode(u"IndentEnd"), procNode(u"NewLine"), procText("}")})}}),
                                    procNode(u"File", {{u"name", procText("Empty.java")}})})}});

    DGConfigurationPtr settings = configuration(u"Result"_s);
    // One directory is given without a trailing slash and the other with it. Both must end up with
    // exactly one slash before the file name.
    settings->setImagesDirectory(u"drawable"_s);
    settings->setFontsDirectory(u"assets/"_s);
    const DGResultPtr result = DGProcessor::synchronouslyProcessObject(procNode(u"ProcTestDocument"), settings);
    ASSERT_TRUE(result);

    // Six entries give four names. A display name wins over the name, the empty name is dropped,
    // the second Classic is not repeated, and the nested font nodes supply "Java Sans" and,
    // lacking a display name, "Plain-Face".
    EXPECT_EQ(result->fontNames(), (QList<QString>{u"Brand Display"_s, u"Classic"_s, u"Java Sans"_s, u"Plain-Face"_s}));
    // Both warnings have the same message but differ in object and scope, so they count as two.
    ASSERT_EQ(result->warnings().size(), 2);
    EXPECT_EQ(result->warnings()[1], DGWarning(u"Blur left out"_s, u"G1"_s, u"C1"_s));

    EXPECT_EQ(names(result->images()), (QStringList{u"drawable/logo.png"_s, u"drawable/empty.png"_s}));
    EXPECT_EQ(result->images()[0].data(), QByteArray("PNG"));
    // The data is optional: this asserts that it is present before the next line looks inside.
    // Present but empty is a different outcome from the absent bytes of the missing font below.
    ASSERT_TRUE(result->images()[1].data()) << "an image without data has empty bytes";
    EXPECT_TRUE(result->images()[1].data()->isEmpty());

    // A file name without an extension gets .ttf, so Classic becomes Classic.ttf. The font that
    // cannot be read still keeps its place in the list.
    EXPECT_EQ(names(result->fonts()), (QStringList{u"assets/Brand.otf"_s, u"assets/Classic.ttf"_s, u"assets/Missing.ttf"_s}));
    EXPECT_EQ(result->fonts()[0].data(), QByteArray("OTTO font"));
    EXPECT_EQ(result->fonts()[1].data(), QByteArray("fork font"));
    EXPECT_FALSE(result->fonts()[2].data()) << "an unreadable font has no bytes";

    ASSERT_EQ(result->sources().size(), 2);
    EXPECT_EQ(result->sources()[0].name(), u"Code.java");
    // The printer's constants were rewritten by the unparsing rules.
    EXPECT_EQ(result->sources()[0].string(), u"class A {\n    boolean b = true;\n}"_s);
    // A File node without content still gives a source, with an empty string rather than none.
    EXPECT_EQ(result->sources()[1].string(), u""_s);
    // The combined list has a fixed order: sources, then images, then fonts, each in the order of
    // its own list.
    EXPECT_EQ(names(result->files()), (QStringList{u"Code.java"_s, u"Empty.java"_s, u"drawable/logo.png"_s, u"drawable/empty.png"_s,
                                                   u"assets/Brand.otf"_s, u"assets/Classic.ttf"_s, u"assets/Missing.ttf"_s}));
}

TEST_F(DGProcessorTest, WithoutAForkReaderAnEmptyFontFileGivesItsNameWithoutBytes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Classic"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opened and closed without writing, so the file exists with no bytes. That is what sets this
    // case apart from a missing file.
    file.close();
    g_procState.composed = procNode(u"RulegraftResult",
                                    {{u"fonts", procNode(u"Font", {{u"filename", procText("Classic")}, {u"path", DGConvertToTree(path)}})}});
    // The fonts entry above is a single Font node rather than a sequence, so this run also covers
    // a lone element being read as a list of one.
    const DGResultPtr result = DGProcessor::synchronouslyProcessObject(procNode(u"ProcTestDocument"), configuration(u"Result"_s));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->fonts().size(), 1);
    EXPECT_EQ(result->fonts()[0].name(), u"Classic.ttf");
    EXPECT_FALSE(result->fonts()[0].data());
}

TEST_F(DGProcessorTest, CancelDuringARewriteHandsNoneOnce)
{
    std::latch entered(1), release(1);
    g_procState.slowEntered = &entered;
    g_procState.slowRelease = &release;
    const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(configuration(u"Slow"_s));
    int calls = 0;
    // Starts out non-null, so that finding it null at the end proves the callback was given no
    // result and did not merely leave the variable alone.
    DGResultPtr handed = std::make_shared<DGResult>();
    // The second Slow node is what the rewrite would go on to if cancelling had no effect. It
    // would raise slowRuns to 2.
    processor->processObject(procSequence({procNode(u"Slow"), procNode(u"Slow")}), [&](DGResultPtr result) {
        ++calls;
        handed = std::move(result);
    });
    // Returns once the rule is blocked inside the first Slow node, so the cancel below surely
    // lands in the middle of a rewrite.
    entered.wait();
    EXPECT_TRUE(processor->isRunning());
    processor->cancel();
    EXPECT_TRUE(processor->isCancelled());
    // Has to come before the wait: the rule is still blocked on this latch, and waiting first
    // would never return.
    release.count_down();
    processor->waitForCompletion();
    // The callback has run although the executor has not been pumped yet, so the wait itself
    // delivered the outcome.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(handed);
    EXPECT_EQ(g_procState.slowRuns.load(), 1) << "the rewrite stopped at the next tree";
    EXPECT_FALSE(processor->isRunning());
    // The cancelled state belongs to the generation that ended and does not stick to the
    // processor, which can be run again.
    EXPECT_FALSE(processor->isCancelled());
    m_executor->runPending();
    EXPECT_EQ(calls, 1) << "the posted hand-over finds nothing left to do";
}

TEST_F(DGProcessorTest, StartingWhileRunningReplacesTheRunningGeneration)
{
    std::latch entered(1), release(1);
    g_procState.slowEntered = &entered;
    g_procState.slowRelease = &release;
    g_procState.composed = procNode(u"RulegraftResult", {{u"fontNames", procNode(u"FontName", {{u"name", procText("Second")}})}});
    const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(configuration(u"Slow"_s));
    int firstCalls = 0, secondCalls = 0;
    // The two start differently on purpose: first must turn from a result into null, second from
    // null into a result.
    DGResultPtr first = std::make_shared<DGResult>(), second;
    processor->processObject(procNode(u"Slow"), [&](DGResultPtr result) {
        ++firstCalls;
        first = std::move(result);
    });
    entered.wait();
    {
        testsupport::ExpectSoftAssertions expected;
        testsupport::LogCapture log;
        // This input holds no Slow node, so the second generation never touches the latches while
        // the first is still blocked on them.
        processor->processObject(procNode(u"ProcTestDocument"), [&](DGResultPtr result) {
            ++secondCalls;
            second = std::move(result);
        });
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].endsWith(u"Running DGProcessor while it didn’t finish. Cancel or wait before running again."))
            << log.lines[0].toStdString();
    }
    EXPECT_TRUE(processor->isRunning());
    EXPECT_FALSE(processor->isCancelled()) << "the new generation is not cancelled";
    // Lets the superseded generation leave its rule. Until then it occupies the thread it runs on.
    release.count_down();
    processor->waitForCompletion();
    // The wait serves the newer generation alone. The older one's callback is still outstanding,
    // as the counts below show.
    EXPECT_EQ(secondCalls, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->fontNames(), QList<QString>{u"Second"_s});
    // The superseded generation hands none through the executor, once.
    EXPECT_EQ(firstCalls, 0);
    m_executor->runPending();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_FALSE(first);
    EXPECT_EQ(secondCalls, 1);
}

TEST_F(DGProcessorTest, AGenerationThatEndedBeforeTheWaitStillHandsItsResult)
{
    g_procState.composed = procNode(u"RulegraftResult", {{u"fontNames", procNode(u"FontName", {{u"name", procText("Late")}})}});
    // The hook is called on the way into the wait and holds it back until the generation is over.
    // The wait then finds nothing running, and must still deliver the finished result instead of
    // treating the processor as idle.
    DGProcessor::setWaitHook([](DGProcessor& processor) {
        processor.waitUntilEndedForTesting();
        EXPECT_FALSE(processor.isRunning());
    });
    const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(configuration(u"Result"_s));
    const DGResultPtr result = processor->synchronouslyProcessObject(procNode(u"ProcTestDocument"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->fontNames(), QList<QString>{u"Late"_s});
    // Nothing is pending any more: waiting again is reported.
    DGProcessor::setWaitHook(nullptr);
    {
        testsupport::ExpectSoftAssertions expected;
        testsupport::LogCapture log;
        processor->waitForCompletion();
        processor->cancel();
        ASSERT_EQ(log.lines.size(), 2);
        EXPECT_TRUE(log.lines[0].endsWith(u"Cannot wait for idle processor. Run first."));
        EXPECT_TRUE(log.lines[1].endsWith(u"Cancelling while not running. Run first."));
    }
    // The hand-over posted when the generation ended is still in the queue and counts as one task,
    // though the result was already delivered by the wait.
    EXPECT_EQ(m_executor->runPending(), 1);
}

TEST_F(DGProcessorTest, TheCompletionRunsThroughTheExecutorWhenNobodyWaits)
{
    g_procState.composed = procNode(u"RulegraftResult");
    const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(configuration(u"Result"_s));
    int calls = 0;
    processor->processObject(procNode(u"ProcTestDocument"), [&](DGResultPtr result) {
        ++calls;
        EXPECT_TRUE(result);
    });
    // Waits for the end of the work without delivering anything, unlike waitForCompletion(). The
    // callback must therefore not have run by the next line.
    processor->waitUntilEndedForTesting();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m_executor->runPending(), 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(DGProcessorTest, ALibraryItemUsedTwiceConvertsToOneTreeInsideTheCache)
{
    // The inner block makes a new Color node each time it runs. Two uses can share one tree only
    // if the second is answered from the cache.
    DGRegisterObjectConverter(RGProcItem::staticClassInfo(), [](const platform::Object& item) {
        return DGConversionCache::cache(item, [] { return DGTreeRef(procNode(u"Color", {{u"name", procText("red")}})); });
    });
    // The cast relies on the registration: this converter is entered for the class info of
    // RGProcDrawing.
    DGRegisterObjectConverter(RGProcDrawing::staticClassInfo(), [](const platform::Object& object) {
        const auto& drawing = static_cast<const RGProcDrawing&>(object);
        return DGTreeRef(procSequence({DGConvertToTree(drawing.item), DGConvertToTree(drawing.item)}));
    });
    g_procState.composed = procNode(u"RulegraftResult");
    const DGResultPtr result =
        DGProcessor::synchronouslyProcessObject(std::make_shared<RGProcDrawing>(), configuration(u"Cache"_s));
    ASSERT_TRUE(result);
    EXPECT_TRUE(g_procState.pairShared.load()) << "one tree for both uses, and the cache emptied after the conversion";
}

TEST_F(DGProcessorTest, ATenThousandDeepChainGoesThroughEveryStep)
{
    constexpr int depth = 10000;
    DGTreeRef chain = DGNumberWithReal(1);
    // Each round puts the whole chain so far on the left, so the nesting grows by one level per
    // step. Code that recursed once per level would need 10000 nested calls here.
    for (int i = 0; i < depth; ++i)
        chain = procNode(u"Plus", {{u"left", chain}, {u"right", DGNumberWithReal(1)}});
    const DGResultPtr result =
        DGProcessor::synchronouslyProcessObject(procNode(u"Expression", {{u"value", chain}}), configuration(u"Deep"_s));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sources().size(), 1);
    const QString code = *result->sources()[0].string();
    // One plus sign per Plus node: 10000 of them join 10001 ones, so no level was lost or cut on
    // the way.
    EXPECT_EQ(code.count(u"+"), depth);
    EXPECT_TRUE(code.startsWith(u"1 + 1 + "));

}

TEST_F(DGProcessorTest, RulesThatNeverSettleEndWithTheStoppedWarningAndNoFiles)
{
    g_procState.composed = procNode(u"RulegraftResult", {{u"sources", procNode(u"File", {{u"name", procText("Code.java")}})}});
    const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(configuration(u"Cycle"_s));
    // Set on the processor's own rewriter before the start, so that the endless exchange of A and
    // B is stopped soon.
    processor->pruningRewriter()->setResultBudget(1, 1000);
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    // ProcTestDocument{} stands beside the cycling node and would compose into Code.java. The
    // empty file list thus shows that a stopped generation gives no partial output.
    const DGResultPtr result = processor->synchronouslyProcessObject(procSequence({procNode(u"A"), procNode(u"ProcTestDocument")}));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->files().isEmpty());
    ASSERT_EQ(result->warnings().size(), 1);
    EXPECT_EQ(result->warnings()[0], DGWarning(u"Code generation stopped: the rules did not finish."_s));
}

TEST_F(DGProcessorTest, CutListsWarnNamingTheCanvas)
{
    auto canvas = std::make_shared<DLCanvas>();
    // Name and identifier differ so the checks can tell them apart: the message quotes the name,
    // while the warning's object and scope carry the identifier.
    canvas->setName(u"Main Screen"_s);
    canvas->setIdentifier(u"C7"_s);
    testsupport::ExpectSoftAssertions expected;
    testsupport::LogCapture log;
    const DGResultPtr result = DGProcessor::synchronouslyProcessObject(canvas, configuration(u"Truncate"_s));
    ASSERT_TRUE(result);
    EXPECT_TRUE(g_procState.truncated.load());
    ASSERT_EQ(result->warnings().size(), 1);
    EXPECT_TRUE(result->warnings()[0].message().contains(u"“Main Screen”")) << result->warnings()[0].message().toStdString();
    EXPECT_EQ(result->warnings()[0].objectIdentifier(), u"C7"_s);
    EXPECT_EQ(result->warnings()[0].scopeIdentifier(), u"C7"_s);
}

TEST_F(DGProcessorTest, ConfigurationCopyAndRulesAddedLater)
{
    DGConfigurationPtr settings = configuration(u"Result"_s);
    const DGProcessorPtr processor = DGProcessor::processorWithConfiguration(settings);
    EXPECT_TRUE(processor->isCompatibleWithConfiguration(*settings));
    EXPECT_NE(processor->configuration().get(), settings.get()) << "the processor keeps its own copy";
    // Changes the caller's object after the processor was made. The processor no longer matches
    // it, and its own copy keeps the old value.
    settings->setForceFloat(true);
    EXPECT_FALSE(processor->isCompatibleWithConfiguration(*settings));
    EXPECT_FALSE(processor->configuration()->forceFloat());

    // A rule appended after the processor was made is listed but not applied.
    const qsizetype before = processor->composingRules().size();
    // If this rule were applied, the result would carry the font name "Added". The module's own
    // rule for the same node composes a result without names, so an empty list below shows which
    // of the two ran.
    processor->setAddCompose(DGRule::matchReplace(procNode(u"ProcTestDocument"), procNode(u"RulegraftResult", {{u"fontNames", procNode(u"FontName", {{u"name", procText("Added")}})}})));
    EXPECT_EQ(processor->composingRules().size(), before + 1);
    g_procState.composed = procNode(u"RulegraftResult");
    const DGResultPtr result = processor->synchronouslyProcessObject(procNode(u"ProcTestDocument"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->fontNames().isEmpty());
}

} // namespace
