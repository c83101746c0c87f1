#pragma once
// A small editing document for the tests of the portable builder, portable
// drawing and canvas clones: canvases on the first desk, rectangles filled
// with library items, symbols of other canvases and library items made
// to order.

#include "app/AppTestSupport.h"

#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Bitmap.h"

class QBModelTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        desk = document->selectedDesk();
        canvas = document->allCanvases().front();
        canvas->setName(QStringLiteral("Host"));
        canvas->setIsFlipped(false);
        canvas->setOrigin({0, 0});
        library = document->library();
        step();
    }

    // Closes the open undo group.
    void step() { document->undoManager().endAutomaticGrouping(); }

    std::shared_ptr<DLCanvas> addCanvas(const QString& name, platform::Size size = {100, 100})
    {
        auto c = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(c);
        c->setName(name);
        c->setSize(size);
        c->setIsFlipped(false);
        c->setOrigin({0, 0});
        step();
        return c;
    }
    // A rectangle with the frame in the canvas's root group (y up), filled
    // with the item (none: no fill), no stroke.
    std::shared_ptr<DLRectangle> addRect(const std::shared_ptr<DLCanvas>& on, const platform::Rect& frame,
                                         const std::shared_ptr<DLLibraryItem>& fill = nullptr)
    {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(on);
        on->rootGroup()->addGraphic(shape);
        place(*shape, frame);
        shape->setFill(fill ? fill : std::static_pointer_cast<DLLibraryItem>(library->nullItem()));
        shape->setStrokeColor(library->nullItem());
        step();
        return shape;
    }
    std::shared_ptr<DLSymbol> addSymbol(const std::shared_ptr<DLCanvas>& on, const std::shared_ptr<DLCanvas>& provider,
                                        const platform::Rect& frame)
    {
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(on);
        on->rootGroup()->addGraphic(symbol);
        place(*symbol, frame);
        symbol->setSymbolProviderID(provider ? provider->symbolProviderID() : nullptr);
        step();
        return symbol;
    }
    std::shared_ptr<DLColor> addColor(const QString& name, const platform::Color& value,
                                      qint64 usage = DLLibraryItem::UsageLocal)
    {
        auto item = DLColor::colorWithName(name, value);
        library->addLibraryItem(item);
        item->setUsage(usage);
        step();
        return item;
    }
    // An image of side × side points with one bitmap per scale (each a
    // solid colour so the scales differ).
    std::shared_ptr<DLImage> addImage(const QString& name, int side, std::initializer_list<double> scales,
                                      qint64 usage = DLLibraryItem::UsageLocal)
    {
        DLImage::Resources resources;
        for (const double scale : scales) {
            platform::Bitmap bitmap(int(side * scale), int(side * scale), true);
            bitmap.fill(0xff0000ffu + quint32(scale * 40));
            resources.push_back(
                DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale));
        }
        auto item = DLImage::imageWithName(name);
        item->setImageResources(resources);
        library->addLibraryItem(item);
        item->setUsage(usage);
        step();
        return item;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};
