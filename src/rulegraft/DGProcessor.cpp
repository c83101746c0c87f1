/*
 * Takes a model object or a ready-made tree through conversion, pruning, composing, unparsing and
 * printing, and hands the resulting files and warnings to a completion. The constructor prepares
 * the rewriters and the printer, which successive generations share; processObject puts each
 * request into a Generation of its own and queues its run(). Fonts, images and warnings are read
 * from the composed tree, source files from the unparsed one. Once the end is marked under the
 * Generation's mutex, the executor, waitForCompletion or invokeCompletionBlock may deliver, and
 * whichever takes the completion first calls it. Cancelling a running generation, or an exception
 * in a step, makes the result null.
 */
#include "rulegraft/DGProcessor.h"

#include "rulegraft/DGConversionCache.h"
#include "rulegraft/DGStats.h"
#include "rulegraft/DLCodeRulegraft.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGContainers.h"

#include "model/document/DLCanvas.h"

#include "platform/Assert.h"
#include "platform/Services.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <utility>

// ---- DGProcessorObject ------------------------------------------------------------

DGTreeRef DGProcessorObject::convert() const
{
    // The visitor is compiled once per alternative of the variant, and `if constexpr` drops the
    // branches that would not compile for that type. A tree passes through unconverted and an
    // empty object converts as null; the other alternatives go to the conversion cache as raw
    // pointers, with m_value keeping them alive meanwhile.
    return std::visit(
        [](const auto& value) -> DGTreeRef {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return DGConversionCache::convert(nullptr);
            else if constexpr (std::is_same_v<T, DGTreeRef>)
                return value;
            else
                return DGConversionCache::convert(value.get());
        },
        m_value);
}

// None for an empty object, for a tree and for a model that is not a canvas. The generation uses
// it to name the canvas in its truncation warning, so it must be called before the operation
// resets the object.
std::optional<std::pair<QString, QString>> DGProcessorObject::canvasNameAndIdentifier() const
{
    const platform::Object* model = nullptr;
    if (const auto* object = std::get_if<platform::ObjectPtr>(&m_value))
        model = object->get();
    // The code generator stands in for the canvas it generates.
    else if (const auto* convertible = std::get_if<std::shared_ptr<const DGConvertible>>(&m_value))
        if (const auto* code = dynamic_cast<const DLCodeRulegraft*>(convertible->get()))
            model = code->object().get();
    // A dynamic_cast of null gives null, so the cases that left `model` unset end here as well.
    const auto* canvas = dynamic_cast<const DLCanvas*>(model);
    if (!canvas)
        return std::nullopt;
    return std::pair(canvas->name(), canvas->identifier());
}

// ---- the generation ---------------------------------------------------------------

