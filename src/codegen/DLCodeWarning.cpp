/*
 * Builds warnings, merges them by message text and collects the ones that hold for a document as a
 * whole. The walk over the canvases appends visibility warnings straight to the list, while font
 * warnings pass through coalesceWarning, so a font used by twenty graphics gives one entry with
 * twenty affected objects.
 */
#include "codegen/DLCodeWarning.h"

#include "model/document/DLCanvas.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLFont.h"

#include <algorithm>

DL_DEFINE_CLASS(DLCodeWarning)

std::shared_ptr<DLCodeWarning> DLCodeWarning::warningWithMessage(const QString& message,
                                                                 const Objects& affectedObjects)
{
    auto warning = std::make_shared<DLCodeWarning>();
    warning->m_message = message;
    warning->m_affectedObjects = affectedObjects;
    return warning;
}

DLCodeWarnings DLCodeWarning::coalesceWarning(const std::shared_ptr<DLCodeWarning>& warning, DLCodeWarnings warnings)
{
    // A null warning adds nothing, so a caller may pass one on untested.
    if (!warning)
        return warnings;
    for (const auto& existing : warnings) {
        if (existing && existing->m_message == warning->m_message) {
            // The list is a copy but its elements are shared pointers, so this changes the warning
            // for every other holder of it too.
            existing->m_affectedObjects.unite(warning->m_affectedObjects);
            return warnings;
        }
    }
    warnings.push_back(warning);
    return warnings;
}

DLCodeWarnings DLCodeWarning::documentWarningsOfCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases)
{
    const QString visibilityKey = QStringLiteral("visibilityMode");
    // Asked once for the whole document, not once per graphic.
    const DLFont::List missingFonts = DLFont::nonInstalledFonts();
    const auto isMissing = [&missingFonts](const DLFont& font) {
        return std::any_of(missingFonts.begin(), missingFonts.end(),
                           [&font](const auto& missing) { return missing && missing->isEqualTo(font); });
    };
    DLCodeWarnings warnings;
    for (const auto& canvas : canvases) {
        if (!canvas)
            continue;
        const auto graphics = canvas->allGraphics();
        for (const auto& graphic : graphics) {
            const qint64 mode = graphic->visibilityMode();
            // Not coalesced: two graphics with the same name keep an entry each.
            if ((mode == 2 || mode == 3) && !graphic->hasVariableValueForProperty(visibilityKey))
                warnings.push_back(warningWithMessage(
                    QStringLiteral("This visibility mode is no longer supported. Use Boolean variable instead in '%1'.")
                        .arg(graphic->name()),
                    Objects{graphic}));
        }
        if (missingFonts.empty())
            continue;
        for (const auto& graphic : graphics) {
            const auto text = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
            if (!text || !text->font() || !isMissing(*text->font()))
                continue;
            // The list is moved in and assigned back. A font first met on an earlier canvas keeps
            // its place there, and later graphics join that entry.
            warnings = coalesceWarning(
                warningWithMessage(QStringLiteral("Font '%1' is not installed on this computer.")
                                       .arg(text->font()->fontName()),
                                   Objects{graphic}),
                std::move(warnings));
        }
    }
    return warnings;
}
