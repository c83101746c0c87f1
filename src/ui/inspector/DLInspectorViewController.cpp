/*
 * Fills the inspector column for whatever the document has selected. loadView builds the scroll
 * view and the attribute sections, subscribes to the document's changes and runs the first
 * selection pass. In a pass, selectionWillChangeTo updates the variable sections and detaches the
 * unsupported ones, the shared array controller gets its new content and then its selection, and
 * selectionDidChangeTo binds the supported sections and calls refresh to place them. That order
 * matters, and m_isRefreshPending holds layouts back until the last step. columnView puts the same
 * scroll view under a header bar in a split view.
 */
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/inspector/DLColorViewControllerInspector.h"

#include "artwork/DLLooksmith.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLCanvas.h"
#include "export/DLCanvasExporter.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentChanges.h"
#include "model/graphics/DLGraphic.h"
#include "platform/ui/ScrollView.h"
#include "ui/inspector/DLCanvasExportersController.h"
#include "ui/inspector/DLInspectorLayout.h"
#include "ui/inspector/DLInspectorRowSpec.h"
#include "ui/inspector/DLInspectorSections.h"
#include "ui/inspector/DLInspectorSplitView.h"
#include "ui/inspector/DLInspectorView.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLInspectorViewController)

namespace {

// Keeps the set's iteration order. Selections are later compared as vectors, so the same graphics
// in another order count as a different selection.
DLInspectorViewController::Selection toSelection(const DLObjectSet<DLGraphic>& graphics)
{
    DLInspectorViewController::Selection selection;
    selection.reserve(graphics.size());
    for (const auto& graphic : graphics)
        selection.push_back(graphic);
    return selection;
}

} // namespace

DLInspectorViewController::DLInspectorViewController()
    : m_items(std::make_shared<platform::ArrayController>()), m_observer(std::make_unique<NRVObserver>())
{
    // The selection pass sets the controller's selection itself, right after the content. The
    // controller must therefore not keep an old selection or pick an object of its own, or an
    // empty selection could not stay empty.
    m_items->setSelectsInsertedObjects(false);
    m_items->setPreservesSelection(false);
    m_items->setAvoidsEmptySelection(false);
}

// The observer goes first, so no notification starts a pass during teardown. The flag then makes
// refresh() and the refresh brackets return at once if detaching a section leads back here.
DLInspectorViewController::~DLInspectorViewController()
{
    m_observer.reset();
    m_isBeingDeallocated = true;
    // Sections unbind before the items controller and the views go.
    for (const auto& section : inspectors())
        detach(*section);
    m_virtualAttributeInspectors.clear();
    m_canvasExportersController.reset();
    m_attributeInspectors.clear();
    // The view may already have been destroyed by its Qt parent. The QPointer is null then, and
    // deleting null does nothing.
    delete m_scrollView.data();
}

void DLInspectorViewController::setDocument(const std::shared_ptr<DLDocument>& document)
{
    // Set the document before the view is first loaded: loadView hands it to the attribute
    // sections and subscribes to its changes there. It is held weakly, so methods lock it and
    // handle null.
    m_document = document;
    m_canvasExportersController = std::make_unique<DLCanvasExportersController>(document);
}

platform::ui::ScrollView* DLInspectorViewController::view()
{
    if (!m_scrollView)
        loadView();
    return m_scrollView;
}