namespace {

// One mutex guards both slots below. As function-local statics all three are built on first use,
// whichever thread comes first and whatever the initialization order of other statics.
std::mutex& processorHooksMutex()
{
    static std::mutex mutex;
    return mutex;
}
// The reference is to shared state: hold processorHooksMutex() while reading or writing it.
// Callers copy the function out and call it after unlocking, so a slow reader does not block the
// setters and a hook may itself install another one.
DGProcessor::ResourceForkReader& resourceForkReaderSlot()
{
    static DGProcessor::ResourceForkReader reader;
    return reader;
}
std::function<void(DGProcessor&)>& waitHookSlot()
{
    static std::function<void(DGProcessor&)> hook;
    return hook;
}

// A relative path joined by one separator (none after an empty folder).
QString appendingPathComponent(const QString& folder, const QString& component)
{
    // With one side empty the other is returned untouched, its own slashes included.
    if (folder.isEmpty())
        return component;
    if (component.isEmpty())
        return folder;
    QString path = folder;
    // The size check keeps the root: "/" stays "/", while "fonts//" becomes "fonts". With the
    // component "/a.ttf" the results are "/a.ttf" and "fonts/a.ttf".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    QStringView rest(component);
    while (rest.startsWith(u'/'))
        rest = rest.mid(1);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + rest.toString();
}

// The file's bytes when it is a regular file that could be read.
std::optional<QByteArray> readRegularFile(const QString& path)
{
    // None stands for a missing file, a folder or a file that would not open; an empty file gives
    // an empty array instead. The font step relies on that difference to decide when to try the
    // resource fork.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The elements of a child: a sequence's, a single tree as one, none as none.
template <class Visit>
void forEachElement(const DGNode* node, DGKey key, Visit&& visit)
{
    // A missing child counts as an empty list and a lone tree as a list of one, so rules may
    // produce a single element without wrapping it in a sequence.
    const DGTree* child = DGNodeChildForKey(node, key);
    if (!child)
        return;
    if (child->kind() != DGTreeClass::Kind::Sequence) {
        visit(child);
        return;
    }
    const auto* sequence = static_cast<const DGSequence*>(child);
    for (std::size_t i = 0; i < sequence->count(); ++i)
        visit(sequence->at(std::int64_t(i)));
}

// A wrong type is logged but does not drop the element: a node of another type is still returned
// and read by its keys. The result is null when the element is no node at all.
const DGNode* elementAsNode(const DGTree* element, QStringView type, QStringView function, QStringView condition)
{
    if (!element->asNode(type))
        DGLogAssertionFailure(function, condition, QString());
    return element->asNode();
}

// None both for a missing child and for a child without text; a caller that must tell the two
// apart has to look for the child itself.
std::optional<QString> childString(const DGNode* node, DGKey key)
{
    const DGTree* child = DGNodeChildForKey(node, key);
    return child ? child->string() : std::nullopt;
}

} // namespace

// Everything one request needs, shared by the queued operation, the posted delivery and waiting
// threads. Each request has its own, so an older operation that is still finishing cannot touch
// the flags, result or completion of a newer one.
struct DGProcessor::Generation {
    // Fixed when the generation starts.
    DGProcessorObject object;
    DGConfigurationPtr configuration;
    std::shared_ptr<DGRewriter> pruningRewriter;
    std::shared_ptr<DGRewriter> composingRewriter;
    std::shared_ptr<DGRewriter> unparsingRewriter;
    // The same printer serves the processor's other generations, and its indentation and inline
    // depth carry over between prints.
    std::shared_ptr<DGPrinter> printer;
    std::shared_ptr<platform::Executor> executor;

    // Atomic because the processor's getters, cancel() and the steps read them without taking
    // `mutex`.
    std::atomic<bool> isRunning{true};
    std::atomic<bool> isWaiting{false};
    std::atomic<bool> isCancelled{false};

    // The hand-over of the result, under `mutex`.
    std::mutex mutex;
    // Signalled for three different conditions (ended, posted, delivered), so every wait needs its
    // own predicate and every change a notify_all.
    std::condition_variable ended;
    bool hasEnded = false;
    DGResultPtr result;
    Completion completion;
    // The completion has returned (or there never was one).
    bool hasDelivered = false;
    // The operation has handed its completion to the executor.
    bool hasPosted = false;

    // On the queue: the steps, then the hand-over.
    void run();
    void readResources(const DGTree* composed);
    void printSources(const DGTree* unparsed);
    // Calls the completion once, on the calling thread; later calls and a
    // generation still running do nothing.
    void deliver();
    void waitUntilEnded();
    // Blocks until the completion has returned, wherever it was called.
    void waitUntilDelivered();

