#pragma once
// The inspector panel: a 260-point column showing, for the document's
// selection, a stack of sections grouped into boxes. It owns the array
// controller through which every section reads and writes the inspected
// objects (controls bind to "items.selection.<key>" of their section), the
// 45 attribute sections, the exporter rows of the selected canvases and one
// section per symbol parameter that every selected symbol shares.
//
// Inspected objects: the selected graphics, else the selected canvases, else
// the selected desk; in the style-class view, the document. A section is
// shown only when every inspected object wants its marker protocol.
//
// It follows the document's change notification: a new selection, desk,
// view mode or an inspector refresh request (any number of them inside one
// outer change bracket) runs one selection pass and one layout; a plain value
// change leaves the sections as they are (the bound controls follow the
// model by key-value observing).

#include "platform/ArrayController.h"
#include "platform/ClassRegistry.h"
#include "platform/Nib.h"
#include "platform/ui/ScrollView.h"
#include "ui/inspector/DLInspectorSplitView.h"
#include "ui/inspector/DLItemInspectorController.h"
#include "ui/inspector/DLLibraryItemEditorProtocol.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class DLCanvas;
class DLColor;
class DLGradient;
class DLShadow;
struct DLInspectorItemEditors;
class DLCanvasExportersController;
class DLDesk;
class DLDocument;
class NRVObserver;
struct NRVNotification;


class DLConnectionButton;

class DLInspectorViewController : public platform::Object,
                                  public platform::NibObject,
                                  public DLLibraryItemEditorProtocol {
    DL_OBJECT(DLInspectorViewController, platform::Object)
public:
    using Selection = std::vector<platform::ObjectPtr>;

    DLInspectorViewController();
    ~DLInspectorViewController() override;

    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);

    // Builds the panel: the scroll view with its flipped document view, the
    // items controller, the attribute sections (views loaded), the
    // observers; then inspects the document's current selection.
    void loadView();
    bool isViewLoaded() const { return m_scrollView != nullptr; }
    // The panel's view (the scroll view), loaded on first use.
    platform::ui::ScrollView* view();
    platform::ui::ScrollView* scrollView() const { return m_scrollView; }
    platform::ui::View* documentView() const { return m_documentView; }
    static double widthOfFlippedViewForPreferredScrollerStyle() { return 260; }
    // The inspector's column: a split view with `upperPane` above and the
    // sections below their header bar, whose drag moves the divider between
    // them. In the style-class view the upper pane shrinks to its top 26
    // points and the divider is fixed. Built on the first call; later calls
    // return it (their pane is not used).
    DLInspectorSplitView* columnView(platform::ui::View* upperPane);
    // The column's split view (null until columnView is built, or set here).
    DLInspectorSplitView* splitView() const { return m_splitView; }
    void setSplitView(DLInspectorSplitView* splitView) { m_splitView = splitView; }
    DLInspectorHeaderButton* inspectorHeaderButton() const { return m_inspectorHeaderButton; }

    const std::shared_ptr<platform::ArrayController>& items() const { return m_items; }
    const platform::ObjectPtr& item() const { return m_item; }
    const std::vector<DLItemInspectorControllerPtr>& attributeInspectors() const { return m_attributeInspectors; }
    const std::vector<std::shared_ptr<DLItemVirtualAttributeInspectorController>>& virtualAttributeInspectors() const
    {
        return m_virtualAttributeInspectors;
    }
    DLCanvasExportersController* canvasExportersController() const { return m_canvasExportersController.get(); }
    // The attribute section of an interface file name, or null.
    DLItemInspectorController* inspectorNamed(const QString& nibName) const;

    // ---- refresh requests, through the document's change bracket
    void beginInspectorRefresh();
    void endInspectorRefresh();

    // ---- selection pass and layout
    bool selectionSupportsInspector(const Selection& selection, const DLItemInspectorController& section) const;
    // Attribute sections up to the image-export toggle, the exporter rows,
    // the other attribute sections, the symbol-parameter sections.
    std::vector<DLItemInspectorController*> inspectors() const;
    void selectionWillChangeTo(const Selection& selection);
    void selectionDidChangeTo(const Selection& selection);
    void updateCanvasExportInspectorsForSelection(const Selection& selection);
    void updateVirtualInspectorsForSelection(const Selection& selection);
    void refresh();
    // The selection pass for the document's current selection.
    void inspectCurrentSelection();
    void documentDidChange(const NRVNotification& notification);
    Selection inspectorSelectionForCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases,
                                            const Selection& selectedGraphics) const;
    platform::ValueArray inspectorContentForCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases) const;
    // The sections shown now (attached), in order.
    std::vector<DLItemInspectorController*> shownInspectors() const;
    // How many layouts ran (for tests of coalescing).
    int layoutCount() const { return m_layoutCount; }

    // ---- editing requests of the sections
    QWidget* lastViewUsedForEditingItem() const override { return m_lastViewUsedForEditingItem; }
    void stopEditing() override { closeAllPopovers(); }
    void closeAllPopovers();
    // An editor popover closed by itself: the control that opened it is told.
    void editingWasStopped();
    // The library item editors (DLColorViewControllerInspector.cpp): each
    // closes the other popovers, hands the item to its editor and shows the
    // editor's popover beside the view's bounds, on the maximum-x edge.
    void editColor(const std::shared_ptr<DLColor>& color, QWidget* view) override;
    void editGradient(const std::shared_ptr<DLGradient>& gradient, QWidget* view) override;
    void editShadow(const std::shared_ptr<DLShadow>& shadow, QWidget* view) override;
    void editImage(const std::shared_ptr<DLImage>& image, QWidget* view) override;
    // The variable editor; a variable opened from the binding editor leaves
    // that editor open.
    void editVariable(const std::shared_ptr<DLVariable>& variable, QWidget* view) override;
    // The binding editor, below the connection button that asks.
    void editConnectionOfAttribute(const QString& attribute, const QString& attributeValueKeyPath, const QString& type,
                                   DLConnectionButton* control);
    DLInspectorItemEditors& itemEditors();

