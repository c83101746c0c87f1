#include "CSharpCheckSupport.h"

#include "codegen/DLCodeProcedural.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"

// The style class's members for the shared items of the library and the
// drawing methods of the canvases drawn as symbols.
QStringList csharpStyleClassMembersOf(DLCodeProcedural& code, const CheckDocument& d)
{
    QStringList members;
    for (const auto& item : d.library->allItems()) {
        if (item->usage() != DLLibraryItem::UsageStyleClass)
            continue;
        QString type;
        if (std::dynamic_pointer_cast<DLColor>(item))
            type = code.colorType();
        else if (std::dynamic_pointer_cast<DLGradient>(item))
            type = code.gradientType();
        else if (std::dynamic_pointer_cast<DLShadow>(item))
            type = code.shadowType();
        else if (std::dynamic_pointer_cast<DLImage>(item))
            type = code.imageType();
        if (!type.isEmpty())
            members << QStringLiteral("public static %1 %2;").arg(type, foundation::stringWithCapitalizedFirstChar(item->identifier()));
    }
    for (const auto& provider : d.canvas->usedSymbolProviders()) {
        // As the style class makes it: of all the canvas's graphics, so that
        // the parameters they use are the method's.
        DLCode::Selection providerGraphics;
        for (const auto& graphic : provider->allNonHiddenGraphics())
            providerGraphics.insert(graphic);
        const auto symbolCode = std::dynamic_pointer_cast<DLCodeProcedural>(DLCode::codeForCanvas(
            provider, providerGraphics, d.library, DLDocument::TargetIOSMonoTouch, 0, 90, 0, 0, 0,
            QStringLiteral("Looksmith")));
        symbolCode->setIsPartOfLooksmith(true);
        // As the style class makes it: a canvas with a symbol frame takes
        // its frame as a parameter instead of the resizing arguments.
        symbolCode->setShouldGenerateResizingMethod(provider->scaling() == 1 && !provider->hasSymbolFrame());
        members << symbolCode->drawingMethodHeaderWithPrefix(
                       QStringLiteral("Draw") + foundation::stringWithCapitalizedFirstChar(provider->identifier()),
                       QStringLiteral("void"), true, QString(), false) +
                       QStringLiteral(" { }");
    }
    return members;
}
