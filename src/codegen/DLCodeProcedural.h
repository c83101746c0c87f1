#pragma once
// The common base of the drawing-API generators. It writes one drawing method
// for the canvas: declarations, the drawing statements of the root group,
// clean-up. The statements come from visitors, one per model class and
// target family, found by class name (codeGenClassOfObject); visitors ask the
// generator for the target's syntax through the hooks below and record, while
// they draw, what must be declared at the top (requests).
//
// A hook a target does not override answers an error marker
// ("!PointCodeGenError!") so the omission shows in the generated text; the
// purely abstract operations stop with the precondition failure
// "Override in subclass.".
//
// Files: DLCodeProcedural.cpp (creation, visitor lookup, requests,
// declarations), DLCodeProceduralHooks.cpp (hooks and their markers),
// DLCodeProceduralNumbers.cpp (number formats), DLCodeProceduralMainResource.cpp
// (the drawing method's assembly).

#include "codegen/DLCode.h"
#include "codegen/DLCodeVisitor.h"
#include "foundation/ObjectSet.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <memory>
#include <vector>

class DLColor;
class DLGroup;
class DLLimit;
class DLGradient;
class DLLibraryItem;
class DLShadow;
class DLVariable;

class DLCodeProcedural : public DLCode {
    DL_OBJECT(DLCodeProcedural, DLCode)

public:
    using Parameters = std::vector<platform::ObjectPtr>;
    using VariableList = std::vector<std::shared_ptr<DLVariable>>;

