/*
 * Keeps a canvas pop-up and a groups outline in step with one desk of a document. loadView builds
 * the widgets and subscribes to the document's change notification; documentDidChange then turns
 * each change set into a desk switch, an outline refresh, a selection refresh, a menu rebuild or
 * several of these. A choice in the pop-up travels the other way, into the desk's canvas
 * selection. setDocument only stores the document, so it must come before loadView for the
 * subscription to be made.
 */
#include "ui/sidebar/DLObjectBrowserViewController.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "platform/Menu.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScrollView.h"
#include "ui/sidebar/DLGroupsController.h"
#include "ui/sidebar/DLGroupsOutlineView.h"

#include <QBoxLayout>
#include <QWidget>

using platform::Rect;

namespace {

constexpr double kFocusDuration = 0.3;
// The strip above the outline: 2 points of space, a 22-point button and 2 points again.
constexpr double kPopUpHeight = 26;

} // namespace

DLObjectBrowserViewController::DLObjectBrowserViewController()
    : m_groupsController(std::make_unique<DLGroupsController>())
{
}

DLObjectBrowserViewController::~DLObjectBrowserViewController()
{
    // The observer's closure captures this, so it goes first. The outline belongs to the widget
    // tree and can outlive this object, so it must drop its pointer before the groups controller
    // is freed.
    NRVNotificationCenter::removeObserver(m_observer);
    if (m_outline)
        m_outline->setGroupsController(nullptr);
}

DLGroupsOutlineView* DLObjectBrowserViewController::groupsOutlineView() const { return m_outline; }

platform::ui::PopUpButton* DLObjectBrowserViewController::canvasPopUpButton() const { return m_popUp; }

// The view is also kept here, because setDesk and loadView hand it on again and a pop-up choice
// focuses it.
void DLObjectBrowserViewController::setCanvasView(DLGroupsCanvasView* view)
{
    m_canvasView = view;
    m_groupsController->setCanvasView(view);
}

void DLObjectBrowserViewController::loadView()
{
    // A second call does nothing while the view lives. m_view is a QPointer, so once the widget is
    // destroyed the next call builds everything again.
    if (m_view)
        return;
    const double width = 220, height = 400;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("objectBrowser"));
    m_view->resize(int(width), int(height));
    // The pop-up keeps its height; the outline takes whatever the window's
    // column gives the browser.
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_popUp = new platform::ui::PopUpButton(m_view);
    m_popUp->setFixedHeight(int(kPopUpHeight) - 4);
    m_popUp->setAction([this](platform::ui::PopUpButton& sender) {
        if (const auto item = sender.selectedItem())
            didChangeCanvasListSelection(*item);
    });
    // The starting frame is 400 - 26 = 374 points high; the stretch factor of 1 below lets the
    // layout give it all the spare height.
    auto* scroll = new platform::ui::ScrollView(Rect(0, 0, width, height - kPopUpHeight));
    scroll->setParent(m_view);
    layout->addSpacing(2);
    auto* popUpRow = new QHBoxLayout;
    popUpRow->setContentsMargins(4, 0, 4, 0);
    popUpRow->addWidget(m_popUp);
    layout->addLayout(popUpRow);
    layout->addSpacing(2);
    layout->addWidget(scroll, 1);
    m_outline = new DLGroupsOutlineView(Rect(0, 0, width, height - kPopUpHeight));
    scroll->setDocumentView(m_outline);
    m_outline->awakeFromNib();
    m_groupsController->setGroupsOutlineView(m_outline);
    m_groupsController->awakeFromNib();

    // A rebuilt view comes through here again, so the earlier registration is dropped before a new
    // one is made. Without a document nothing is observed.
    NRVNotificationCenter::removeObserver(m_observer);
    if (const auto doc = document()) {
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"),
                                           platform::ObjectPtr(doc), [this](const NRVNotification& n) {
                                               // A notification without a DLDocumentChanges object
                                               // under this key is ignored.
                                               if (auto changes = n.userInfo.value(QStringLiteral("changes"))
                                                                      .objectAs<DLDocumentChanges>())
                                                   documentDidChange(*changes);
                                           });
    }
    // The desk and canvas view may have been set before the outline existed, so both are handed
    // over again now.
    m_groupsController->setCanvasView(m_canvasView);
    m_groupsController->setDesk(m_desk);
    updateCanvasMenu();
}

// Works before loadView too, as the menu update stops when there is no pop-up. A null desk leaves
// the menu empty.
void DLObjectBrowserViewController::setDesk(const std::shared_ptr<DLDesk>& desk)
{
    m_desk = desk;
    m_groupsController->setCanvasView(m_canvasView);
    m_groupsController->setDesk(desk);
    refresh();
    // The menu lists the new desk's canvases at once.
    updateCanvasMenu();
}