    // Filled by run().
    DGResultPtr building;
};

void DGProcessor::Generation::run()
{
    // The truncation count is compared with this starting value at the end, so lists cut short
    // before this generation do not cause a warning in it.
    const std::uint64_t truncationsBefore = DGContainerTruncationCount();
    building = std::make_shared<DGResult>();
    QList<DGStatsPtr> finishedStats;
    QString description;
    bool stopped = false;

    // Start. The steps' statistics are read only by the description report:
    // without one none run, so the trees the generation makes (every one of
    // them counted for each running statistic) go uncounted.
    const bool wantsStats =
        configuration->wantsConvertedTreeDescription() || configuration->wantsComposedTreeDescription();
    DGStats::clearRegisteredStats();
    const DGStatsPtr generationStats = DGStats::create(QStringLiteral("Generation"));
    finishedStats.append(generationStats);
    if (wantsStats)
        generationStats->resume();
    // Covers the ways out that never reach the explicit finish() before the report, such as a
    // stop, a cancellation or a throwing step.
    platform::ScopeGuard pauseGeneration([&] { generationStats->finish(); });

    // Runs a step, under a statistic of its own when statistics are wanted. A step enters
    // finishedStats after it returns, so the report lists the whole generation first and then the
    // steps in the order they ran.
    const auto timed = [&](const QString& label, auto&& step) {
        if (!wantsStats) {
            step();
            return;
        }
        const DGStatsPtr stats = DGStats::start(label);
        // Finished also when the step throws, so nothing stays on this
        // thread's running stack.
        platform::ScopeGuard finish([&] { stats->finish(); });
        step();
        finishedStats.append(stats);
    };
    // Asked before each step, so a cancellation that arrives between two steps keeps the next from
    // starting. `stopped` can be a plain bool because it is set and read on the thread that runs
    // the steps.
    const auto proceed = [&] { return !stopped && !isCancelled.load(std::memory_order_acquire); };
    // A rewrite that ran out of budget or stack stops the generation.
    const auto rewrite = [&](DGRewriter& rewriter, const DGTree* tree) -> DGTreeRef {
        // Other stop reasons leave `stopped` alone. A rewrite interrupted by cancel() needs no
        // entry here, since isCancelled is already set by then and proceed() sees it.
        DGRewriteStop stop = DGRewriteStop::None;
        DGTreeRef rewritten = rewriter.transformTree(tree, &stop);
        if (stop == DGRewriteStop::Budget || stop == DGRewriteStop::Stack)
            stopped = true;
        return rewritten;
    };

    // Declared outside the steps because each step receives a raw pointer into the tree the
    // previous one produced; these references keep those trees alive until run() returns.
    DGTreeRef converted, pruned, composed, unparsed;
    if (proceed())
        timed(QStringLiteral("Conversion"), [&] { converted = object.convert(); });
    if (proceed() && configuration->wantsConvertedTreeDescription())
        timed(QStringLiteral("Description"), [&] {
            description += QStringLiteral("Converted Tree:\n%1\n\n").arg(converted ? converted->description() : QStringLiteral("(null)"));
        });
    if (proceed())
        timed(QStringLiteral("Pruning"), [&] { pruned = rewrite(*pruningRewriter, converted.get()); });
    if (proceed())
        timed(QStringLiteral("Composing"), [&] { composed = rewrite(*composingRewriter, pruned.get()); });
    // Comes before unparsing because fonts, images and warnings are taken from the composed tree.
    // It runs outside timed(), so its time counts towards the whole generation and has no line of
    // its own in the report.
    if (proceed() && composed)
        readResources(composed.get());
    if (proceed() && configuration->wantsComposedTreeDescription())
        timed(QStringLiteral("Description"), [&] {
            description += QStringLiteral("Composed Tree:\n%1\n\n").arg(composed ? composed->description() : QStringLiteral("(null)"));
        });
    if (proceed())
        timed(QStringLiteral("Unparsing"), [&] { unparsed = rewrite(*unparsingRewriter, composed.get()); });
    if (proceed() && unparsed)
        timed(QStringLiteral("Printing"), [&] { printSources(unparsed.get()); });
    if (proceed()) {
        // Finished before the report is put together, so that the description of the whole
        // generation in it covers all the steps.
        generationStats->finish();
        if (!description.isEmpty()) {
            QString report;
            for (const DGStatsPtr& stats : finishedStats)
                report += QStringLiteral("// %1\n").arg(stats->description());
            report += QStringLiteral("\n\n") + description;
            building->addDebuggingReportFile(DGFile::withString(QStringLiteral("Description.txt"), report));
        }
        if (DGContainerTruncationCount() != truncationsBefore) {
            const auto canvas = object.canvasNameAndIdentifier();
            const QString message =
                canvas ? QStringLiteral("The code of canvas “%1” is incomplete: it holds more elements than one list "
                                        "of the generated code can take.")
                             .arg(canvas->first)
                       : QStringLiteral("The generated code is incomplete: the drawing holds more elements than one "
                                        "list of the generated code can take.");
            building->addWarning(canvas ? DGWarning(message, canvas->second, canvas->second) : DGWarning(message));
        }
    }
    // Whatever was gathered before the stop, such as fonts and images, is discarded: the caller
    // gets a result holding just this warning and never a partial set of files. A cancelled
    // generation skips this, as its result becomes null anyway.
    if (stopped && !isCancelled.load(std::memory_order_acquire)) {
        building = std::make_shared<DGResult>();
        building->addWarning(DGWarning(stoppedWarning.toString()));
    }
}

void DGProcessor::Generation::readResources(const DGTree* composed)
{
    static constexpr QStringView function = u"-[DGProcessor processObject:completion:]";
    static const DGKey fontNamesKey("fontNames"), warningsKey("warnings"), imagesKey("images"), fontsKey("fonts");
    static const DGKey displayNameKey("displayName"), nameKey("name"), messageKey("message"), objectKey("object"),
        scopeKey("scope"), dataKey("data"), filenameKey("filename"), pathKey("path");

    // When the root has another type, this logs and adds no resources, but the generation goes on:
    // unparsing and printing still run and check their own root.
    const DGNode* result = composed->asNode(u"RulegraftResult");
    if (!result) {
        DGLogAssertionFailure(function, u"[composedTree isKindOfClass:DGNode_RulegraftResult.class]", QString());
        return;
    }
    static const DGKey fontKey("font");
    forEachElement(result, fontNamesKey, [&](const DGTree* element) {
        const DGNode* node = elementAsNode(element, u"FontName", function, u"[fontName isKindOfClass:DGNode_FontName.class]");
        // The Apple modules' FontName carries the names itself; the Java
        // modules' holds the font node the code loads, whose names they are.
        if (node && !DGNodeChildForKey(node, displayNameKey) && !DGNodeChildForKey(node, nameKey))
            if (const DGTree* font = DGNodeChildForKey(node, fontKey))
                if (const DGNode* fontNode = font->asNode())
                    node = fontNode;
        std::optional<QString> name = childString(node, displayNameKey);
        // The fallback depends on the child being absent, not on its text. A displayName that is
        // present but has no text therefore does not fall back to `name`, and the element adds no
        // font name.
        if (!DGNodeChildForKey(node, displayNameKey))
            name = childString(node, nameKey);
        if (name)
            building->addFontName(*name);
    });
    forEachElement(result, warningsKey, [&](const DGTree* element) {
        const DGNode* node = elementAsNode(element, u"Warning", function, u"[warning isKindOfClass:DGNode_Warning.class]");
        building->addWarning(DGWarning(childString(node, messageKey).value_or(QString()), childString(node, objectKey),
                                       childString(node, scopeKey)));
    });
    // Image files that name their image: two images written under one file
    // name would silently lose one image's bitmap, so the pair is reported.
    static const DGKey identifierKey("identifier");
    // Maps a printed file name to the first image identifier seen for it. Later images are
    // compared with that first one, and the entry is not replaced.
    QHash<QString, QString> imageOfFile;
    QSet<QString> reportedClashes;
    forEachElement(result, imagesKey, [&](const DGTree* element) {
        const DGNode* node =
            elementAsNode(element, u"ImageFile", function, u"[image isKindOfClass:DGNode_ImageFile.class]");
        // A missing name child prints as the empty text, and missing data below gives empty bytes;
        // the image file is added in both cases.
        const QString name = printer->codeFromTree(DGNodeChildForKey(node, nameKey));
        const DGTree* data = DGNodeChildForKey(node, dataKey);
        const QByteArray bytes = data ? data->data() : QByteArray();
        // Images without an identifier take no part in the clash check.
        if (const std::optional<QString> image = childString(node, identifierKey)) {
            const auto seen = imageOfFile.constFind(name);
            if (seen == imageOfFile.constEnd()) {
                imageOfFile.insert(name, *image);
            } else if (*seen != *image) {
                // Ordering the pair makes the report independent of which image came first. If "b"
                // and then "a" both print as "icon.png", the key is "a", a line feed and "b", and
                // one warning is added; another "b" matches the stored identifier and stays
                // silent. The file name is not part of the key, so two images that clash under
                // several names are reported once.
                const QString first = std::min(*seen, *image), second = std::max(*seen, *image);
                if (!reportedClashes.contains(first + u'\n' + second)) {
                    reportedClashes.insert(first + u'\n' + second);
                    // The three-argument arg() substitutes all places in one pass, so an image
                    // name that contains "%2" or "%3" is not itself expanded.
                    building->addWarning(DGWarning(QStringLiteral("Images \"%1\" and \"%2\" are written to the same file \"%3\": "
                                                                  "one replaces the other. Rename one of them.")
                                                       .arg(first, second, name)));
                }
            }
        }
        // Clashing images are added all the same; the check above warns and filters nothing.
        building->addImageFile(DGFile::withData(appendingPathComponent(configuration->imagesDirectory(), name), bytes));
    });
    forEachElement(result, fontsKey, [&](const DGTree* element) {
        const DGNode* node = elementAsNode(element, u"Font", function, u"[font isKindOfClass:DGNode_Font.class]");
        QString name = printer->codeFromTree(DGNodeChildForKey(node, filenameKey));
        const QString path = printer->codeFromTree(DGNodeChildForKey(node, pathKey));
        // A font that cannot be read is still added, with no bytes, so the result keeps its file
        // name.
        std::optional<QByteArray> bytes = readRegularFile(path);
        if (bytes && bytes->isEmpty()) {
            // A font kept in the file's resource fork (an empty data fork).
            ResourceForkReader reader;
            {
                const std::lock_guard lock(processorHooksMutex());
                reader = resourceForkReaderSlot();
            }
            // Called on the copy, outside the lock. Without a reader, or when it finds nothing,
            // the bytes go from empty to none. The suffix below is added in either case: "Sample"
            // becomes "Sample.ttf".
            bytes = reader ? reader(path) : std::nullopt;
            name += QStringLiteral(".ttf");
        }
        building->addFontFile(DGFile::withData(appendingPathComponent(configuration->fontsDirectory(), name), bytes));
    });
}

void DGProcessor::Generation::printSources(const DGTree* unparsed)
{
    static constexpr QStringView function = u"-[DGProcessor processObject:completion:]";
    static const DGKey sourcesKey("sources"), nameKey("name"), contentKey("content");
    const DGNode* result = unparsed->asNode(u"RulegraftResult");
    if (!result) {
        DGLogAssertionFailure(function, u"[unparsedTree isKindOfClass:DGNode_RulegraftResult.class]", QString());
        return;
    }
    forEachElement(result, sourcesKey, [&](const DGTree* element) {
        const DGNode* node = elementAsNode(element, u"File", function, u"[source isKindOfClass:DGNode_File.class]");
        // Printed in a statement of its own so that the name surely precedes the content. As two
        // arguments of one call their order would be unspecified, and the printer's state carries
        // from one print to the next.
        const QString name = printer->codeFromTree(DGNodeChildForKey(node, nameKey));
        building->addSourceFile(DGFile::withString(name, printer->codeFromTree(DGNodeChildForKey(node, contentKey))));
    });
}

// May be called from several threads at once, by the executor, a waiting thread and
// invokeCompletionBlock. The exchange under the lock lets one of them take the completion and the
// result; the others find no completion and return at once, possibly while it is still running.
void DGProcessor::Generation::deliver()
{
    Completion call;
    DGResultPtr handed;
    {
        const std::lock_guard lock(mutex);
        if (!hasEnded || !completion)
            return;
        call = std::exchange(completion, nullptr);
        handed = std::move(result);
    }
    // Set up before the call so that a completion that throws also counts as delivered; otherwise
    // waitUntilDelivered() would block for good.
    platform::ScopeGuard done([&] {
        {
            const std::lock_guard lock(mutex);
            hasDelivered = true;
        }
        ended.notify_all();
    });
    // Called without holding `mutex`, so the completion may use the processor, even to start the
    // next generation or to call functions that lock this one.
    call(std::move(handed));
}

// Returns at once for a generation without a completion, because processObject sets hasDelivered
// from the start in that case.
void DGProcessor::Generation::waitUntilDelivered()
{
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return hasDelivered; });
}

