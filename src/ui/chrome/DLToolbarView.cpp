/*
 * Builds the strip's controls, lays them out and turns presses into changes of the document, the
 * canvas view or the divider. The centre is refreshButtons: it reselects the items, places the
 * left group from x 0 rightward and the right group from the right edge leftward, and leaves the
 * right group's edge in m_rightGroupLeft for drawing. It runs at the end of construction, for a
 * new document or canvas view and on a resize. The document is held weakly and the views through
 * guarded pointers, so handlers check them when they run. A drag needs mouseDown first, which
 * records the point and divider position that mouseDragged measures from.
 */
#include "ui/chrome/DLToolbarView.h"

#include "artwork/DLLooksmith.h"
#include "canvas/DLCanvasView.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/Event.h"
#include "ui/DLCanvasCodeSplitView.h"
#include "ui/chrome/DLChromeIcons.h"
#include "ui/chrome/DLPopUpButton.h"
#include "ui/chrome/DLSegmentButtonCells.h"
#include "ui/chrome/DLWarningsButton.h"

#include <algorithm>

using platform::Menu;
using platform::MenuItem;
using platform::Rect;

namespace {

// A strip control's frame in the strip's (flipped, top-left) space.
Rect stripFrameOf(const QWidget* widget)
{
    if (const auto* view = qobject_cast<const platform::ui::View*>(widget))
        return view->frame();
    const QRect g = widget->geometry();
    return Rect(g.x(), g.y(), g.width(), g.height());
}

void moveInStrip(QWidget* widget, double x)
{
    // A plain widget sits on whole positions, so x is rounded: 12.5 becomes 13.
    if (auto* view = qobject_cast<platform::ui::View*>(widget))
        view->setFrameOrigin(platform::Point{x, 0});
    else
        widget->move(int(std::lround(x)), 0);
}

// A dark segment button showing its drawn symbol; side "left" draws the
// light line on its left edge, "right" the dark one on its right.
platform::ui::Control* stripButton(const QString& symbol, const QString& side, const QString& toolTip, double width,
                                   QWidget* parent)
{
    auto* button = new platform::ui::Control(Rect(0, 0, width, DLToolbarView::kHeight), parent);
    auto cell = std::make_unique<DLDarkSegmentedButtonCell>();
    cell->setTitle(QString());
    cell->setSymbol(symbol);
    cell->setSegmentSide(side);
    button->setCell(std::move(cell));
    button->setToolTip(toolTip);
    return button;
}

// A menu entry: a UTF-8 title and the value handed to the document when it is chosen.
struct Choice {
    const char* title;
    qint64 tag;
};

std::shared_ptr<Menu> menuOf(std::initializer_list<Choice> choices)
{
    auto menu = std::make_shared<Menu>();
    for (const Choice& choice : choices) {
        auto item = MenuItem::create(QString::fromUtf8(choice.title));
        item->setTag(choice.tag);
        menu->addItem(item);
    }
    return menu;
}

// Selects the item with the tag, adding one for a value the menu lacks.
void selectTag(DLDarkPopUpButton* popUp, qint64 tag, const QString& titleForUnknown)
{
    // A document value without an entry, say an iOS version of 93, gets one titled "93" and is
    // then selected. The entry stays in the menu, so the next refresh finds it and adds no
    // duplicate.
    if (!popUp->selectItemWithTag(tag)) {
        auto item = MenuItem::create(titleForUnknown);
        item->setTag(tag);
        popUp->menu()->addItem(item);
        popUp->selectItemWithTag(tag);
    }
}

} // namespace

