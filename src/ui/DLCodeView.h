#pragma once
// A read-only code text view that colours its text in the background and
// swaps in only the lines that changed, so it keeps its scroll position and
// stays responsive while regenerations arrive during a drag.
//
// One highlighting job runs at a time, on a low-priority background
// executor; a source that arrives meanwhile waits, and only the newest one
// waits. The job compares the new text with the text on screen, widens the
// difference to whole lines, colours just those lines and hands them back to
// the main thread, which replaces that range of the text. A change of file
// extension, and "xml" files, replace the whole text.

#include "platform/Font.h"
#include "platform/Geometry.h"

#include <QPlainTextEdit>
#include <QSet>
#include <QString>

#include <memory>

class DLDocument;
struct DLCodeViewJob;

namespace platform {
class Executor;
}

class DLCodeView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DLCodeView(QWidget* parent = nullptr);
    ~DLCodeView() override;

    // The code font, 11 points: SF Mono, else Menlo, else the user's
    // fixed-pitch font, else the system font.
    static platform::Font codeFont();

    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    // Where jobs run (default: the process's low-priority background
    // executor); their results come back through the main thread's executor
    // installed when the job starts.
    void setBackgroundExecutor(std::shared_ptr<platform::Executor> executor);

    // Main thread. Starts a job, or keeps the source as the pending one
    // while a job runs (replacing an earlier pending source).
    void setSource(const QString& source, const QString& extension, const QSet<QString>& identifiers);

    bool isHighlighting() const { return m_isHighlighting; }
    bool isPending() const { return m_isPending; }
    const QString& pendingSource() const { return m_pendingSource; }
    // The extension of the text shown; empty before the first text.
    const QString& extensionOfDisplayedSource() const { return m_extensionOfDisplayedSource; }
    // The text on screen (as last handed over).
    const QString& displayedSource() const { return m_displayedSource; }
    // The range of the displayed text that the last finished job replaced.
    platform::Range lastReplacedRange() const { return m_lastReplacedRange; }
    // The text position the view last scrolled to, or -1 when a hand-over
    // did not scroll.
    qint64 lastScrolledPosition() const { return m_lastScrolledPosition; }
    // How many jobs have been started (tests count coalescing with it).
    int startedJobCount() const { return m_startedJobs; }

    // The replaced and shown ranges of a job: the line-widened difference
    // when the texts share the extension (and it is not "xml"), else all of
    // both. Pure.
    static void rangesForReplacement(const QString& oldSource, const QString& newSource, bool sameKind,
                                     platform::Range* replace, platform::Range* show);

    // Records the copy in the usage events, then copies as usual.
    void copy();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend struct DLCodeViewJob;
    void startJob(const QString& source, const QString& extension, const QSet<QString>& identifiers);
    void finishHighlightingSource(const std::shared_ptr<DLCodeViewJob>& job);
    void scrollToPosition(qint64 position);

    std::weak_ptr<DLDocument> m_document;
    std::shared_ptr<platform::Executor> m_background;
    bool m_isHighlighting = false;
    bool m_isPending = false;
    QString m_extensionOfDisplayedSource;
    QString m_displayedSource;
    QString m_pendingSource;
    QSet<QString> m_pendingIdentifiers;
    QString m_pendingExtension;
    platform::Range m_lastReplacedRange;
    qint64 m_lastScrolledPosition = -1;
    int m_startedJobs = 0;
};