void DGProcessor::Generation::waitUntilEnded()
{
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return hasEnded; });
}

// ---- DGProcessor ------------------------------------------------------------------

DGProcessorPtr DGProcessor::processorWithConfiguration(const DGConfigurationPtr& configuration)
{
    return std::make_shared<DGProcessor>(Token(), configuration);
}

// The given modules replace those the configuration would select. An empty set is still a given
// set and loads no rules.
DGProcessorPtr DGProcessor::processorWithModules(const DGConfigurationPtr& configuration, DGModuleSet modules)
{
    return std::make_shared<DGProcessor>(Token(), configuration, std::move(modules));
}

namespace {
QString queueName(const void* queue)
{
    // The processor's address in hexadecimal without padding, so that the queues of several
    // processors can be told apart: address 4096 gives "<0x1000>".
    return QStringLiteral("Rulegraft Queue <0x%1>").arg(quintptr(queue), 0, 16);
}
} // namespace

// Works on a copy of the configuration, so later changes by the caller do not reach the rules or
// the printer; null gives a fresh configuration. Instances come from the factories, which use
// make_shared, because processObject calls shared_from_this().
DGProcessor::DGProcessor(Token, const DGConfigurationPtr& configuration, std::optional<DGModuleSet> modules)
    : m_configuration(configuration ? configuration->copy() : DGConfiguration::create()),
      m_givenModules(std::move(modules)),
      m_queue(queueName(this))
{
    // Model objects reach the conversion step through the converters by
    // class; registering them is once per process.
    DGRegisterModelConverters();
    // Must precede the rewriters, which are built from the rules collected here.
    loadModules();
    m_pruningRewriter = DGRewriter::rewriterWithRules(m_rules.pruningRules);
    m_composingRewriter = DGRewriter::rewriterWithRules(m_rules.composingRules);
    m_unparsingRewriter = DGRewriter::rewriterWithRules(m_rules.unparsingRules);
    m_printer = std::make_shared<DGPrinter>();
    DGPrinterConfiguration printing;
    printing.indentationString = m_configuration->indentationString();
    printing.defaultPrecision = m_configuration->defaultPrecision();
    printing.forceFloat = m_configuration->forceFloat();
    printing.allowNoIntegerDigit = m_configuration->allowNoIntegerDigit();
    printing.numberSuffix = m_configuration->numberSuffix();
    m_printer->setConfiguration(printing);
    // The constants are rewritten once, here, by the same unparsing rules that produce the
    // sources, so they match the target language. If the rules leave something that is not a node,
    // null makes the printer use its default texts.
    const DGTreeRef constants = m_unparsingRewriter->transformTree(DGPrinter::constants().get());
    m_printer->setConstants(constants && constants->asNode() ? constants.get() : nullptr);
}