    // The designated initialiser of the drawing-API targets: DLCode's, then
    // the request tables, the transitively used variables, the frame tables
    // (updateUsedFrames), the support code the library calls for, the
    // method's parameters and, on a control desk with a title, the text
    // graphic that stands for it.
    virtual void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier);
    // Without a style-class name.
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library) override;

    // ---- visitor lookup
    // The visitor of the object for this generator's family
    // ("<generator class>_<model class without prefix>"), or none. A hit is
    // kept per model class for the generator's life; a miss is not, so
    // asking again looks the name up again. No superclass's visitor stands
    // in.
    DLCodeVisitor* codeGenClassOfObject(const platform::Object& object);
    // The family's visitor of a model class given by name ("DLVariable"),
    // for an operation that has no object to look it up by; not cached.
    DLCodeVisitor* codeGenClassOfModelClassNamed(const QString& modelClass) const;

    // Text that stays inside a one-line comment: control characters and line
    // or paragraph separators become spaces, so a name cannot end the
    // comment and put code into the output.
    static QString singleLineCommentText(const QString& text);

    // A pattern of a target's syntax ("CGRectMake(%1, %2, %3, %4)") with
    // each "%1" to "%9" replaced by its expression in one pass, the text
    // sized first: what arg() with all the expressions makes of patterns
    // that hold each number once and no other "%". Every point, size and
    // rectangle of every graphic is written through here.
    static QString filledPattern(const char* pattern, std::initializer_list<const QString*> expressions);

    // ---- number formats (never the C locale; a value equal to zero is
    // written unsigned by the printf-style ones)
    // "%1.1f", a trailing ".0" dropped: 3.0 -> "3".
    virtual QString prettyFloat1(double value) const;
    // "%1.2f", ".00" dropped, else one trailing "0": 3.10 -> "3.1".
    virtual QString prettyFloat2(double value) const;
    // "%1.3f", ".000", else "00", else "0" dropped.
    virtual QString prettyFloat3(double value) const;
    // "%1.2f" with ".00" shortened to ".0": 3 -> "3.0", 3.1 -> "3.10".
    virtual QString prettyFloatWithAtLeastOneZeroAfterDot(double value) const;
    virtual QString float5(double value) const;
    // E alone when c is within 0.001 of zero, else "E + c" or "E - |c|"
    // (prettyFloat2); minus the other way round.
    QString expressionPlusConstant(const QString& expression, double constant) const;
    QString expressionMinusConstant(const QString& expression, double constant) const;
    // "%1.2ff": 3 -> "3.00f".
    virtual QString alwaysFloat2(double value) const;
    virtual QString alwaysFloat3(double value) const;
    // At most 12 significant digits (half to even on the shortest decimal
    // form), no exponent, no grouping; within 0.001 of zero at most three
    // fraction digits. Never "-0".
    virtual QString fullPrettyFloat(double value) const;
    // fullPrettyFloat with ".0" when it has no point: 2 -> "2.0".
    virtual QString fullFloat(double value) const;

    // ---- the drawing method
    // Runs generateMainResource.
    void generate() override;
    // Function variables, the method's opening, declarations, frames,
    // drawing, clean-up and closing, stored under mainResource.
    virtual void generateMainResource();
    // The declaration block; produced after the drawing, whose requests it
    // declares. Nothing to declare gives one line break.
    virtual QString declarations();
    virtual QString declarationsOfFrames();
    virtual QString cleanupCode();
    // registeredIdentifiers and registeredHelperIdentifiers.
    QStringList allIdentifiers() const override;
    QString mainResource() const override;
    QString resourceForCopy() const override;
    // The header line of a drawing method named prefix, returning type, a
    // class method when asked; forImage marks a style-class image method.
    virtual QString drawingMethodHeaderWithPrefix(const QString& prefix, const QString& type, bool classMethod,
                                                  const QString& suffix, bool forImage);
    // A line break, the indentation and "{".
    virtual QString curlyLeft() const;
    // One statement line in message syntax: "[target prefixWithFirst: e1 second: e2];"
    // ("[target prefix];" without parameters); registers the parts as identifiers.
    virtual QString codeForCallingMethodOnTarget(const QString& target, const QString& prefix,
                                                 const QStringList& parameterNames,
                                                 const QStringList& parameterExpressions);

    // ---- hooks with a value here
    virtual bool alwaysShouldGenerateMethod() const { return m_isPartOfLooksmith; }
    virtual bool shouldGenerateClassMethod() const { return m_isPartOfLooksmith; }
    virtual bool framesShouldBeLastParameters() const { return false; }
    virtual bool wantsCurlyBracesIndentationForGroups() const { return true; }
    virtual bool wantsConditionalRetinaBlocks() const { return true; }
    virtual bool wantsVariablePointInBezierAsSingleVariableReference() const { return true; }
    // The canvas's orientation.
    virtual bool isFlipped() const;
    virtual QString starPrefix() const { return QString(); }
    virtual QString starSuffix() const { return QStringLiteral(" "); }
    virtual QString customDeclarations() const { return QString(); }
    virtual QString areaPrefix() const { return QString(); }
    virtual QString areaSuffix() const { return QString(); }
    virtual QString CGColorSpaceCleanup() const { return QString(); }
    // The type, starPrefix, "*" and starSuffix ("NSColor" gives "NSColor* ").
    QString pointerTypeFromType(const QString& type) const;

    // ---- hooks every target overrides (error markers here)
    virtual QString pointFromExpressionX(const QString& x, const QString& y) const;
    virtual QString sizeFromExpressionX(const QString& x, const QString& y) const;
    virtual QString rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                         const QString& height) const;
    virtual QString boundsFromExpression(const QString& expression) const;
    virtual QString widthFromExpression(const QString& expression) const;
    virtual QString heightFromExpression(const QString& expression) const;
    virtual QString minXFromExpression(const QString& expression) const;
    virtual QString minYFromExpression(const QString& expression) const;
    virtual QString maxXFromExpression(const QString& expression) const;
    virtual QString maxYFromExpression(const QString& expression) const;
    virtual QString midXFromExpression(const QString& expression) const;
    virtual QString midYFromExpression(const QString& expression) const;
    virtual QString maxFromExpression1(const QString& expression1, const QString& expression2) const;
    virtual QString minFromExpression1(const QString& expression1, const QString& expression2) const;
    virtual QString floorFromExpression(const QString& expression) const;
    // The test that the number is finite; empty where the target has none,
    // and its bound values are then written as they are.
    virtual QString isFiniteFromExpression(const QString& expression) const;
    // The expression kept inside the limit as the model keeps a bound value
    // inside it: an interval clamps, and a number that is not finite becomes
    // the interval's nearer finite end (its minimum for a NaN). Any other
    // limit leaves the expression as it is.
    QString limitedExpression(const QString& expression, const DLLimit* limit) const;
    virtual QString ceilFromExpression(const QString& expression) const;
    virtual QString rounded(const QString& expression, const QString& constant) const;
    virtual QString sanitizedStringExpressionForString(const QString& string) const;
    virtual QString boolExpressionForBool(bool value) const;
    virtual QString widthRectAccessorFromExpression(const QString& expression) const;
    virtual QString heightRectAccessorFromExpression(const QString& expression) const;
    virtual QString xRectAccessorFromExpression(const QString& expression) const;
    virtual QString yRectAccessorFromExpression(const QString& expression) const;
    virtual QString originRectAccessorFromExpression(const QString& expression) const;
    virtual QString sizeRectAccessorFromExpression(const QString& expression) const;
    virtual QString lengthStringAccessorFromExpression(const QString& expression) const;
    virtual QString saveGraphicsState() const;
    virtual QString restoreGraphicsState() const;
    virtual QString scaleContextByX(const QString& x, const QString& y) const;
    virtual QString translateContextByX(const QString& x, const QString& y) const;
    virtual QString codeForDrawingImage(const QString& image, const QString& rect) const;
    virtual QString codeForWidthOfImage(const QString& image) const;
    virtual QString codeForHeightOfImage(const QString& image) const;
    virtual QString codeForPathAddClip(const QString& path) const;
    virtual QString floatType() const;
    virtual QString rectType() const;
    virtual QString sizeType() const;
    virtual QString boolType() const;
    virtual QString colorType() const;
    virtual QString gradientType() const;
    virtual QString shadowType() const;
    virtual QString imageType() const;
    virtual QString fontType() const;
    virtual QString stringType() const;
    virtual QString pointType() const;
    virtual QString declarationOfMissingColor() const;
    virtual QString declarationOfMissingGradient() const;
    virtual QString declarationOfMissingShadow() const;
    virtual QString declarationOfMissingImage() const;
    virtual QString declarationOfIsRetinaConstant() const;
    virtual QString declarationOfCGColorSpace() const;
    virtual QString declarationOfCGContext() const;
    virtual QString declarationOfCGAffineTransform() const;
    virtual QString declarationOfUserSpaceOffset() const;
    virtual QString cleanUpOfMissingGradient() const;
    virtual QString cleanUpOfMissingShadow() const;
    virtual QString resizingPrefix() const;
    virtual QString resizingSuffix() const;
    // rectFromExpressionsX with "0", "0" and the expression's width and height.
    virtual QString rectWithZeroOriginFromRectExpression(const QString& expression) const;
    // The identifier as it stands.
    virtual QString usageExpressionForRectWithIdentifier(const QString& identifier) const { return identifier; }

    // ---- abstract: stop with "Override in subclass." here
    virtual QString commentWithContent(const QString& content) const;
    virtual QString warningWithMessage(const QString& message) const;
    virtual QString usageExpressionForResizingBehaviorStretch() const;

    // ---- requests, recorded while drawing code is written; they only accumulate
    void requestCGContext() { m_needsCGContext = true; }
    void requestCGAffineTransform();
    void requestUserSpaceOffset();
    void requestCGColorSpace() { m_needsCGColorSpace = true; }
    void requestMissingColor() { m_needsMissingColor = true; }
    void requestMissingGradient() { m_needsMissingGradient = true; }
    void requestMissingShadow() { m_needsMissingShadow = true; }
    void requestMissingImage() { m_needsMissingImage = true; }
    void requestIsRetinaConstant() { m_needsIsRetinaConstant = true; }
    void requestColorBlendCategory() { m_needsColorBlendCategory = true; }
    void requestResizingInfrastructure() { m_needsResizingInfrastructure = true; }
    // The colour itself (an entry 0 unless it has one).
    void setColorNeedsDeclaration(const DLColor& color);
    // Components of the colour: the entry becomes its bits OR these.
    void setColorNeedsComponentDeclaration(const DLColor& color, qint64 components);
    bool colorNeedsDeclarationOfSomeComponents(const DLColor& color) const;
    void setShadowNeedsDeclaration(const std::shared_ptr<DLShadow>& shadow);
    void setGradientNeedsDeclaration(const std::shared_ptr<DLGradient>& gradient);
    // An attribute bound to an expression that makes its item (makeColor,
    // makeShadow, a condition choosing among such values) holds an item of
    // no library: the translated expression stands for that item wherever it
    // is used, and the item itself is never declared.
    void setUsageOfItemMadeByExpression(const DLLibraryItem& item, const QString& usage);
    // The translated expression of such an item; a null string for others.
    QString usageOfItemMadeByExpression(const DLLibraryItem& item) const;
    // A library item chosen by an attribute's expression ("on ? red : ink")
    // stands for that expression until the next attribute is asked for or
    // the graphic is drawn: the item keeps its own name in other uses.
    void setUsageOfChosenItem(const DLLibraryItem* item, const QString& usage);
    // Writes the image's files into the resources and asks for its declaration.
    void setImageNeedsDeclaration(const std::shared_ptr<DLImage>& image);
    void registerIdentifier(const QString& identifier) { m_registeredIdentifiers.insert(identifier); }
    void registerHelperIdentifier(const QString& identifier) { m_registeredHelperIdentifiers.insert(identifier); }
    // Empties both identifier sets (a style class that has merged them):
    // what is registered afterwards starts them again.
    void clearRegisteredIdentifiers();
    // Frees what only the drawing of the graphics reads, once the drawing
    // method is written: the selection, the graphics lists, the frame tables
    // and the rectangles asked for. A style class keeps a generator per
    // drawing canvas until its files are assembled, and afterwards asks it
    // only for its text, settings, parameters, method headers and calls;
    // those stay. Not for a generator that draws again or whose graphics
    // are asked about later (the shared items' writer).
    void releaseDrawingState();
    void requestRectForGraphic(const GraphicPtr& graphic);
    bool didGraphicRequestRect(const DLGraphic& graphic) const;

    // ---- declarations of locals: "<type> <identifier><array suffix> = <value>;"
    // (a space after the type unless it ends in "*" or " "; without a value
    // "<type> <identifier><array suffix>;"). Registers the identifier.
    virtual QString declarationOfVariableWithIdentifier(const QString& identifier, const QString& type,
                                                        const QString& arraySuffix, const QString& valueExpression,
                                                        bool helper);
    QString declarationOfVariableWithIdentifier(const QString& identifier, const QString& type,
                                                const QString& valueExpression);
    QString declarationOfHelperVariableWithIdentifier(const QString& identifier, const QString& type,
                                                      const QString& valueExpression);
    QString declarationOfArrayVariableWithIdentifier(const QString& identifier, const QString& type, qint64 count,
                                                     const QString& valueExpression);
    QString declarationOfOpenArrayVariableWithIdentifier(const QString& identifier, const QString& type,
                                                         const QString& valueExpression);

    // ---- fields
    bool needsCGContext() const { return m_needsCGContext; }
    bool needsCGAffineTransform() const { return m_needsCGAffineTransform; }
    bool needsUserSpaceOffset() const { return m_needsUserSpaceOffset; }
    bool needsMissingColor() const { return m_needsMissingColor; }
    bool needsMissingGradient() const { return m_needsMissingGradient; }
    bool needsMissingShadow() const { return m_needsMissingShadow; }
    bool needsMissingImage() const { return m_needsMissingImage; }
    bool needsIsRetinaConstant() const { return m_needsIsRetinaConstant; }
    bool needsShadowCategory() const { return m_needsShadowCategory; }
    void setNeedsShadowCategory(bool value) { m_needsShadowCategory = value; }
    bool needsColorCategory() const { return m_needsColorCategory; }
    void setNeedsColorCategory(bool value) { m_needsColorCategory = value; }
    bool needsColorBlendCategory() const { return m_needsColorBlendCategory; }
    void setNeedsColorBlendCategory(bool value) { m_needsColorBlendCategory = value; }
    bool needsResizingInfrastructure() const { return m_needsResizingInfrastructure; }
    void setNeedsResizingInfrastructure(bool value) { m_needsResizingInfrastructure = value; }
    bool needsCGColorSpace() const { return m_needsCGColorSpace; }
    void setNeedsCGColorSpace(bool value) { m_needsCGColorSpace = value; }
    bool needsResizingScale() const { return m_needsResizingScale; }
    void setNeedsResizingScale(bool value) { m_needsResizingScale = value; }
    bool isPartOfLooksmith() const { return m_isPartOfLooksmith; }
    void setIsPartOfLooksmith(bool value) { m_isPartOfLooksmith = value; }
    bool isGeneratingLooksmithCache() const { return m_isGeneratingLooksmithCache; }
    void setIsGeneratingLooksmithCache(bool value) { m_isGeneratingLooksmithCache = value; }
    bool shouldGenerateResizingMethod() const { return m_shouldGenerateResizingMethod; }
    void setShouldGenerateResizingMethod(bool value) { m_shouldGenerateResizingMethod = value; }
    bool shouldSupportFlickstage() const { return m_shouldSupportFlickstage; }
    void setShouldSupportFlickstage(bool value) { m_shouldSupportFlickstage = value; }
    // Variables and frames that become parameters of the drawing method.
    const Parameters& parameters() const { return m_parameters; }
    void setParameters(const Parameters& parameters) { m_parameters = parameters; }
    // The requested function variables, written ahead of the drawing method.
    const VariableList& globalVariableFunctions() const { return m_globalVariableFunctions; }
    // Colour key to component bits (0: the colour itself).
    const QHash<platform::ObjectKey, qint64>& colorDeclarationRequests() const { return m_colorDeclarationRequests; }
    const DLObjectSet<DLShadow>& shadowDeclarationRequests() const { return m_shadowDeclarationRequests; }
    const DLObjectSet<DLGradient>& gradientDeclarationRequests() const { return m_gradientDeclarationRequests; }
    const DLObjectSet<DLImage>& imageDeclarationRequests() const { return m_imageDeclarationRequests; }
    const DLObjectSet<DLVariable>& variableDeclarationRequests() const { return m_variableDeclarationRequests; }
    const QSet<QString>& registeredIdentifiers() const { return m_registeredIdentifiers; }
    const QSet<QString>& registeredHelperIdentifiers() const { return m_registeredHelperIdentifiers; }
    const Selection& graphicsRequestingRect() const { return m_graphicsRequestingRect; }
    const std::shared_ptr<DLGroup>& rootGroup() const { return m_rootGroup; }
    const QString& resizingFrameIdentifier() const { return m_resizingFrameIdentifier; }
    void setResizingFrameIdentifier(const QString& value) { m_resizingFrameIdentifier = value; }
    const QString& resizingIdentifier() const { return m_resizingIdentifier; }
    void setResizingIdentifier(const QString& value) { m_resizingIdentifier = value; }
    const QString& resizedFrameIdentifier() const { return m_resizedFrameIdentifier; }
    void setResizedFrameIdentifier(const QString& value) { m_resizedFrameIdentifier = value; }
    const QString& resizedScaleIdentifier() const { return m_resizedScaleIdentifier; }
    void setResizedScaleIdentifier(const QString& value) { m_resizedScaleIdentifier = value; }
    const QString& looksmithIdentifier() const { return m_looksmithIdentifier; }
    // "<style class>.<member>", noting that the code reaches the style class.
    QString looksmithMember(const QString& member) const
    {
        m_refersToLooksmith = true;
        return m_looksmithIdentifier + QLatin1Char('.') + member;
    }
    // Notes a reach into the style class written some other way (a call).
    void noteLooksmithReference() const { m_refersToLooksmith = true; }
    // Whether the code written so far reaches the style class: a page that
    // runs it must load the style class's script first.
    bool refersToLooksmith() const { return m_refersToLooksmith; }
    void setLooksmithIdentifier(const QString& value) { m_looksmithIdentifier = value; }
    const GraphicPtr& templateTextGraphicForControl() const { return m_templateTextGraphicForControl; }
    void setTemplateTextGraphicForControl(const GraphicPtr& graphic) { m_templateTextGraphicForControl = graphic; }

    // What the visitor classes of a target family ("<generator class>_<kind>")
    // append to identifiers, plus the words the drawing-API visitors append
    // besides the procedural sets.
    static QSet<QString> identifierSuffixesOfFamily(const QString& generatorClass);