DLInspectorSplitView* DLInspectorViewController::columnView(platform::ui::View* upperPane)
{
    if (m_splitView)
        return m_splitView;
    // Loads the panel if needed, so a whole selection pass has run before the column is put
    // together.
    platform::ui::ScrollView* sections = view();
    const double width = widthOfFlippedViewForPreferredScrollerStyle();
    const double height = 720;
    auto* split = new DLInspectorSplitView(platform::Rect(0, 0, width, height));
    // Heights count from the bottom here. Of the 720 points the lower pane gets 480 and the upper
    // 240. The header bar starts at 480 less its own height, and the sections fill from 0 up to
    // it.
    split->setObjectName(QStringLiteral("inspectorSplitView"));
    // The pane's views follow its size by their autoresizing (the split
    // view resizes panes as a platform view does): the bar keeps to the top,
    // the sections take the rest.
    const double lowerHeight = height * 2 / 3;
    auto* lower = new platform::ui::View(platform::Rect(0, 0, width, lowerHeight));
    auto* header = new DLInspectorHeaderButton(
        platform::Rect(0, lowerHeight - kDLInspectorHeaderHeight, width, kDLInspectorHeaderHeight));
    header->setObjectName(QStringLiteral("inspectorHeaderButton"));
    header->cell()->setTitle(QStringLiteral("Inspector"));
    header->setSplitView(split);
    header->setIndex(0);
    // The free margin below the bar takes up height changes, which holds the bar at the pane's top
    // edge.
    header->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable | platform::ui::Autoresizing::MinYMargin);
    // The column sizes the sections.
    sections->setMinimumWidth(0);
    // loadView fixed the width at 260, which in Qt sets both the minimum and the maximum. Both
    // limits have to be lifted, or the column could not be made wider or narrower.
    sections->setMaximumWidth(QWIDGETSIZE_MAX);
    lower->addSubview(header);
    lower->addSubview(sections);
    sections->setFrame(platform::Rect(0, 0, width, lowerHeight - kDLInspectorHeaderHeight));
    sections->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable | platform::ui::Autoresizing::HeightSizable);
    if (upperPane) {
        upperPane->setFrame(platform::Rect(0, 0, width, height / 3));
        split->addSubviewToSplit(upperPane);
    }
    // Added after the upper pane, so divider 0 lies between the two. With no upper pane this is
    // the sole pane and there is no divider to position.
    split->addSubviewToSplit(lower);
    split->adjustSubviews();
    if (upperPane)
        split->setPosition(std::round(height / 3), 0);
    m_splitView = split;
    m_inspectorHeaderButton = header;
    // Without an upper pane there is nothing to collapse.
    if (const auto document = m_document.lock(); upperPane && document && !document->showCanvas())
        split->switchToSingleView();
    return split;
}

// Searches the attribute sections alone, not exporter rows or symbol-parameter sections. The list
// is empty until loadView has run, so the answer is null before that. The section stays owned by
// the list.
DLItemInspectorController* DLInspectorViewController::inspectorNamed(const QString& nibName) const
{
    for (const auto& section : m_attributeInspectors)
        if (section->nibName() == nibName)
            return section.get();
    return nullptr;
}

