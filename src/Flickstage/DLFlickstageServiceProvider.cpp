#include "Flickstage/DLFlickstageServiceProvider.h"

namespace {

struct State {
    DLFlickstageServiceProvider::BrowserFactory factory;
    std::unique_ptr<FlickBrowser> browser;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void DLFlickstageServiceProvider::launch()
{
    State& s = state();
    if (s.browser)
        return;
    s.browser = s.factory ? s.factory() : nullptr;
    if (!s.browser)
        s.browser = std::make_unique<FlickBrowser>();
}

bool DLFlickstageServiceProvider::isLaunched()
{
    return state().browser != nullptr;
}

void DLFlickstageServiceProvider::setBrowserFactory(BrowserFactory factory)
{
    state().factory = std::move(factory);
}

void DLFlickstageServiceProvider::reset()
{
    state().browser.reset();
}
