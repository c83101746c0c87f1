#pragma once
// What the macOS and iOS Swift generators share: the Swift version option,
// the hooks whose text is the same on both platforms, Swift declarations
// ("let x = V", "let x: T = V", "var x = V"), the method call, the opening
// brace on the line it opens, group code without braces, the fast-floor
// helper, the drawing method's header with default values, the resizing
// preamble and the file name "main.swift". Each platform's generator
// (DLCodeOSXSwift, DLCodeIOSSwift) gives the platform's types, geometry,
// graphics context and substitutes for missing library items.
//
// The base's bare-text convention holds: hooks return one statement without
// indentation or line feed; a hook of several statements joins them with a
// line feed and the current indentation.

#include "codegen/DLCodeProcedural.h"

#include <QString>

class DLCodeSwift : public DLCodeProcedural {
    DL_OBJECT(DLCodeSwift, DLCodeProcedural)

public:
    // 30 for Swift 3, 40 for Swift 4. Not validated: every value below 40
    // writes the Swift 3 form.
    qint64 swiftVersion() const { return m_swiftVersion; }
    void setSwiftVersion(qint64 value) { m_swiftVersion = value; }
    bool isSwift4OrLater() const { return m_swiftVersion >= 40; }
    // Set when code asked for the shadow convenience initialiser; the canvas
    // generation does not read it.
    bool needsNSShadowCategory() const { return m_needsNSShadowCategory; }
    void requestNSShadowCategory() { m_needsNSShadowCategory = true; }
    // Set by rounding with a constant: the drawing method then declares the
    // fast-floor helper among its general declarations.
    bool needsFloorFunction() const { return m_needsFloorFunction; }
    void requestFloorFunction() { m_needsFloorFunction = true; }

    // The Swift type of a value type (2 number ... 11 size), as the family's
    // variable visitor names it; its marker when the type has none.
    QString typeExpressionForVariableType(int type);