// m_scrollView is set early on, so a call to view() while the sections are loading gets the panel
// under construction instead of starting a second build.
void DLInspectorViewController::loadView()
{
    if (m_scrollView)
        return;
    DLRegisterInspectorNibs();
    const double width = widthOfFlippedViewForPreferredScrollerStyle();
    m_scrollView = new platform::ui::ScrollView(platform::Rect(0, 0, width, 600));
    m_scrollView->setAutoresizingMask(platform::ui::Autoresizing::HeightSizable);
    // The height stays 0 until refresh() sets it from the layout. The view is flipped so that y
    // grows downwards and sections stack from the top.
    m_documentView = new platform::ui::View(platform::Rect(0, 0, width, 0));
    m_documentView->setFlipped(true);
    m_scrollView->setDocumentView(m_documentView);
    m_scrollView->setFixedWidth(int(width));
    QPalette palette = m_scrollView->palette();
    const platform::RGBA background = DLLooksmith::inspectorBoxBottomColor().srgbComponents();
    palette.setColor(QPalette::Window, QColor::fromRgbF(float(background.red), float(background.green),
                                                        float(background.blue)));
    // Below the last section the clip view shows the box colour, not the
    // window system's black.
    for (QWidget* widget : {static_cast<QWidget*>(m_scrollView.data()),
                            static_cast<QWidget*>(m_scrollView->contentView())}) {
        // Qt skips the automatic background fill while this attribute is set, so it has to be off
        // for the palette colour to appear.
        widget->setAttribute(Qt::WA_NoSystemBackground, false);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }

    const auto document = m_document.lock();
    // The table's order becomes the order on screen. inspectors() also finds the image-export
    // toggle by its index in this list, so moving an entry means checking that constant too.
    for (const auto& entry : DLInspectorAttributeSections()) {
        const QString nib = QString::fromLatin1(entry.nibName);
        const QString title = QString::fromUtf8(entry.sectionName);
        const QString protocol = QString::fromLatin1(entry.protocol);
        DLItemInspectorControllerPtr section;
        if (nib == QLatin1String("DLImageExportToggleInspector"))
            section = std::make_shared<DLImageExportToggleInspectorController>(nib, title, entry.collapsibleHeader,
                                                                               protocol);
        else if (nib == QLatin1String("DLIdentityInspector"))
            section = std::make_shared<DLIdentityInspectorController>(nib, title, entry.collapsibleHeader, protocol);
        else
            section = std::make_shared<DLItemInspectorController>(nib, title, entry.collapsibleHeader, protocol);
        section->setInspectorViewController(this);
        section->setDocument(document);
        // Null items mark the section as not shown, which is what shownInspectors() goes by.
        // selectionDidChangeTo supplies the real ones if the selection supports the section.
        section->setItems(nullptr);
        section->setItem(nullptr);
        section->view()->setInspectorController(this);
        m_attributeInspectors.push_back(section);
    }

    if (document)
        NRVNotificationCenter::addObserver(*m_observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [this](const NRVNotification& n) { documentDidChange(n); });
    // Not tied to one sender, so it is observed even when there is no document.
    NRVNotificationCenter::addGlobalObserver(*m_observer, QStringLiteral("DLClosePopoversNotification"),
                                             [this](const NRVNotification&) { closeAllPopovers(); });
    // Notifications report later changes only, so the current selection needs a first pass. It
    // comes last because it works on the sections built above.
    inspectCurrentSelection();
}

// ---- refresh requests ----------------------------------------------------------------------

void DLInspectorViewController::beginInspectorRefresh()
{
    // Every begin needs a matching endInspectorRefresh(), since both are passed straight to the
    // document. Without a document, or during teardown, both do nothing.
    if (m_isBeingDeallocated)
        return;
    if (const auto document = m_document.lock())
        document->beginInspectorRefresh();
}

void DLInspectorViewController::endInspectorRefresh()
{
    if (m_isBeingDeallocated)
        return;
    if (const auto document = m_document.lock())
        document->endInspectorRefresh();
}

// ---- content and selection -----------------------------------------------------------------

std::vector<std::shared_ptr<DLCanvas>> DLInspectorViewController::selectedCanvases() const
{
    // Stays empty for a missing document, a missing desk and a desk with no canvas selected.
    std::vector<std::shared_ptr<DLCanvas>> canvases;
    const auto document = m_document.lock();
    if (!document || !document->selectedDesk())
        return canvases;
    for (const auto& canvas : document->selectedDesk()->selectedCanvases())
        canvases.push_back(canvas);
    return canvases;
}

// Whatever inspectorSelectionForCanvases can return has to be in this content, or the array
// controller could not select it. The two methods therefore test the same cases and must change
// together.
platform::ValueArray
DLInspectorViewController::inspectorContentForCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases) const
{
    platform::ValueArray content;
    const auto document = m_document.lock();
    if (!document)
        return content;
    if (!document->showCanvas()) {
        content.push_back(platform::Value(platform::ObjectPtr(document)));
        return content;
    }
    if (canvases.empty()) {
        if (document->selectedDesk())
            content.push_back(platform::Value(platform::ObjectPtr(document->selectedDesk())));
        return content;
    }
    // Both the graphics and their canvas are listed, as either may be the selection. A canvas A
    // holding g1 and g2 gives g1, g2, A.
    for (const auto& canvas : canvases) {
        for (const auto& graphic : canvas->allGraphics())
            content.push_back(platform::Value(platform::ObjectPtr(graphic)));
        content.push_back(platform::Value(platform::ObjectPtr(canvas)));
    }
    return content;
}

