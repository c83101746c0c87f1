#pragma once
// What the macOS and iOS Objective-C generators share: the hooks whose text
// is the same on both platforms, the memory-management option, the drawing
// method's header and its opening and closing, the resizing preamble and the
// file name "main.m". Each platform's generator (DLCodeOSXObjectiveC,
// DLCodeIOSObjectiveC) gives the platform's types, geometry functions,
// graphics context and substitutes for missing library items.
//
// The base's bare-text convention holds: hooks return one statement without
// indentation or line feed, and the base places it; a hook of several
// statements joins them with a line feed and the current indentation.

#include "codegen/DLCodeProcedural.h"

#include <QSet>
#include <QString>

class DLCodeObjectiveC : public DLCodeProcedural {
    DL_OBJECT(DLCodeObjectiveC, DLCodeProcedural)

public:
    // 1: the code uses automatic reference counting; any other value means
    // manual retain and release. Not validated.
    qint64 memoryManagement() const { return m_memoryManagement; }
    void setMemoryManagement(qint64 value) { m_memoryManagement = value; }
    // The one test of the option every visitor asks.
    bool usesAutomaticReferenceCounting() const { return m_memoryManagement == 1; }
    // Set when code asked for the shadow convenience constructor.
    bool needsNSShadowCategory() const { return m_needsNSShadowCategory; }
    void requestNSShadowCategory() { m_needsNSShadowCategory = true; }

    // ---- hooks: the platform's names come from its syntax table
    QString pointFromExpressionX(const QString& x, const QString& y) const override;
    QString sizeFromExpressionX(const QString& x, const QString& y) const override;
    QString rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                 const QString& height) const override;
    QString boundsFromExpression(const QString& expression) const override;
    QString minXFromExpression(const QString& expression) const override;
    QString minYFromExpression(const QString& expression) const override;
    QString maxXFromExpression(const QString& expression) const override;
    QString maxYFromExpression(const QString& expression) const override;
    QString midXFromExpression(const QString& expression) const override;
    QString midYFromExpression(const QString& expression) const override;
    QString widthFromExpression(const QString& expression) const override;
    QString heightFromExpression(const QString& expression) const override;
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
    // The expression minus the constant, rounded to a whole number with
    // halves up, written with floor: c = 0.5 gives "floor(e)", c = 0
    // "floor(e + 0.5)", c = 2 "floor(e - 1.5)". A constant that is not a
    // number is subtracted as written.
    QString rounded(const QString& expression, const QString& constant) const override;
    QString sanitizedStringExpressionForString(const QString& string) const override;
    QString boolExpressionForBool(bool value) const override;
    // Line breaks in the text become blanks, so the comment or directive
    // stays on its line.
    QString commentWithContent(const QString& content) const override;
    QString warningWithMessage(const QString& message) const override;
    QString usageExpressionForResizingBehaviorStretch() const override;
    QString floatType() const override { return QStringLiteral("CGFloat"); }
    QString stringType() const override { return pointerTypeFromType(QStringLiteral("NSString")); }
    QString boolType() const override { return QStringLiteral("BOOL"); }
    QString shadowType() const override { return pointerTypeFromType(QStringLiteral("NSShadow")); }
    QString rectType() const override { return QLatin1String(platformSyntax().rectType); }
    QString pointType() const override { return QLatin1String(platformSyntax().pointType); }
    QString sizeType() const override { return QLatin1String(platformSyntax().sizeType); }
    QString fontType() const override { return pointerTypeFromType(QLatin1String(platformSyntax().fontClass)); }
    QString colorType() const override { return pointerTypeFromType(QLatin1String(platformSyntax().colorClass)); }
    QString imageType() const override { return pointerTypeFromType(QLatin1String(platformSyntax().imageClass)); }
    QString declarationOfUserSpaceOffset() const override;
    QString declarationOfMissingColor() const override;
    QString declarationOfMissingImage() const override;
    QString declarationOfIsRetinaConstant() const override;
    QString saveGraphicsState() const override;
    QString restoreGraphicsState() const override;
    QString codeForDrawingImage(const QString& image, const QString& rect) const override;
    QString declarationOfCGAffineTransform() const override;
    QString scaleContextByX(const QString& x, const QString& y) const override;
    QString translateContextByX(const QString& x, const QString& y) const override;
    QString codeForWidthOfImage(const QString& image) const override;
    QString codeForHeightOfImage(const QString& image) const override;
    QString codeForPathAddClip(const QString& path) const override;
    QString resizingPrefix() const override;
    QString resizingSuffix() const override;

    // ---- the drawing method
    // A method is written when it takes parameters, calls function
    // variables, or belongs to the style class.
    virtual bool shouldGenerateMethod() const;
    // One line "<sign> (<type>)<selector and parameters><suffix>", without
    // line feed; see the .cpp for the parameter rules.
    QString drawingMethodHeaderWithPrefix(const QString& prefix, const QString& type, bool classMethod,
                                          const QString& suffix, bool forImage) override;
    // The header and "{" of the method, one level deeper; nothing when no
    // method is written (the statements then stand bare, unindented).
    QString areaPrefix() const override;
    QString areaSuffix() const override;
    QString mainResource() const override { return QStringLiteral("main.m"); }
    QString resourceForCopy() const override { return mainResource(); }

    // The identifier of the canvas parameter that stands for the symbol's
    // frame (the canvas's symbol-frame parameter); an image method takes the
    // image size in its place. None without one.
    virtual QString symbolFrameParameterIdentifier() const;

protected:
    // What the platforms write differently in the shared hooks: templates
    // ("%1" the first argument) and names.
    struct PlatformSyntax {
        const char* point;  // x, y
        const char* size;   // width, height
        const char* rect;   // x, y, width, height
        const char* bounds; // a path
        const char* minX;
        const char* minY;
        const char* maxX;
        const char* maxY;
        const char* midX;
        const char* midY;
        const char* rectType; // also in method headers
        const char* pointType;
        const char* sizeType; // also in method headers
        const char* fontClass;
        const char* colorClass;
        const char* imageClass;
        const char* zeroPoint;
        const char* isRetina;         // the constant's value
        const char* drawImage;        // rect, image
        const char* saveState;
        const char* restoreState;
        bool graphicsStateUsesContext;
    };
    virtual const PlatformSyntax& platformSyntax() const = 0;
    // Hooks are const, but a few record a request or register a name while
    // they write; generators are never const objects.
    DLCodeObjectiveC& mutableSelf() const { return const_cast<DLCodeObjectiveC&>(*this); }
    void requestContext() const { mutableSelf().requestCGContext(); }
    // A declaration statement, registering the identifier.
    QString declare(const QString& identifier, const QString& type, const QString& value) const;

private:
    qint64 m_memoryManagement = 0;
    bool m_needsNSShadowCategory = false;
};
