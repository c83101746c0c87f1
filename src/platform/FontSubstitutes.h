#pragma once
// The program's font substitutes (data/fontconfig/drawlume-fonts.conf, built
// into the program): a family a document names that this machine lacks is
// matched with the installed family of the same letter widths (Helvetica and
// Helvetica Neue with Nimbus Sans, Arial with Liberation Sans, …), so texts
// keep their line breaks and fit their frames.

namespace platform {

// Adds the substitutes to fontconfig's current configuration, once; later
// calls do nothing. Called before the first font map or font database is
// made (Pango's and Qt's both read the current configuration when they are
// made). Safe from any thread.
void installFontSubstitutes();

// Whether the substitutes were added (false when fontconfig refused them).
bool fontSubstitutesInstalled();

} // namespace platform