DLInspectorViewController::Selection
DLInspectorViewController::inspectorSelectionForCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases,
                                                         const Selection& selectedGraphics) const
{
    Selection selection;
    const auto document = m_document.lock();
    if (!document)
        return selection;
    // Tested before the graphics, so in this mode the document is inspected even if graphics are
    // still selected.
    if (!document->showCanvas()) {
        selection.push_back(document);
        return selection;
    }
    if (!selectedGraphics.empty())
        return selectedGraphics;
    if (!canvases.empty()) {
        selection.assign(canvases.begin(), canvases.end());
        return selection;
    }
    if (document->selectedDesk())
        selection.push_back(document->selectedDesk());
    return selection;
}

// Applies the same rule as Support::supports but asks the objects directly, without the stored
// result. An empty selection supports nothing, not even a section without a protocol, and a null
// object rules out each section that has one.
bool DLInspectorViewController::selectionSupportsInspector(const Selection& selection,
                                                           const DLItemInspectorController& section) const
{
    if (selection.empty())
        return false;
    if (section.protocol().isEmpty())
        return true;
    return std::all_of(selection.begin(), selection.end(), [&section](const platform::ObjectPtr& object) {
        return object && DLInspectedObjectWantsInspector(*object, section.protocol());
    });
}

namespace {

// Sections sharing a protocol add it once, and those without one are left out because they suit
// any selection that is not empty.
QSet<QString> inspectorProtocolsOf(const std::vector<DLItemInspectorController*>& sections)
{
    QSet<QString> protocols;
    for (const auto* section : sections)
        if (!section->protocol().isEmpty())
            protocols.insert(section->protocol());
    return protocols;
}

} // namespace

// The stored answer is reused only if both the selection, object by object and in order, and the
// set of protocols match. The protocols are part of the key because a pass can add or drop
// sections.
DLInspectorViewController::Support DLInspectorViewController::supportForPass(const Selection& selection)
{
    QSet<QString> protocols = inspectorProtocolsOf(inspectors());
    if (m_passSupport && m_passSupport->selection == selection && m_passSupport->protocols == protocols)
        return m_passSupport->support;
    Support support;
    support.empty = selection.empty();
    if (!support.empty)
        support.wanted = DLProtocolsWantedByAll(selection, protocols);
    m_passSupport = PassSupport{selection, std::move(protocols), support};
    return support;
}

// The pointers are borrowed from the section lists. Updating the symbol-parameter sections or the
// exporter rows can destroy their targets, so fetch a new list after such a change rather than
// keeping one.
std::vector<DLItemInspectorController*> DLInspectorViewController::inspectors() const
{
    std::vector<DLItemInspectorController*> list;
    // The 4 is spare room for exporter rows, not a limit; the vector grows if there are more.
    list.reserve(m_attributeInspectors.size() + m_virtualAttributeInspectors.size() + 4);
    for (size_t i = 0; i < m_attributeInspectors.size(); ++i) {
        list.push_back(m_attributeInspectors[i].get());
        if (i == kDLInspectorImageExportToggleIndex && m_canvasExportersController)
            for (const auto& row : m_canvasExportersController->inspectorControllers())
                list.push_back(row.get());
    }
    for (const auto& section : m_virtualAttributeInspectors)
        list.push_back(section.get());
    return list;
}

std::vector<DLItemInspectorController*> DLInspectorViewController::shownInspectors() const
{
    std::vector<DLItemInspectorController*> shown;
    for (auto* section : inspectors())
        if (section->items())
            shown.push_back(section);
    return shown;
}

// Unbinds first, then takes the view off the panel. The section keeps its view and can be shown
// again. The isViewLoaded() test avoids loading a view merely to remove it.
void DLInspectorViewController::detach(DLItemInspectorController& section)
{
    section.setItems(nullptr);
    section.setItem(nullptr);
    if (section.isViewLoaded() && section.view())
        section.view()->removeFromSuperview();
}

