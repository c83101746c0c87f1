// The document reader: a flat document file read into a new document, and
// every document read converted into the style class's rule-engine tree,
// each canvas on its own too, inside one conversion, and described.
#include "FuzzSupport.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientLinearityStep.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/BezierPath.h"
#include "platform/Error.h"
#include "platform/FileWrapper.h"
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGModelConversion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A document whose first canvas holds every graphic kind the reader decodes:
// a clipped group, an oval arc, a rounded rectangle with text and a library
// fill colour, a Bézier with curves, a polygon, a star and a strict resizing
// frame, so mutations reach their keys.
QByteArray documentWithGraphics()
{
    auto document = DLDocument::document();
    auto canvas = document->allCanvases().front();
    auto root = canvas->rootGroup();

    auto fill = DLColor::colorWithName(QStringLiteral("Seed Fill"), platform::Color::colorWithSRGBRed(0.2, 0.4, 0.6),
                                       document->library());
    document->library()->addLibraryItem(fill);

    auto group = DLGroup::groupWithCanvas(canvas);
    root->addGraphic(group);
    auto oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
    oval->setFrame(platform::Rect(0, 0, 40, 30));
    oval->setStartAngle(-10);
    group->addGraphic(oval);
    auto rounded = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    rounded->setFrame(platform::Rect(5, 5, 60, 40));
    rounded->setCornerRadius(8);
    rounded->setText(QStringLiteral("Seed"));
    rounded->setFill(fill);
    group->addGraphic(rounded);
    group->setClip(oval);

    platform::BezierPath path;
    path.moveToPoint(platform::Point(0, 0));
    path.curveToPoint(platform::Point(25, 30), platform::Point(30, 10), platform::Point(5, 20));
    path.lineToPoint(platform::Point(40, 0));
    path.closePath();
    if (auto bezier = DLBezier::bezierWithBezierPath(path, canvas))
        root->addGraphic(bezier);

    auto polygon = DLGraphic::graphicWithCanvas<DLPolygon>(canvas);
    polygon->setFrame(platform::Rect(50, 0, 30, 30));
    polygon->setNumberOfSides(7);
    polygon->setIsFlippedByVerticalAxis(true);
    root->addGraphic(polygon);
    auto star = DLGraphic::graphicWithCanvas<DLStar>(canvas);
    star->setFrame(platform::Rect(90, 0, 30, 30));
    star->setInnerRadiusPercentage(40);
    root->addGraphic(star);
    auto frame = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
    frame->setFrame(platform::Rect(0, 40, 120, 60));
    frame->setIsStrict(true);
    root->addGraphic(frame);

    platform::Error error;
    return document->dataOfType(kDLDocumentFlatType, &error);
}

