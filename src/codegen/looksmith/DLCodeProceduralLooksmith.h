#pragma once
// The base of the style-class generators of the drawing-API targets. It
// decides which canvases become drawing methods and image methods and which
// library items are shared (usage 4), makes one per-canvas generator per
// drawing canvas with the settings of a style class, runs them, merges their
// needs, identifiers, warnings and image files, and assembles the header and
// the implementation file from a fixed sequence of text hooks. The default
// texts are Objective-C forms; each target's subclass replaces the hooks it
// needs and must supply codeForCanvas.
//
// The per-canvas generators are kept in canvas order (document order); the
// last one ("X") writes the initialisation of the shared items, so the order
// of the merged warnings and the text of that section are fixed.
//
// Lines follow one rule: the current indentation, the text and a line feed,
// nothing at all for an empty text; an "empty line" is a bare line feed.
// Every hook leaves the indentation as it found it.

#include "codegen/DLCodeProcedural.h"
#include "codegen/looksmith/DLCodeLooksmith.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class DLColor;
class DLDesk;
class DLGradient;
class DLImage;
class DLLibraryItem;
class DLShadow;
class DLVariable;

class DLCodeProceduralLooksmith : public DLCodeLooksmith {
    DL_OBJECT(DLCodeProceduralLooksmith, DLCodeLooksmith)

public:
    using CanvasList = std::vector<std::shared_ptr<DLCanvas>>;
    using Generators = std::vector<std::pair<std::shared_ptr<DLCanvas>, DLCodeProceduralPtr>>;

    // Sets the target code, names, desks and library; no indentation; the
    // live preview supported; no identifiers yet.
    void initWithIdentifier(const QString& identifier, const QString& projectName, const QString& authorName,
                            const QString& companyName, const std::vector<std::shared_ptr<DLDesk>>& desks,
                            const std::shared_ptr<DLLibrary>& library, quint64 operatingSystem);

    // The whole generation, once: the per-canvas generators, then the files.
    // Afterwards resources, mainResource, allIdentifiers and warnings hold
    // the result (the warnings of every per-canvas generator, in canvas
    // order, not merged).
    void generate() override;
    // Sorted, so the result does not depend on hashing.
    QStringList allIdentifiers() const override;

    // ---- settings and state
    quint64 operatingSystem() const { return m_operatingSystem; }
    const QString& identifier() const { return m_identifier; }
    const QString& projectName() const { return m_projectName; }
    const QString& authorName() const { return m_authorName; }
    const QString& companyName() const { return m_companyName; }
    const std::vector<std::shared_ptr<DLDesk>>& desks() const { return m_desks; }
    bool shouldSupportFlickstage() const { return m_shouldSupportFlickstage; }
    // On after initialisation; set before generating.
    void setShouldSupportFlickstage(bool value) { m_shouldSupportFlickstage = value; }
    // The locale of the date in the file comment (the user's by default).
    void setLocale(const QLocale& locale) { m_locale = locale; }
    const QLocale& locale() const { return m_locale; }
    // The needs merged from the per-canvas generators; they only turn on.
    bool needsColorCategory() const { return m_needsColorCategory; }
    bool needsColorBlendCategory() const { return m_needsColorBlendCategory; }
    bool needsShadowCategory() const { return m_needsShadowCategory; }
    bool needsResizingInfrastructure() const { return m_needsResizingInfrastructure; }
    // The per-canvas generators in canvas order; empty before generation.
    const Generators& generators() const { return m_generators; }
    // The generator of the canvas, or none.
    DLCodeProcedural* codeOfCanvas(const DLCanvas& canvas) const;
    // The generator that writes the shared items' initialisation: the last
    // one; none when the document has no canvas at all.
    DLCodeProcedural* initializingCode() const;
    void addIdentifier(const QString& identifier) { m_identifierSet.insert(identifier); }
    void addIdentifiers(const QStringList& identifiers);
    // Every identifier the per-canvas generator took (its own and its
    // helpers'), read from its sets without a sorted copy.
    void addIdentifiersOf(const DLCodeProcedural& code);
    // addIdentifiersOf, then empties the generator's sets (identifiers it
    // registers later are merged by addIdentifiersOf as before).
    void takeIdentifiersOf(DLCodeProcedural& code);
    const QSet<QString>& identifierSet() const { return m_identifierSet; }