// ---- the selection pass --------------------------------------------------------------------

void DLInspectorViewController::updateVirtualInspectorsForSelection(const Selection& selection)
{
    // Existing sections are looked up by attribute identifier so that a parameter shared by the
    // old and new selections keeps its section and view.
    std::vector<std::pair<QString, std::shared_ptr<DLItemVirtualAttributeInspectorController>>> byIdentifier;
    for (const auto& section : m_virtualAttributeInspectors)
        if (section->virtualAttribute())
            byIdentifier.emplace_back(section->virtualAttribute()->uniqueAttributeIdentifier(), section);

    // The attributes every selected object has.
    QSet<QString> common;
    // The first object supplies the starting set and each later one narrows it: {a, b} followed by
    // {b, c} leaves {b}. A null object counts as having no attributes, so nothing is common then.
    bool first = true;
    for (const auto& object : selection) {
        QSet<QString> identifiers;
        if (object)
            for (const auto& attribute : DLInspectedObjectVirtualAttributes(*object))
                identifiers.insert(attribute->uniqueAttributeIdentifier());
        if (first)
            common = identifiers;
        else
            common.intersect(identifiers);
        first = false;
        if (common.isEmpty())
            break;
    }

    // Common identifiers all occur in the first object, so its attribute order decides the order
    // of the sections.
    std::vector<std::shared_ptr<DLItemVirtualAttributeInspectorController>> sections;
    const auto document = m_document.lock();
    for (const auto& object : selection) {
        if (common.isEmpty())
            break;
        if (!object)
            continue;
        for (const auto& attribute : DLInspectedObjectVirtualAttributes(*object)) {
            const QString identifier = attribute->uniqueAttributeIdentifier();
            if (!common.contains(identifier))
                continue;
            std::shared_ptr<DLItemVirtualAttributeInspectorController> section;
            for (const auto& [key, old] : byIdentifier)
                if (key == identifier) {
                    section = old;
                    break;
                }
            if (!section) {
                section = std::make_shared<DLItemVirtualAttributeInspectorController>(
                    DLInspectorNibNameForAttribute(attribute->types(), attribute->kind()), QStringLiteral("Symbol"),
                    false, QStringLiteral("DLIdentityProtocol"));
                section->setVirtualAttribute(attribute);
                section->setInspectorViewController(this);
                section->setDocument(document);
                section->setItems(nullptr);
                section->setItem(nullptr);
            }
            sections.push_back(section);
            // Removing the identifier gives one section per parameter, even if an object lists it
            // twice, and ends the outer loop once all are placed.
            common.remove(identifier);
        }
    }
    // Must precede the assignment below, which lets go of the old list: dropped sections are
    // unbound and off the panel before they are released.
    for (const auto& old : m_virtualAttributeInspectors)
        if (std::find(sections.begin(), sections.end(), old) == sections.end())
            detach(*old);
    m_virtualAttributeInspectors = std::move(sections);
}

void DLInspectorViewController::updateCanvasExportInspectorsForSelection(const Selection& selection)
{
    // Equal exporters of several canvases show as one row.
    DLCanvasExporterSet exporters;
    for (const auto& object : selection)
        if (const auto canvas = std::dynamic_pointer_cast<DLCanvas>(object))
            exporters.unite(canvas->exporters());
    // Covers a panel on which setDocument was never called.
    if (!m_canvasExportersController)
        m_canvasExportersController = std::make_unique<DLCanvasExportersController>(m_document.lock());
    // A set has no order of its own, so the exporters are sorted before they become rows. A
    // selection without canvases passes an empty list on.
    m_canvasExportersController->updateUsingExporters(DLCanvasExporter::sortedExportersForSet(exporters), this);
}