DGProcessor::~DGProcessor() = default;

void DGProcessor::loadModules()
{
    // Starts from empty rules, since each module adds to the same set in turn and a second load
    // would otherwise pile onto the first.
    m_rules = DGPhaseRules();
    for (const DGModulePtr& module : m_givenModules ? *m_givenModules : DGModule::modulesForConfiguration(m_configuration))
        module->privateLoad(m_rules);
}

bool DGProcessor::isCompatibleWithConfiguration(const DGConfiguration& configuration) const
{
    // Compares with the copy made at construction. Modules given explicitly are not taken into
    // account.
    return m_configuration->isEqual(configuration);
}

// Copies the pointer under the lock, so the caller can go on without it: the generation stays
// alive even if processObject replaces it in the meantime.
std::shared_ptr<DGProcessor::Generation> DGProcessor::currentGeneration() const
{
    const std::lock_guard lock(m_mutex);
    return m_generation;
}

bool DGProcessor::isRunning() const
{
    const auto generation = currentGeneration();
    return generation && generation->isRunning.load(std::memory_order_acquire);
}

bool DGProcessor::isWaiting() const
{
    const auto generation = currentGeneration();
    return generation && generation->isWaiting.load(std::memory_order_acquire);
}

// True from cancel() until the operation marks the end, when the flag is cleared. Afterwards a
// null result is what tells the completion of the cancellation.
bool DGProcessor::isCancelled() const
{
    const auto generation = currentGeneration();
    return generation && generation->isCancelled.load(std::memory_order_acquire);
}