DLToolbarView::DLToolbarView(const Rect& frame, QWidget* parent)
    : View(frame, parent),
      m_target(makePopUp(QStringLiteral("Target"))),
      m_iosVersion(makePopUp(QStringLiteral("Minimal Supported iOS Version"))),
      m_osxVersion(makePopUp(QStringLiteral("Minimal Supported macOS Version"))),
      m_memory(makePopUp(QStringLiteral("Memory Management"))),
      m_resolution(makePopUp(QStringLiteral("Retina Resolution"))),
      m_swiftVersion(makePopUp(QStringLiteral("Swift Version"))),
      m_origin(makePopUp(QStringLiteral("Origin of the Selected Canvases"))),
      m_warnings(new DLWarningsButton(Rect(0, 0, 44, kHeight), this)),
      m_retina(stripButton(QStringLiteral("retina"), QStringLiteral("both"), QStringLiteral("Display Density"), 26,
                           this)),
      m_zoomIn(stripButton(QStringLiteral("add"), QStringLiteral("left"), QStringLiteral("Zoom In"), 25, this)),
      m_zoomPopUp(makePopUp(QStringLiteral("Zoom"), true)),
      m_zoomOut(stripButton(QStringLiteral("subtract"), QStringLiteral("right"), QStringLiteral("Zoom Out"), 25, this))
{
    // The code area's layout sizes the strip; an autoresizing mask would
    // widen it a second time.
    m_target->setMenu(makeTargetMenu());
    fillSettingPopUps();
    for (DLDarkPopUpButton* popUp : {m_target, m_iosVersion, m_osxVersion, m_memory, m_resolution, m_swiftVersion,
                                     m_origin, m_zoomPopUp})
        popUp->refreshSizeToFit();
    // Shown by the first layout.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_iosVersion, m_osxVersion, m_memory, m_resolution,
                                                           m_swiftVersion, m_origin, m_retina, m_zoomIn, m_zoomPopUp,
                                                           m_zoomOut})
        widget->setHidden(true);
    m_warnings->setForceHidden(true);
    refreshButtons();
}

DLToolbarView::~DLToolbarView() = default;

DLDarkPopUpButton* DLToolbarView::makePopUp(const QString& toolTip, bool zoom)
{
    auto* popUp = new DLDarkPopUpButton(this);
    popUp->setToolTip(toolTip);
    popUp->resize(popUp->width(), int(kHeight));
    if (auto* cell = dynamic_cast<DLDarkPopUpButtonCell*>(popUp->cell()))
        cell->setIsZoomPopUp(zoom);
    return popUp;
}

// Each tag is the value the document takes as its operating system, so refreshSelections can find
// the entry again by its tag.
std::shared_ptr<Menu> DLToolbarView::makeTargetMenu()
{
    auto menu = std::make_shared<Menu>(QStringLiteral("Target Menu"));
    const auto add = [&menu](const char* title, qint64 tag) {
        auto item = MenuItem::create(QString::fromUtf8(title), QString(), QString());
        item->setTag(tag);
        menu->addItem(item);
    };
    add("macOS \u25B8 Objective-C", DLDocument::TargetOSXObjectiveC);
    add("macOS \u25B8 Swift", DLDocument::TargetOSXSwift);
    menu->addSeparator();
    add("iOS \u25B8 Objective-C", DLDocument::TargetIOSObjectiveC);
    add("iOS \u25B8 Swift", DLDocument::TargetIOSSwift);
    add("iOS \u25B8 C# Xamarin", DLDocument::TargetIOSMonoTouch);
    menu->addSeparator();
    add("Android \u25B8 Java", DLDocument::TargetAndroidJava);
    add("Android \u25B8 VectorDrawable", DLDocument::TargetAndroidDrawables);
    // Separates the platforms without putting two separators in a row.
    if (!menu->items().back()->isSeparatorItem())
        menu->addSeparator();
    add("Web \u25B8 SVG", DLDocument::TargetSVG);
    add("Web \u25B8 JavaScript Canvas", DLDocument::TargetJavaScript);
    add("Web \u25B8 HTML + CSS", DLDocument::TargetHTMLCSS);
    return menu;
}

