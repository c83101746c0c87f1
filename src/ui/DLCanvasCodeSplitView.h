#pragma once
// The canvas view above the code area. The code area shows the generated
// main resource as read-only text beside the warnings list and can be
// collapsed; the document learns when it collapses or expands, so code is
// generated only while it shows.

#include "platform/ui/SplitView.h"

#include <QString>

#include <memory>
#include <vector>

class DLCanvasView;
class DLCodeWarning;
class DLDocument;
class QListWidget;
class QPlainTextEdit;

class DLCanvasCodeSplitView : public platform::ui::SplitView, private platform::ui::SplitViewDelegate {
    Q_OBJECT

public:
    explicit DLCanvasCodeSplitView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLCanvasCodeSplitView() override;

    void setDocument(const std::shared_ptr<DLDocument>& document) { m_document = document; }
    DLCanvasView* canvasView() const { return m_canvasView; }
    platform::ui::View* codeArea() const { return m_codeArea; }
    QPlainTextEdit* codeText() const { return m_codeText; }
    QListWidget* warningsList() const { return m_warnings; }

    bool isCodePartCollapsed() const;
    void setCodePartCollapsed(bool collapsed);
    // The text shown: the main resource (empty when there is none).
    void setCode(const QString& text);
    void setWarnings(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings);

private:
    bool canCollapseSubview(platform::ui::SplitView& split, platform::ui::View* subview) override;
    void splitViewDidResizeSubviews(platform::ui::SplitView& split) override;

    std::weak_ptr<DLDocument> m_document;
    DLCanvasView* m_canvasView;
    platform::ui::View* m_codeArea;
    QPlainTextEdit* m_codeText;
    QListWidget* m_warnings;
    double m_expandedPosition = 0;
    bool m_wasCollapsed = false;
};
