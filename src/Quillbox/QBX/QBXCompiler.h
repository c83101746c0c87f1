#pragma once
// The drawing-program compiler: one more generator beside the source-code
// targets, whose main resource is a program (QBXBytecode) instead of text.
// One compiler serves one compilation of a canvas (or of some of its
// graphics): made, generate() once, its program read, dropped.
//
// The compiler holds the state of the compilation: the identifier table
// (names get indexes in the order they are first asked for), the
// declaration requests that visitors make while they compile graphics, the
// canvas's parameters and the visitor of each model object. Visitors are
// stateless classes named "QBXCompiler_" plus the model class name without
// its two-letter prefix (QBXCompilerVisitors.h), found by name in the class
// registry; each takes the compiler as its last argument and answers a
// fragment, or none.
//
// Files: QBXCompiler.cpp (creation, identifiers, requests, lookup, numbers),
// QBXCompilerProgram.cpp (header, parameters, declarations, frames, the
// program's assembly).

#include "Quillbox/QBX/QBXBytecode.h"
#include "codegen/DLCode.h"
#include "foundation/ObjectSet.h"
#include "platform/OrderedSet.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DLColor;
class DLGradient;
class DLGroup;
class DLImage;
class DLLibraryItem;
class DLShadow;
class DLVariable;
class QBXCompilerVisitor;

class QBXCompiler : public DLCode {
    DL_OBJECT(QBXCompiler, DLCode)

public:
    using Parameters = std::vector<platform::ObjectPtr>;

    // The program of the selected graphics of the canvas. The style-class
    // identifier is accepted and not used.
    static QBXBytecodePtr bytecodeWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                             const std::shared_ptr<DLLibrary>& library,
                                             const QString& looksmithIdentifier);
    // A compiler that has not run yet.
    static std::shared_ptr<QBXCompiler> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                      const Selection& selection,
                                                      const std::shared_ptr<DLLibrary>& library,
                                                      const QString& looksmithIdentifier);

    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier);
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library) override;

    // ---- the generator interface
    void generate() override { generateMainResource(); }
    // "main.m" for both.
    QString mainResource() const override;
    QString resourceForCopy() const override;
    QStringList allIdentifiers() const override;
    // "Targets" and the suffixes of the compiler's visitors.
    static QSet<QString> allIdentifierSuffixes();
    GraphicPtr frameOfGraphic(const DLGraphic& graphic) const override;
    bool isFlipped() const;
    static constexpr double formatVersion() { return 0; }
    // The program made by generate(), or none before.
    const QBXBytecodePtr& program() const { return m_program; }

    // ---- identifiers
    // The index of the name; a new name gets the next free index.
    quint32 identifierIndexForIdentifier(const QString& identifier);
    void registerIdentifier(const QString& identifier) { m_registeredIdentifiers.insert(identifier); }
    void registerHelperIdentifier(const QString& identifier) { m_registeredHelperIdentifiers.insert(identifier); }
    // The names ordered by index.
    QStringList identifiersForBytecode() const;
    const QHash<QString, quint32>& identifierIndexes() const { return m_identifierIndexes; }
    // `Id`, `Set` (after the value) and `Identifier` of a name.
    QBXBytecodePtr idOf(const QString& identifier);
    QBXBytecodePtr setOf(const QString& identifier, const QBXBytecodePtr& value);
    QBXBytecodePtr identifierOf(const QString& identifier);

    // ---- strings
    // `MakeString` of a text the drawing uses. A long one (a page of words,
    // which documents show in many graphics at once) is made once, by a
    // declaration before the drawing, and every use reads it back with
    // `Id`: the program holds its characters once, not once per graphic.
    QBXBytecodePtr stringOf(const QString& text);
    static constexpr qsizetype kSharedStringLength = 256;

    // ---- declaration requests
    void setColorNeedsDeclaration(const std::shared_ptr<DLColor>& color);
    void setGradientNeedsDeclaration(const std::shared_ptr<DLGradient>& gradient);
    void setShadowNeedsDeclaration(const std::shared_ptr<DLShadow>& shadow);
    // An attribute bound to an expression that makes its item (makeColor,
    // makeShadow…) holds an item of no library, which no host can name: the
    // compiled expression stands for that item wherever it is used.
    void setUsageOfItemMadeByExpression(const DLLibraryItem& item, const QBXBytecodePtr& usage);
    // The compiled expression of such an item; none for others.
    QBXBytecodePtr usageOfItemMadeByExpression(const DLLibraryItem& item) const;
    // A library item chosen by an attribute's expression ("on ? red : ink")
    // stands for that expression until the next attribute is asked for or
    // the graphic is drawn: the item is itself in other uses.
    void setUsageOfChosenItem(const DLLibraryItem* item, const QBXBytecodePtr& usage);
    // Also hands the image to the generator's image files.
    void setImageNeedsDeclaration(const std::shared_ptr<DLImage>& image);
    void requestMissingColor() { m_needsMissingColor = true; }
    void requestMissingGradient() { m_needsMissingGradient = true; }
    void requestMissingShadow() { m_needsMissingShadow = true; }
    void requestMissingImage() { m_needsMissingImage = true; }
    bool needsMissingColor() const { return m_needsMissingColor; }
    bool needsMissingGradient() const { return m_needsMissingGradient; }
    bool needsMissingShadow() const { return m_needsMissingShadow; }
    bool needsMissingImage() const { return m_needsMissingImage; }
    void requestRectForGraphic(const GraphicPtr& graphic);
    bool didGraphicRequestRect(const DLGraphic& graphic) const;
    static QString usageExpressionForRectWithIdentifier(const QString& identifier) { return identifier; }

    const Parameters& parameters() const { return m_parameters; }
    const DLObjectSet<DLVariable>& variableDeclarationRequests() const { return m_variableDeclarationRequests; }
    const std::vector<std::shared_ptr<DLVariable>>& globalVariableFunctions() const { return m_globalVariableFunctions; }
    const std::shared_ptr<DLGroup>& rootGroup() const { return m_rootGroup; }

    // ---- visitors
    // The visitor of the object ("QBXCompiler_" + class name less its first
    // two characters), or none. A hit is kept per object; a miss is not.
    QBXCompilerVisitor* codeGenClassOfObject(const platform::Object& object);
    // The visitor of a model class given by name ("DLVariable"); not cached.
    static QBXCompilerVisitor* codeGenClassOfModelClassNamed(const QString& modelClass);

    // ---- number fragments (the rounded rule with that many decimal places)
    static QBXBytecodePtr fullPrettyFloat(double value) { return QBXBytecodeWithRoundedNumber(12, value); }
    static QBXBytecodePtr fullFloat(double value) { return QBXBytecodeWithRoundedNumber(12, value); }
    static QBXBytecodePtr prettyFloat1(double value) { return QBXBytecodeWithRoundedNumber(1, value); }
    static QBXBytecodePtr prettyFloat2(double value) { return QBXBytecodeWithRoundedNumber(2, value); }
    static QBXBytecodePtr alwaysFloat2(double value) { return QBXBytecodeWithRoundedNumber(2, value); }
    static QBXBytecodePtr prettyFloatWithAtLeastOneZeroAfterDot(double value)
    {
        return QBXBytecodeWithRoundedNumber(2, value);
    }
    static QBXBytecodePtr prettyFloat3(double value) { return QBXBytecodeWithRoundedNumber(3, value); }
    static QBXBytecodePtr alwaysFloat3(double value) { return QBXBytecodeWithRoundedNumber(3, value); }
    static QBXBytecodePtr float5(double value) { return QBXBytecodeWithRoundedNumber(5, value); }
    // floor(e − c + 0.5) as a fragment.
    static QBXBytecodePtr rounded(const QBXBytecodePtr& expression, double minusConstant);

    // ---- program pieces
    virtual void generateMainResource();
    QBXBytecodePtr formatPrefix();
    QBXBytecodePtr declarations();
    QBXBytecodePtr declarationsOfFrames();
    QBXBytecodePtr formatSuffix() { return QBXBytecode::bytecode(); }
    QBXBytecodePtr declarationOfMissingColor();
    QBXBytecodePtr declarationOfMissingGradient();
    QBXBytecodePtr declarationOfMissingShadow();
    QBXBytecodePtr declarationOfMissingImage();
    // `Set` of each long text to its identifier, in the order first used.
    QBXBytecodePtr declarationsOfStrings();

