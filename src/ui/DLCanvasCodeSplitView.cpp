/*
 * Stacks the canvas part over the code area in one split view that is also its own delegate. The
 * constructor builds both parts and hands the code views to the controller through which
 * setCodeResources later fills them. setDocument passes the document to the code views, toolbar
 * and warnings, then queues the switch to a per-file autosave name. Divider moves come back
 * through the delegate methods, which limit and round the position. splitViewDidResizeSubviews
 * compares the code area with m_wasCollapsed and tells the document and observers when the two
 * differ.
 */
#include "ui/DLCanvasCodeSplitView.h"

#include "model/document/DLDocument.h"
#include "canvas/DLCanvasScrollView.h"
#include "canvas/DLCanvasView.h"
#include "codegen/DLCodeWarning.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Services.h"
#include "platform/Value.h"
#include "ui/DLCodeSplitView.h"
#include "ui/DLCodeView.h"
#include "ui/chrome/DLToolbarView.h"
#include "ui/chrome/DLWarningsButton.h"
#include "ui/chrome/DLWarningsViewController.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

using platform::Rect;

namespace {

// A pane of the code split view: the code view filling it (the view scrolls
// itself).
platform::ui::View* codePane(DLCodeView* codeView, const Rect& frame)
{
    // The pane starts without a parent; the constructor gives it one by adding it to the code
    // split view. The layout makes the code view a child of the pane.
    auto* pane = new platform::ui::View(frame);
    auto* layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(codeView);
    pane->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable | platform::ui::Autoresizing::HeightSizable);
    return pane;
}

} // namespace

// The code area comes before the toolbar and code split view in the member order because both take
// it as their parent. The starting split is 70 to 30: a frame 600 high gives the canvas 420 and
// the code area 180.
DLCanvasCodeSplitView::DLCanvasCodeSplitView(const Rect& frame, QWidget* parent)
    : SplitView(frame, parent),
      m_canvasView(new DLCanvasView(Rect(0, 0, frame.width(), frame.height() * 0.7))),
      m_codeArea(new platform::ui::View(Rect(0, 0, frame.width(), frame.height() * 0.3))),
      m_toolbarView(new DLToolbarView(Rect(0, 0, frame.width(), DLToolbarView::kHeight), m_codeArea)),
      m_codeSplitView(new DLCodeSplitView(Rect(0, 0, frame.width() * 0.75, frame.height() * 0.3), m_codeArea)),
      m_primaryCodeView(new DLCodeView),
      m_secondaryCodeView(new DLCodeView),
      m_warnings(std::make_unique<DLWarningsViewController>()),
      m_codeViewController(std::make_unique<DLCodeViewController>()),
      m_objectKey(platform::nextObjectKey())
{
    setVertical(false);
    setDelegate(this);
    // Half of the code split view's starting width: 0.375 is half of 0.75, so a frame 1000 wide
    // gives two panes of 375 in a split view of 750.
    const Rect half(0, 0, frame.width() * 0.375, frame.height() * 0.3);
    m_codeSplitView->addSubviewToSplit(codePane(m_primaryCodeView, half));
    m_codeSplitView->addSubviewToSplit(codePane(m_secondaryCodeView, half));
    m_codeSplitView->adjustSubviews();
    m_codeViewController->primaryCodeView = m_primaryCodeView;
    m_codeViewController->secondaryCodeView = m_secondaryCodeView;
    m_codeViewController->splitView = m_codeSplitView;
    auto* layout = new QVBoxLayout(m_codeArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbarView->setFixedHeight(int(DLToolbarView::kHeight));
    layout->addWidget(m_toolbarView);
    auto* panes = new QHBoxLayout();
    panes->setContentsMargins(0, 0, 0, 0);
    panes->addWidget(m_codeSplitView, 1);
    m_warnings->setPopoverToggleButton(m_toolbarView->warningsButton());
    layout->addLayout(panes, 1);
    // The strip drags the divider and draws itself pressed meanwhile.
    m_toolbarView->setSplitView(this, 0);
    // setDividerDragHandler replaces this handler, so a caller that sets its own must also pass
    // the drag state on to the strip if it should still look pressed.
    m_dragHandler = [this](bool dragging) { m_toolbarView->setIsDragging(dragging); };
    // The canvas view is shown through its scroll view, which owns it.
    auto* canvasScrollView = new DLCanvasScrollView(m_canvasView->frame());
    canvasScrollView->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable
                                          | platform::ui::Autoresizing::HeightSizable);
    canvasScrollView->setCanvasView(m_canvasView);
    m_canvasScrollView = canvasScrollView;
    auto* canvasPart = new platform::ui::View(m_canvasView->frame());
    canvasPart->setObjectName(QStringLiteral("canvasPart"));
    canvasPart->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable
                                    | platform::ui::Autoresizing::HeightSizable);
    m_canvasPartLayout = new QStackedLayout(canvasPart);
    m_canvasPartLayout->setContentsMargins(0, 0, 0, 0);
    m_canvasPartLayout->addWidget(canvasScrollView);
    // The order of these two calls puts the canvas on top and makes the divider between them
    // number 0, the index given to the toolbar above and to setPosition in toggleCodePart.
    addSubviewToSplit(canvasPart);
    addSubviewToSplit(m_codeArea);
    adjustSubviews();
    // Read after the first layout, so that later resizes are compared with the state the view
    // really starts in.
    m_wasCollapsed = isSubviewCollapsed(m_codeArea);
    m_toolbarView->setCanvasView(m_canvasView);
}