    // ---- which canvases and items take part
    // Canvases whose usage has bit 1 or 2, with the canvases their symbols
    // draw (transitively), in document order.
    CanvasList canvasesUsedAsDrawingMethods() const;
    // Canvases whose usage has bit 2, in document order.
    CanvasList canvasesUsedAsImageGeneratingMethods() const;
    // Of those, the ones whose generator takes no parameters (after
    // generation).
    CanvasList cachableCanvasesUsedAsImageGeneratingMethods() const;
    // Desks with a control kind, in order.
    std::vector<std::shared_ptr<DLDesk>> controlDesks() const;
    std::vector<std::shared_ptr<DLColor>> globalColors() const;
    std::vector<std::shared_ptr<DLGradient>> globalGradients() const;
    std::vector<std::shared_ptr<DLShadow>> globalShadows() const;
    std::vector<std::shared_ptr<DLImage>> globalImages() const;
    // Shared value variables (not functions): the style class answers each
    // through a class getter, as drawing code names them
    // "<style class>.<identifier>".
    std::vector<std::shared_ptr<DLVariable>> globalVariables() const;
    bool isCanvasReferencedAsSymbol(DLCanvas& canvas) const;
    bool shouldGenerateResizingMethodForCanvas(DLCanvas& canvas) const;
    // "draw" + the canvas identifier, first character capitalised; and the
    // image method's "imageOf" form.
    static QString drawingMethodNameOfCanvas(const DLCanvas& canvas);
    static QString imageMethodNameOfCanvas(const DLCanvas& canvas);
    // The identifier a drawing-method parameter goes by (a graphic's or a
    // library item's; empty for anything else).
    static QString identifierOfParameter(const platform::ObjectPtr& parameter);
    // The collection of objects that take an image canvas's image:
    // "<canvas identifier>Targets".
    static QString imageTargetsNameOfCanvas(const DLCanvas& canvas);
    // The selector that hands those objects the image ("setImage:" for 0,
    // "setSelectedImage:" for 1, a marker for any other choice).
    static QString imageCustomizationSelectorOfCanvas(const DLCanvas& canvas);

    // ---- text
    QString currentDate() const;
    QString currentYear() const;
    // The ten-line file comment.
    QString licenseHeaderForFile(const QString& fileName) const;

