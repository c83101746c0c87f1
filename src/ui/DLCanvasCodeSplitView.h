#pragma once
// The canvas view above the code area. The code area holds the code panel
// (one or two highlighting code views in their split view) beside the
// warnings list and can be collapsed; the document learns when it collapses
// or expands, so code is generated only while it shows.

#include "platform/ui/SplitView.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class DLCanvasView;
class DLCodeSplitView;
class DLCodeView;
class DLCodeViewController;
class DLCodeWarning;
class DLDocument;
class QListWidget;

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
    platform::ui::View* codeArea() const { return m_codeArea; }
    DLCodeSplitView* codeSplitView() const { return m_codeSplitView; }
    DLCodeView* primaryCodeView() const { return m_primaryCodeView; }
    DLCodeView* secondaryCodeView() const { return m_secondaryCodeView; }
    DLCodeViewController& codeViewController() const { return *m_codeViewController; }
    QListWidget* warningsList() const { return m_warnings; }
    // Where both code views highlight (default: the low-priority background
    // executor); tests hand in one they run themselves.
    void setCodeBackgroundExecutor(const std::shared_ptr<platform::Executor>& executor);

    bool isCodePartCollapsed() const;
    void setCodePartCollapsed(bool collapsed);
    // A regeneration's files: the main resource in the primary view, a
    // further text file in the secondary one. The text arrives highlighted
    // once the views' jobs have handed over on the main thread.
    void setCodeResources(const platform::ValueDictionary& resources, const QString& mainResource,
                          const QSet<QString>& identifiers);
    void setWarnings(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings);

private:
    bool canCollapseSubview(platform::ui::SplitView& split, platform::ui::View* subview) override;
    void splitViewDidResizeSubviews(platform::ui::SplitView& split) override;

    std::weak_ptr<DLDocument> m_document;
    DLCanvasView* m_canvasView;
    platform::ui::View* m_codeArea;
    DLCodeSplitView* m_codeSplitView;
    DLCodeView* m_primaryCodeView;
    DLCodeView* m_secondaryCodeView;
    QListWidget* m_warnings;
    std::unique_ptr<DLCodeViewController> m_codeViewController;
    double m_expandedPosition = 0;
    bool m_wasCollapsed = false;
};