// Swaps the style-class view and keeps whichever side was showing. The replaced view is deleted,
// so a caller must not go on using it; null takes the view away and brings the canvas back.
void DLCanvasCodeSplitView::setStyleClassView(platform::ui::View* view)
{
    if (view == m_styleClassView)
        return;
    // Must be read before the old view leaves the layout, because removing it changes the current
    // widget that showsStyleClassView looks at.
    const bool shown = showsStyleClassView();
    if (m_styleClassView) {
        m_canvasPartLayout->removeWidget(m_styleClassView);
        m_styleClassView->deleteLater();
    }
    m_styleClassView = view;
    if (view)
        m_canvasPartLayout->addWidget(view);
    setShowsStyleClassView(shown);
}

// Asking for the style-class view while none is set shows the canvas instead of leaving the part
// empty.
void DLCanvasCodeSplitView::setShowsStyleClassView(bool shows)
{
    m_canvasPartLayout->setCurrentWidget(shows && m_styleClassView ? m_styleClassView : m_canvasScrollView);
}

bool DLCanvasCodeSplitView::showsStyleClassView() const
{
    return m_styleClassView && m_canvasPartLayout->currentWidget() == m_styleClassView;
}

const QString DLCanvasCodeSplitView::defaultAutosaveName = QStringLiteral("DLCanvasCodeSplitView");

DLCanvasCodeSplitView::~DLCanvasCodeSplitView()
{
    *m_alive = false;
    // The base class's destructor runs after this class's members are gone, so it must no longer
    // find this object as its delegate.
    setDelegate(nullptr);
}

void DLCanvasCodeSplitView::setDocument(const std::shared_ptr<DLDocument>& document)
{
    m_document = document;
    m_primaryCodeView->setDocument(document);
    m_secondaryCodeView->setDocument(document);
    m_toolbarView->setDocument(document);
    m_warnings->setDocument(document);
    // Taken afresh for the new document, which then hears of later changes and not of the state it
    // was opened in.
    m_wasCollapsed = isSubviewCollapsed(m_codeArea);
    // One turn later, once the window has its final size, so the restored
    // layout is not squeezed into the starting frame.
    std::weak_ptr<bool> alive = m_alive;
    // The weak pointer expires when the view destroys m_alive, so a task still queued by then
    // returns without touching the dead view.
    platform::currentExecutor().post([this, alive] {
        if (alive.lock())
            adoptDocumentAutosaveName();
    });
}