void DGProcessor::processObject(DGProcessorObject object, Completion completion)
{
    if (isRunning()) {
        DGLogAssertionFailure(u"-[DGProcessor processObject:completion:]",
                              QStringLiteral("Running DGProcessor while it didn’t finish. Cancel or wait before "
                                             "running again."));
        // The older generation is not dropped: its operation still runs to its end and its own
        // completion receives null. The getters and waitForCompletion follow the new generation
        // from here on.
        cancel();
    }
    auto generation = std::make_shared<Generation>();
    generation->object = std::move(object);
    generation->configuration = m_configuration;
    generation->pruningRewriter = m_pruningRewriter;
    generation->composingRewriter = m_composingRewriter;
    generation->unparsingRewriter = m_unparsingRewriter;
    generation->printer = m_printer;
    generation->executor = platform::services().executor;
    // Must come before the move below, after which `completion` can no longer be tested.
    generation->hasDelivered = !completion;
    generation->completion = std::move(completion);
    {
        const std::lock_guard lock(m_mutex);
        m_generation = generation;
    }
    // The operation holds the generation; the processor stays alive until the
    // completion has been posted.
    m_queue.addTask([generation, processor = shared_from_this()] {
        // An exception must not leave the task, or the end would never be marked and waiting
        // threads would hang. A failed generation is treated like a cancelled one, so its
        // completion gets null and no half-built result.
        try {
            generation->run();
        } catch (const std::exception& error) {
            DGLogAssertionFailure(u"-[DGProcessor processObject:completion:]",
                                  QStringLiteral("Generation failed: %1").arg(QString::fromUtf8(error.what())));
            generation->isCancelled.store(true, std::memory_order_release);
        } catch (...) {
            DGLogAssertionFailure(u"-[DGProcessor processObject:completion:]", QStringLiteral("Generation failed."));
            generation->isCancelled.store(true, std::memory_order_release);
        }
        {
            const std::lock_guard lock(generation->mutex);
            // Has to read isCancelled before the flag is cleared below; in the other order a
            // cancelled generation would hand over its partial result.
            generation->result =
                generation->isCancelled.load(std::memory_order_acquire) ? nullptr : std::move(generation->building);
            generation->building = nullptr;
            // The model object is not kept past its generation.
            generation->object = DGProcessorObject();
            generation->hasEnded = true;
            // Each generation has flags of its own, and only its own
            // operation clears them here: an operation cannot find its
            // generation not running, so that case needs no report.
            generation->isRunning.store(false, std::memory_order_release);
            generation->isWaiting.store(false, std::memory_order_release);
            generation->isCancelled.store(false, std::memory_order_release);
        }
        generation->ended.notify_all();
        // Posted only after the end is marked, so the posted delivery always
        // finds the result.
        if (generation->executor)
            generation->executor->post([generation, processor] { generation->deliver(); });
        {
            const std::lock_guard lock(generation->mutex);
            // Set even without an executor, in which case nothing was posted and the completion
            // stays until waitForCompletion or invokeCompletionBlock takes it.
            generation->hasPosted = true;
        }
        generation->ended.notify_all();
    });
}

