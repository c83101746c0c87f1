// The words the procedural visitors append to user identifiers. Every target
// family answers these unless it names more variables of its own.

#include "codegen/DLCodeProceduralVisitors.h"

namespace {

// The words are read as Latin-1, so they should stay within that character set. Repeated words
// collapse into one.
QSet<QString> setOf(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

} // namespace

QSet<QString> DLCodeProcedural_RectangularGraphic::allIdentifierSuffixes() const
{
    return setOf({"Rect"});
}

// A path visitor that starts to append a new word needs it here, because
// identifierSuffixesOfFamily learns the words from these sets.
QSet<QString> DLCodeProcedural_PathGraphic::allIdentifierSuffixes() const
{
    return setOf({"Style", "FontAttributes", "Path", "Pattern", "Bounds", "ResizeRatio", "Transform", "Transformation",
                  "RotatedPath", "Inset", "Font", "OpaqueShadow", "OpaqueTextShadow"});
}

// The set is complete in itself: nothing is added from another visitor's answer, which is why Rect
// is named again beside InnerRect.
QSet<QString> DLCodeProcedural_RoundedRectangle::allIdentifierSuffixes() const
{
    return setOf({"Rect", "InnerRect"});
}

QSet<QString> DLCodeProcedural_Oval::allIdentifierSuffixes() const
{
    return setOf({"Rect", "Transform"});
}

QSet<QString> DLCodeProcedural_Color::allIdentifierSuffixes() const
{
    return setOf({"RGBA", "HSBA"});
}

QSet<QString> DLCodeProcedural_Gradient::allIdentifierSuffixes() const
{
    return setOf({"Colors", "Locations"});
}

QSet<QString> DLCodeProcedural_Shadow::allIdentifierSuffixes() const
{
    return setOf({"Offset", "BlurRadius", "WithOffset"});
}
