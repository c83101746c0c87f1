#pragma once
// One generation: a model object (a canvas, a document, a generator's stand-
// in) becomes source files, image and font files, font names and warnings.
//
// A processor is made for one configuration: it loads the modules that apply
// to it and builds one rewriter per phase and the printer, once. Each
// generation then runs on the processor's serial queue (rule-engine threads
// with large stacks): conversion of the object into a tree (inside the
// conversion cache), pruning, composing, reading the resources of the
// composed RulegraftResult node, unparsing, and printing its sources.
//
// Every generation is an object of its own, holding its flags, result and
// completion. Starting a generation while one runs cancels the running one;
// the superseded one finishes (with no result) behind it on the queue and
// never touches the new one. The completion is called exactly once per
// generation: on the thread blocked in waitForCompletion when there is one,
// else through the executor installed when the generation started (the main
// thread's). A generation that ended before waitForCompletion looked still
// hands its result over at once.
//
// A rewrite stopped by its rule budget or the stack check ends the
// generation with no files and the warning "Code generation stopped: the
// rules did not finish.", since a part-rewritten tree prints code that is
// silently incomplete. Lists cut at the container limit while the
// generation made its trees add a warning naming the canvas.

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/DGQueue.h"
#include "rulegraft/DGResult.h"
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGRewriter.h"

#include "platform/Object.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

// What a generation converts: a model object, an engine-side convertible or
// a tree that is converted already (it stays itself).
class DGProcessorObject {
public:
    DGProcessorObject() = default;
    DGProcessorObject(platform::ObjectPtr object) : m_value(std::move(object)) {}
    template <class T>
        requires std::is_base_of_v<platform::Object, T>
    DGProcessorObject(std::shared_ptr<T> object) : m_value(platform::ObjectPtr(std::move(object)))
    {
    }
    DGProcessorObject(std::shared_ptr<const DGConvertible> convertible) : m_value(std::move(convertible)) {}
    DGProcessorObject(DGTreeRef tree) : m_value(std::move(tree)) {}

    // The tree (converted inside the conversion cache); none for none.
    DGTreeRef convert() const;
    // The canvas the object stands for (a canvas, or the code generator of
    // one): its name and identifier.
    std::optional<std::pair<QString, QString>> canvasNameAndIdentifier() const;

private:
    std::variant<std::monostate, platform::ObjectPtr, std::shared_ptr<const DGConvertible>, DGTreeRef> m_value;
};

class DGProcessor;
using DGProcessorPtr = std::shared_ptr<DGProcessor>;

class DGProcessor : public std::enable_shared_from_this<DGProcessor> {
    struct Token {};

public:
    // Receives the generation's result; none when it was cancelled.
    using Completion = std::function<void(DGResultPtr result)>;
    // The bytes of a file's resource fork (none when it has none).
    using ResourceForkReader = std::function<std::optional<QByteArray>(const QString& path)>;

    static constexpr QStringView stoppedWarning = u"Code generation stopped: the rules did not finish.";

    // Builds the queue, modules, rewriters and printer for a copy of the
    // configuration.
    static DGProcessorPtr processorWithConfiguration(const DGConfigurationPtr& configuration);
    // The same with the given module instances in place of the ones the
    // configuration selects (for running chosen modules in tests).
    static DGProcessorPtr processorWithModules(const DGConfigurationPtr& configuration, DGModuleSet modules);
    DGProcessor(Token, const DGConfigurationPtr& configuration, std::optional<DGModuleSet> modules = std::nullopt);
    ~DGProcessor();
    DGProcessor(const DGProcessor&) = delete;
    DGProcessor& operator=(const DGProcessor&) = delete;

    // The configuration is equal to the processor's.
    bool isCompatibleWithConfiguration(const DGConfiguration& configuration) const;

    // Starts a generation and returns at once. While one runs, that one is
    // reported and cancelled first.
    void processObject(DGProcessorObject object, Completion completion);
    // Blocks until the running generation has ended, then calls its
    // completion on this thread. Reported when there is nothing to wait for.
    void waitForCompletion();
    // Calls the latest generation's completion now, when it has ended and
    // its completion is still pending.
    void invokeCompletionBlock();
    // Cancels the running generation: it stops at its next step (a rewrite
    // in progress at its next tree) and its completion receives none.
    void cancel();
    // processObject, then waitForCompletion: the result, none when cancelled.
    DGResultPtr synchronouslyProcessObject(DGProcessorObject object);
    static DGResultPtr synchronouslyProcessObject(DGProcessorObject object, const DGConfigurationPtr& configuration);

    // Append to a phase's rule list; the rewriters were built from the lists
    // when the processor was made, so such a rule takes no part in rewriting.
    void setAddPruning(DGRulePtr rule) { m_rules.pruningRules.append(std::move(rule)); }
    void setAddCompose(DGRulePtr rule) { m_rules.composingRules.append(std::move(rule)); }
    void setAddUnparse(DGRulePtr rule) { m_rules.unparsingRules.append(std::move(rule)); }

    // ---- state (the caller's thread) ----
    // The latest generation has started and not ended.
    bool isRunning() const;
    // A caller is blocked in waitForCompletion.
    bool isWaiting() const;
    // The running generation was cancelled.
    bool isCancelled() const;

    const DGConfigurationPtr& configuration() const { return m_configuration; }
    const DGSerialQueue& queue() const { return m_queue; }
    const std::shared_ptr<DGRewriter>& pruningRewriter() const { return m_pruningRewriter; }
    const std::shared_ptr<DGRewriter>& composingRewriter() const { return m_composingRewriter; }
    const std::shared_ptr<DGRewriter>& unparsingRewriter() const { return m_unparsingRewriter; }
    const std::shared_ptr<DGPrinter>& printer() const { return m_printer; }
    const DGRuleList& pruningRules() const { return m_rules.pruningRules; }
    const DGRuleList& composingRules() const { return m_rules.composingRules; }
    const DGRuleList& unparsingRules() const { return m_rules.unparsingRules; }

    // Refills the three rule lists from the modules the configuration
    // selects, or the given ones (the rewriters keep the rules they were
    // built with).
    void loadModules();

    // ---- for tests ----
    // Replaces how a font's resource fork is read (Linux files have none:
    // the default answers none); null restores the default. Answers the
    // previous reader.
    static ResourceForkReader setResourceForkReader(ResourceForkReader reader);
    // Called at the start of every waitForCompletion (null: nothing).
    static void setWaitHook(std::function<void(DGProcessor&)> hook);
    // Blocks until the latest generation's operation is over (its completion
    // posted to the executor), without delivering.
    void waitUntilEndedForTesting();

private:
    struct Generation;
    std::shared_ptr<Generation> currentGeneration() const;

    DGConfigurationPtr m_configuration;
    std::optional<DGModuleSet> m_givenModules;
    DGSerialQueue m_queue;
    DGPhaseRules m_rules;
    std::shared_ptr<DGRewriter> m_pruningRewriter;
    std::shared_ptr<DGRewriter> m_composingRewriter;
    std::shared_ptr<DGRewriter> m_unparsingRewriter;
    std::shared_ptr<DGPrinter> m_printer;
    mutable std::mutex m_mutex;
    std::shared_ptr<Generation> m_generation;
};
