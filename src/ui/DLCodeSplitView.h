#pragma once
// The code panel: one or two code views side by side. The primary view shows
// the generator's main resource; the secondary one a further text file of
// the same generation (a header beside an implementation). The split view
// switches between one and two views and remembers the ratio the user set.

#include "platform/ui/SplitView.h"

#include <QSet>
#include <QString>

class DLCodeView;
class QWidget;

namespace platform {
class ValueDictionary;
}

class DLCodeSplitView : public platform::ui::SplitView, private platform::ui::SplitViewDelegate {
    Q_OBJECT
public:
    explicit DLCodeSplitView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLCodeSplitView() override;

    bool hasSingleView() const { return m_hasSingleView; }
    // First subview's width over the split view's width, kept while single.
    double splitRatio() const { return m_splitRatio; }

    // Collapses the second view, remembering the ratio.
    void switchToSingleView();
    // Opens the second view again at the remembered ratio.
    void switchToDoubleView();

    platform::Color dividerColor() const override;

private:
    double constrainMinCoordinate(platform::ui::SplitView& split, double proposedMin, qsizetype dividerIndex) override;
    double constrainMaxCoordinate(platform::ui::SplitView& split, double proposedMax, qsizetype dividerIndex) override;
    platform::Rect effectiveRectForDrawnRect(platform::ui::SplitView& split, const platform::Rect& proposed,
                                             const platform::Rect& drawn, qsizetype dividerIndex) override;
    bool canCollapseSubview(platform::ui::SplitView& split, platform::ui::View* subview) override;

    bool m_hasSingleView = false;
    double m_splitRatio = 0.5;
};

// Distributes each regeneration's files over the two code views.
class DLCodeViewController {
public:
    DLCodeView* primaryCodeView = nullptr;   // not owned
    DLCodeView* secondaryCodeView = nullptr; // not owned
    DLCodeSplitView* splitView = nullptr;    // not owned
    double splitRatio = 0;

    // The main resource goes to the primary view; the first other file
    // whose name ends in ".html", ".css", ".js", ".svg", ".m", ".h", ".cs",
    // ".java" or ".txt" goes to the secondary view in double-view mode.
    // Without one the panel shows a single view (the secondary view keeps
    // its old text, hidden). Contents that are not text show as their
    // description.
    // Handed no main resource (a target without a generator), the primary
    // view shows noCodeMessage() in place of code.
    void setResources(const platform::ValueDictionary& resources, const QString& mainResource,
                      const QSet<QString>& identifiers);
    static QString noCodeMessage();
    // Whether the primary view's window has a text view or field as its
    // focus (any of the window's, not only the code views).
    bool isFirstResponder() const;
};
