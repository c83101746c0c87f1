/*
 * Builds the documents, library items and graphics that benchmarks run on. Each document made here
 * comes from newDocument, which puts the temporary defaults in place first. The mixed set-ups add
 * one set of style items per document and pass it to addMixedGraphics, which derives every
 * graphic's kind and properties from its index, so equal arguments give equal content from run to
 * run. The style has to be added before the graphics, because some widths are bound to an
 * expression that names the variable "size".
 */
#include "support/BenchSupport.h"

#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPropertyValueProviders.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

namespace benchsupport {

void useTemporaryUserDefaults()
{
    // Both statics are initialised on the first call, so later calls change nothing. The directory
    // comes first because the lambda takes the file's path from it; statics are destroyed in
    // reverse order, so it also outlives the defaults object held below.
    static QTemporaryDir dir;
    static const auto defaults = [] {
        auto d = std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(d);
        DLAppDelegate::registerDefaults(*d);
        return d;
    }();
    (void)defaults;
}

std::shared_ptr<DLDocument> newDocument()
{
    // Runs before the document is made, so that whatever it reads from the standard defaults comes
    // from the temporary file and not from the user's own settings.
    useTemporaryUserDefaults();
    auto document = DLDocument::document();
    document->finishLoading();
    return document;
}

std::shared_ptr<DLDocument> newDocumentWithoutAutomaticGrouping()
{
    auto document = newDocument();
    document->undoManager().endAutomaticGrouping();
    return document;
}

MixedStyle addMixedStyle(DLLibrary& library)
{
    MixedStyle style;
    style.red = library.addColorWithName(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(0.9, 0.1, 0.1));
    style.blue = library.addColorWithName(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0.1, 0.2, 0.9));
    // The gradient and the shadow are built from the colours, so the colours have to be added
    // first.
    style.fade = library.addGradientWithName(QStringLiteral("Fade"), style.red, style.blue);
    style.drop = library.addShadowWithName(QStringLiteral("Drop"), style.blue, 2, -2, 3, 0.5);
    auto size = library.addVariableWithName(QStringLiteral("size"), DLVariable::KindNumber);
    // The variable is not part of the returned style: graphics reach it by name, and "size + 2"
    // then gives 32.
    size->setDoubleValue(30);
    return style;
}

// Different moduli mix the properties. Graphic 33, for instance, is a rounded rectangle in the
// fourth group at (325, 25), 25 wide and 23 high, with the gradient fill, a stroke of width 1 and
// the shadow.
void addMixedGraphics(const std::shared_ptr<DLCanvas>& canvas, int count, const MixedStyle& style, bool translucent)
{
    std::shared_ptr<DLGroup> group;
    for (int i = 0; i < count; ++i) {
        // Index 0 opens the first group, so there is one before any shape is added. A count of 25
        // makes groups of 10, 10 and 5.
        if (i % 10 == 0) {
            group = DLGroup::groupWithCanvas(canvas);
            canvas->rootGroup()->addGraphic(group);
        }
        std::shared_ptr<DLPathGraphic> shape;
        switch (i % 3) {
        case 0: shape = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas); break;
        case 1: shape = DLGraphic::graphicWithCanvas<DLOval>(canvas); break;
        default: shape = DLGraphic::graphicWithCanvas<DLStar>(canvas); break;
        }
        group->addGraphic(shape);
        shape->setAnchorX((i % 20) * 25.0);
        // The integer division is meant: it gives the row, so graphics 20 to 39 all lie at y = 25.
        shape->setAnchorY((i / 20) * 25.0);
        shape->setWidth(20 + i % 7);
        shape->setHeight(20 + i % 5);
        // The two branches have different pointer types; casting one to the base class gives the
        // conditional a common type.
        shape->setFill(i % 4 == 1 ? std::static_pointer_cast<DLLibraryItem>(style.fade) : style.red);
        shape->setStrokeColor(style.blue);
        shape->setStrokeWidth(1 + i % 3);
        // An index with i % 6 == 2 also has i % 3 == 2, so the dashes fall on stars alone, with a
        // stroke of width 3.
        if (i % 6 == 2) {
            shape->setHasStrokePattern(true);
            shape->setStrokePatternDash(4);
            shape->setStrokePatternGap(2);
        }
        if (i % 5 == 3)
            shape->setFillOuterShadow(style.drop);
        if (i % 7 == 4 && translucent)
            shape->setAlpha(0.5);
        if (i % 8 == 5) {
            shape->setText(QStringLiteral("Label %1").arg(i));
            shape->setVerticalAlignment(i % 3);
        }
        if (i % 5 == 0) {
            KXError error;
            // If the expression does not compile, the provider is null and the shape keeps the
            // plain width set above.
            if (auto provider = DLValueProviderExpression::providerWithExpression(QStringLiteral("size + 2"),
                                                                                shape.get(), &error)) {
                // The change is made in a local variable, so it has to be handed back through the
                // setter.
                DLPropertyValueProviders providers = shape->propertyValueProviders();
                providers.set(QStringLiteral("displayWidth"), provider);
                shape->setPropertyValueProviders(providers);
            }
        }
    }
}