void DLInspectorViewController::selectionWillChangeTo(const Selection& selection)
{
    // Blocks refresh() while sections are half updated. selectionDidChangeTo clears it, so each
    // call here needs one there.
    m_isRefreshPending = true;
    updateVirtualInspectorsForSelection(selection);
    updateCanvasExportInspectorsForSelection(selection);
    // Found afresh for each pass: what an object wants may have changed.
    m_passSupport.reset();
    // Comes after both updates because the protocols are taken from the current sections.
    // Unsupported sections are detached now, before the content changes, so their controls are not
    // left bound to objects they do not suit.
    const Support support = supportForPass(selection);
    for (auto* section : inspectors())
        if (!support.supports(*section))
            detach(*section);
    closeAllPopovers();
}

void DLInspectorViewController::selectionDidChangeTo(const Selection& selection)
{
    const platform::ValueArray selected = m_items->selectedObjects();
    // A single item exists only for exactly one selected object. With none or with several it is
    // null, and sections work through the array controller.
    m_item = selected.size() == 1 ? selected.back().toObject() : nullptr;
    const Support support = supportForPass(selection);
    for (auto* section : inspectors())
        if (support.supports(*section)) {
            section->setItems(m_items);
            section->setItem(m_item);
        }
    // Has to be cleared before the call below, which would otherwise return without a layout. The
    // support result is kept until after that layout, which uses it again.
    m_isRefreshPending = false;
    refresh();
    m_passSupport.reset();
}

void DLInspectorViewController::inspectCurrentSelection()
{
    const auto document = m_document.lock();
    Selection graphics;
    // Graphics count only when exactly one canvas is selected. With two canvases this list stays
    // empty and the canvases themselves are inspected.
    if (document && document->selectedDesk())
        if (const auto canvas = document->selectedDesk()->singleSelectedCanvas())
            graphics = toSelection(canvas->selection());
    const auto canvases = selectedCanvases();
    const Selection selection = inspectorSelectionForCanvases(canvases, graphics);
    selectionWillChangeTo(selection);
    // Content goes in before the selection, because objects can be selected only once the
    // controller holds them.
    m_items->setContent(platform::Value(inspectorContentForCanvases(canvases)));
    platform::ValueArray selected;
    selected.reserve(selection.size());
    for (const auto& object : selection)
        selected.push_back(platform::Value(object));
    m_items->setSelectedObjects(selected);
    selectionDidChangeTo(selection);
}

void DLInspectorViewController::documentDidChange(const NRVNotification& notification)
{
    const auto changes = notification.userInfo.value(QStringLiteral("changes")).objectAs<DLDocumentChanges>();
    const auto document = m_document.lock();
    if (!changes || !document)
        return;
    const auto desk = document->selectedDesk();
    const auto single = desk ? desk->singleSelectedCanvas() : nullptr;
    const bool deskChanged = changes->selectedDeskDidChange() || !changes->desksWithChangedSelectedCanvas().empty();
    // A changed graphic selection matters only in the canvas being inspected; in other canvases it
    // starts no pass.
    const bool selectionChanged = single && changes->changedSelectionInCanvases().contains(single->objectKey());
    // Several reasons in one notification still give a single pass.
    if (selectionChanged || deskChanged || changes->looksmithModeDidChange() || changes->inspectorDidChange())
        inspectCurrentSelection();
    // A column without an upper pane has no divider and nothing to switch.
    if (changes->looksmithModeDidChange() && m_splitView && m_splitView->numberOfDividers() > 0) {
        if (document->showCanvas())
            m_splitView->switchToDoubleView();
        else
            m_splitView->switchToSingleView();
    }
}

// ---- layout --------------------------------------------------------------------------------

