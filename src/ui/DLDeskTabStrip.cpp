/*
 * Mirrors the document's desks as tabs and passes the user's choice back to the document. reload
 * rebuilds the bar from the desks, and tabChosen turns a tab index into the desk at the same
 * position, so tabs and desks must keep the same order. The document is held weakly, and without
 * one the strip is empty and clicks do nothing.
 */
#include "ui/DLDeskTabStrip.h"

#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QToolButton>

DLDeskTabStrip::DLDeskTabStrip(QWidget* parent) : QWidget(parent), m_tabs(new QTabBar(this)), m_add(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    m_add->setText(QStringLiteral("+"));
    m_add->setToolTip(QStringLiteral("Add a new tab"));
    layout->addWidget(m_tabs);
    layout->addWidget(m_add);
    layout->addStretch(1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { tabChosen(index); });
    connect(m_add, &QToolButton::clicked, this, [this] {
        if (auto document = m_document.lock())
            document->addNewDesk();
    });
}

void DLDeskTabStrip::setDocument(const std::shared_ptr<DLDocument>& document)
{
    m_document = document;
    reload();
}

void DLDeskTabStrip::reload()
{
    // QTabBar reports a new current tab while tabs are removed and added; the flag keeps tabChosen
    // from taking these for user choices and changing the selected desk halfway through.
    m_reloading = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
    if (auto document = m_document.lock()) {
        int selected = -1;
        for (const auto& desk : document->desks()) {
            const int index = m_tabs->addTab(desk->name());
            if (desk == document->selectedDesk())
                selected = index;
        }
        if (selected >= 0)
            m_tabs->setCurrentIndex(selected);
    }
    m_reloading = false;
}

QStringList DLDeskTabStrip::tabTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_tabs->count(); ++i)
        titles << m_tabs->tabText(i);
    return titles;
}

void DLDeskTabStrip::tabChosen(int index)
{
    auto document = m_document.lock();
    if (m_reloading || !document || index < 0 || size_t(index) >= document->desks().size())
        return;
    const auto& desk = document->desks()[size_t(index)];
    // Choosing the desk that is already selected must not make a further selection.
    if (desk != document->selectedDesk())
        document->setSelectedDesk(desk);
}