// The bracket is declared last and so closes before the caller receives the canvas; the style
// items are added ahead of it, outside that change.
MixedCanvas mixedCanvas(int count, bool translucent)
{
    MixedCanvas m;
    m.document = benchsupport::newDocument();
    m.canvas = m.document->allCanvases().front();
    const MixedStyle style = addMixedStyle(*m.document->library());
    // One change for the whole set-up: the document refreshes its code and
    // snapshots once, not after every graphic.
    DLChangeBracket changes(m.document);
    addMixedGraphics(m.canvas, count, style, translucent);
    return m;
}

std::shared_ptr<DLDocument> mixedDocument(int canvases, int count, quint64 usage)
{
    const std::shared_ptr<DLDocument> document = benchsupport::newDocument();
    const MixedStyle style = addMixedStyle(*document->library());
    DLChangeBracket changes(document);
    const std::shared_ptr<DLDesk> desk = document->desks().front();
    for (int c = 0; c < canvases; ++c) {
        // The first round reuses the canvas the new document already has, so asking for three
        // canvases makes only two more, and only those have to be added to the desk.
        std::shared_ptr<DLCanvas> canvas = c == 0 ? document->allCanvases().front() : DLCanvas::canvasWithDesk(desk);
        if (c > 0)
            desk->addCanvas(canvas);
        canvas->setName(QStringLiteral("Canvas %1").arg(c + 1));
        canvas->setUsage(usage);
        addMixedGraphics(canvas, count, style, true);
    }
    return document;
}

} // namespace benchsupport

std::shared_ptr<DLVariable> benchsupport::addExpressionTreeVariable(DLLibrary& library)
{
    // Every name in the expression is added before the text is compiled, so that each can be found
    // in the library.
    for (const char* name : {"a", "b", "n", "w"})
        library.addVariableWithName(QLatin1String(name), DLVariable::KindNumber);
    library.addVariableWithName(QStringLiteral("r"), DLVariable::KindRectangle);
    library.addVariableWithName(QStringLiteral("c"), DLVariable::KindCondition);
    auto subject = library.addVariableWithName(QStringLiteral("subject"), DLVariable::KindExpression);
    QString text;
    // Each of the seven copies ends in a plus sign, so the text is complete only with the
    // conditional term appended after the loop.
    for (int i = 0; i < 7; ++i)
        text += QStringLiteral("(a + b * 2) / max(n, round(w)) - -sin(r.size.width * 30) + (c ? r.origin.x : 1) + ");
    text += QStringLiteral("(n > 2 && !c ? PI : a % 3)");
    KXError error;
    auto* provider = dynamic_cast<DLValueProviderExpression*>(subject->valueProvider().get());
    // Null stands for any failure: a provider of another kind, a text that does not compile, or a
    // missing expression tree.
    if (!provider || !provider->setExpression(text, {}, &error) || !provider->expressionNode())
        return nullptr;
    return subject;
}
