#pragma once
// The canvas view above the code area. The code area holds the code-area
// toolbar (the strip that also drags the divider) over the code panel (one
// or two highlighting code views in their split view) and can be collapsed;
// the toolbar's warnings button opens the warnings popover; the document learns when it collapses
// or expands, so code is generated only while it shows, and
// "DLCanvasCodeSplitViewCollapseStatusDidChange" is posted under
// objectKey(). The divider keeps 77 points above and 78 below it, only the
// canvas area takes a change of the window's height, and a saved
// document's divider is kept per file (autosave name "<path>/codeSplitView").

#include "platform/ObjectKey.h"
#include "platform/ui/SplitView.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DLCanvasView;
class QStackedLayout;
class DLCodeSplitView;
class DLCodeView;
class DLCodeViewController;
class DLCodeWarning;
class DLDocument;
class DLToolbarView;
class DLWarningsViewController;

namespace platform {
class Executor;
class ValueDictionary;
}

class DLCanvasCodeSplitView : public platform::ui::SplitView, private platform::ui::SplitViewDelegate {
    Q_OBJECT

public:
    explicit DLCanvasCodeSplitView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLCanvasCodeSplitView() override;

    // The document is also the code views' (for the usage event of copying).
    void setDocument(const std::shared_ptr<DLDocument>& document);
    DLCanvasView* canvasView() const { return m_canvasView; }
    // The upper part shows the canvas view's scroll view or, in its place,
    // the style-class view the window hands in (it goes with the split view).
    void setStyleClassView(platform::ui::View* view);
    platform::ui::View* styleClassView() const { return m_styleClassView; }
    void setShowsStyleClassView(bool shows);
    bool showsStyleClassView() const;
    platform::ui::View* codeArea() const { return m_codeArea; }
    DLToolbarView* toolbarView() const { return m_toolbarView; }
    DLCodeSplitView* codeSplitView() const { return m_codeSplitView; }
    DLCodeView* primaryCodeView() const { return m_primaryCodeView; }
    DLCodeView* secondaryCodeView() const { return m_secondaryCodeView; }
    DLCodeViewController& codeViewController() const { return *m_codeViewController; }
    DLWarningsViewController& warningsViewController() const { return *m_warnings; }
    // Where both code views highlight (default: the low-priority background
    // executor); tests hand in one they run themselves.
    void setCodeBackgroundExecutor(const std::shared_ptr<platform::Executor>& executor);

    // The collapsed state last reported (kept in step with the code area).
    bool isCodePartCollapsed() const;
    void setCodePartCollapsed(bool collapsed);
    // Collapsed: opens the code area 77 points high; open: collapses it.
    void toggleCodePart();
    // The sender identity of the collapse notification.
    platform::ObjectKey objectKey() const { return m_objectKey; }
    // Told true when a divider drag starts and false when it ends (the
    // code-area toolbar draws itself pressed meanwhile).
    void setDividerDragHandler(std::function<void(bool dragging)> handler) { m_dragHandler = std::move(handler); }

    static constexpr double minimumCanvasHeight = 77;
    static constexpr double minimumCodeHeight = 78;
    static constexpr double openedCodeHeight = 77;
    // The autosave name of the default layout, replaced by a saved document's.
    static const QString defaultAutosaveName;

    double dividerThickness() const override { return 0; }
    platform::Color dividerColor() const override;
    void mouseDown(platform::ui::Event& event) override;
    // A regeneration's files: the main resource in the primary view, a
    // further text file in the secondary one. The text arrives highlighted
    // once the views' jobs have handed over on the main thread.
    void setCodeResources(const platform::ValueDictionary& resources, const QString& mainResource,
                          const QSet<QString>& identifiers);
    void setWarnings(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings);

private:
    double constrainMinCoordinate(platform::ui::SplitView& split, double proposedMin, qsizetype dividerIndex) override;
    double constrainMaxCoordinate(platform::ui::SplitView& split, double proposedMax, qsizetype dividerIndex) override;
    double constrainSplitPosition(platform::ui::SplitView& split, double proposedPosition,
                                  qsizetype dividerIndex) override;
    bool canCollapseSubview(platform::ui::SplitView& split, platform::ui::View* subview) override;
    bool shouldAdjustSizeOfSubview(platform::ui::SplitView& split, platform::ui::View* subview) override;
    void splitViewDidResizeSubviews(platform::ui::SplitView& split) override;
    void adoptDocumentAutosaveName();

    std::weak_ptr<DLDocument> m_document;
    DLCanvasView* m_canvasView;
    platform::ui::View* m_canvasScrollView = nullptr;
    platform::ui::View* m_styleClassView = nullptr;
    // The upper part: the canvas view's scroll view and the style-class view,
    // one shown at a time.
    QStackedLayout* m_canvasPartLayout = nullptr;
    platform::ui::View* m_codeArea;
    DLToolbarView* m_toolbarView;
    DLCodeSplitView* m_codeSplitView;
    DLCodeView* m_primaryCodeView;
    DLCodeView* m_secondaryCodeView;
    std::unique_ptr<DLWarningsViewController> m_warnings;
    std::unique_ptr<DLCodeViewController> m_codeViewController;
    bool m_wasCollapsed = false;
    platform::ObjectKey m_objectKey;
    std::function<void(bool)> m_dragHandler;
    // Shared with the deferred autosave-name task, which must not outlive us.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