// A document for the style class's tree: drawing, image and symbol
// canvases on two desks (one symbol's canvas missing, two canvases drawing
// each other), a canvas with a resizing frame and caps, a shape of
// not-a-number size, a one-point Bézier, and library items of
// every kind and usage (a global colour with a local derivation, a gradient
// with an off-centre midpoint, shadows, an image, variables, a parameter),
// so mutations reach what the conversion reads.
QByteArray documentForStyleClass()
{
    auto document = DLDocument::document();
    auto library = document->library();
    auto button = document->allCanvases().front();
    button->setName(QStringLiteral("Button"));
    button->setScissorsMode(3);
    button->setImageRenderingMode(2);
    button->setResizingMode(0);
    button->setImageCustomizationSelector(1);

    auto base = library->addColorWithName(QStringLiteral("Base"), platform::Color::colorWithSRGBRed(0.9, 0.3, 0.1));
    base->setUsage(DLLibraryItem::UsageStyleClass);
    auto light = library->addColorWithName(QStringLiteral("Light"), platform::Color::colorWithSRGBRed(1, 1, 1));
    light->setOperation(DLColor::Highlight);
    light->setParentColor(base);
    auto gradient = library->addGradientWithName(QStringLiteral("Fade"), base, light);
    gradient->setLinearitySteps({DLGradientLinearityStep::linearityStepWithLocation(0.3, gradient)});
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), light, 2, -3, 4, 0.5);
    auto image = library->addImageWithName(QStringLiteral("Logo"));
    image->setUsage(DLLibraryItem::UsageStyleClass);
    auto angle = library->addVariableWithName(QStringLiteral("Angle"), DLVariable::KindAngle);
    angle->setUsage(DLLibraryItem::UsageParameter);
    auto share = library->addVariableWithName(QStringLiteral("Share"), DLVariable::KindFraction);

    const auto addShape = [](const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibraryItem>& fill) {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        shape->setFrame(platform::Rect(2, 3, 30, 20));
        canvas->rootGroup()->addGraphic(shape);
        shape->setFill(fill);
        return shape;
    };
    addShape(button, gradient)->setFillOuterShadow(shadow);
    addShape(button, light)->useVariable(angle, QStringLiteral("displayRotation"));
    addShape(button, image)->useVariable(share, QStringLiteral("alpha"));
    auto frame = DLGraphic::graphicWithCanvas<DLFrame>(button);
    frame->setFrame(platform::Rect(0, 0, 60, 40));
    button->rootGroup()->addGraphic(frame);

    const auto addCanvas = [](const std::shared_ptr<DLDesk>& desk, const QString& name, quint64 usage) {
        auto canvas = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(canvas);
        canvas->setName(name);
        canvas->setUsage(usage);
        return canvas;
    };
    const auto addSymbol = [](const std::shared_ptr<DLCanvas>& on, const std::shared_ptr<DLCanvas>& provider) {
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(on);
        symbol->setFrame(platform::Rect(0, 0, 20, 20));
        on->rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(provider->symbolProviderID());
    };
    auto desk = document->desks().front();
    auto badge = addCanvas(desk, QStringLiteral("Badge"), 2);
    auto icon = addCanvas(desk, QStringLiteral("Icon"), 0);
    addShape(icon, base);
    // Geometry a damaged file may hold: not-a-number sizes, a path of one point.
    addShape(icon, light)->setFrame(platform::Rect(std::nan(""), 1, std::nan(""), 4));
    platform::BezierPath lone;
    lone.moveToPoint(platform::Point(3, 4));
    if (auto bezier = DLBezier::bezierWithBezierPath(lone, icon))
        icon->rootGroup()->addGraphic(bezier);
    addSymbol(button, icon);
    document->addNewDesk();
    auto other = document->desks().back();
    auto ping = other->canvases().front();
    ping->setName(QStringLiteral("Ping"));
    ping->setUsage(0);
    auto pong = addCanvas(other, QStringLiteral("Pong"), 0);
    addSymbol(ping, pong);
    addSymbol(pong, ping);
    addSymbol(badge, ping);
    auto gone = addCanvas(other, QStringLiteral("Gone"), 0);
    addSymbol(badge, gone);
    gone->setIsAvailableAsSymbol(false);

    platform::Error error;
    return document->dataOfType(kDLDocumentFlatType, &error);
}

// The style class's tree of the document and the tree of each canvas, in
// one conversion (each library item converted once), described so every
// leaf is read.
void convertDocument(const DLDocument& document)
{
    DGConversionCache::perform([&] {
        std::size_t length = DGConvertToTree(&document)->description().size();
        for (const auto& canvas : document.allCanvases())
            length += DGConvertToTree(canvas)->description().size();
        if (length == 0) {
            std::fprintf(stderr, "a converted document has no description\n");
            std::abort();
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        platform::Error error;
        auto document = DLDocument::document();
        bool ok = write(QStringLiteral("new.dlvd"), document->dataOfType(kDLDocumentFlatType, &error));
        document->setLooksmithName(QStringLiteral("Seed"));
        document->setLastExportURLBookmark("bookmark");
        document->ignoredWarnings() = {QStringLiteral("w1"), QStringLiteral("w2")};
        ok = write(QStringLiteral("changed.dlvd"), document->dataOfType(kDLDocumentFlatType, &error)) && ok;
        ok = write(QStringLiteral("graphics.dlvd"), documentWithGraphics()) && ok;
        ok = write(QStringLiteral("styleclass.dlvd"), documentForStyleClass()) && ok;
        return ok;
    });
    DGRegisterModelConverters();
    // What the style class's tree reads of the model reports a damaged
    // file's inconsistencies itself, and goes on: an expression naming a
    // variable the library lacks (dropped from the use counts), two items of
    // one drawing method under one identifier (both kept).
    fuzzsupport::acceptSoftAssertionsStartingWith(QStringLiteral("Unknown variable: "));
    fuzzsupport::acceptSoftAssertionsStartingWith(QStringLiteral("Duplicate identifier among drawing-method items: "));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto document = DLDocument::document();
    platform::Error error;
    if (document->readFromFileWrapper(platform::FileWrapper::regularFile(fuzzsupport::bytes(data, size)),
                                      kDLDocumentFlatType, &error)) {
        if (document->desks().empty() || !document->library()) {
            std::fprintf(stderr, "a document was read without desks or library\n");
            std::abort();
        }
        convertDocument(*document);
    } else if (error.code != 2 && error.code != 3) {
        std::fprintf(stderr, "a damaged document gave error code %lld\n", static_cast<long long>(error.code));
        std::abort();
    }
    return 0;
}
