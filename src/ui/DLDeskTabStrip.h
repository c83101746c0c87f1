#pragma once
// The strip of desk tabs above the canvas view: one tab per desk of the
// document, the selected desk's tab current, and a "+" button that adds an
// ordinary desk. Choosing a tab selects its desk (undoable).

#include <QWidget>

#include <memory>

class DLDocument;
class QTabBar;
class QToolButton;

class DLDeskTabStrip : public QWidget {
    Q_OBJECT

public:
    explicit DLDeskTabStrip(QWidget* parent = nullptr);

    void setDocument(const std::shared_ptr<DLDocument>& document);
    // Rebuilds the tabs from the document's desks.
    void reload();
    QTabBar* tabBar() const { return m_tabs; }
    QToolButton* addButton() const { return m_add; }
    QStringList tabTitles() const;

private:
    void tabChosen(int index);

    std::weak_ptr<DLDocument> m_document;
    QTabBar* m_tabs;
    QToolButton* m_add;
    bool m_reloading = false;
};