    // ---- hooks with the same text on both platforms
    bool wantsCurlyBracesIndentationForGroups() const override { return false; }
    QString pointFromExpressionX(const QString& x, const QString& y) const override;
    QString sizeFromExpressionX(const QString& x, const QString& y) const override;
    QString rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                 const QString& height) const override;
    QString boundsFromExpression(const QString& expression) const override;
    // "CGRect(origin: .zero, size: e.size)" on both platforms.
    QString rectWithZeroOriginFromRectExpression(const QString& expression) const override;
    QString widthFromExpression(const QString& expression) const override;
    QString heightFromExpression(const QString& expression) const override;
    QString minXFromExpression(const QString& expression) const override;
    QString minYFromExpression(const QString& expression) const override;
    QString maxXFromExpression(const QString& expression) const override;
    QString maxYFromExpression(const QString& expression) const override;
    QString midXFromExpression(const QString& expression) const override;
    QString midYFromExpression(const QString& expression) const override;
    QString maxFromExpression1(const QString& expression1, const QString& expression2) const override;
    QString minFromExpression1(const QString& expression1, const QString& expression2) const override;
    QString isFiniteFromExpression(const QString& expression) const override;
    QString floorFromExpression(const QString& expression) const override;
    QString ceilFromExpression(const QString& expression) const override;
    QString widthRectAccessorFromExpression(const QString& expression) const override;
    QString heightRectAccessorFromExpression(const QString& expression) const override;
    QString xRectAccessorFromExpression(const QString& expression) const override;
    QString yRectAccessorFromExpression(const QString& expression) const override;
    QString originRectAccessorFromExpression(const QString& expression) const override;
    QString sizeRectAccessorFromExpression(const QString& expression) const override;
    QString lengthStringAccessorFromExpression(const QString& expression) const override;
    // Rounding as the Objective-C targets round, through "fastFloor", whose
    // declaration it requests: the generic floor makes long expressions
    // slow to type-check.
    QString rounded(const QString& expression, const QString& constant) const override;
    QString sanitizedStringExpressionForString(const QString& string) const override;
    QString boolExpressionForBool(bool value) const override;
    // Line breaks in the text become blanks, so the comment stays on its line.
    QString commentWithContent(const QString& content) const override;
    QString warningWithMessage(const QString& message) const override;
    QString usageExpressionForResizingBehaviorStretch() const override;
    QString floatType() const override { return QStringLiteral("CGFloat"); }
    QString stringType() const override { return QStringLiteral("String"); }
    QString boolType() const override { return QStringLiteral("Bool"); }
    QString shadowType() const override { return QStringLiteral("NSShadow"); }
    QString rectType() const override { return QLatin1String(platformSyntax().rectType); }
    QString pointType() const override { return QLatin1String(platformSyntax().pointType); }
    QString sizeType() const override { return QLatin1String(platformSyntax().sizeType); }
    QString fontType() const override { return QLatin1String(platformSyntax().fontType); }
    QString colorType() const override { return QLatin1String(platformSyntax().colorType); }
    QString gradientType() const override { return QLatin1String(platformSyntax().gradientType); }
    QString imageType() const override { return QLatin1String(platformSyntax().imageType); }
    // Type "let" or "var" declares without annotation ("let x = V",
    // "var x = V"); any other type annotates a constant ("let x: T = V").
    // Without a value the "= V" is left out.
    QString declarationOfVariableWithIdentifier(const QString& identifier, const QString& type,
                                                const QString& arraySuffix, const QString& valueExpression,
                                                bool helper) override;
    using DLCodeProcedural::declarationOfVariableWithIdentifier;
    QString declarationOfCGAffineTransform() const override;
    QString declarationOfUserSpaceOffset() const override;
    QString cleanUpOfMissingGradient() const override { return QString(); }
    QString cleanUpOfMissingShadow() const override { return QString(); }
    // The fast-floor helper's two lines when rounding asked for it.
    QString customDeclarations() const override;
    QString saveGraphicsState() const override;
    QString restoreGraphicsState() const override;
    QString scaleContextByX(const QString& x, const QString& y) const override;
    QString translateContextByX(const QString& x, const QString& y) const override;
    QString codeForDrawingImage(const QString& image, const QString& rect) const override;
    QString codeForWidthOfImage(const QString& image) const override;
    QString codeForHeightOfImage(const QString& image) const override;
    QString codeForPathAddClip(const QString& path) const override;
    // The resized frame comes from the behaviour's apply(rect:target:).
    QString resizingPrefix() const override;
    QString resizingSuffix() const override;

    // ---- the drawing method
    // A method is written when it takes parameters, calls function
    // variables, or belongs to the style class.
    virtual bool shouldGenerateMethod() const;
    // The header, without indentation or line feed: "func drawCanvas1(frame
    // targetFrame: NSRect = NSRect(...), resizing: ResizingBehavior =
    // .aspectFit)", parameters with their defaults; see the .cpp. The suffix
    // is not used.
    QString drawingMethodHeaderWithPrefix(const QString& prefix, const QString& type, bool classMethod,
                                          const QString& suffix, bool forImage) override;
    // The header and " {" on one line, one level deeper; nothing when no
    // method is written.
    QString areaPrefix() const override;
    QString areaSuffix() const override;
    QString mainResource() const override { return QStringLiteral("main.swift"); }
    QString resourceForCopy() const override { return mainResource(); }
    QString curlyLeft() const override { return QStringLiteral(" {"); }
    // One line "T.P(name1: e1, name2: e2)" ("T.P()" without names). Names
    // and expressions in unequal numbers log the assertion, and only the
    // pairs that exist are written.
    QString codeForCallingMethodOnTarget(const QString& target, const QString& prefix,
                                         const QStringList& parameterNames,
                                         const QStringList& parameterExpressions) override;

    // The identifier of the canvas parameter that stands for the symbol's
    // frame (the canvas's symbol frame); an image method takes the image
    // size in its place.
    virtual QString symbolFrameParameterIdentifier() const;

protected:
    // What the platforms write differently in the shared hooks: templates
    // ("%1" the first argument) and names.
    struct PlatformSyntax {
        const char* point; // x, y
        const char* size;  // width, height
        const char* rect;  // x, y, width, height
        const char* bounds; // a path
        const char* rectType;
        const char* pointType;
        const char* sizeType;
        const char* fontType;
        const char* colorType;
        const char* gradientType;
        const char* imageType;
        const char* zeroPoint;
        const char* drawImage; // image, rect
        const char* saveState;
        const char* restoreState;
        bool graphicsStateUsesContext;
    };
    virtual const PlatformSyntax& platformSyntax() const = 0;
    // Hooks are const, but a few record a request or register a name while
    // they write; generators are never const objects.
    DLCodeSwift& mutableSelf() const { return const_cast<DLCodeSwift&>(*this); }
    void requestContext() const { mutableSelf().requestCGContext(); }
    // A declaration statement, registering the identifier.
    QString declare(const QString& identifier, const QString& type, const QString& value) const;

private:
    qint64 m_swiftVersion = 0;
    bool m_needsNSShadowCategory = false;
    bool m_needsFloorFunction = false;
};
