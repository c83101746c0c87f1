/*
 * Maps file-name extensions to uniform type strings through one built-in table, read forwards by
 * extension and backwards by scanning its values. No file is opened, so a type depends on the name
 * alone. The conformance test uses its own fixed list instead of the table, so a new image
 * extension needs an entry in both.
 */
#include "model/document/DLFileTypes.h"

#include <QFileInfo>
#include <QHash>

namespace {

const QHash<QString, QString>& typesByExtension()
{
    // Built on the first call and shared after that. Keys must be lower case, because the lookup
    // lowers the suffix first.
    static const QHash<QString, QString> byExtension = {
        {QStringLiteral("drawlume"), kDLDocumentPackageType},
        {QStringLiteral("dlvd"), kDLDocumentFlatType},
        {QStringLiteral("svg"), QStringLiteral("public.svg-image")},
        {QStringLiteral("pdf"), QStringLiteral("com.adobe.pdf")},
        {QStringLiteral("ai"), QStringLiteral("com.adobe.illustrator.ai-image")},
        {QStringLiteral("eps"), QStringLiteral("com.adobe.encapsulated-postscript")},
        {QStringLiteral("psd"), QStringLiteral("com.adobe.photoshop-image")},
        {QStringLiteral("png"), QStringLiteral("public.png")},
        {QStringLiteral("jpg"), QStringLiteral("public.jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("public.jpeg")},
        {QStringLiteral("gif"), QStringLiteral("com.compuserve.gif")},
        {QStringLiteral("tif"), QStringLiteral("public.tiff")},
        {QStringLiteral("tiff"), QStringLiteral("public.tiff")},
        {QStringLiteral("bmp"), QStringLiteral("com.microsoft.bmp")},
        {QStringLiteral("aco"), QStringLiteral("dyn.ah62d4rv4ge80c25t")},
        {QStringLiteral("ase"), QStringLiteral("dyn.ah62d4rv4ge80c65f")},
        {QStringLiteral("clr"), QStringLiteral("dyn.ah62d4rv4ge80g5dw")},
    };
    return byExtension;
}

} // namespace

QString DLFileTypeForPath(const QString& path)
{
    // Only the part after the last dot counts, so "a.b.PNG" is looked up as "png". An unlisted
    // extension, or none, yields an empty string.
    return typesByExtension().value(QFileInfo(path).suffix().toLower());
}

QStringList DLExtensionsForFileType(const QString& type)
{
    QStringList extensions;
    for (auto it = typesByExtension().cbegin(); it != typesByExtension().cend(); ++it)
        if (it.value() == type)
            extensions << it.key();
    // QHash iterates in no fixed order; sorting makes the answer repeatable, such as "jpeg" before
    // "jpg".
    extensions.sort();
    return extensions;
}

QStringList DLKnownFileTypes()
{
    QStringList types;
    for (auto it = typesByExtension().cbegin(); it != typesByExtension().cend(); ++it)
        if (!types.contains(it.value()))
            types << it.value();
    types.sort();
    return types;
}

bool DLIsDocumentType(const QString& type)
{
    return type == kDLDocumentPackageType || type == kDLDocumentFlatType;
}

bool DLFileTypeConformsTo(const QString& type, const QString& supertype)
{
    // Tested before equality, so an unknown type does not conform even to an empty supertype.
    if (type.isEmpty())
        return false;
    if (type == supertype)
        return true;
    if (supertype == QLatin1String("public.image")) {
        static const QStringList images = {QStringLiteral("public.png"),         QStringLiteral("public.jpeg"),
                                           QStringLiteral("com.compuserve.gif"), QStringLiteral("public.tiff"),
                                           QStringLiteral("com.microsoft.bmp"),  QStringLiteral("public.svg-image"),
                                           QStringLiteral("com.adobe.photoshop-image")};
        return images.contains(type);
    }
    return false;
}