protected:
    // Statements joined into one bare text (line feed and indentation between).
    QString joinStatements(const QStringList& statements) const;
    // The expression minus the constant, rounded to a whole number with
    // halves up, through the named floor function: c = 0.5 gives "f(e)",
    // c = 0 "f(e + 0.5)", c = 2 "f(e - 1.5)". A constant that is not a
    // number is subtracted as written.
    QString roundedWithFloorFunction(const QString& expression, const QString& constant,
                                     const QString& floorFunction) const;
    // The resizing preamble every drawing-API target writes through its own
    // hooks (nothing unless shouldGenerateResizingMethod): a comment, the
    // saved state, the resized frame, whose value the target's call makes
    // of the canvas rectangle, the translation and scale to it, and with
    // needsResizingScale the smaller of the two scales.
    QString resizingPreambleWithResizedFrame(const std::function<QString(const QString& canvasRect)>& resizedFrameValue);

private:
    bool m_needsCGContext = false;
    bool m_needsCGAffineTransform = false;
    bool m_needsUserSpaceOffset = false;
    bool m_needsMissingColor = false;
    bool m_needsMissingGradient = false;
    bool m_needsMissingShadow = false;
    bool m_needsMissingImage = false;
    bool m_needsIsRetinaConstant = false;
    bool m_needsShadowCategory = false;
    bool m_needsColorCategory = false;
    bool m_needsColorBlendCategory = false;
    bool m_needsResizingInfrastructure = false;
    bool m_needsCGColorSpace = false;
    bool m_needsResizingScale = false;
    bool m_isPartOfLooksmith = false;
    bool m_isGeneratingLooksmithCache = false;
    bool m_shouldGenerateResizingMethod = false;
    bool m_shouldSupportFlickstage = false;
    Parameters m_parameters;
    VariableList m_globalVariableFunctions;
    QHash<platform::ObjectKey, qint64> m_colorDeclarationRequests;
    DLObjectSet<DLShadow> m_shadowDeclarationRequests;
    DLObjectSet<DLGradient> m_gradientDeclarationRequests;
    DLObjectSet<DLImage> m_imageDeclarationRequests;
    DLObjectSet<DLVariable> m_variableDeclarationRequests;
    QHash<platform::ObjectKey, QString> m_itemsMadeByExpressions;
    const DLLibraryItem* m_chosenItem = nullptr;
    QString m_chosenItemUsage;
    QSet<QString> m_registeredIdentifiers;
    QSet<QString> m_registeredHelperIdentifiers;
    Selection m_graphicsRequestingRect;
    std::shared_ptr<DLGroup> m_rootGroup;
    // The visitor found for each model class: thousands of graphics and
    // items share a dozen classes, so a short list read by the class's
    // address beats a table entry per object.
    std::vector<std::pair<const platform::ClassInfo*, DLCodeVisitor*>> m_codeGenClassOfModelClass;
    QString m_resizingFrameIdentifier;
    QString m_resizingIdentifier;
    QString m_resizedFrameIdentifier;
    QString m_resizedScaleIdentifier;
    QString m_looksmithIdentifier;
    mutable bool m_refersToLooksmith = false;
    GraphicPtr m_templateTextGraphicForControl;
};

using DLCodeProceduralPtr = std::shared_ptr<DLCodeProcedural>;
