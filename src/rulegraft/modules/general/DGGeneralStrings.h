#pragma once
// The time zone of the date rules of "General: Strings". Generated files
// carry the date and year of the local time zone; a test names another so
// that its expectations do not depend on the machine's zone.

#include <QString>

// The zone in which date rules built from now on read instants: an IANA
// identifier ("America/New_York"), or the empty text for the local zone.
void DGGeneralStringsSetTimeZone(const QString& identifier);