void DLToolbarView::fillSettingPopUps()
{
    // The tags are the versions times ten, so 8.2 is 82 and 11 is 110.
    m_iosVersion->setMenu(menuOf({{"iOS 8", 80}, {"iOS 8.2", 82}, {"iOS 9", 90}, {"iOS 10", 100}, {"iOS 11", 110}}));
    // Here the tag leaves out the leading 10: macOS 10.9 is 90 and 10.12 is 120.
    m_osxVersion->setMenu(menuOf({{"macOS 10.9", 90}, {"macOS 10.10", 100}, {"macOS 10.11", 110},
                                  {"macOS 10.12", 120}}));
    m_memory->setMenu(menuOf({{"Manual Retain-Release", 0}, {"ARC", 1}}));
    m_resolution->setMenu(menuOf({{"Ignore Retina", 0}, {"Support Retina", 1}}));
    m_swiftVersion->setMenu(menuOf({{"Swift 3", 30}, {"Swift 4", 40}, {"Swift 5", 50}}));
    m_origin->setMenu(menuOf({{"Native Origin", 1}, {"Other Origin", 2}, {"Custom Origin", 0}}));
    // The document takes a choice; the pop-ups show it again on the next refresh.
    const auto setting = [this](DLDarkPopUpButton* popUp, void (DLDocument::*setter)(qint64)) {
        // The setter is captured by value, since the handler outlives this helper's call. The
        // document is looked up at each choice, so a later setDocument needs no new handlers.
        popUp->setAction([this, setter](platform::ui::PopUpButton& sender) {
            if (auto document = m_document.lock())
                (document.get()->*setter)(sender.selectedTag());
        });
    };
    setting(m_iosVersion, &DLDocument::setIosVersion);
    setting(m_osxVersion, &DLDocument::setOsxVersion);
    setting(m_memory, &DLDocument::setMemoryManagement);
    setting(m_resolution, &DLDocument::setResolutionBehavior);
    setting(m_swiftVersion, &DLDocument::setSwiftVersion);
    m_target->setAction([this](platform::ui::PopUpButton& sender) {
        if (auto document = m_document.lock())
            document->setOperatingSystem(quint64(sender.selectedTag()));
    });
    m_origin->setAction([this](platform::ui::PopUpButton& sender) {
        auto document = m_document.lock();
        if (!document)
            return;
        // The bracket lives until the handler returns, so the edits to all the selected canvases
        // fall within it.
        DLChangeBracket bracket(*document);
        for (const auto& canvas : document->selectedCanvases())
            canvas->setOriginType(sender.selectedTag());
    });
}

void DLToolbarView::setDocument(const std::shared_ptr<DLDocument>& document)
{
    // The weak reference leaves the document's lifetime to its owner. A null document leaves the
    // selections standing, but refreshButtons then hides the origin pop-up.
    m_document = document;
    refreshSelections();
    refreshButtons();
}

DLCanvasCodeSplitView* DLToolbarView::splitView() const { return m_splitView; }

void DLToolbarView::setSplitView(DLCanvasCodeSplitView* splitView, qsizetype index)
{
    m_splitView = splitView;
    m_index = index;
}

void DLToolbarView::setCanvasView(DLCanvasView* canvasView)
{
    m_canvasView = canvasView;
    if (!canvasView)
        return;
    // The zoom handlers hold a guarded pointer, because the strip's buttons can outlive the canvas
    // view; a press then does nothing.
    QPointer<DLCanvasView> view(canvasView);
    m_zoomIn->setAction([view](platform::ui::Control&) {
        if (view)
            view->zoomIn();
    });
    m_zoomOut->setAction([view](platform::ui::Control&) {
        if (view)
            view->zoomOut();
    });
    // The density cycles as the menu's display item does: 1×, 2×, 3×, infinite.
    m_retina->setAction([this](platform::ui::Control&) {
        if (auto document = m_document.lock()) {
            document->toggleDisplayMode();
            updateRetinaTitle();
        }
    });
    canvasView->setZoomControls(m_zoomPopUp, m_zoomOut, m_zoomIn);
    updateRetinaTitle();
    refreshButtons();
}

void DLToolbarView::updateRetinaTitle()
{
    // The button shows its symbol; its tip tells the density shown now.
    const auto document = m_document.lock();
    // The mode numbers do not follow the density: 0, 1 and 3 mean 1×, 2× and 3×, and any other
    // value, 2 included, reads as infinite. Without a document the tip shows 1×.
    const qint64 mode = document ? document->displayMode() : 0;
    m_retina->setToolTip(QStringLiteral("Display Density: %1")
                             .arg(mode == 0   ? QStringLiteral("1\u00d7")
                                  : mode == 1 ? QStringLiteral("2\u00d7")
                                  : mode == 3 ? QStringLiteral("3\u00d7")
                                              : QStringLiteral("Infinite")));
    m_retina->update();
}

