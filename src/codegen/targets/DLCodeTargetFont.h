#pragma once
// How the four drawing-API targets create a font at a size: a named font, a
// system font of a weight (where the lowest system version has it), or one
// of the platform's special system fonts, with the platform's symbolic size
// where the size equals one.

#include "codegen/targets/DLCodeTargetVisitorFamily.h"

namespace codegen {

struct FontSyntax {
    bool swift;
    bool iOS;
};

inline constexpr FontSyntax kOSXObjectiveCFonts{false, false};
inline constexpr FontSyntax kIOSObjectiveCFonts{false, true};
inline constexpr FontSyntax kOSXSwiftFonts{true, false};
inline constexpr FontSyntax kIOSSwiftFonts{true, true};

// The macOS font sizes code can name symbolically, as the platform's font
// metrics give them.
struct MacOSFontSizes {
    double label = 10;
    double smallSystem = 11;
    double system = 13;
    double regularControl = 13;
    double smallControl = 11;
    double miniControl = 9;
};
const MacOSFontSizes& macOSFontSizes();

QString fontSizeString(const QString& sizeExpression, const DLFont& font, DLCodeProcedural& code,
                       const FontSyntax& syntax);
// The expression that creates the font; the size is made symbolic first.
QString fontUsageExpression(DLCodeProcedural_Font& visitor, const QString& sizeExpression, const DLFont& font,
                            DLCodeProcedural& code, const FontSyntax& syntax);

} // namespace codegen

template <class Base, const codegen::FontSyntax& Syntax>
class DLCodeTargetFontLayer : public Base {
public:
    QString stringForSizeExpression(const QString& sizeExpression, const DLFont& font, DLCodeProcedural& code) override
    {
        return codegen::fontSizeString(sizeExpression, font, code, Syntax);
    }
    QString usageExpressionForSizeExpression(const QString& sizeExpression, const DLFont& font,
                                             DLCodeProcedural& code) override
    {
        return codegen::fontUsageExpression(*this, sizeExpression, font, code, Syntax);
    }
};

class DLCodeOSXObjectiveC;
class DLCodeIOSObjectiveC;
class DLCodeOSXSwift;
class DLCodeIOSSwift;

template <class Base>
class DLCodeFontLayer<DLCodeOSXObjectiveC, Base> : public DLCodeTargetFontLayer<Base, codegen::kOSXObjectiveCFonts> {};
template <class Base>
class DLCodeFontLayer<DLCodeIOSObjectiveC, Base> : public DLCodeTargetFontLayer<Base, codegen::kIOSObjectiveCFonts> {};
template <class Base>
class DLCodeFontLayer<DLCodeOSXSwift, Base> : public DLCodeTargetFontLayer<Base, codegen::kOSXSwiftFonts> {};
template <class Base>
class DLCodeFontLayer<DLCodeIOSSwift, Base> : public DLCodeTargetFontLayer<Base, codegen::kIOSSwiftFonts> {};