void DLCanvasCodeSplitView::adoptDocumentAutosaveName()
{
    const auto document = m_document.lock();
    // An unsaved document keeps the layout's divider.
    if (!document || !document->fileURL().isLocalFile())
        return;
    // A name other than the default is kept, so the first file name adopted stays when setDocument
    // is called again.
    if (!autosaveName().isEmpty() && autosaveName() != defaultAutosaveName)
        return;
    setAutosaveName(QStringLiteral("%1/codeSplitView").arg(document->fileURL().toLocalFile()));
}

platform::Color DLCanvasCodeSplitView::dividerColor() const
{
    return platform::Color::colorWithWhite(1.0 / 3.0);
}

void DLCanvasCodeSplitView::mouseDown(platform::ui::Event& event)
{
    if (m_dragHandler)
        m_dragHandler(true);
    // The two handler calls bracket the drag on the condition that the base class follows the
    // mouse until release before it returns.
    SplitView::mouseDown(event);
    if (m_dragHandler)
        m_dragHandler(false);
}

void DLCanvasCodeSplitView::setCodeBackgroundExecutor(const std::shared_ptr<platform::Executor>& executor)
{
    m_primaryCodeView->setBackgroundExecutor(executor);
    m_secondaryCodeView->setBackgroundExecutor(executor);
}

bool DLCanvasCodeSplitView::isCodePartCollapsed() const
{
    // Asks the split view itself and not m_wasCollapsed; splitViewDidResizeSubviews relies on the
    // two being able to differ.
    return isSubviewCollapsed(m_codeArea);
}

void DLCanvasCodeSplitView::setCodePartCollapsed(bool collapsed)
{
    if (collapsed != isCodePartCollapsed())
        toggleCodePart();
}

void DLCanvasCodeSplitView::toggleCodePart()
{
    const double height = bounds().height();
    // Moves divider 0: in a view 600 high it goes to 523 to open the code area and to 600, the
    // bottom edge, to collapse it.
    setPosition(isCodePartCollapsed() ? height - openedCodeHeight : height, 0);
}

void DLCanvasCodeSplitView::setCodeResources(const platform::ValueDictionary& resources, const QString& mainResource,
                                             const QSet<QString>& identifiers)
{
    m_codeViewController->setResources(resources, mainResource, identifiers);
}

void DLCanvasCodeSplitView::setWarnings(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings)
{
    m_warnings->setWarnings(warnings);
}

double DLCanvasCodeSplitView::constrainMinCoordinate(platform::ui::SplitView&, double, qsizetype)
{
    return minimumCanvasHeight;
}

double DLCanvasCodeSplitView::constrainMaxCoordinate(platform::ui::SplitView&, double, qsizetype)
{
    // Measured from the current height, so the limit moves with the window: at 600 high the lower
    // limit is 522 and the upper one stays 77.
    return bounds().height() - minimumCodeHeight;
}

double DLCanvasCodeSplitView::constrainSplitPosition(platform::ui::SplitView&, double proposedPosition, qsizetype)
{
    // Keeps the divider on whole points: 412.6 becomes 413.
    return std::round(proposedPosition);
}

bool DLCanvasCodeSplitView::canCollapseSubview(platform::ui::SplitView&, platform::ui::View* subview)
{
    // The canvas part cannot collapse, which is why one flag, m_wasCollapsed, is enough to follow
    // the state.
    return subview == m_codeArea;
}

bool DLCanvasCodeSplitView::shouldAdjustSizeOfSubview(platform::ui::SplitView&, platform::ui::View* subview)
{
    // The code area keeps its height when the window grows or shrinks.
    return subview != m_codeArea;
}

void DLCanvasCodeSplitView::splitViewDidResizeSubviews(platform::ui::SplitView&)
{
    const bool collapsed = isCodePartCollapsed();
    if (collapsed == m_wasCollapsed)
        return;
    // Stored before anyone is told, so a resize caused by the document's or an observer's reaction
    // is not reported as a second change.
    m_wasCollapsed = collapsed;
    if (auto document = m_document.lock()) {
        if (collapsed)
            document->didCollapseCodePart();
        else
            document->didExpandCodePart();
    }
    // Posted after the document has been told, and also when there is no document.
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLCanvasCodeSplitViewCollapseStatusDidChange"),
                                                m_objectKey);
}