    // ---- hooks
    virtual QString headerFileName() const;
    virtual QString implementationFileName() const;
    // A new per-canvas generator for the canvas (none here).
    virtual DLCodeProceduralPtr codeForCanvas(const std::shared_ptr<DLCanvas>& canvas);
    // What the targets' codeForCanvas make: a per-canvas generator of the
    // target for the canvas's non-hidden graphics, with this class's library
    // and identifier and resolution behaviour 1.
    DLCodeProceduralPtr styleClassCodeForCanvas(const std::shared_ptr<DLCanvas>& canvas, quint64 target,
                                                qint64 memoryManagement, qint64 iosVersion, qint64 osxVersion,
                                                qint64 swiftVersion) const;
    virtual int defaultMethodIndent() const { return 0; }
    virtual void generateDrawingMethods();
    virtual platform::ValueDictionary sourceCodeResources();
    virtual QString colorType() const;
    virtual QString gradientType() const;
    virtual QString shadowType() const;
    virtual QString imageType() const;
    virtual QString headerMethodDeclarationSuffix() const { return QStringLiteral(";"); }
    virtual QString frameworkImport() { return QStringLiteral("CODEGEN ERROR"); }
    virtual QString classHeaderCode() { return QString(); }
    virtual QString publicControlsCustomizationOutlets() { return QString(); }
    virtual QString publicColorDeclarations();
    virtual QString publicGradientDeclarations();
    virtual QString publicShadowDeclarations();
    virtual QString publicImageDeclarations();
    virtual QString publicVariableDeclarations();
    virtual QString publicDrawingMethodDeclarations();
    virtual QString publicImageGeneratingMethodDeclarations();
    virtual QString publicCustomizationMethods() { return QString(); }
    virtual QString cacheDeclarations();
    virtual QString initializationMethodPrefix();
    virtual QString initializationMethodSuffix();
    virtual QString localInitializationDeclarationsHasGradients(bool) { return QString(); }
    virtual bool wantsInitializationMethod() const { return true; }
    virtual QString initializationDeclarations();
    virtual QString declarationOfColorGetter(const DLColor& color);
    virtual QString declarationOfGradientGetter(const DLGradient& gradient);
    virtual QString declarationOfShadowGetter(const DLShadow& shadow);
    virtual QString declarationOfImageGetter(const DLImage& image);
    // "+ (<type>)<identifier> { return <value>; }" with the value written by
    // the initialising generator.
    virtual QString declarationOfVariableGetter(const DLVariable& variable);
    virtual QString colorsDeclarations();
    virtual QString gradientsDeclarations();
    virtual QString shadowsDeclarations();
    virtual QString imagesDeclarations();
    virtual QString variablesDeclarations();
    // Each drawing canvas's short method (when it resizes and the target
    // writes one), then its full method. Not a hook: the class body writes
    // the same text straight into its file (appendDrawingMethodsDeclarations).
    QString drawingMethodsDeclarations();
    void appendDrawingMethodsDeclarations(QString& out);
    // The short method that calls the full one with the canvas's own frame
    // and the target's default resizing; none here.
    virtual QString declarationOfSimplifiedResizingDrawingMethodOfCanvas(DLCanvas&) { return QString(); }
    virtual QString codeForCallingDrawingMethodOfCanvas(DLCanvas& canvas);
    // The names and values of the drawing method's arguments when an image
    // getter calls it: each parameter's identifier, and for the symbol frame
    // the rectangle of the image's size moved by the canvas's origin.
    static void imageDrawingArgumentsOfCanvas(DLCanvas& canvas, DLCodeProcedural& code, QStringList* names,
                                              QStringList* expressions);
    virtual QString declarationOfGeneratedImageGetter(DLCanvas& canvas);
    virtual QString generatedImagesDeclarations();
    virtual QString customizationDeclarations() { return QString(); }
    virtual QString customizationInfrastructureDeclarations() { return QString(); }
    virtual QString headerCode();
    virtual QString implementationCode();

protected:
    // Appends the class body's sections of the targets that title them
    // "//// ...", each with its text when that is not empty, in the fixed
    // order.
    void appendSlashedClassBodySections(QString& out);
    // Appends the class body's sections up to the control customization
    // methods, each titled by `mark` and its name, with its text when that
    // is not empty, in the fixed order.
    void appendClassBodySections(QString& out, const QString& mark);
    // One line by the line rule, appended to out.
    void appendLine(QString& out, const QString& text) const;
    // A line at `level` levels above the current indentation.
    void appendLine(QString& out, int level, const QString& text);
    // A table of fixed lines, each at its level.
    struct IndentedLine {
        int level;
        const char* text;
    };
    void appendLines(QString& out, std::initializer_list<IndentedLine> lines);
    // Appends a line feed unless out already ends with two.
    static void endSection(QString& out);

private:
    // The characters of the generators' drawing methods, an estimate of the
    // section's size.
    qsizetype drawingMethodsSize() const;
    // "+ (type)identifier;" for each shared item, each identifier taken.
    template <class Item>
    QString classGetterDeclarations(const std::vector<std::shared_ptr<Item>>& items, const QString& type);
    std::vector<std::shared_ptr<DLLibraryItem>> globalLibraryItems(
        const std::vector<std::shared_ptr<DLLibraryItem>>& items) const;
    CanvasList allCanvases() const;

    bool m_needsColorCategory = false;
    bool m_needsColorBlendCategory = false;
    bool m_needsShadowCategory = false;
    bool m_needsResizingInfrastructure = false;
    bool m_shouldSupportFlickstage = false;
    quint64 m_operatingSystem = 0;
    std::vector<std::shared_ptr<DLDesk>> m_desks;
    QString m_identifier;
    QString m_authorName;
    QString m_companyName;
    QString m_projectName;
    Generators m_generators;
    QHash<platform::ObjectKey, size_t> m_generatorIndex;
    QSet<QString> m_identifierSet;
    // The sizes of each per-canvas generator's identifier sets when they
    // were last merged: the sets only grow, so the same sizes mean nothing
    // new to merge.
    QHash<const DLCodeProcedural*, std::pair<qsizetype, qsizetype>> m_mergedIdentifierCounts;
    QLocale m_locale;

protected:
    // Replaces the per-canvas generators (a target that makes its own).
    void setGenerators(Generators generators);
    void setNeedsColorCategory() { m_needsColorCategory = true; }
    void setNeedsColorBlendCategory() { m_needsColorBlendCategory = true; }
    void setNeedsShadowCategory() { m_needsShadowCategory = true; }
    void setNeedsResizingInfrastructure() { m_needsResizingInfrastructure = true; }
};
