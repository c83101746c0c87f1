// The portable document builder: a full build of a 100-canvas document
// whose canvases have their programs cached (as after the first save), with
// style-class colours shared by every canvas, local images and canvases
// drawn as symbols by others. Goal: under 100 ms per build.

#include "support/BenchSupport.h"

#include "Quillbox/QBDocument.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "Quillbox/DLQuillboxBuilder.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/Bitmap.h"

#include <benchmark/benchmark.h>

namespace {

// Puts a 20 by 10 rectangle on the canvas. The shape joins the root group before its geometry and
// fill are set. The fill is taken as a library item, so the same helper serves the colours and the
// image.
std::shared_ptr<DLRectangle> addRect(const std::shared_ptr<DLCanvas>& canvas, double x, double y,
                                     const std::shared_ptr<DLLibraryItem>& fill)
{
    auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    canvas->rootGroup()->addGraphic(shape);
    shape->setAnchorX(x);
    shape->setAnchorY(y);
    shape->setWidth(20);
    shape->setHeight(10);
    shape->setFill(fill);
    return shape;
}

// Works in passes: the library items first, then all the canvases, then their graphics, and last
// the programs. The canvases must all exist before the graphics pass, which looks up other
// canvases by index.
std::shared_ptr<DLDocument> hundredCanvasDocument()
{
    auto document = benchsupport::newDocument();
    auto library = document->library();
    auto desk = document->desks().front();
    std::vector<std::shared_ptr<DLColor>> colors;
    for (int i = 0; i < 10; ++i) {
        auto color = DLColor::colorWithName(QStringLiteral("Brand %1").arg(i),
                                            platform::Color::colorWithSRGBRed(i / 10.0, 0.5, 0.5));
        library->addLibraryItem(color);
        color->setUsage(DLLibraryItem::UsageStyleClass);
        colors.push_back(color);
    }
    platform::Bitmap bitmap(16, 16, true);
    bitmap.fill(0xff336699u);
    auto image = DLImage::imageWithName(QStringLiteral("Icon"));
    image->setImageResources({DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, 1), 1)});
    library->addLibraryItem(image);

    // The document's own first canvas counts towards the hundred, so the loop adds 99.
    std::vector<std::shared_ptr<DLCanvas>> canvases = {document->allCanvases().front()};
    while (canvases.size() < 100) {
        auto canvas = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(canvas);
        // The name is made before the canvas joins the list, hence the + 1: the first one added is
        // "Canvas 2".
        canvas->setName(QStringLiteral("Canvas %1").arg(canvases.size() + 1));
        canvases.push_back(canvas);
    }
    for (size_t i = 0; i < canvases.size(); ++i) {
        const auto& canvas = canvases[i];
        // Eight neighbouring colours of the ten, wrapping round: canvas 7 takes 7, 8, 9, 0, 1, 2,
        // 3 and 4. Over 100 canvases each colour is used 80 times.
        for (int k = 0; k < 8; ++k)
            addRect(canvas, 5 + 22 * k, 5, colors[(i + k) % colors.size()]);
        addRect(canvas, 5, 40, image);
        // Every canvas past the first ten draws one of the first ten.
        if (i >= 10) {
            auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
            canvas->rootGroup()->addGraphic(symbol);
            symbol->setWidth(60);
            symbol->setHeight(30);
            // Canvas 57 draws canvas 7. The first ten hold no symbols themselves, so the
            // references cannot form a cycle.
            symbol->setSymbolProviderID(canvases[i % 10]->symbolProviderID());
        }
    }
    document->undoManager().endAutomaticGrouping();
    // Called for its side effect, the result being dropped. It comes after the last edit, so the
    // programs are those of the finished canvases.
    for (const auto& canvas : canvases)
        canvas->symbolBytecode();
    return document;
}

// The document is made once, outside the timed loop, while each iteration takes a new builder.
void BM_QuillboxFullBuild100Canvases(benchmark::State& state)
{
    const auto document = hundredCanvasDocument();
    for (auto _ : state) {
        auto builder = DLQuillboxBuilder::builderForFullDocument();
        benchmark::DoNotOptimize(builder->quillboxFromObject(document));
    }
}
BENCHMARK(BM_QuillboxFullBuild100Canvases)->Unit(benchmark::kMillisecond);

} // namespace
