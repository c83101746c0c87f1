#pragma once
// The procedural visitors of library items, fonts and the library: what the
// main-resource assembly and the expression translation ask of them. Each
// operation takes the generator; the base answers an error marker where a
// target must give its own code.

#include "codegen/DLCodeVisitor.h"

#include <QString>

#include <memory>
#include <vector>

class DLCodeProcedural;
class DLColor;
class DLGradient;
class DLImage;
class DLLibrary;
class DLLibraryItem;
class DLShadow;
class DLVariable;

// What every library item's visitor answers: how code refers to the item.
class DLCodeProcedural_LibraryItem : public DLCodeVisitor {
    DL_OBJECT(DLCodeProcedural_LibraryItem, DLCodeVisitor)

public:
    // "!UsageExpressionOfLibraryItemCodeGenError!" here.
    virtual QString usageExpressionOfLibraryItem(const std::shared_ptr<DLLibraryItem>& item, DLCodeProcedural& code);
};

class DLCodeProcedural_Color : public DLCodeProcedural_LibraryItem {
    DL_OBJECT(DLCodeProcedural_Color, DLCodeProcedural_LibraryItem)

public:
    QSet<QString> allIdentifierSuffixes() const override;
    // The colour's declaration, with the requested components (bits) too.
    virtual QString declarationOfColor(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code,
                                       qint64 alsoDeclareComponents);
};

class DLCodeProcedural_Gradient : public DLCodeProcedural_LibraryItem {
    DL_OBJECT(DLCodeProcedural_Gradient, DLCodeProcedural_LibraryItem)

public:
    QSet<QString> allIdentifierSuffixes() const override;
    virtual QString declarationsOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code);
    virtual QString cleanUpOfGradient(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code);
};

class DLCodeProcedural_Shadow : public DLCodeProcedural_LibraryItem {
    DL_OBJECT(DLCodeProcedural_Shadow, DLCodeProcedural_LibraryItem)

public:
    QSet<QString> allIdentifierSuffixes() const override;
    virtual QString declarationsOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code);
    virtual QString cleanUpOfShadow(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code);
};

class DLCodeProcedural_Image : public DLCodeProcedural_LibraryItem {
    DL_OBJECT(DLCodeProcedural_Image, DLCodeProcedural_LibraryItem)

public:
    virtual QString declarationOfImage(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code);
};

DL_DECLARE_CODE_VISITOR(DLCodeProcedural_Font, DLCodeVisitor)

// The orders in which a drawing method declares the library's colours and
// variables.
class DLCodeProcedural_Library : public DLCodeVisitor {
    DL_OBJECT(DLCodeProcedural_Library, DLCodeVisitor)

public:
    // The system colours as stored, then the user colours each after the
    // colours it is derived from.
    virtual std::vector<std::shared_ptr<DLColor>> colorsOptimallyOrderedForDeclarationsFromLibrary(
        const DLLibrary& library);
    // The variables, each after the variables its expression uses.
    static std::vector<std::shared_ptr<DLVariable>> variablesOptimallyOrderedForDeclarationsFromLibrary(
        const DLLibrary& library);
};
