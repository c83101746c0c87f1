#pragma once
// Shared set-up of the document and application tests: a temporary user
// defaults file with the registered defaults, documents that have finished
// loading, a recorder of change notifications and a canvas that logs the
// passes of the outermost change end.

#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/document/DLUndoManager.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "platform/UserDefaults.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(m_defaults);
        DLAppDelegate::registerDefaults(*m_defaults);
    }
    void TearDown() override
    {
        platform::UserDefaults::setStandardUserDefaults(
            std::make_shared<platform::UserDefaults>(m_dir.filePath(QStringLiteral("after.cbor"))));
    }

    // Puts the graphic at the frame: shape space with its origin at the
    // frame's corner, y up.
    static void place(DLRectangularGraphic& graphic, const platform::Rect& frame)
    {
        graphic.setAnchorX(frame.origin.x);
        graphic.setAnchorY(frame.origin.y);
        graphic.setX(0);
        graphic.setY(0);
        graphic.setWidth(frame.size.width);
        graphic.setHeight(frame.size.height);
    }

    // A document whose initial change has been announced and whose undo
    // manager has no open automatic group.
    static std::shared_ptr<DLDocument> newDocument()
    {
        auto document = DLDocument::document();
        document->finishLoading();
        document->undoManager().endAutomaticGrouping();
        return document;
    }

    platform::UserDefaults& defaults() { return *m_defaults; }

    QTemporaryDir m_dir;
    std::shared_ptr<platform::UserDefaults> m_defaults;
};

// Collects the records of "DLDocumentDidChangeNotification" of one document.
class ChangeRecorder {
public:
    explicit ChangeRecorder(const std::shared_ptr<DLDocument>& document,
                            std::function<void(const DLDocumentChangesPtr&)> onChange = {})
        : m_onChange(std::move(onChange))
    {
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [this](const NRVNotification& n) {
                                               auto changes = n.userInfo.value(QStringLiteral("changes"))
                                                                  .objectAs<DLDocumentChanges>();
                                               records.push_back(changes);
                                               if (m_onChange)
                                                   m_onChange(changes);
                                           });
    }
    qsizetype count() const { return qsizetype(records.size()); }
    DLDocumentChangesPtr last() const { return records.empty() ? nullptr : records.back(); }

    std::vector<DLDocumentChangesPtr> records;

private:
    std::function<void(const DLDocumentChangesPtr&)> m_onChange;
    NRVObserver m_observer;
};

// A canvas that logs the passes it receives, and can claim to draw other
// canvases as symbols.
class LoggingCanvas : public DLCanvas {
public:
    LoggingCanvas() = default;

    static std::shared_ptr<LoggingCanvas> addTo(const std::shared_ptr<DLDesk>& desk, QStringList* log,
                                                const QString& tag)
    {
        auto canvas = DLCanvas::make<LoggingCanvas>(desk);
        canvas->log = log;
        canvas->tag = tag;
        desk->addCanvas(canvas);
        return canvas;
    }

    void libraryDidChangeValuesOfItems(const DLObjectSet<DLLibraryItem>& items) override
    {
        write(QStringLiteral("values"), items.count());
    }
    DLObjectSet<DLCanvas> usedSymbolProviders() const override { return providers; }
    void symbolProvidersDidChange(const DLObjectSet<DLCanvas>& changed) override
    {
        write(QStringLiteral("symbols"), changed.count());
    }
    void updateDirtyAnchors() override { write(QStringLiteral("anchors")); }
    void documentFinishedAllModelChanges() override { write(QStringLiteral("finished")); }
    void updateRenderer() override { write(QStringLiteral("renderer")); }

    QStringList* log = nullptr;
    QString tag;
    DLObjectSet<DLCanvas> providers;

private:
    void write(const QString& what, qsizetype n = -1)
    {
        if (log)
            log->append(tag + QLatin1Char(':') + what + (n >= 0 ? QStringLiteral("(%1)").arg(n) : QString()));
    }
};