protected:
    // The declaration of one frame by its visitor (a frame, or a group
    // acting as one); none without a visitor.
    virtual QBXBytecodePtr declarationOfFrame(const GraphicPtr& frame);

private:
    QBXBytecodePtr parameterDeclaration(const platform::ObjectPtr& parameter);

    bool m_needsMissingColor = false;
    bool m_needsMissingGradient = false;
    bool m_needsMissingShadow = false;
    bool m_needsMissingImage = false;
    quint64 m_nextFreeIdentifierIndex = 0;
    Parameters m_parameters;
    std::vector<std::shared_ptr<DLVariable>> m_globalVariableFunctions;
    DLObjectSet<DLColor> m_colorDeclarationRequests;
    DLObjectSet<DLShadow> m_shadowDeclarationRequests;
    DLObjectSet<DLGradient> m_gradientDeclarationRequests;
    DLObjectSet<DLImage> m_imageDeclarationRequests;
    DLObjectSet<DLVariable> m_variableDeclarationRequests;
    QHash<platform::ObjectKey, QBXBytecodePtr> m_itemsMadeByExpressions;
    const DLLibraryItem* m_chosenItem = nullptr;
    QBXBytecodePtr m_chosenItemUsage;
    platform::OrderedSet<QString> m_registeredIdentifiers;
    platform::OrderedSet<QString> m_registeredHelperIdentifiers;
    DLObjectSet<DLGraphic> m_graphicsRequestingRect;
    std::shared_ptr<DLGroup> m_rootGroup;
    QHash<platform::ObjectKey, QBXCompilerVisitor*> m_codeGenClassDict;
    QHash<QString, quint32> m_identifierIndexes;
    // The long texts in the order first used, and their places in it: by
    // their characters' address first (the copies a document read from its
    // archive share one), by content otherwise.
    std::vector<QString> m_sharedStrings;
    QHash<const QChar*, size_t> m_sharedStringsByAddress;
    QHash<QString, size_t> m_sharedStringsByContent;
    QBXBytecodePtr m_program;
};

using QBXCompilerPtr = std::shared_ptr<QBXCompiler>;
