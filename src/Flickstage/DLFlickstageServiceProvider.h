#pragma once
// The application-wide discovery of live-preview companion devices. The
// browsing itself is done by a FlickBrowser; until network discovery is
// available the browser is one that finds nothing.

#include <functional>
#include <memory>

// Browses the local network for companion devices; the default finds nothing.
class FlickBrowser {
public:
    virtual ~FlickBrowser() = default;
};

class DLFlickstageServiceProvider {
public:
    DLFlickstageServiceProvider() = delete;

    // Starts discovery: creates the one browser kept for the application's
    // life (once; later calls do nothing).
    static void launch();
    static bool isLaunched();
    // Replaces how the browser is made (the network layer installs its own).
    using BrowserFactory = std::function<std::unique_ptr<FlickBrowser>()>;
    static void setBrowserFactory(BrowserFactory factory);
    // Drops the browser (tests; the application keeps it until it quits).
    static void reset();
};