private:
    std::vector<std::shared_ptr<DLCanvas>> selectedCanvases() const;
    // Which sections a selection supports, asking each object once.
    struct Support {
        bool empty = true;
        QSet<QString> wanted;
        bool supports(const DLItemInspectorController& section) const
        {
            return !empty && (section.protocol().isEmpty() || wanted.contains(section.protocol()));
        }
    };
    // Found once a selection pass (which asks three times, each asking
    // every selected object): kept while the selection and the sections'
    // protocols stay those it was found for, dropped when the pass ends.
    Support supportForPass(const Selection& selection);
    static void detach(DLItemInspectorController& section);

    bool m_isRefreshPending = false;
    bool m_isBeingDeallocated = false;
    std::weak_ptr<DLDocument> m_document;
    QPointer<platform::ui::ScrollView> m_scrollView;
    QPointer<platform::ui::View> m_documentView;
    std::shared_ptr<platform::ArrayController> m_items;
    platform::ObjectPtr m_item;
    QPointer<QWidget> m_lastViewUsedForEditingItem;
    QPointer<DLInspectorSplitView> m_splitView;
    QPointer<DLInspectorHeaderButton> m_inspectorHeaderButton;
    std::unique_ptr<DLCanvasExportersController> m_canvasExportersController;
    std::vector<DLItemInspectorControllerPtr> m_attributeInspectors;
    std::vector<std::shared_ptr<DLItemVirtualAttributeInspectorController>> m_virtualAttributeInspectors;
    int m_layoutCount = 0;
    struct PassSupport {
        Selection selection;
        QSet<QString> protocols;
        Support support;
    };
    std::optional<PassSupport> m_passSupport;
    std::shared_ptr<DLInspectorItemEditors> m_itemEditors;
    // Last: no notification reaches a panel being torn down.
    std::unique_ptr<NRVObserver> m_observer;
};
