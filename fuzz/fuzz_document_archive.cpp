// The document reader: a flat document file read into a new document.
#include "FuzzSupport.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/BezierPath.h"
#include "platform/Error.h"
#include "platform/FileWrapper.h"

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
        return ok;
    });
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
    } else if (error.code != 2 && error.code != 3) {
        std::fprintf(stderr, "a damaged document gave error code %lld\n", static_cast<long long>(error.code));
        std::abort();
    }
    return 0;
}
