#pragma once
// The HTML and CSS target (target code 16): one canvas as a web page of two
// files. "index.html" holds one absolutely placed element per graphic,
// nested like the canvas's plain groups and frames; "style.css" holds one
// rule per element ("#<identifier>") with its box, transform and styling.
//
// What each graphic contributes comes from its writer, a stateless class
// named "DLCodeHTMLCSS_<model class without its two-letter prefix>" found in
// the class registry by that exact name. The writers mirror the model's
// class tree (DLCodeHTMLCSS_Rectangle under DLCodeHTMLCSS_RoundedRectangle,
// every shape under DLCodeHTMLCSS_PathGraphic and DLCodeHTMLCSS_RectangularGraphic),
// so a kind without writing of its own answers as its parent kind.
//
// The style sheet is built before the page: writers raise two requests while
// writing CSS (the legacy-filter switch of multistop gradients, the
// high-resolution media block of 2x images), and the page head depends on
// the first.
//
// What CSS cannot express is approximated and reported as a warning naming
// the graphic. Numbers never come out as "nan" or "inf".

#include "codegen/DLCode.h"
#include "codegen/DLCodeVisitor.h"
#include "platform/Color.h"

#include <QHash>
#include <QString>

#include <memory>

class DLCodeHTMLCSS;
class DLColor;
class DLGraphic;
class DLLibraryItem;
class DLPathGraphic;

class DLCodeHTMLCSS : public DLCode {
    DL_OBJECT(DLCodeHTMLCSS, DLCode)

public:
    DLCodeHTMLCSS();
    ~DLCodeHTMLCSS() override;

    // A new generator, not yet run.
    static std::shared_ptr<DLCodeHTMLCSS> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                        const Selection& selection,
                                                        const std::shared_ptr<DLLibrary>& library);
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library) override;

    // Builds the style sheet, then the page, and stores both.
    void generate() override;
    QString mainResource() const override { return QStringLiteral("index.html"); }
    QString resourceForCopy() const override { return QStringLiteral("style.css"); }
    bool isWebTarget() const override { return true; }

    // The writer of a model object, or none (logged) for a class without one.
    class DLCodeHTMLCSS_Graphic* codeGenClassOfObject(const platform::Object& object) const;

    // ---- the two files
    QString htmlCode();
    QString htmlHeader();
    QString htmlFooter() const { return QStringLiteral("</html>"); }
    QString cssCode();
    // Appends the element of the graphic and those of its subtree; `siblings`
    // are the graphic's siblings (none for the root group).
    void codeForGraphic(QString& text, const GraphicPtr& graphic, const GraphicList* siblings);

    // ---- requests raised by the writers
    void addToResourcesImage(const std::shared_ptr<DLImage>& image) override;
    void requestGradientMultistopDeclaration() { m_requiresGradientMultistopDeclaration = true; }
    void requestHighResCss() { m_requiresHighResCss = true; }
    // When a graphic's element shows: always, never (its visibility bound
    // to a condition false now, or off), or on one kind of screen only.
    enum class Visibility { Shown, Hidden, AboveScaleOne, AtMostScaleOne };
    Visibility visibilityOf(const DLGraphic& graphic);
    bool requiresGradientMultistopDeclaration() const { return m_requiresGradientMultistopDeclaration; }
    bool requiresHighResCss() const { return m_requiresHighResCss; }

    // ---- values
    // "rgb(r, g, b)" when forced or when the alpha is within 0.001 of 1, else
    // "rgba(r, g, b, a)"; sRGB components × 255, rounded and kept in 0…255.
    static QString expressionOfNSColor(const platform::Color& color, bool forceNonAlpha = false);
    static void appendExpressionOfNSColor(QString& text, const platform::Color& color, bool forceNonAlpha = false);
    // The same for a library colour (a colour that is not one reads as black).
    static QString expressionOfColor(const DLLibraryItem* color, bool forceNonAlpha = false);
    static void appendExpressionOfColor(QString& text, const DLLibraryItem* color, bool forceNonAlpha = false);
    // "#rrggbb" of the same components; the alpha is not written.
    static QString hexExpressionOfNSColor(const platform::Color& color);
    static QString hexExpressionOfColor(const DLLibraryItem* color);
    // "0" within 0.001 of 0, else the value to the nearest thousandth with
    // "%g" and no trailing zeros; a value that is not finite is "0".
    static QString expressionOfNumber(double value);
    // The same number appended to the text.
    static void appendNumber(QString& text, double value);

    // "Write a line": the indentation, the text and a line feed, only for a
    // text that is not empty.
    void writeLine(QString& text, const QString& line) const;
    // The line "<property>: <value>;" written in place, without a line
    // built first (a page of thousands of shapes writes tens of thousands).
    void writeDeclaration(QString& text, QLatin1StringView property, const QString& value) const;
    // The line "<property>: <number>px;", the number as expressionOfNumber.
    void writePixelsDeclaration(QString& text, QLatin1StringView property, double value) const;

private:
    bool m_requiresGradientMultistopDeclaration = false;
    bool m_requiresHighResCss = false;
    // Each model class's writer, found by name once per run.
    mutable QHash<const platform::ClassInfo*, class DLCodeHTMLCSS_Graphic*> m_writerOfClass;
};

// ---- the writers: one shared instance per class, every operation taking the
// graphic and the generator.

