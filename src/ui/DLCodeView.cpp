#include "ui/DLCodeView.h"

#include "model/document/DLDocument.h"
#include "codegen/DLHighlighter.h"
#include "foundation/ApplicationInfo.h"
#include "foundation/NRVAnalytics.h"
#include "foundation/StringAdditions.h"
#include "platform/BackgroundExecutor.h"
#include "platform/Services.h"
#include "ui/expressions/DLExpressionTextView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

using platform::Range;

// One highlighting job: the inputs copied on the main thread, the result
// made on the background thread. The view only reads the result after the
// job's hand-over on the main thread.
struct DLCodeViewJob {
    QString oldSource;
    QString newSource;
    QString extension;
    QSet<QString> identifiers;
    bool sameKind = false;
    // results
    DLHighlightedText highlighted;
    Range rangeToReplace;

    void prepare()
    {
        Range show;
        DLCodeView::rangesForReplacement(oldSource, newSource, sameKind, &rangeToReplace, &show);
        highlighted = DLHighlighter::highlightedStringForString(newSource.mid(show.location, show.length), extension,
                                                               identifiers);
    }
};

DLCodeView::DLCodeView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Lines never wrap: the view scrolls sideways instead.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    setFont(DLExpressionTextView::qtFontForFont(codeFont()));
}

DLCodeView::~DLCodeView() = default;

platform::Font DLCodeView::codeFont()
{
    constexpr double kSize = 11;
    for (const char* name : {"SFMono-Regular", "Menlo-Regular"}) {
        const QString postScriptName = QString::fromLatin1(name);
        if (platform::Font::isInstalled(postScriptName)) {
            const auto font = platform::Font::fontWithName(postScriptName, kSize);
            if (!font.isNull())
                return font;
        }
    }
    const auto fixed = platform::Font::userFixedPitchFont(kSize);
    return fixed.isNull() ? platform::Font::systemFont(kSize) : fixed;
}

void DLCodeView::setBackgroundExecutor(std::shared_ptr<platform::Executor> executor)
{
    m_background = std::move(executor);
}

void DLCodeView::rangesForReplacement(const QString& oldSource, const QString& newSource, bool sameKind,
                                      Range* replace, Range* show)
{
    *replace = Range{0, oldSource.size()};
    *show = Range{0, newSource.size()};
    if (!sameKind)
        return;
    Range r1, r2;
    foundation::getLongestUncommonInnerRangesOfString1(oldSource, newSource, &r1, &r2);
    // A difference that cannot be told (reported as not found) replaces all.
    if (r1.location == platform::kNotFound || r2.location == platform::kNotFound || r1.end() > oldSource.size()
        || r2.end() > newSource.size())
        return;
    *replace = r1;
    *show = r2;
}

void DLCodeView::setSource(const QString& source, const QString& extension, const QSet<QString>& identifiers)
{
    if (source.isNull())
        return;
    if (m_isHighlighting) {
        m_isPending = true;
        m_pendingSource = source;
        m_pendingIdentifiers = identifiers;
        m_pendingExtension = extension;
        return;
    }
    startJob(source, extension, identifiers);
}

void DLCodeView::startJob(const QString& source, const QString& extension, const QSet<QString>& identifiers)
{
    auto job = std::make_shared<DLCodeViewJob>();
    job->oldSource = m_displayedSource;
    job->newSource = source;
    job->extension = extension;
    job->identifiers = identifiers;
    job->sameKind = !m_extensionOfDisplayedSource.isEmpty() && extension == m_extensionOfDisplayedSource
        && extension != u"xml";
    m_isHighlighting = true;
    ++m_startedJobs;
    if (!m_background)
        m_background = platform::lowPriorityBackgroundExecutor();
    // The hand-over goes through the main thread's executor of this moment;
    // a view closed meanwhile drops the result.
    std::shared_ptr<platform::Executor> main = platform::services().executor;
    QPointer<DLCodeView> self(this);
    m_background->post([job, main, self] {
        job->prepare();
        main->post([job, self] {
            // An executor that runs its work at once (as some scopes install)
            // would finish on this background thread: the text then moves
            // to the application's thread, where the view lives.
            auto finish = [job, self] {
                if (self)
                    self->finishHighlightingSource(job);
            };
            QCoreApplication* application = QCoreApplication::instance();
            if (!application || QThread::currentThread() == application->thread())
                finish();
            else
                QMetaObject::invokeMethod(application, finish, Qt::QueuedConnection);
        });
    });
}

