/*
 * Mirrors the collapse state of two split views in two buttons. Toggle requests go only to the
 * split views; the buttons change when a collapse notification arrives and areaVisibilityDidChange
 * reads the views again. That method keeps no state of its own, so calling it more than once does
 * no harm.
 */
#include "ui/chrome/DLAreaVisibilityController.h"

#include "ui/DLCanvasCodeSplitView.h"
#include "ui/chrome/DLLibrarySplitView.h"
#include "ui/chrome/DLSplitViewEnabledButton.h"

DLAreaVisibilityController::DLAreaVisibilityController(DLCanvasCodeSplitView* codeSplitView,
                                                       DLLibrarySplitView* librarySplitView,
                                                       DLSplitViewEnabledButton* codeButton,
                                                       DLSplitViewEnabledButton* libraryButton)
    : m_codeSplitView(codeSplitView), m_librarySplitView(librarySplitView), m_codeButton(codeButton),
      m_libraryButton(libraryButton)
{
    // The callback holds a bare this, so the observer must be removed before the controller is
    // gone; the destructor does that.
    const auto changed = [this](const NRVNotification&) { areaVisibilityDidChange(); };
    if (codeSplitView)
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLCanvasCodeSplitViewCollapseStatusDidChange"),
                                           codeSplitView->objectKey(), changed);
    if (librarySplitView)
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLLibrarySplitViewCollapseStatusDidChange"),
                                           librarySplitView->objectKey(), changed);
    // Sets the buttons once at the start, since no notification has arrived yet.
    areaVisibilityDidChange();
}

DLAreaVisibilityController::~DLAreaVisibilityController()
{
    NRVNotificationCenter::removeObserver(m_observer);
}

bool DLAreaVisibilityController::isCodeVisible() const
{
    return m_codeSplitView && !m_codeSplitView->isCodePartCollapsed();
}

bool DLAreaVisibilityController::isLibraryVisible() const
{
    // An unavailable library counts as hidden even if its part is not marked collapsed.
    return m_librarySplitView && !m_librarySplitView->isLibraryPartUnavailable()
        && !m_librarySplitView->isLibraryPartCollapsed();
}

void DLAreaVisibilityController::toggleCodePart()
{
    if (m_codeSplitView)
        m_codeSplitView->toggleCodePart();
}

void DLAreaVisibilityController::toggleLibraryPart()
{
    if (m_librarySplitView)
        m_librarySplitView->toggleLibraryPart();
}

void DLAreaVisibilityController::areaVisibilityDidChange()
{
    // The pointers are QPointers and turn null when Qt destroys a widget, so each button and view
    // is tested at every use.
    if (m_codeButton) {
        const bool on = isCodeVisible();
        m_codeButton->setState(on ? 1 : 0);
        m_codeButton->setToolTip(on ? QStringLiteral("Hide Code") : QStringLiteral("Show Code"));
    }
    if (m_libraryButton) {
        const bool on = isLibraryVisible();
        m_libraryButton->setState(on ? 1 : 0);
        m_libraryButton->setToolTip(on ? QStringLiteral("Hide Library") : QStringLiteral("Show Library"));
    }
}
