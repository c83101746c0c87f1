#pragma once
// Shared set-up of the SVG target's tests: a document whose first canvas has
// its origin at the top-left corner (the SVG target's own corner, so root
// coordinates are written as they are), shapes placed in canvas points (y
// up), library items, and the generated document's text.

#include "app/AppTestSupport.h"
#include "codegen/targets/DLCodeSVG.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/Bitmap.h"

#include <QRegularExpression>

// Texts as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class SVGDocumentTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        document->setOperatingSystem(DLDocument::TargetSVG);
        canvas = document->allCanvases().front();
        canvas->setIdentifier(QStringLiteral("canvas"));
        canvas->setIsFlipped(true);
        canvas->setWidth(100);
        canvas->setHeight(80);
        canvas->setOrigin({0, 80});
        library = document->library();
        step();
    }
    void step() { document->undoManager().endAutomaticGrouping(); }

    // A shape of class T with the frame (canvas points from the origin, y
    // up), no fill and no stroke.
    template <class T>
    std::shared_ptr<T> shape(const QString& identifier, const platform::Rect& frame,
                             const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto graphic = DLGraphic::graphicWithCanvas<T>(canvas);
        (parent ? parent : canvas->rootGroup())->addGraphic(graphic);
        // A shape without a transformation of its own hangs from its
        // anchor on a flipped canvas: the anchor is the top-left corner.
        const bool flipped = canvas->isFlipped();
        graphic->setAnchorX(frame.origin.x);
        graphic->setAnchorY(flipped ? frame.origin.y + frame.size.height : frame.origin.y);
        graphic->setX(0);
        graphic->setWidth(frame.size.width);
        graphic->setHeight(frame.size.height);
        graphic->setY(flipped ? -frame.size.height : 0);
        graphic->setFill(library->nullItem());
        graphic->setStrokeColor(library->nullItem());
        graphic->setIdentifier(identifier);
        step();
        return graphic;
    }
    std::shared_ptr<DLGroup> group(const QString& identifier, const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto made = DLGroup::groupWithCanvas(canvas);
        (parent ? parent : canvas->rootGroup())->addGraphic(made);
        made->setIdentifier(identifier);
        made->setAnchorX(0);
        made->setAnchorY(0);
        step();
        return made;
    }
    // The graphics (children of one group) grouped as the editor groups them.
    std::shared_ptr<DLGroup> grouped(const QString& identifier, const std::vector<std::shared_ptr<DLGraphic>>& graphics)
    {
        DLObjectSet<DLGraphic> set;
        for (const auto& graphic : graphics)
            set.insert(graphic);
        canvas->groupGraphics(set);
        auto made = graphics.front()->group();
        made->setIdentifier(identifier);
        step();
        return made;
    }
    std::shared_ptr<DLColor> color(const QString& name, double r, double g, double b, double a = 1)
    {
        auto item = DLColor::colorWithName(name, platform::Color::colorWithSRGBRed(r, g, b, a));
        library->addLibraryItem(item);
        step();
        return item;
    }
    std::shared_ptr<DLShadow> shadow(const QString& name, double dx, double dy, double blur)
    {
        auto item = DLShadow::shadowWithName(name, color(name + QStringLiteral("Color"), 0, 0, 0, 1), dx, dy, blur, 0.5);
        library->addLibraryItem(item);
        step();
        return item;
    }
    std::shared_ptr<DLGradient> gradient(const QString& name, const std::shared_ptr<DLColor>& from,
                                         const std::shared_ptr<DLColor>& to)
    {
        auto item = DLGradient::gradientWithName(name, {from, to}, {0, 1});
        library->addLibraryItem(item);
        step();
        return item;
    }
    // An image of side × side points with bitmaps at the given scales, a
    // checker of four colours so that where a tile starts shows.
    std::shared_ptr<DLImage> image(const QString& name, int side, std::initializer_list<int> scales = {1})
    {
        DLImage::Resources resources;
        for (int scale : scales) {
            const int pixels = side * scale;
            platform::Bitmap bitmap(pixels, pixels, true);
            for (int y = 0; y < pixels; ++y)
                for (int x = 0; x < pixels; ++x) {
                    const bool left = x < pixels / 2, top = y < pixels / 2;
                    bitmap.setPixelRGBA8(x, y, {uint8_t(left ? 255 : 0), uint8_t(top ? 255 : 0), 128, 255});
                }
            resources.push_back(
                DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale));
        }
        auto item = DLImage::imageWithName(name);
        item->setImageResources(resources);
        library->addLibraryItem(item);
        step();
        return item;
    }

    std::shared_ptr<DLCodeSVG> generated()
    {
        auto code = DLCodeSVG::codeForCanvas(canvas, {}, library);
        code->generate();
        return code;
    }
    QString svg() { return svgOf(*generated()); }
    static QString svgOf(const DLCode& code)
    {
        return code.resources().value(platform::Value(code.mainResource())).toString();
    }
    // The lines of the document that hold the text, trimmed.
    static QStringList linesWith(const QString& text, const QString& part)
    {
        QStringList found;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.contains(part))
                found << line.trimmed();
        return found;
    }
    static QString lineWith(const QString& text, const QString& part)
    {
        const QStringList found = linesWith(text, part);
        return found.size() == 1 ? found.front() : QStringLiteral("%1 lines with %2").arg(found.size()).arg(part);
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};
