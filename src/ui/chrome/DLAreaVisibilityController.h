#pragma once
// Keeps the window's two area buttons in step with the split views: the
// code button is on while the code area shows, the library button while
// the library shows, and their tool tips say what a click does. The menu
// commands for showing and hiding code and library come through here too.

#include "foundation/NRVNotificationCenter.h"

#include <QPointer>

class DLCanvasCodeSplitView;
class DLLibrarySplitView;
class DLSplitViewEnabledButton;

class DLAreaVisibilityController {
public:
    // Any of them may be null (a window without a library pane).
    DLAreaVisibilityController(DLCanvasCodeSplitView* codeSplitView, DLLibrarySplitView* librarySplitView,
                               DLSplitViewEnabledButton* codeButton, DLSplitViewEnabledButton* libraryButton);
    ~DLAreaVisibilityController();
    DLAreaVisibilityController(const DLAreaVisibilityController&) = delete;
    DLAreaVisibilityController& operator=(const DLAreaVisibilityController&) = delete;

    bool isCodeVisible() const;
    bool isLibraryVisible() const;
    void toggleCodePart();
    void toggleLibraryPart();
    // Sets the buttons' states and tool tips from the split views.
    void areaVisibilityDidChange();

private:
    QPointer<DLCanvasCodeSplitView> m_codeSplitView;
    QPointer<DLLibrarySplitView> m_librarySplitView;
    QPointer<DLSplitViewEnabledButton> m_codeButton;
    QPointer<DLSplitViewEnabledButton> m_libraryButton;
    NRVObserver m_observer; // last: no notification during teardown
};