void DLToolbarView::refreshSelections()
{
    const auto document = m_document.lock();
    if (!document)
        return;
    m_target->selectItemWithTag(qint64(document->operatingSystem()));
    selectTag(m_iosVersion, document->iosVersion(), QString::number(document->iosVersion()));
    selectTag(m_osxVersion, document->osxVersion(), QString::number(document->osxVersion()));
    selectTag(m_memory, document->memoryManagement(), QString::number(document->memoryManagement()));
    selectTag(m_resolution, document->resolutionBehavior(), QString::number(document->resolutionBehavior()));
    selectTag(m_swiftVersion, document->swiftVersion(), QString::number(document->swiftVersion()));
    // The origin shows the first selected canvas's.
    const auto selected = document->selectedCanvases();
    // With nothing selected the pop-up keeps its last item; refreshButtons hides it then.
    if (!selected.empty())
        m_origin->selectItemWithTag((*selected.begin())->originType());
    updateRetinaTitle();
}

void DLToolbarView::refreshButtons()
{
    if (m_isLayingOut)
        return;
    m_isLayingOut = true;
    // The guard clears the flag however the function is left; a flag left set would block every
    // later layout.
    const platform::ScopeGuard done([this] { m_isLayingOut = false; });
    const auto document = m_document.lock();
    // Selections come first, since each pop-up's width follows the title it shows.
    refreshSelections();
    const quint64 target = document ? document->operatingSystem() : 0;
    bool originShown = false;
    if (document) {
        const auto selected = document->selectedCanvases();
        // The choice is written to every selected canvas, so a single control-state canvas among
        // them hides the pop-up.
        originShown = !selected.empty() && std::none_of(selected.begin(), selected.end(), [](const auto& canvas) {
            return canvas->isControlStateCanvas();
        });
    }
    // The order here is the order on the strip. The target pop-up keeps the visibility it already
    // has, while the setting pop-ups follow the target: iOS with Objective-C, for example, shows
    // the iOS version and memory management.
    const std::pair<DLDarkPopUpButton*, bool> leftGroup[] = {
        {m_target, !m_target->isHidden()},
        {m_iosVersion, target == DLDocument::TargetIOSObjectiveC || target == DLDocument::TargetIOSMonoTouch},
        {m_osxVersion, target == DLDocument::TargetOSXObjectiveC},
        {m_memory, target == DLDocument::TargetOSXObjectiveC || target == DLDocument::TargetIOSObjectiveC},
        {m_resolution, target == DLDocument::TargetJavaScript},
        {m_swiftVersion, target == DLDocument::TargetIOSSwift || target == DLDocument::TargetOSXSwift},
        {m_origin, originShown},
    };
    double x = 0;
    for (const auto& [popUp, shown] : leftGroup) {
        popUp->refreshSizeToFit();
        popUp->setHidden(!shown);
        if (!shown)
            continue;
        // Hidden pop-ups take no room: a target pop-up 120 wide and a version pop-up 70 wide lie
        // at 0 and 120, and the left group ends at 190.
        moveInStrip(popUp, x);
        x += stripFrameOf(popUp).width();
    }
    const double left = x;

    // The zoom works on the canvas view: while the style-class panel stands
    // in its place the controls have nothing to act on, as the zoom items
    // of the menus do not.
    const bool showsCanvas = !document || document->showCanvas();
    m_zoomIn->setEnabled(showsCanvas);
    m_zoomPopUp->setEnabled(showsCanvas);
    m_zoomOut->setEnabled(showsCanvas);
    m_zoomPopUp->refreshSizeToFit();

    // Take a strip 600 wide, a left group ending at 420 and buttons 25, 60, 25, 26 and 44 wide.
    // The first four land at 575, 515, 490 and 464. The warnings button then has 44 points free
    // but needs more than 49, so it drops out; the comparison is strict, and exactly 49 would not
    // do either.
    double r = bounds().width();
    QWidget* const rightGroup[] = {m_zoomIn, m_zoomPopUp, m_zoomOut, m_retina, m_warnings};
    for (QWidget* button : rightGroup) {
        const bool fits = r - left > stripFrameOf(button).width() + kRightGroupSlack;
        if (button == m_warnings)
            m_warnings->setForceHidden(!fits);
        else
            button->setHidden(!fits);
        // A dropped button leaves the room to a narrower one further left.
        if (!fits || button->isHidden())
            continue;
        // A button that reports itself hidden in spite of the room takes none, so r moves only
        // past buttons on show.
        r -= stripFrameOf(button).width();
        moveInStrip(button, r);
    }
    m_rightGroupLeft = r;
    invalidateCursorRects();
    setNeedsDisplay(true);
}

