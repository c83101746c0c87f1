#pragma once
// The application's alert: always in the light appearance, whatever the
// system's.

#include "platform/Error.h"
#include "platform/ui/Sheets.h"

class DLAlert : public platform::ui::Alert {
public:
    DLAlert() { setUsesLightAppearance(true); }
    static DLAlert alert() { return DLAlert(); }
    // The alert for an error: its description as the message, the failure
    // reason and recovery suggestion as the informative text, one "OK" button.
    static DLAlert alertWithError(const platform::Error& error);
};