class DLCodeHTMLCSS_Graphic : public DLCodeVisitor {
    DL_OBJECT(DLCodeHTMLCSS_Graphic, DLCodeVisitor)

public:
    // A graphic of a kind the page cannot show: a warning and no element.
    virtual QString openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const;
    virtual QString closeTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const;
    virtual QString contentTextForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const;
    // " class=\"...\"" or empty.
    virtual QString classAttributeForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const;
    // Appends the declaration lines of the graphic's rule, each indented and
    // ended, to the sheet (written in place: a page has thousands of rules).
    virtual void cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const;
    // Declaration lines for screens of pixel ratio 2, or empty.
    virtual QString highResCssForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const;
    // How far the border reaches out of the shape rect on each side.
    virtual double strokeCompensationForGraphic(const DLGraphic& graphic) const;
};

class DLCodeHTMLCSS_RectangularGraphic : public DLCodeHTMLCSS_Graphic {
    DL_OBJECT(DLCodeHTMLCSS_RectangularGraphic, DLCodeHTMLCSS_Graphic)

public:
    QString openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    QString closeTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    // The box: position, transform and size.
    void cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    // The transform-origin and transform lines of a graphic that needs a
    // transformation; nothing otherwise.
    void transformationPropertyFor(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const;
    // The box declarations of the rectangular writer, whatever the kind.
    void boxCssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const;
    // The graphic's opacity and blend mode ("opacity", "mix-blend-mode");
    // a blend mode CSS has no name for is warned about.
    void compositingCssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const;
};

class DLCodeHTMLCSS_PathGraphic : public DLCodeHTMLCSS_RectangularGraphic {
    DL_OBJECT(DLCodeHTMLCSS_PathGraphic, DLCodeHTMLCSS_RectangularGraphic)

public:
    QString classAttributeForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    double strokeCompensationForGraphic(const DLGraphic& graphic) const override;
    QString contentTextForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    // The box, then fill, border, box shadows and text.
    void cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    QString highResCssForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;

    // The background declarations of a gradient fill.
    QString generateGradientCodeForPathGraphic(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const;
    // The gradient as an SVG document (one line), Base64-encoded.
    QString svgLinearGradientForGraphic(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const;
    QString svgRadialGradientForGraphic(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const;

    // A stop of a written gradient: a colour and where it lies.
    struct Step {
        platform::Color color;
        double location = 0;
    };
    // The stops with the off-centre midpoints between differing colours,
    // each location l mapped to l × ratio + offset, sorted by location.
    std::vector<Step> gradientStepsForPathGraphic(const DLPathGraphic& graphic, double offset, double ratio,
                                                  DLCodeHTMLCSS& code) const;

private:
    void fillCss(QString& text, DLPathGraphic& graphic, DLCodeHTMLCSS& code) const;
    QString boxShadowCss(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const;
    QString textCss(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const;
    QString imageCss(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const;
    QString radialGradientCss(DLPathGraphic& graphic, DLCodeHTMLCSS& code) const;
};

class DLCodeHTMLCSS_Oval : public DLCodeHTMLCSS_PathGraphic {
    DL_OBJECT(DLCodeHTMLCSS_Oval, DLCodeHTMLCSS_PathGraphic)

public:
    // The rectangular element's tags.
    void cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
};

class DLCodeHTMLCSS_RoundedRectangle : public DLCodeHTMLCSS_PathGraphic {
    DL_OBJECT(DLCodeHTMLCSS_RoundedRectangle, DLCodeHTMLCSS_PathGraphic)

public:
    // The rectangular element's tags.
    void cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
};

class DLCodeHTMLCSS_Rectangle : public DLCodeHTMLCSS_RoundedRectangle {
    DL_OBJECT(DLCodeHTMLCSS_Rectangle, DLCodeHTMLCSS_RoundedRectangle)
};

// Bézier graphics, polygons and stars: an empty box of their bounds.
class DLCodeHTMLCSS_Bezier : public DLCodeHTMLCSS_PathGraphic {
    DL_OBJECT(DLCodeHTMLCSS_Bezier, DLCodeHTMLCSS_PathGraphic)

public:
    // A plain box (no class attribute) and the warning.
    QString openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    void cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
};

class DLCodeHTMLCSS_Polygon : public DLCodeHTMLCSS_PathGraphic {
    DL_OBJECT(DLCodeHTMLCSS_Polygon, DLCodeHTMLCSS_PathGraphic)

public:
    // A plain box (no class attribute) and the warning.
    QString openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    void cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
};

class DLCodeHTMLCSS_Star : public DLCodeHTMLCSS_Polygon {
    DL_OBJECT(DLCodeHTMLCSS_Star, DLCodeHTMLCSS_Polygon)
};

class DLCodeHTMLCSS_Frame : public DLCodeHTMLCSS_RectangularGraphic {
    DL_OBJECT(DLCodeHTMLCSS_Frame, DLCodeHTMLCSS_RectangularGraphic)

public:
    QString openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    QString closeTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
};

class DLCodeHTMLCSS_Group : public DLCodeHTMLCSS_RectangularGraphic {
    DL_OBJECT(DLCodeHTMLCSS_Group, DLCodeHTMLCSS_RectangularGraphic)

public:
    // "<body>" for the canvas's root group.
    QString openTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    QString closeTagForGraphic(DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
    // A box of its own only for a clip CSS can follow; always its transform.
    void cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
};

// A symbol is an empty box: its drawing is not written.
class DLCodeHTMLCSS_Symbol : public DLCodeHTMLCSS_RectangularGraphic {
    DL_OBJECT(DLCodeHTMLCSS_Symbol, DLCodeHTMLCSS_RectangularGraphic)

public:
    // The placed box, empty: HTML draws no other canvas's drawing, which
    // the warning says.
    void cssForGraphic(QString& text, DLGraphic& graphic, DLCodeHTMLCSS& code) const override;
};

// Registers the writer classes by name (the generator calls it).
void registerCodeWritersOfDLCodeHTMLCSS();

// Installs the generator of target 16.
void installHTMLCSSTargetFactory(DLCodeTargetFactories& factories);