void DLToolbarView::setIsDragging(bool dragging)
{
    if (dragging == m_isDragging)
        return;
    m_isDragging = dragging;
    setNeedsDisplay(true);
}

// Reads the positions from the child widgets rather than from the layout's results, sorting each
// to a side by its middle. With visible controls ending at 190 and starting again at 464 in a
// strip 600 wide, the rectangle runs from 200 to 454. A gap under 20 points gives a width of zero.
Rect DLToolbarView::resizeCursorRect() const
{
    const double width = bounds().width();
    const double centre = width / 2;
    double right = width;
    double left = 0;
    for (const QObject* child : children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || widget->isHidden())
            continue;
        const Rect frame = stripFrameOf(widget);
        if (frame.midX() > centre)
            right = std::min(right, frame.origin.x);
        else
            left = std::max(left, frame.maxX());
    }
    return Rect(left + kCursorInset, 0, std::max(0.0, right - left - 2 * kCursorInset), bounds().height());
}

void DLToolbarView::resizeSubviewsWithOldSize(platform::Size oldSize)
{
    // The order matters: the layout works with the new width, and the cursor rectangle is then
    // measured from the new positions.
    View::resizeSubviewsWithOldSize(oldSize);
    refreshButtons();
    resetCursorRects();
}

void DLToolbarView::resetCursorRects()
{
    discardCursorRects();
    addCursorRect(resizeCursorRect(), platform::Cursor::standard(platform::Cursor::Shape::ResizeUpDown));
}

void DLToolbarView::drawRect(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    DLChromeIcons::drawToolbarHeader(*c, bounds(), m_isDragging);
    const double p = m_rightGroupLeft;
    c->saveGState();
    c->setFillColor(DLLooksmith::separatorColor());
    // A line one point wide just left of the right group, from y 1 to 23 of the strip's 24; for a
    // group starting at 464 it covers 463 to 464.
    c->fillRect(Rect(p - 1, 1, 1, 22));
    c->restoreGState();
}

// The divider follows the mouse's vertical travel (window y grows upward,
// so moving up enlarges the code area).
void DLToolbarView::mouseDown(platform::ui::Event& event)
{
    m_startMousePoint = event.locationInWindow;
    setIsDragging(true);
    // Adds up the heights of the views down to the divider, so the position counts from the start
    // of the first view: with index 0 and a first view 400 high it is 400. The second loop test
    // stops an index beyond the last view.
    m_startPosition = 0;
    if (m_splitView) {
        const auto views = m_splitView->subviews();
        for (qsizetype k = 0; k <= m_index && k < qsizetype(views.size()); ++k)
            m_startPosition += views[std::size_t(k)]->frame().height();
    }
}

void DLToolbarView::mouseDragged(platform::ui::Event& event)
{
    if (!m_isDragging || !m_splitView)
        return;
    // Measured from the press and not from the previous event, so errors of single steps do not
    // build up. A press at y 300 dragged to 320 gives a travel of 20 and asks for a divider that
    // began at 400 to go to 380.
    const double travel = event.locationInWindow.y - m_startMousePoint.y;
    m_splitView->dragDivider(m_startPosition - travel, m_index);
}

void DLToolbarView::mouseUp(platform::ui::Event& event)
{
    setIsDragging(false);
    // The second release of a double click toggles the code area; the drag that its press began
    // has ended by then.
    if (event.clickCount == 2 && m_splitView)
        m_splitView->toggleCodePart();
}