void DGProcessor::waitForCompletion()
{
    std::function<void(DGProcessor&)> hook;
    {
        const std::lock_guard lock(processorHooksMutex());
        hook = waitHookSlot();
    }
    // Runs before the generation is looked up, so the wait applies to whatever generation is
    // current once the hook returns.
    if (hook)
        hook(*this);
    const auto generation = currentGeneration();
    bool pending = false;
    if (generation) {
        const std::lock_guard lock(generation->mutex);
        // An ended generation whose completion nobody has taken still counts as pending: this call
        // then delivers it on the calling thread without blocking first.
        pending = !generation->hasEnded || generation->completion;
        // Set just for a generation that has not ended, under the mutex its operation holds when
        // it clears the flag. Set later, it would stay true for good.
        if (!generation->hasEnded)
            generation->isWaiting.store(true, std::memory_order_release);
    }
    if (!pending) {
        DGLogAssertionFailure(u"-[DGProcessor waitForCompletion]", QStringLiteral("Cannot wait for idle processor. Run first."));
        return;
    }
    generation->waitUntilEnded();
    generation->deliver();
    // When another thread took the completion first (an executor that runs
    // tasks at once), it has returned before this does.
    generation->waitUntilDelivered();
}

// Delivers on the calling thread if the generation has ended and its completion is still there. It
// does not wait: before the end it does nothing.
void DGProcessor::invokeCompletionBlock()
{
    if (const auto generation = currentGeneration())
        generation->deliver();
}