std::shared_ptr<platform::MenuItem> DLObjectBrowserViewController::canvasMenuItemWithTitle(
    const QString& title, const platform::ObjectPtr& object)
{
    auto item = platform::MenuItem::create();
    item->setAttributedTitle({platform::MenuTitleRun{title, QString(), QStringLiteral("bold"), 11}});
    // An empty value marks the desk's own item; didChangeCanvasListSelection reads it back as no
    // canvas.
    item->setRepresentedObject(object ? platform::Value(object) : platform::Value());
    item->setAction([this](platform::MenuItem& sender) { didChangeCanvasListSelection(sender); });
    return item;
}

void DLObjectBrowserViewController::updateCanvasMenu()
{
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Canvas Selection Menu"));
    menu->setShowsStateColumn(false);
    // A desk with canvases A and B gives the desk's name, a separator, A and B, at indexes 0 to 3.
    if (m_desk) {
        menu->addItem(canvasMenuItemWithTitle(m_desk->name(), nullptr));
        if (menu->numberOfItems() == 0 || !menu->itemAtIndex(menu->numberOfItems() - 1)->isSeparatorItem())
            menu->addItem(platform::MenuItem::separatorItem());
        for (const auto& canvas : m_desk->canvases())
            menu->addItem(canvasMenuItemWithTitle(canvas->name(), canvas));
    }
    if (!m_popUp)
        return;
    m_popUp->setMenu(menu);
    // The desk's single selected canvas, or (none or several) the desk's own item.
    const auto selected = m_desk ? m_desk->singleSelectedCanvas() : nullptr;
    for (int i = 0; i < menu->numberOfItems(); ++i) {
        const auto item = menu->itemAtIndex(i);
        if (item->isSeparatorItem())
            continue;
        // Items match by object identity, not by title, so canvases with equal names stay
        // distinct. If B of the example above is selected, index 3 is chosen; a null selection
        // matches the desk's item at index 0.
        if (item->representedObject().toObject() == platform::ObjectPtr(selected)) {
            m_popUp->selectItemAtIndex(i);
            break;
        }
    }
}

void DLObjectBrowserViewController::didChangeCanvasListSelection(platform::MenuItem& item)
{
    const auto doc = document();
    if (!m_desk)
        return;
    if (doc)
        doc->setShowCanvas(true);
    const auto canvas = item.representedObject().objectAs<DLCanvas>();
    {
        // The inner block limits the bracket's life: the selection changes inside it, and it is
        // closed before the canvas view is asked to focus.
        DLChangeBracket bracket(doc);
        if (canvas)
            m_desk->setSingleSelectedCanvas(canvas);
        else
            m_desk->setSelectedCanvases({});
    }
    // The selection is read back from the desk, so choosing the desk's own item, which clears it,
    // moves no focus.
    if (m_canvasView)
        if (const auto selected = m_desk->singleSelectedCanvas())
            m_canvasView->focusOnCanvas(selected, kFocusDuration);
}

void DLObjectBrowserViewController::refresh() { m_groupsController->refresh(); }

void DLObjectBrowserViewController::documentDidChange(const DLDocumentChanges& changes)
{
    const auto doc = document();
    if (!doc)
        return;
    // Remembered for step 4, which rebuilds the menu after a desk switch whatever else changed.
    // The switch comes first because the later steps work on the new m_desk.
    bool deskChanged = false;
    // 1.
    if (changes.selectedDeskDidChange()) {
        setDesk(doc->selectedDesk());
        deskChanged = true;
    }
    // 2.
    const bool canvasNames = !changes.canvasesWithChangedName().empty();
    if (!changes.canvasesWithChangedStructure().empty() || canvasNames
        || !changes.graphicsWithChangedNameInCanvases().isEmpty()
        || !changes.graphicsWithChangedAppearanceInCanvases().isEmpty()
        || (doc->selectedDesk() && changes.desksWithChangedSelectedCanvas().contains(doc->selectedDesk())))
        refresh();
    // 3.
    if (!changes.changedSelectionInCanvases().isEmpty() || canvasNames)
        m_groupsController->refreshSelection();
    // 4.
    if ((m_desk && (changes.desksWithChangedStructure().contains(m_desk)
                    || changes.desksWithChangedSelectedCanvas().contains(m_desk)))
        || deskChanged || !changes.desksWithChangedName().empty() || canvasNames)
        updateCanvasMenu();
}
