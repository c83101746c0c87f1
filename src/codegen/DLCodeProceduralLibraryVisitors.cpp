/*
 * Supplies the library side of the procedural visitors: class definitions, a fallback for usage
 * expressions, and the order in which colors and variables are to be declared. Both ordering
 * methods copy the library's items into a list of the base item type, let the library order it and
 * cast the results back.
 */
#include "codegen/DLCodeProceduralVisitors.h"

#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"

using codegen::marker;

DL_DEFINE_CODE_VISITOR(DLCodeProcedural_LibraryItem)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Color)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Gradient)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Shadow)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Image)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Font)
DL_DEFINE_CODE_VISITOR(DLCodeProcedural_Library)

QString DLCodeProcedural_LibraryItem::usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>&,
                                                                   DLCodeProcedural&)
{
    // A visitor without its own usage expression puts this marker into the generated text instead
    // of stopping.
    return marker("UsageExpressionOfLibraryItemCodeGenError");
}

std::vector<std::shared_ptr<DLColor>>
DLCodeProcedural_Library::colorsOptimallyOrderedForDeclarationsFromLibrary(const DLLibrary& library)
{
    // System colors lead the result in the library's own order and take no part in the ordering
    // below.
    std::vector<std::shared_ptr<DLColor>> ordered = library.systemColors();
    const std::vector<std::shared_ptr<DLLibraryItem>> colors(library.colors().begin(), library.colors().end());
    // The cast is unchecked and relies on the library returning nothing but the colors it was
    // given.
    for (const auto& item : library.cachedItemsOptimallyOrderedForDeclarations(colors))
        ordered.push_back(std::static_pointer_cast<DLColor>(item));
    return ordered;
}

std::vector<std::shared_ptr<DLVariable>>
DLCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(const DLLibrary& library)
{
    // A vector of variable pointers does not convert to one of item pointers, hence the copy
    // element by element.
    const std::vector<std::shared_ptr<DLLibraryItem>> variables(library.variables().begin(),
                                                                library.variables().end());
    std::vector<std::shared_ptr<DLVariable>> ordered;
    ordered.reserve(variables.size());
    for (const auto& item : library.cachedItemsOptimallyOrderedForDeclarations(variables))
        ordered.push_back(std::static_pointer_cast<DLVariable>(item));
    return ordered;
}

// Called by registerProceduralCodeVisitors.
void registerProceduralLibraryVisitors()
{
    DLCodeProcedural_LibraryItem::staticClassInfo();
    DLCodeProcedural_Color::staticClassInfo();
    DLCodeProcedural_Gradient::staticClassInfo();
    DLCodeProcedural_Shadow::staticClassInfo();
    DLCodeProcedural_Image::staticClassInfo();
    DLCodeProcedural_Font::staticClassInfo();
    DLCodeProcedural_Variable::staticClassInfo();
    DLCodeProcedural_Library::staticClassInfo();
}
