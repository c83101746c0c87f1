#pragma once
// The program's font substitutes (data/fontconfig/drawlume-fonts.conf, built
// into the program): a family a document names that this machine lacks is
// matched with the installed family of the same letter widths (Helvetica and
// Helvetica Neue with Nimbus Sans, Arial with Liberation Sans, …), so texts
// keep their line breaks and fit their frames.

#include "platform/Font.h"

#include <QString>

namespace platform {

// Adds the substitutes to fontconfig's current configuration, once; later
// calls do nothing. Called before the first font map or font database is
// made (Pango's and Qt's both read the current configuration when they are
// made). Safe from any thread.
void installFontSubstitutes();

// Whether the substitutes were added (false when fontconfig refused them).
bool fontSubstitutesInstalled();

// The installed face fontconfig matches for a family at a weight (CSS
// scale, 100…900) and slant, the substitutes included, at the size (0: the
// default). A null font when fontconfig names no face of the catalogue.
Font fontMatchingFamily(const QString& family, int cssWeight, bool italic, double size = 0);

} // namespace platform
