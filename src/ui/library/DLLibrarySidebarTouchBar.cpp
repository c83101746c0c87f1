// The sidebar's touch bar: it follows the selection, lending the colour or
// variable editor's bar for a single item and offering a gradient through
// several selected colours.

#include "ui/library/DLLibrarySidebarViewController.h"

#include "artwork/DLLooksmith.h"
#include "model/library/DLColor.h"
#include "platform/Gradient.h"
#include "platform/ImageRegistry.h"
#include "platform/Services.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TouchBar.h"
#include "ui/library/DLLibrarySidebarSplitView.h"

#include <QApplication>
#include <QWidget>

#include <atomic>

namespace {

const QString kCreateColorsIdentifier = QStringLiteral("createColors");

// Each sidebar registers its button picture under a name of its own.
QString nextGradientImageName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("librarySidebarTouchBarGradient%1").arg(++counter);
}

} // namespace

void DLLibrarySidebarViewController::updateTouchBarForSelection()
{
    const DLLibraryItemList& colors = m_selected[std::size_t(DLLibrarySection::Colors)];
    std::shared_ptr<platform::ui::TouchBar> bar;
    if (colors.size() >= 2) {
        // Clearing other sections reports their selections again: the bar
        // for the same colours stays.
        if (colors == m_touchBarColors && m_touchBar)
            return;
        bar = makeTouchBarForMultipleSelectedColors();
    } else if (colors.size() == 1) {
        if (auto& content = m_contents[ColorPopover])
            bar = content->touchBar();
    } else if (m_selected[std::size_t(DLLibrarySection::Variables)].size() == 1) {
        if (auto& content = m_contents[VariablePopover])
            bar = content->touchBar();
    }
    m_touchBarColors = colors.size() >= 2 ? colors : DLLibraryItemList();
    if (bar == m_touchBar)
        return;
    // The button being pressed may be what goes: the old bar lives until
    // the running event has returned.
    if (m_touchBar)
        platform::currentExecutor().post([old = m_touchBar] { (void)old; });
    m_touchBar = std::move(bar);
    if (m_touchBarChanged)
        m_touchBarChanged();
}

std::shared_ptr<platform::ui::TouchBar> DLLibrarySidebarViewController::makeTouchBarForMultipleSelectedColors()
{
    std::vector<platform::Color> stops;
    for (const auto& item : m_selected[std::size_t(DLLibrarySection::Colors)])
        if (const auto* color = dynamic_cast<const DLColor*>(item.get()))
            stops.push_back(color->nsColor());
    auto* button = new platform::ui::TouchBarButton();
    button->setTitle(QStringLiteral("Create Gradient"));
    if (stops.size() >= 2) {
        if (m_touchBarGradientImageName.isEmpty())
            m_touchBarGradientImageName = nextGradientImageName();
        const platform::Gradient gradient(stops, platform::ColorSpace::SRGB);
        platform::registerImageNamed(m_touchBarGradientImageName,
                                     DLLooksmith::imageOfTouchBarGradientButtonIconWithLibraryGradient(gradient));
        button->setImageName(m_touchBarGradientImageName);
    }
    std::weak_ptr<int> alive = m_alive;
    button->setAction([this, alive](platform::ui::TouchBarButton&) {
        if (!alive.expired())
            touchBarCreateGradientFromSelectedColors();
    });
    auto item = std::make_shared<platform::ui::ControlTouchBarItem>(kCreateColorsIdentifier, button);
    item->setCustomizationLabel(QStringLiteral("Create Gradient"));
    auto bar = std::make_shared<platform::ui::TouchBar>();
    bar->addTemplateItem(item);
    bar->setDefaultItemIdentifiers({kCreateColorsIdentifier});
    bar->setPrincipalItemIdentifier(kCreateColorsIdentifier);
    return bar;
}

void DLLibrarySidebarViewController::touchBarCreateGradientFromSelectedColors()
{
    // A copy: adding the gradient changes the selection.
    const DLLibraryItemList colors = m_selected[std::size_t(DLLibrarySection::Colors)];
    addGradientWithColors(colors);
}

bool DLLibrarySidebarViewController::hasKeyboardFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (m_view && (focus == m_view || m_view->isAncestorOf(focus)))
        return true;
    for (const auto& popover : m_popovers) {
        const QWidget* window = popover->isShown() ? popover->window() : nullptr;
        if (window && (focus == window || window->isAncestorOf(focus)))
            return true;
    }
    return false;
}
