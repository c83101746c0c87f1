#pragma once
// Puts the library item editors (colour, gradient, shadow, image, variable)
// into the library sidebar's popovers: each editor shows the item its
// section's controller holds whenever the popover is about to show it, and
// is the popover's delegate (Escape, the focus rule, telling the sidebar it
// stopped).

class DLLibrarySidebarViewController;

void DLInstallLibraryItemEditors(DLLibrarySidebarViewController& sidebar);
