#pragma once
// Fakes for the importer framework's tests: an importer whose steps are
// closures, registry places filled for a test's lifetime, a delegate that
// records every message, and the executor that runs a batch on request.

#include "import/DLImporter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "platform/Services.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace importertest {

class FakeImporter : public DLImporter {
public:
    using DLImporter::DLImporter;

    std::function<void(FakeImporter&)> onSetup;
    std::function<bool(FakeImporter&)> onImport;
    std::optional<QString> fakeTypeDescription;
    platform::Size fakeSize;
    bool fakeWantsCanvas = true;
    bool fakeOriginAtTop = false;
    int importRuns = 0;

    void setup() override
    {
        if (onSetup)
            onSetup(*this);
    }
    bool import() override
    {
        ++importRuns;
        return onImport ? onImport(*this) : true;
    }
    QString typeDescription() const override
    {
        return fakeTypeDescription ? *fakeTypeDescription : DLImporter::typeDescription();
    }
    platform::Size size() const override { return fakeSize; }
    bool wantsCanvas() const override { return fakeWantsCanvas; }
    bool hasOriginAtTop() const override { return fakeOriginAtTop; }
};

// Every importer a fake class made, in order; the test configures them
// before the batch runs.
inline std::vector<std::shared_ptr<FakeImporter>>& madeImporters()
{
    static std::vector<std::shared_ptr<FakeImporter>> made;
    return made;
}

// A fake class in one place of the registry for the scope's lifetime.
class FakePlace {
public:
    // `configure` prepares each importer as it is made (for batches that run at once).
    FakePlace(DLImporterPlace place, const QString& className, const QStringList& superclasses, const QString& mainUTI,
              std::function<bool(const QString&)> supports = {}, std::function<void(FakeImporter&)> configure = {})
        : m_place(place)
    {
        DLImporterClass record;
        record.place = place;
        record.className = className;
        record.superclassNames = superclasses;
        record.mainUTI = mainUTI;
        record.supportsUTI = std::move(supports);
        record.factory = [configure](const QByteArray& data, const QString& type,
                                     const std::shared_ptr<DLDocument>& document) {
            auto importer = std::make_shared<FakeImporter>(data, type, document);
            if (configure)
                configure(*importer);
            madeImporters().push_back(importer);
            return importer;
        };
        m_previous = DLImporter::registerImporterClass(record);
    }
    ~FakePlace()
    {
        if (m_previous)
            DLImporter::registerImporterClass(*m_previous);
        else
            DLImporter::unregisterImporterClass(m_place);
    }
    FakePlace(const FakePlace&) = delete;
    FakePlace& operator=(const FakePlace&) = delete;

private:
    [[maybe_unused]] DLImporterPlace m_place;
    std::optional<DLImporterClass> m_previous;
};

// An empty place of the registry for the scope's lifetime (the program
// registers its built importer classes at start-up).
class VacantPlace {
public:
    explicit VacantPlace(DLImporterPlace place) : m_place(place), m_previous(DLImporter::unregisterImporterClass(place))
    {
    }
    ~VacantPlace()
    {
        if (m_previous)
            DLImporter::registerImporterClass(*m_previous);
    }
    VacantPlace(const VacantPlace&) = delete;
    VacantPlace& operator=(const VacantPlace&) = delete;

private:
    [[maybe_unused]] DLImporterPlace m_place;
    std::optional<DLImporterClass> m_previous;
};

// Records each message as one line ("start 2", "begin SVG Image|a.svg", …).
class RecordingDelegate : public DLImporterDelegate {
public:
    QStringList messages;
    std::vector<std::shared_ptr<DLCanvas>> createdCanvases;
    std::vector<std::shared_ptr<DLCanvas>> finishedCanvases;
    std::vector<std::vector<std::shared_ptr<DLGraphic>>> finishedGraphics;
    std::vector<platform::Rect> finishedBoxes;
    std::vector<DLImportIssue> finishedIssues;
    std::vector<DLImportIssue> failedIssues;
    std::vector<QString> progressTitles;
    // Answers yes to cancellation from this call on (1-based); 0 never.
    int cancelAtQuestion = 0;
    int questions = 0;

    void importWillStartSequence(qsizetype count) override { messages << QStringLiteral("start %1").arg(count); }
    void importWillBeginWithType(const QString& type, const QString& title) override
    {
        messages << QStringLiteral("begin %1|%2").arg(type, title);
    }
    void importCreatedCanvas(const std::shared_ptr<DLCanvas>& canvas) override
    {
        messages << QStringLiteral("created");
        createdCanvases.push_back(canvas);
    }
    void importFinishedCanvas(const std::shared_ptr<DLCanvas>& canvas,
                              const std::vector<std::shared_ptr<DLGraphic>>& graphics,
                              const platform::Rect& box) override
    {
        messages << QStringLiteral("finished canvas");
        finishedCanvases.push_back(canvas);
        finishedGraphics.push_back(graphics);
        finishedBoxes.push_back(box);
    }
    bool importShouldCancel() override
    {
        ++questions;
        return cancelAtQuestion > 0 && questions >= cancelAtQuestion;
    }
    void importDidUpdateProgressTo(double, const QString& title) override { progressTitles.push_back(title); }
    void importResultedInImage(const std::shared_ptr<DLImage>&, bool) override { messages << QStringLiteral("image"); }
    void importFinishedWithIssues(const std::vector<DLImportIssue>& issues) override
    {
        messages << QStringLiteral("issues %1").arg(issues.size());
        finishedIssues = issues;
    }
    void importFailedWithIssue(const DLImportIssue& issue) override
    {
        messages << QStringLiteral("failed %1").arg(issue.message());
        failedIssues.push_back(issue);
    }
    void importDidCancel() override { messages << QStringLiteral("cancelled"); }
    void importDidEndSequence() override { messages << QStringLiteral("end"); }
};

// Runs every batch at once, for the scope's lifetime.
class ImmediateBatches {
public:
    ImmediateBatches() : m_scope(makeServices()) {}

private:
    static platform::Services makeServices()
    {
        platform::Services services;
        services.executor = std::make_shared<platform::ImmediateExecutor>();
        return services;
    }
    platform::ServicesScope m_scope;
};

// Installs a manual executor (batches wait for runBatch) and a settable
// modifier state for the scope's lifetime.
class BatchServices {
public:
    BatchServices()
        : executor(std::make_shared<platform::ManualExecutor>()),
          modifiers(std::make_shared<platform::ModifierState>()),
          m_scope(makeServices(executor, modifiers))
    {
        madeImporters().clear();
    }
    ~BatchServices() { madeImporters().clear(); }
    int runBatch() { return executor->runPending(); }

    std::shared_ptr<platform::ManualExecutor> executor;
    std::shared_ptr<platform::ModifierState> modifiers;

private:
    static platform::Services makeServices(const std::shared_ptr<platform::ManualExecutor>& executor,
                                           const std::shared_ptr<platform::ModifierState>& modifiers)
    {
        platform::Services services;
        services.executor = executor;
        services.modifierState = modifiers;
        return services;
    }
    platform::ServicesScope m_scope;
};

} // namespace importertest
