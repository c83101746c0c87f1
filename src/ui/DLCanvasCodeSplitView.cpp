#include "ui/DLCanvasCodeSplitView.h"

#include "app/DLDocument.h"
#include "canvas/DLCanvasView.h"
#include "codegen/DLCodeWarning.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>

using platform::Rect;

DLCanvasCodeSplitView::DLCanvasCodeSplitView(const Rect& frame, QWidget* parent)
    : SplitView(frame, parent),
      m_canvasView(new DLCanvasView(Rect(0, 0, frame.width(), frame.height() * 0.7))),
      m_codeArea(new platform::ui::View(Rect(0, 0, frame.width(), frame.height() * 0.3))),
      m_codeText(new QPlainTextEdit(m_codeArea)),
      m_warnings(new QListWidget(m_codeArea))
{
    setVertical(false);
    setDelegate(this);
    m_codeText->setReadOnly(true);
    m_codeText->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    m_codeText->setFont(fixed);
    auto* layout = new QHBoxLayout(m_codeArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_codeText, 3);
    layout->addWidget(m_warnings, 1);
    m_canvasView->setAutoresizingMask(platform::ui::Autoresizing::WidthSizable
                                      | platform::ui::Autoresizing::HeightSizable);
    addSubviewToSplit(m_canvasView);
    addSubviewToSplit(m_codeArea);
    adjustSubviews();
}

DLCanvasCodeSplitView::~DLCanvasCodeSplitView()
{
    setDelegate(nullptr);
}

bool DLCanvasCodeSplitView::isCodePartCollapsed() const
{
    return isSubviewCollapsed(m_codeArea);
}

void DLCanvasCodeSplitView::setCodePartCollapsed(bool collapsed)
{
    if (collapsed == isCodePartCollapsed())
        return;
    if (collapsed) {
        m_expandedPosition = positionOfDivider(0);
        setPosition(bounds().height(), 0);
    } else {
        const double position = m_expandedPosition > 0 ? m_expandedPosition : bounds().height() * 0.7;
        setPosition(position, 0);
    }
}

void DLCanvasCodeSplitView::setCode(const QString& text)
{
    if (m_codeText->toPlainText() != text)
        m_codeText->setPlainText(text);
}

void DLCanvasCodeSplitView::setWarnings(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings)
{
    m_warnings->clear();
    for (const auto& warning : warnings)
        if (warning)
            m_warnings->addItem(warning->message());
}

bool DLCanvasCodeSplitView::canCollapseSubview(platform::ui::SplitView&, platform::ui::View* subview)
{
    return subview == m_codeArea;
}

void DLCanvasCodeSplitView::splitViewDidResizeSubviews(platform::ui::SplitView&)
{
    const bool collapsed = isCodePartCollapsed();
    if (collapsed == m_wasCollapsed)
        return;
    m_wasCollapsed = collapsed;
    if (auto document = m_document.lock()) {
        if (collapsed)
            document->didCollapseCodePart();
        else
            document->didExpandCodePart();
    }
}