void DLCodeView::finishHighlightingSource(const std::shared_ptr<DLCodeViewJob>& job)
{
    const Range replace = job->rangeToReplace;
    const DLHighlightedText& text = job->highlighted;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(replace.location));
    cursor.setPosition(int(replace.end()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // One format per colour of the palette, not per run.
    std::vector<QTextCharFormat> formats;
    for (const auto& color : text.palette) {
        QTextCharFormat format;
        format.setFont(font());
        const auto rgba = color.srgbComponents();
        format.setForeground(QColor::fromRgbF(float(rgba.red), float(rgba.green), float(rgba.blue), float(rgba.alpha)));
        formats.push_back(format);
    }
    for (const auto& run : text.runs)
        cursor.insertText(text.text.mid(run.location, run.length), formats[size_t(run.colorIndex)]);
    cursor.endEditBlock();

    m_displayedSource.replace(replace.location, replace.length, text.text);
    m_extensionOfDisplayedSource = job->extension;
    m_lastReplacedRange = replace;
    m_lastScrolledPosition = -1;
    if (replace.length > 0) {
        // Scroll to the start of the changed line.
        if (replace.location < m_displayedSource.size()) {
            qint64 lineStart = replace.location;
            while (lineStart > 0 && m_displayedSource.at(lineStart - 1) != u'\n')
                --lineStart;
            scrollToPosition(lineStart);
        } else {
            scrollToPosition(replace.location);
        }
    }

    m_isHighlighting = false;
    if (m_isPending) {
        m_isPending = false;
        const QString source = std::exchange(m_pendingSource, QString());
        const QString extension = std::exchange(m_pendingExtension, QString());
        const QSet<QString> identifiers = std::exchange(m_pendingIdentifiers, QSet<QString>());
        setSource(source, extension, identifiers);
    }
}

void DLCodeView::scrollToPosition(qint64 position)
{
    m_lastScrolledPosition = position;
    // Without wrapping each block is one line, and the vertical scroll
    // value counts lines: bring the line into view with the least movement.
    const QTextBlock block = document()->findBlock(int(std::min<qint64>(position, document()->characterCount() - 1)));
    if (!block.isValid())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int line = block.blockNumber();
    const int lineHeight = std::max(1, fontMetrics().lineSpacing());
    const int visibleLines = std::max(1, viewport()->height() / lineHeight);
    if (line < bar->value())
        bar->setValue(line);
    else if (line >= bar->value() + visibleLines)
        bar->setValue(line - visibleLines + 1);
}

void DLCodeView::copy()
{
    if (auto document = m_document.lock()) {
        platform::ValueDictionary data;
        data.insert(platform::Value(QStringLiteral("target")),
                    platform::Value(DLTargetName(qint64(document->operatingSystem()))));
        data.insert(platform::Value(QStringLiteral("memoryManagement")),
                    platform::Value(DLMemoryManagementName(document->memoryManagement())));
        NRVAnalytics::sendEventWithName(QStringLiteral("copy_code"), data);
    }
    QPlainTextEdit::copy();
}

// A read-only text view leaves the copy key to the window's shortcuts,
// where the Edit menu's Copy would copy the selected graphics instead of
// the code selected here: with code selected, the key is this view's.
bool DLCodeView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event) == QKeySequence::Copy &&
        textCursor().hasSelection()) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void DLCodeView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
