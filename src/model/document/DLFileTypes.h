#pragma once
// Uniform types of files, as the desktop reports them: from the file's
// extension, and for a directory package from its extension as well.

#include <QString>
#include <QStringList>

// "com.norvane.drawlume" (document package), "com.norvane.dlvd" (flat document).
inline const QString kDLDocumentPackageType = QStringLiteral("com.norvane.drawlume");
inline const QString kDLDocumentFlatType = QStringLiteral("com.norvane.dlvd");

// The uniform type of the file at the path; an empty string when unknown.
QString DLFileTypeForPath(const QString& path);
// The file-name extensions of the type (sorted; empty when unknown).
QStringList DLExtensionsForFileType(const QString& type);
// Every type a file-name extension stands for, each once, sorted.
QStringList DLKnownFileTypes();
// Whether documents of that type are opened as documents (not imported).
bool DLIsDocumentType(const QString& type);
// Whether files of `type` are of `supertype` too: equal types, and the image
// types (PNG, JPEG, GIF, TIFF, BMP, SVG, Photoshop) for "public.image".
bool DLFileTypeConformsTo(const QString& type, const QString& supertype);
