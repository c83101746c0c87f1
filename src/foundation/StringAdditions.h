#pragma once
// String operations shared by the whole application: names to code
// identifiers, string literals of every code-generation target, HTML and SVG
// entities, the changed region of two source texts, naming helpers, form
// encoding, e-mail validation and Base64.
//
// Strings are QString (UTF-16): "character", "index" and "length" count UTF-16
// code units. Character classes are ASCII only: a letter is A-Z or a-z, a
// digit 0-9. Every function is pure except removeTrailingNewlines.

#include "platform/Geometry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace foundation {

// ---- identifiers -----------------------------------------------------------

// The code identifier made from a display name: accents removed, everything but
// letters, digits, "_" and spaces deleted, trimmed, "_" before a leading digit,
// words joined in lower camel case. "Fill Color" -> "fillColor",
// "2nd shadow" -> "_2ndShadow". Knows no reserved words and does not make
// names unique (the callers' business). Every non-empty result is valid.
QString identifierString(const QString& name);
// Display words from an identifier: "fillColor" -> "Fill Color".
QString unidentifierString(const QString& identifier);
// Non-empty, starts with "_" or a-z, continues with letters, digits or "_".
bool isValidIdentifier(const QString& s);
// Lossy ASCII: accented letters lose their marks, anything else becomes "?".
QString stringByRemovingAccents(const QString& s);
bool startsWithCapitalLetter(const QString& s);
QString stringWithCapitalizedFirstChar(const QString& s);
QString stringWithDecapitalizedFirstChar(const QString& s);

// ---- naming and text tests -------------------------------------------------

// True when the needle is empty (or null) or occurs in s (case-sensitive).
bool containsSubstring(const QString& s, const QString& needle);
// "Box" -> "Boxes", "Shape" -> "Shapes".
QString pluralizedString(const QString& s);
// "Rectangle 12" -> "Rectangle", "Oval12" -> "Oval", "42" stays "42".
QString stringWithoutNumericAndSpaceSuffix(const QString& s);
// The changed region between an old and a new text, widened to whole lines.
// A range that would have a negative length is reported with location
// platform::kNotFound and length 0.
void getLongestUncommonInnerRangesOfString1(const QString& string1, const QString& string2,
                                            platform::Range* range1, platform::Range* range2);
// True for text that names an angle or a rotation ("startAngle",
// "Rectangle Angle"), not for the "angle" inside "rectangle" alone.
bool containsReferenceToAngleOrRotation(const QString& s);
bool containsReferenceToAlphaOrOpacity(const QString& s);
bool isValidEmailAddress(const QString& s);
// Trims at both ends spaces and tabs (not line breaks), then lower-cases.
QString stringForComparision(const QString& s);

// ---- literals and entities -------------------------------------------------

QString sanitizedLiteralStringForObjectiveC(const QString& s); // @"..."
QString sanitizedLiteralStringForJavaScript(const QString& s); // '...'
QString sanitizedLiteralStringForCSharp(const QString& s);     // "...", braces kept, CR LF one "\n", controls "\uXXXX"
QString sanitizedLiteralStringForJava(const QString& s);       // "...", braces kept
QString sanitizedLiteralStringForSwift(const QString& s);      // "..."
QString sanitizedLiteralStringForHTML(const QString& s);       // entities, line breaks as <br/>
QString sanitizedLiteralStringForSVG(const QString& s);        // SVG entities, line breaks kept
QString stringBySanitizingHtmlEntities(const QString& s);
QString stringBySanitizingSvgEntities(const QString& s);
// Without the characters XML 1.0 forbids: C0 controls other than tab, line
// feed and carriage return, U+FFFE, U+FFFF and unpaired surrogates.
QString stringByRemovingCharactersXMLForbids(const QString& s);

// ---- trimming, numbers, padding --------------------------------------------

// s up to and including its last character outside the set; "" when all are in it.
QString stringByTrimmingTrailingCharactersInSet(const QString& s, const std::function<bool(QChar)>& inSet);
QString stringByTrimmingTrailingWhitespaceAndNewlineCharacters(const QString& s);
// The leading hexadecimal number (spaces skipped, optional 0x); 0 when none;
// saturates at 0xFFFFFFFF.
quint32 hexadecimalToDecimal(const QString& s);
// s preceded by (length - s.length()) characters of pad, taken cyclically from
// startIndex. Never truncates; an empty pad leaves s unchanged.
QString stringByPaddingToLeftToLength(const QString& s, qsizetype length, const QString& pad,
                                      qsizetype startIndex);
// One decimal, whole numbers without it: 2, -3.5, 10; exact -0 prints 0.
QString prettyFloat1(double value);
// Deletes the trailing run of line feeds (carriage returns stay).
void removeTrailingNewlines(QString& s);

// ---- encodings -------------------------------------------------------------

// Form encoding: UTF-8; letters, digits, "-._~" kept, space "+", else %XX.
QString stringEncodedForURL(const QString& s);
// Base64 with a line break (CR LF) after every 64 characters.
QString stringWithBase64EncodedData(QByteArrayView data);
QByteArray dataUsingBase64Decoding(const QString& s);
// Base64 of the string's ASCII bytes without line breaks; "" when not ASCII.
QString stringByEncodingBase64(const QString& s);
// Decodes Base64 into ASCII text ending at the first zero byte; "" when the
// bytes are not ASCII.
QString stringByDecodingBase64(const QString& s);
QString stringByEncodingDataAsBase64(QByteArrayView data);

} // namespace foundation

// RFC 4648 Base64 (alphabet A-Z a-z 0-9 + /, "=" padding). With lineBreaks a
// CR LF follows every 64 output characters, never after the last line. The
// result's size is the output length (QByteArray keeps a terminating zero).
QByteArray DLBase64Encode(QByteArrayView bytes, bool lineBreaks);
// Reads groups of four alphabet characters, skipping every other byte ("=",
// white space, anything outside the alphabet). A final group of 3 characters
// gives 2 bytes, of 2 gives 1, of 1 gives nothing.
QByteArray DLBase64Decode(QByteArrayView text);
