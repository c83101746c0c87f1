#pragma once
// The application's information: versions, the document format version, the
// installation identifier, target names and one angle conversion.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The document format version, written under "documentVersion".
constexpr qint64 DLCurrentDocumentVersion = 32000;

// The short version shown to users ("3.2.0").
QString DLBundleShortVersionString();
// The build number as text; stored in documents and sent with usage events.
QString DLBundleVersionString();
// The integer value of the build number (see DLIntegerValue).
qint64 DLBundleVersionNumber();
// The application's reverse-domain identifier ("com.norvane.drawlume3").
QString DLBundleIdentifier();
// Gives the process the application's identity: organisation "Norvane"
// (domain "norvane.com") and application "Drawlume", so its settings live in
// ~/.config/Norvane/ and its data in ~/.local/share/Norvane/Drawlume/. The
// files the program kept in its data folder before the organisation was
// named (~/.local/share/Drawlume/) are taken over once. Call it right after
// the application object is made, before anything reads settings or paths.
void DLInstallApplicationIdentity();
// The computer's name as its users know it (the host name); "" when unknown.
QString DLComputerName();
// The full name of the logged-in user (the account's comment up to its
// first comma); "" when unknown.
QString DLLoggedInUserFullName();
// The operating system's version for humans: product name and kernel in one
// line ("Debian GNU/Linux 12 (bookworm) (Linux 6.1.0)").
QString DLOperatingSystemVersionString();

// Reads an integer from text the way the platform does: leading white space,
// an optional sign, then the leading digits; 0 when there are none. Saturates
// at the 64-bit limits.
qint64 DLIntegerValue(QStringView text);

// A stable identifier of this machine in UUID form (upper case, as hardware
// identifiers are written). Derived from the system's machine id, hashed with
// an application key so the raw machine id never leaves the machine; when the
// system has none, a random identifier kept in the application's data
// directory. Empty only when neither is available. Computed once per process.
QString DLPlatformUUID();
// The identifier derived from a machine id; empty for an empty id.
QString DLPlatformUUIDFromMachineId(QByteArrayView machineId);
// The fallback: reads the identifier kept in the file, or creates it
// (atomically) when the file is missing or damaged. Empty when it cannot be stored.
QString DLInstallationUUIDStoredAt(const QString& filePath);

// The name of a code-generation target: 1 "OSX_ObjectiveC" ... 512
// "Android_Drawables"; any other code (several targets at once, 0) "Target<code>".
QString DLTargetName(qint64 targetCode);
// The name of a memory-management setting: "ARC" for 1, else "RetainRelease".
QString DLMemoryManagementName(qint64 memoryManagement);

// angle / pi * 180 (divided first, then multiplied).
double DLDegreesFromRadians(double radians);
