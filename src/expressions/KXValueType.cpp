/*
 * Turns type numbers into the words used in messages and supplies the shared set of concrete
 * types.
 */
#include "expressions/KXValueType.h"

QString KXTypeWord(int type)
{
    switch (type) {
    case KXTypeUnknown: return QStringLiteral("Unknown");
    case KXTypeNumber: return QStringLiteral("Number");
    case KXTypeString: return QStringLiteral("String");
    case KXTypeBoolean: return QStringLiteral("Boolean");
    case KXTypeColor: return QStringLiteral("Color");
    case KXTypeGradient: return QStringLiteral("Gradient");
    case KXTypeShadow: return QStringLiteral("Shadow");
    case KXTypeImage: return QStringLiteral("Image");
    case KXTypePoint: return QStringLiteral("Point");
    case KXTypeRect: return QStringLiteral("Rectangle");
    case KXTypeSize: return QStringLiteral("Size");
    default: return QStringLiteral("!ErrorType!");
    }
}

QString KXTypePhrase(int type)
{
    // Image alone takes "an"; a new type that needs it must be added to this test.
    return (type == KXTypeImage ? QStringLiteral("an ") : QStringLiteral("a ")) + KXTypeWord(type);
}

const KXTypeSet& KXAllTypes()
{
    // These are the values KXTypeNumber to KXTypeSize written as numbers, so a new type in the
    // enum has to be added here by hand.
    static const KXTypeSet all{2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    return all;
}