void DGProcessor::cancel()
{
    const auto generation = currentGeneration();
    if (!generation || !generation->isRunning.load(std::memory_order_acquire)) {
        DGLogAssertionFailure(u"-[DGProcessor cancel]", QStringLiteral("Cancelling while not running. Run first."));
        return;
    }
    // The flag goes first. A rewrite cut short by the calls below returns to run(), and proceed()
    // must already see the cancellation or the next step would work on its unfinished tree.
    generation->isCancelled.store(true, std::memory_order_release);
    // All three are told because this thread does not know which step is running.
    m_pruningRewriter->cancel();
    m_composingRewriter->cancel();
    m_unparsingRewriter->cancel();
}

// Null when the generation was cancelled or failed. The completion normally runs inside
// waitForCompletion on this thread, so no executor is needed.
DGResultPtr DGProcessor::synchronouslyProcessObject(DGProcessorObject object)
{
    DGResultPtr kept;
    processObject(std::move(object), [&kept](DGResultPtr result) { kept = std::move(result); });
    waitForCompletion();
    return kept;
}

DGResultPtr DGProcessor::synchronouslyProcessObject(DGProcessorObject object, const DGConfigurationPtr& configuration)
{
    // Loads the modules and builds the rewriters anew for each call; for repeated work with one
    // configuration, keep a processor and call its member function. The temporary pointer keeps
    // the processor alive until the result is returned.
    return processorWithConfiguration(configuration)->synchronouslyProcessObject(std::move(object));
}

DGProcessor::ResourceForkReader DGProcessor::setResourceForkReader(ResourceForkReader reader)
{
    const std::lock_guard lock(processorHooksMutex());
    // Hands back the previous reader so the caller can restore it later. An empty function removes
    // the reader.
    return std::exchange(resourceForkReaderSlot(), std::move(reader));
}

void DGProcessor::setWaitHook(std::function<void(DGProcessor&)> hook)
{
    const std::lock_guard lock(processorHooksMutex());
    waitHookSlot() = std::move(hook);
}

void DGProcessor::waitUntilEndedForTesting()
{
    if (const auto generation = currentGeneration()) {
        std::unique_lock lock(generation->mutex);
        // Waits for hasPosted and not hasEnded, so that a caller can count on the delivery already
        // being with the executor. It does not call the completion itself.
        generation->ended.wait(lock, [&] { return generation->hasPosted; });
    }
}