void DLInspectorViewController::refresh()
{
    if (m_isBeingDeallocated || m_isRefreshPending || !m_documentView)
        return;
    // Returns before the counter, so a layout held back by the exporters controller is not
    // counted.
    if (m_canvasExportersController && m_canvasExportersController->isExplicitInspectorSubsitutionPending())
        return;
    ++m_layoutCount;
    // Moving or hiding a view below can take the keyboard focus from a control inside it. The
    // QPointer turns null if the control is destroyed meanwhile.
    QPointer<QWidget> focus = QApplication::focusWidget();
    const double width = widthOfFlippedViewForPreferredScrollerStyle();

    // Read back from the array controller, so a refresh outside a pass works too. Within a pass it
    // normally equals the selection just set, and the support found earlier is reused.
    Selection selected;
    for (const auto& value : m_items->selectedObjects())
        selected.push_back(value.toObject());

    const Support support = supportForPass(selected);
    const auto document = m_document.lock();
    // The two lists run in parallel, as placements are matched to views by index below. A section
    // that is skipped must be missing from both.
    std::vector<DLInspectorView*> views;
    std::vector<DLInspectorLayoutItem> items;
    for (auto* section : inspectors()) {
        if (!support.supports(*section))
            continue;
        DLInspectorView* view = section->view();
        if (!view)
            continue;
        views.push_back(view);
        // A toggle header's box is open while the document lists it among
        // its visible boxes; the header's triangle shows which.
        bool open = true;
        if (section->isCollapsibleHeader()) {
            // Without a document there is no list of visible boxes, so a collapsible box counts as
            // closed.
            open = document && document->visibleInspectorBoxes().contains(DLInspectorBoxKey(section->sectionName()));
            if (auto* header = view->findChild<DLInspectorCollapseHeader*>(QStringLiteral("collapseHeader")))
                header->setState(open ? platform::ui::ControlState::On : platform::ui::ControlState::Off);
        }
        items.push_back({section->sectionName(), view->isActive(), section->isCollapsibleHeader(),
                         view->desiredHeight(), open});
        view->setIsCollapsibleHeader(section->isCollapsibleHeader());
    }

    const DLInspectorLayoutResult layout = DLInspectorLayout(items, width);
    for (size_t i = 0; i < views.size(); ++i) {
        DLInspectorView* view = views[i];
        const DLInspectorLayoutPlacement& p = layout.placements[i];
        view->setDrawSeparator(p.drawSeparator);
        view->setIsLastInBox(p.isLastInBox);
        view->setOffset(p.offset);
        view->setBoxHeight(p.boxHeight);
        view->setAlphaValue(p.alpha);
        view->setInspectorController(this);
        // Views already in place are not moved, which spares them the loss of focus and state that
        // reparenting brings.
        if (view->superview() != m_documentView.data()) {
            view->removeFromSuperview();
            m_documentView->addSubview(view);
        }
        view->setFrame(p.frame);
        // Sections of a closed box take no clicks (a hidden section stays hidden).
        view->setVisible(p.alpha > 0);
        view->setAutoresizingMask(kDLInspectorViewAutoresizingMask);
        view->setNeedsDisplay();
    }
    // Only the size changes; the origin is kept.
    m_documentView->setFrame(platform::Rect(m_documentView->frame().origin, platform::Size{width, layout.height}));
    // The scroll view learns of the new height only when told: its scroller
    // and its scroll point, which a shorter column must pull back inside it.
    if (m_scrollView)
        m_scrollView->tile();

    // Focus goes back only to a control that still exists and is visible, so one inside a box that
    // has just closed does not regain it.
    if (focus && focus->isVisible() && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// ---- popovers ------------------------------------------------------------------------------

void DLInspectorViewController::closeAllPopovers()
{
    // The editor popovers (colour, gradient, shadow, image, variable,
    // binding) come with their editors.
    if (m_itemEditors)
        itemEditors().closeAll();
    // From here on editingWasStopped() finds null and notifies no control.
    m_lastViewUsedForEditingItem = nullptr;
}

void DLInspectorViewController::editingWasStopped()
{
    // Copied and cleared before the receiver is told, so an edit it starts in response can record
    // its own view without being wiped. A null view, or one that is not a receiver, fails the cast
    // and is passed over.
    QWidget* view = m_lastViewUsedForEditingItem;
    m_lastViewUsedForEditingItem = nullptr;
    if (auto* receiver = dynamic_cast<DLEditingStoppedReceiver*>(view))
        receiver->editingWasStopped();
}
