/*
 * Builds a random drawing document from a seed, together with a text log of what went into it. One
 * generator feeds the random choices, so a helper that takes one draw more or fewer changes what
 * the helpers after it produce. The builder fills the library first, since graphics pick their
 * colours, gradients, shadows and images from it, and then makes the canvases one after another;
 * the drawing helpers work on a shared current canvas. A canvas finished as a symbol is remembered
 * with its parameters, so that later canvases can draw it with values of their own. The seed lists
 * at the end name documents by number alone, so they keep their meaning only while the order of
 * draws stays as it is.
 */
#include "GeneratedDocuments.h"

#include "expressions/KXError.h"
#include "model/document/DLDesk.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"
#include "platform/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace generateddocuments {

// splitmix64: the same stream on every standard library and machine.
class Draw {
public:
    // Seed 0 is as good as any other: the state is moved on before the first output is mixed from
    // it.
    explicit Draw(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        // The state is a plain counter that grows by a fixed odd step and wraps around at 64 bits,
        // which unsigned arithmetic defines. The lines below only scramble a copy of it, so the
        // n-th output depends on nothing but the seed and n.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 … n - 1.
    int below(int n) { return n <= 1 ? 0 : int(next() % std::uint64_t(n)); }
    // lo … hi, both included.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The upper 53 bits scaled by 2^-53 give an exact double in [0, 1). With the strict comparison
    // a p of 0 never succeeds and a p of 1 always does. One draw is used whatever p is, while
    // below(1) and between(x, x) use none.
    bool chance(double p) { return double(next() >> 11) * 0x1.0p-53 < p; }
    // A number in [lo, hi) on a grid of quarters, so that written code and
    // our renderer meet on the same numbers.
    double real(double lo, double hi) { return lo + std::floor(double(next() >> 11) * 0x1.0p-53 * (hi - lo) * 4) / 4; }
    // The list must not be empty: below(0) gives 0, and element 0 would then be read from nothing.
    // The result refers into the list, so copy it if the list may grow while it is in use.
    template <class T>
    const T& pick(const std::vector<T>& list) { return list[size_t(below(int(list.size())))]; }

private:
    // The whole state of the generator; copying a Draw forks the stream, and both copies then give
    // the same numbers.
    std::uint64_t m_state;
};

// Names that are keywords (or reserved words, or names the generated code
// declares itself) in some target: C, Objective-C, Swift, C#, JavaScript,
// Java. Each is used in a letter case drawn from the seed.
const std::vector<QString>& keywordNames()
{
    // pick() reduces a draw by the length of the list, so adding or removing one entry changes
    // which names the existing seeds get.
    static const std::vector<QString> names = {
        QStringLiteral("Switch"),   QStringLiteral("class"),    QStringLiteral("Var"),      QStringLiteral("default"),
        QStringLiteral("import"),   QStringLiteral("function"), QStringLiteral("new"),      QStringLiteral("return"),
        QStringLiteral("in"),       QStringLiteral("self"),     QStringLiteral("id"),       QStringLiteral("int"),
        QStringLiteral("super"),    QStringLiteral("this"),     QStringLiteral("let"),      QStringLiteral("case"),
        QStringLiteral("float"),    QStringLiteral("package"),  QStringLiteral("delete"),   QStringLiteral("typeof"),
        QStringLiteral("void"),     QStringLiteral("static"),   QStringLiteral("public"),   QStringLiteral("nil"),
        QStringLiteral("null"),     QStringLiteral("true"),     QStringLiteral("struct"),   QStringLiteral("enum"),
        QStringLiteral("do"),       QStringLiteral("for"),      QStringLiteral("if"),       QStringLiteral("while"),
        QStringLiteral("try"),      QStringLiteral("catch"),    QStringLiteral("interface"), QStringLiteral("protocol"),
        QStringLiteral("operator"), QStringLiteral("is"),       QStringLiteral("as"),       QStringLiteral("object"),
        QStringLiteral("string"),   QStringLiteral("char"),     QStringLiteral("long"),     QStringLiteral("double"),
        QStringLiteral("final"),    QStringLiteral("abstract"), QStringLiteral("yield"),    QStringLiteral("await"),
        QStringLiteral("with"),     QStringLiteral("goto"),     QStringLiteral("const"),    QStringLiteral("extern"),
        QStringLiteral("union"),    QStringLiteral("sizeof"),   QStringLiteral("export"),   QStringLiteral("finally"),
        QStringLiteral("instanceof"), QStringLiteral("throws"), QStringLiteral("private"),  QStringLiteral("internal"),
        QStringLiteral("override"), QStringLiteral("event"),    QStringLiteral("base"),     QStringLiteral("decimal"),
        QStringLiteral("namespace"), QStringLiteral("using"),   QStringLiteral("foreach"),  QStringLiteral("guard"),
        QStringLiteral("defer"),    QStringLiteral("extension"), QStringLiteral("BOOL"),    QStringLiteral("YES"),
        QStringLiteral("NO"),       QStringLiteral("SEL"),      QStringLiteral("arguments"), QStringLiteral("undefined"),
        QStringLiteral("context"),  QStringLiteral("canvas"),   QStringLiteral("Math"),     QStringLiteral("Paint"),
        QStringLiteral("Path"),     QStringLiteral("Rect"),     QStringLiteral("Color"),    QStringLiteral("frame"),
    };
    return names;
}

const std::vector<QString>& plainNames()
{
    // Some of these can't serve as identifiers as they stand: "row item" and "back" differ in that
    // the first has a space, and "2nd box" begins with a digit as well. They make the step from a
    // name to an identifier do some work.
    static const std::vector<QString> names = {
        QStringLiteral("badge"), QStringLiteral("panel"), QStringLiteral("knob"),  QStringLiteral("track"),
        QStringLiteral("label"), QStringLiteral("icon"),  QStringLiteral("Hero"),  QStringLiteral("row item"),
        QStringLiteral("back"),  QStringLiteral("shine"), QStringLiteral("corner"), QStringLiteral("2nd box"),
    };
    return names;
}

const std::vector<QString>& words()
{
    // Text that is awkward to write into source code or to lay out: quotation marks, an
    // apostrophe, a percent sign, a letter outside ASCII, letter pairs that fonts join, and
    // entries with spaces of their own.
    static const std::vector<QString> list = {
        QStringLiteral("Hello"), QStringLiteral("world"), QStringLiteral("Settings"), QStringLiteral("OK"),
        QStringLiteral("a"),     QStringLiteral("justified text runs"), QStringLiteral("Wi-Fi"), QStringLiteral("42 %"),
        QStringLiteral("Über"),  QStringLiteral("office fish"),         QStringLiteral("\"quoted\""), QStringLiteral("it's"),
    };
    return list;
}

// What was drawn for one document, as the report and the coverage table
// name it.
class DocumentBuilder {
public:
    // The document has finished loading and its first undo group is closed before the library is
    // taken from it. The options are copied, so the caller's object need not outlive the call.
    DocumentBuilder(std::uint64_t seed, const GeneratorOptions& options) : r(seed), options(options)
    {
        out.seed = seed;
        out.document = DLDocument::document();
        out.document->finishLoading();
        step();
        out.library = out.document->library();
        library = out.library;
    }

    GeneratedDocument build()
    {
        // Comes before the canvases because they pick from the colour list without checking that
        // it has entries.
        makeLibrary();
        // A maxCanvases of 0 or less still gives one canvas, since the upper bound is raised to 1.
        const int count = r.between(1, std::max(1, options.maxCanvases));
        // Symbol providers come first, so that a later canvas can draw any
        // earlier one.
        for (int i = 0; i < count; ++i) {
            // The new document is expected to have a canvas already, which becomes the first. The
            // others are added to the first desk, with an x that grows by 1200 per index; the size
            // of 100 × 100 is a placeholder that makeCanvas replaces.
            auto canvas = i == 0 ? out.document->allCanvases().front()
                                 : out.document->desks().front()->addCanvasWithSize({100, 100}, {1200.0 * i, 0});
            // The last canvas is never a provider, as nothing after it could draw it; a document
            // of one canvas therefore has no symbols. The test on i comes first, so the last
            // canvas uses no draw here.
            const bool provider = i < count - 1 && r.chance(0.6);
            makeCanvas(canvas, i, provider);
            out.canvases.push_back(canvas);
            // Registered only after makeCanvas has finished. While a canvas is being filled it
            // isn't in the list, so it can't draw itself, and symbols refer only to earlier
            // canvases, which rules out cycles.
            if (provider)
                providers.push_back(canvas);
            step();
        }
        // A member isn't moved from on return by itself, hence the explicit move. It leaves the
        // builder's document empty, so build() can be called once per builder.
        return std::move(out);
    }

private:
    // Ends the undo manager's automatic group. It is called between the larger stages, so the
    // library and the canvases don't pile up in one open group.
    void step() { out.document->undoManager().endAutomaticGrouping(); }
    // The line is put in by the last arg() call on purpose: its text may hold a percent sign, as
    // in "inner radius 40 %", which a further arg() would search for place markers.
    void note(const QString& line) { out.draws << QStringLiteral("canvas %1: %2").arg(canvasIndex).arg(line); }

    // A name for a graphic, canvas or item: mostly plain, sometimes a
    // keyword of some target in some letter case.
    QString name(const QString& fallback)
    {
        // About 15 % of the names are keywords, 25.5 % come from the plain list (0.85 × 0.3) and
        // the remaining 59.5 % are the fallback. The plain and fallback paths take different
        // numbers of draws.
        if (!r.chance(0.15))
            return r.chance(0.3) ? r.pick(plainNames()) : fallback;
        QString word = r.pick(keywordNames());
        // Three of the four forms change the case: "instanceof" can become "INSTANCEOF" or
        // "Instanceof", and "BOOL" can become "bool". The last form keeps the word as listed.
        switch (r.below(4)) {
        case 0: word = word.toLower(); break;
        case 1: word = word.toUpper(); break;
        case 2: word = word.left(1).toUpper() + word.mid(1); break;
        default: break;
        }
        keywordsUsed << word;
        out.draws << QStringLiteral("name: keyword \"%1\"").arg(word);
        return word;
    }
    // A graphic's name as the editor gives it: free on its canvas (a
    // keyword passes when its identifier is free).
    QString graphicName(const QString& fallback)
    {
        const QString proposed = name(fallback);
        // Reads the current canvas, so makeCanvas must have set it before a graphic is named. The
        // result can differ from the proposal, which is why the log takes names back from the
        // graphics.
        return out.document->firstAvailableNameForProposedName(proposed, proposed, canvas.get());
    }

    platform::Color randomColor(bool translucent)
    {
        // Each component is a whole number of tenths from 0 to 1. A translucent colour gets an
        // opacity of 0.4 to 0.9 in three cases out of ten; with translucent false the chance isn't
        // drawn and the colour is opaque.
        return platform::Color::colorWithSRGBRed(r.below(11) / 10.0, r.below(11) / 10.0, r.below(11) / 10.0,
                                                 translucent && r.chance(0.3) ? 0.4 + r.below(6) / 10.0 : 1);
    }

    std::shared_ptr<DLImage> makeImage(const QString& imageName)
    {
        const int side = r.between(4, 16);
        const bool both = r.chance(0.6);
        const platform::Color a = randomColor(false), b = randomColor(false);
        DLImage::Resources resources;
        // The image gets a bitmap at scale 1 and, in six cases out of ten, a second one at scale 2
        // with twice the pixels per side. A side of 5 gives 5 × 5 and 10 × 10 pixels for the same
        // picture.
        for (int scale : both ? std::vector<int>{1, 2} : std::vector<int>{1}) {
            const int pixels = side * scale;
            platform::Bitmap bitmap(pixels, pixels, true);
            for (int y = 0; y < pixels; ++y)
                for (int x = 0; x < pixels; ++x) {
                    // Four quarters, so a tile's phase and turn show.
                    const bool left = x < pixels / 2, top = y < pixels / 2;
                    // Opposite quarters share a colour, but the pixel below takes its red from
                    // another component on the right than on the left, and its green is fixed at
                    // 40 in the lower half. So even the two quarters of colour a can be told
                    // apart. With an odd side such as 5 the left and upper parts are the smaller
                    // ones, 2 pixels against 3.
                    const platform::Color& c = left == top ? a : b;
                    bitmap.setPixelRGBA8(x, y,
                                         {uint8_t(left ? 255 * c.redComponent() : 255 * c.greenComponent()),
                                          uint8_t(top ? 255 * c.blueComponent() : 40), uint8_t(128), 255});
                }
            resources.push_back(DLImageResource::imageWithImage(platform::Image::imageWithBitmap(bitmap, scale), scale));
        }
        auto image = library->addImageWithName(imageName);
        // The resources are handed over in one go once both scales are ready, after the item has
        // been added to the library.
        image->setImageResources(resources);
        return image;
    }

    // The library every canvas draws from: colours (some derived),
    // gradients, shadows, images.
    void makeLibrary()
    {
        // At least two colours, and the list only grows from here, so picking from it needs no
        // check anywhere below. Gradients, shadows and images may stay empty, and their users test
        // for that first.
        const int colorCount = r.between(2, 5);
        for (int i = 0; i < colorCount; ++i)
            colors.push_back(library->addColorWithName(name(QStringLiteral("color")), randomColor(true)));
        if (r.chance(0.5)) {
            // A colour derived from another by one of its operations.
            auto derived = library->addColorWithName(name(QStringLiteral("derived")), platform::Color::colorWithWhite(0));
            // The operation is drawn before the parent is picked; swapping the two would change
            // the result for a given seed.
            const int operation = r.below(7);
            // The parent is picked while the derived colour is still outside the list, so it can't
            // become its own parent. The black it was created with is just a starting value.
            derived->setParentColor(r.pick(colors));
            derived->setOperation(operation);
            derived->setOperationAmount(r.between(1, 9) / 10.0);
            colors.push_back(derived);
            out.draws << QStringLiteral("library: colour derived by operation %1").arg(operation);
        }
        const int gradientCount = r.between(0, 2);
        for (int i = 0; i < gradientCount; ++i) {
            if (r.chance(0.3)) {
                // The three picks are independent, so the same colour may stand at two or three
                // stops. The positions are 0, a tenth from 0.1 to 0.9, and 1, which keeps them in
                // rising order.
                std::vector<std::shared_ptr<DLLibraryItem>> stops = {r.pick(colors), r.pick(colors), r.pick(colors)};
                gradients.push_back(library->addGradientWithName(name(QStringLiteral("gradient")), stops,
                                                                 {0, r.between(1, 9) / 10.0, 1}));
                out.draws << QStringLiteral("library: gradient of three stops");
            } else {
                gradients.push_back(library->addGradientWithName(name(QStringLiteral("gradient")), r.pick(colors),
                                                                 r.pick(colors)));
            }
        }
        // Zero, one or two shadows; style() relies on nothing more than that and asks for the size
        // before it uses two of them.
        const int shadowCount = r.between(0, 2);
        for (int i = 0; i < shadowCount; ++i)
            shadows.push_back(library->addShadowWithName(name(QStringLiteral("shadow")), r.pick(colors),
                                                         r.between(-4, 4), r.between(-4, 4), r.between(0, 6),
                                                         r.between(3, 10) / 10.0));
        if (r.chance(0.4))
            images.push_back(makeImage(name(QStringLiteral("image"))));
        step();
    }

    // ---- placement: positions read as a picture (x right, y down from
    // the top left corner), turned into the canvas's own coordinates.
    platform::Rect onCanvas(double x, double yDown, double width, double height) const
    {
        // The origin is measured from the bottom left corner with y upwards, whether or not the
        // canvas is flipped. On a canvas 100 high with its origin at the bottom left, a rectangle
        // 20 high lying 10 below the top edge gets y = 100 - 0 - 10 - 20 = 70; with the origin at
        // the top left (y = 100) it gets -30.
        const platform::Point origin = canvas->origin();
        return {x - origin.x, canvas->height() - origin.y - yDown - height, width, height};
    }

    // On a flipped canvas a graphic hangs from its anchor, its top left
    // corner; elsewhere the anchor is the bottom left corner.
    void setRect(DLRectangularGraphic& graphic, const platform::Rect& rect) const
    {
        // Anchor and offset add up to the same place in both cases. For a rectangle with y 70 and
        // height 20, the plain canvas gets anchor 70 and offset 0, the flipped one anchor 90 and
        // offset -20. Changing the anchor without the offset would shift the graphic by its
        // height.
        const bool flipped = canvas->isFlipped();
        graphic.setAnchorX(rect.origin.x);
        graphic.setAnchorY(flipped ? rect.origin.y + rect.size.height : rect.origin.y);
        graphic.setX(0);
        graphic.setWidth(rect.size.width);
        graphic.setHeight(rect.size.height);
        graphic.setY(flipped ? -rect.size.height : 0);
    }

    // Takes a picture rectangle as the two helpers below return it. They work with y downwards, so
    // their results must pass through here before they reach setRect().
    platform::Rect onCanvas(const platform::Rect& picture) const
    {
        return onCanvas(picture.origin.x, picture.origin.y, picture.size.width, picture.size.height);
    }

    // A picture rectangle inside the one given (or a little over its
    // edges), on whole points.
    platform::Rect pictureRect(const platform::Rect& within)
    {
        const double w = within.size.width, h = within.size.height;
        // On the grid of quarters real(0.15, 0.7) has just three results, 0.15, 0.4 and 0.65, so a
        // side is about one of these shares of the space. The lower bound of 1 keeps graphics on
        // tiny canvases from vanishing.
        const double width = std::max(1.0, std::round(r.real(0.15, 0.7) * w));
        const double height = std::max(1.0, std::round(r.real(0.15, 0.7) * h));
        // Counting only 80 % of the size lets a graphic stick out. In a space 100 wide with a
        // width of 40 the range is 100 - 32 = 68; the share 0.95 moves it by 65, so it ends at
        // 105, and the share -0.05 moves it to -3.
        return {within.origin.x + std::round(r.real(-0.05, 1.0) * std::max(0.0, w - width * 0.8)),
                within.origin.y + std::round(r.real(-0.05, 1.0) * std::max(0.0, h - height * 0.8)), width, height};
    }
    // Strictly inside, for what a frame governs.
    platform::Rect innerRect(const platform::Rect& within)
    {
        const double w = within.size.width, h = within.size.height;
        // The shares here are 0.2, 0.45 and 0.7, rounded down so that the size can't exceed a
        // space of at least 1. A space 50 wide with 0.45 gives 22.
        const double width = std::max(1.0, std::floor(r.real(0.2, 0.8) * w));
        const double height = std::max(1.0, std::floor(r.real(0.2, 0.8) * h));
        // Rounded down from 0, 0.25, 0.5 or 0.75 of the room left over, so the far edge stays
        // within the space. With a space of 50 and a width of 22 the largest offset is 21, and the
        // rectangle ends at 43.
        return {within.origin.x + std::floor(r.real(0, 1) * (w - width)),
                within.origin.y + std::floor(r.real(0, 1) * (h - height)), width, height};
    }

    // ---- canvases
    void makeCanvas(const std::shared_ptr<DLCanvas>& made, int index, bool provider)
    {
        // From here on the naming, placing and drawing helpers mean this canvas without being told
        // so. It must be set before the first of them is called, as must the index that note()
        // prints.
        canvas = made;
        canvasIndex = index + 1;
        const QString proposed = name(QStringLiteral("Canvas %1").arg(canvasIndex));
        // No canvas is passed, unlike in graphicName(): the name belongs to a canvas itself and
        // not to a graphic on one.
        canvas->setName(out.document->firstAvailableNameForProposedName(proposed, proposed, nullptr));
        double width, height;
        // Three cases of fourteen are extreme sizes: a single point, a small upright canvas and a
        // strip 3 high. The others run from 12 to the largest side allowed; a limit below 12 gives
        // 12, because between() returns its lower bound when the range is empty.
        switch (r.below(14)) {
        case 0: width = 1, height = 1; break;
        case 1: width = 17, height = 33; break;
        case 2: width = 1000, height = 3; break;
        default:
            width = r.between(12, int(options.maxCanvasSide));
            height = r.between(12, int(options.maxCanvasSide));
        }
        canvas->setWidth(width);
        canvas->setHeight(height);
        const bool flipped = r.chance(0.5);
        canvas->setIsFlipped(flipped);
        // The origin at each corner, in the middle, or anywhere inside,
        // counted from the top left corner downwards.
        static const char* const placements[] = {"top left", "bottom left", "top right", "bottom right", "centre",
                                                  "inside"};
        // The number indexes the names above and selects the case below, so the two must keep the
        // same order.
        const int placement = r.below(6);
        platform::Point fromTopLeft;
        switch (placement) {
        case 0: fromTopLeft = {0, 0}; break;
        case 1: fromTopLeft = {0, height}; break;
        case 2: fromTopLeft = {width, 0}; break;
        case 3: fromTopLeft = {width, height}; break;
        // Rounded to whole points, with halves going up: a canvas of 17 × 33 has its centre at 9,
        // 17 from the top left.
        case 4: fromTopLeft = {std::round(width / 2), std::round(height / 2)}; break;
        default: fromTopLeft = {double(r.between(0, int(width))), double(r.between(0, int(height)))};
        }
        // Turns the distance from the top into one from the bottom. On a canvas 33 high, 17 from
        // the top becomes an origin of y = 16, and the top left corner becomes y = 33.
        canvas->setOrigin({fromTopLeft.x, height - fromTopLeft.y});
        step();
        note(QStringLiteral("%1 × %2, y %3, origin %4").arg(width).arg(height)
                 .arg(flipped ? QStringLiteral("down (flipped)") : QStringLiteral("up"))
                 .arg(QLatin1String(placements[placement])));
        const platform::Rect whole(0, 0, width, height);
        // Marked before its content is made. The symbol frame is added before the background and
        // the other graphics, and covers the canvas exactly.
        if (provider) {
            canvas->setIsAvailableAsSymbol(true);
            note(QStringLiteral("available as a symbol"));
            if (r.chance(0.7)) {
                // The symbol frame: a frame over the whole canvas, which a
                // symbol resizes to its own size.
                addFrame(canvas->rootGroup(), whole, 0, true);
            }
        }
        // Mostly an opaque background over the whole canvas, as designs
        // have: a blend mode over nothing is the backdrop's colour in one
        // picture and the graphic's in another, so blend modes come only
        // with a background.
        opaqueBackdrop = r.chance(0.8);
        // Added ahead of the random graphics and without a transform, so it covers the canvas to
        // its edges. style() isn't called for it, since that could make it translucent or hidden
        // and break what opaqueBackdrop promises.
        if (opaqueBackdrop) {
            auto back = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
            back->setName(graphicName(QStringLiteral("background")));
            canvas->rootGroup()->addGraphic(back);
            setRect(*back, onCanvas(whole));
            // A fresh colour drawn with translucent off. It isn't put into the list of colours, so
            // other graphics don't pick it.
            back->setFill(library->addColorWithName(name(QStringLiteral("background")), randomColor(false)));
            back->setStrokeColor(library->nullItem());
            note(QStringLiteral("opaque background"));
        }
        const int count = r.between(1, std::max(1, options.maxGraphicsPerCanvas));
        for (int i = 0; i < count; ++i)
            addGraphic(canvas->rootGroup(), 0, whole);
        // Parameters come last and add graphics of their own on top of the count drawn above. They
        // must be in place before build() offers the canvas to later ones.
        if (provider)
            addParameters(whole);
        step();
    }

    // ---- graphics
    void addGraphic(const std::shared_ptr<DLGroup>& parent, int depth, const platform::Rect& within)
    {
        // Groups, frames and symbols are numbers 7 to 11, which are out of reach from depth 2 on.
        // A group passes on its depth plus one, so a group can hold a group, but that inner one
        // holds only simple shapes and paths. This bound ends the recursion.
        const int kind = r.below(depth < 2 ? 12 : 7);
        switch (kind) {
        case 0:
        case 1: addShape<DLRectangle>(parent, QStringLiteral("rectangle"), within); break;
        case 2: addShape<DLRoundedRectangle>(parent, QStringLiteral("rounded rectangle"), within); break;
        case 3: addShape<DLOval>(parent, QStringLiteral("oval"), within); break;
        case 4: addShape<DLPolygon>(parent, QStringLiteral("polygon"), within); break;
        case 5: addShape<DLStar>(parent, QStringLiteral("star"), within); break;
        case 6: addBezier(parent, within); break;
        case 7:
        case 8: addGroup(parent, depth, within); break;
        case 9: addFrame(parent, pictureRect(within), depth, false); break;
        // Numbers 10 and 11. The first canvas has no provider to draw, so a rectangle takes the
        // place of the symbol there.
        default:
            if (!providers.empty())
                addSymbol(parent, within);
            else
                addShape<DLRectangle>(parent, QStringLiteral("rectangle"), within);
        }
    }

    template <class Shape>
    std::shared_ptr<Shape> addShape(const std::shared_ptr<DLGroup>& parent, const QString& kind,
                                    const platform::Rect& within, QStringList* described = nullptr)
    {
        auto shape = DLGraphic::graphicWithCanvas<Shape>(canvas);
        shape->setName(graphicName(kind));
        parent->addGraphic(shape);
        // The placing here may reach over the edges of the space; addFrame() replaces it
        // afterwards for members of a frame.
        setRect(*shape, onCanvas(pictureRect(within)));
        QStringList what{QStringLiteral("%1 \"%2\"").arg(kind, shape->name())};
        // The compile-time tests on the shape's type let the calls inside name methods that the
        // other shapes don't have. A plain if would need them on each shape.
        if constexpr (std::is_same_v<Shape, DLRoundedRectangle>) {
            shape->setCornerRadius(r.between(0, 20));
            // Values for the log are read back from the shape instead of repeating the drawn
            // number, so the log shows what the model holds. The same is done for most properties
            // below.
            what << QStringLiteral("radius %1").arg(shape->cornerRadius());
            // In the other seven cases of ten the corner flags aren't touched and keep the shape's
            // defaults. When they are drawn, none to all four corners may be rounded.
            if (r.chance(0.3)) {
                shape->setIsTopLeftCornerRounded(r.chance(0.5));
                shape->setIsTopRightCornerRounded(r.chance(0.5));
                shape->setIsBottomLeftCornerRounded(r.chance(0.5));
                shape->setIsBottomRightCornerRounded(r.chance(0.5));
                what << QStringLiteral("some corners rounded");
            }
        }
        if constexpr (std::is_same_v<Shape, DLOval>) {
            if (r.chance(0.4)) {
                // Both angles are drawn independently in steps of 10 from 0 to 350. The end may
                // lie before the start or be equal to it, which the log shows as it is.
                shape->setStartAngle(r.between(0, 35) * 10);
                shape->setEndAngle(r.between(0, 35) * 10);
                shape->setIsClosed(r.chance(0.5));
                what << QStringLiteral("arc %1 to %2, %3")
                            .arg(shape->startAngle())
                            .arg(shape->endAngle())
                            .arg(shape->isClosed() ? QStringLiteral("closed") : QStringLiteral("open"));
            }
        }
        if constexpr (std::is_same_v<Shape, DLPolygon> || std::is_same_v<Shape, DLStar>) {
            shape->setNumberOfSides(r.between(3, 9));
            what << QStringLiteral("%1 sides").arg(shape->numberOfSides());
            if constexpr (std::is_same_v<Shape, DLStar>)
                if (r.chance(0.5)) {
                    // From 20 to 90 in steps of 10. Without this call a star keeps its default
                    // inner radius, and the log doesn't mention one.
                    shape->setInnerRadiusPercentage(r.between(2, 9) * 10);
                    what << QStringLiteral("inner radius %1 %").arg(shape->innerRadiusPercentage());
                }
        }
        style(*shape, what);
        // An ordinary test suffices here, as addText() accepts each of these shapes. The type is
        // tested first, so shapes other than plain rectangles use no draw.
        if (std::is_same_v<Shape, DLRectangle> && r.chance(0.3))
            addText(*shape, what);
        transform(*shape, what);
        // With a list given, the description goes there, replacing its content, and nothing is
        // logged: the caller adds to it and logs it in one line. Without one the line is logged at
        // once.
        if (described)
            *described = what;
        else
            note(what.join(QStringLiteral(", ")));
        return shape;
    }

    // A Bézier graphic of one to three contours: open, closed, or closed
    // and crossing itself, with straight and curved segments.
    void addBezier(const std::shared_ptr<DLGroup>& parent, const platform::Rect& within)
    {
        platform::BezierPath path;
        QStringList what{QStringLiteral("Bézier")};
        const int contours = r.between(1, 3);
        // The box is turned into canvas coordinates once, so the points taken from it are final.
        // That is why a path gets no setRect() of its own.
        const platform::Rect box = onCanvas(pictureRect(within));
        const auto point = [&]() {
            return platform::Point{box.origin.x + r.real(0, 1) * box.size.width,
                                   box.origin.y + r.real(0, 1) * box.size.height};
        };
        for (int c = 0; c < contours; ++c) {
            const int form = r.below(3);
            // The first segment is a diagonal of the box, and the curve joins the other two
            // corners. Its control points lie in the box, so the curve stays there too and has to
            // cross the diagonal wherever they fall.
            if (form == 2) {
                // A bow tie: its two halves cross.
                const platform::Rect b = box;
                path.moveToPoint({b.minX(), b.minY()});
                path.lineToPoint({b.maxX(), b.maxY()});
                path.lineToPoint({b.maxX(), b.minY()});
                path.curveToPoint({b.minX(), b.maxY()}, point(), point());
                path.closePath();
                what << QStringLiteral("self-crossing contour");
                continue;
            }
            // Begins a new contour, so the contours before it, closed or open, keep their own
            // shape within the same path.
            path.moveToPoint(point());
            const int segments = r.between(1, 4);
            for (int s = 0; s < segments; ++s) {
                if (r.chance(0.5))
                    path.curveToPoint(point(), point(), point());
                else
                    path.lineToPoint(point());
            }
            if (form == 1) {
                path.closePath();
                what << QStringLiteral("closed contour");
            } else {
                what << QStringLiteral("open contour");
            }
        }
        // If no graphic comes back, nothing is added or logged, but the draws for the path have
        // been used all the same.
        auto bezier = DLBezier::bezierWithBezierPath(path, canvas);
        if (!bezier)
            return;
        bezier->setName(graphicName(QStringLiteral("path")));
        // Replaces the bare first entry, because the name is settled only now, after the contours
        // have been described.
        what[0] = QStringLiteral("Bézier \"%1\"").arg(bezier->name());
        parent->addGraphic(bezier);
        style(*bezier, what);
        note(what.join(QStringLiteral(", ")));
    }

    void addGroup(const std::shared_ptr<DLGroup>& parent, int depth, const platform::Rect& within)
    {
        auto group = DLGroup::groupWithCanvas(canvas);
        group->setName(graphicName(QStringLiteral("group")));
        parent->addGraphic(group);
        QStringList what{QStringLiteral("group \"%1\", depth %2").arg(group->name()).arg(depth + 1)};
        // Logged before the members are made. Their lines then stand between "begins" and "ends",
        // which shows the nesting in a flat list.
        note(what.join(QStringLiteral(", ")) + QStringLiteral(" begins"));
        const int count = r.between(1, 3);
        // The members get the group's own space unchanged, so their places refer to the same
        // picture as the group's and the group needs no rectangle of its own.
        for (int i = 0; i < count; ++i)
            addGraphic(group, depth + 1, within);
        // Starts the closing line afresh with the same name and depth. What follows in it are the
        // properties set on the group as a whole, after its members.
        what = QStringList{QStringLiteral("group \"%1\", depth %2").arg(group->name()).arg(depth + 1)};
        if (r.chance(0.4)) {
            group->setAlpha(r.between(2, 9) / 10.0);
            what << QStringLiteral("opacity %1").arg(group->alpha());
        }
        // The background is tested first, both to keep blend modes off canvases without one and to
        // spare the draw there.
        if (opaqueBackdrop && r.chance(0.3)) {
            group->setBlendMode(blendMode());
            what << QStringLiteral("blend mode %1").arg(group->blendMode());
        }
        if (!shadows.empty() && r.chance(0.2)) {
            group->setShadow(r.pick(shadows));
            what << QStringLiteral("shadow");
        }
        if (r.chance(0.25)) {
            // A mask: the group's content clipped by a shape of its own.
            auto mask = DLGraphic::graphicWithCanvas<DLOval>(canvas);
            mask->setName(graphicName(QStringLiteral("mask")));
            group->addGraphic(mask);
            setRect(*mask, onCanvas(pictureRect(within)));
            mask->setFill(library->nullItem());
            mask->setStrokeColor(library->nullItem());
            group->setClip(mask);
            what << QStringLiteral("masked by an oval");
        }
        if (r.chance(0.15)) {
            // From -90 to 90 degrees in steps of 15; 0 is possible and is logged as well.
            group->setRotation(r.between(-6, 6) * 15);
            what << QStringLiteral("rotation %1").arg(group->rotation());
        }
        hide(*group, what);
        note(what.join(QStringLiteral(", ")) + QStringLiteral(" ends"));
    }

    // ---- frames: a resizing frame over some graphics, each with springs
    // drawn from the seed; rotated members follow by their anchor only
    // (compatibility 1), members placed by a bound point not at all
    // (compatibility 0). A frame may hold a frame of its own.
    void addFrame(const std::shared_ptr<DLGroup>& parent, const platform::Rect& picture, int depth, bool symbolFrame)
    {
        // Made directly and not by a factory, so the canvas has to be set by hand before the frame
        // is named and added.
        auto frame = std::make_shared<DLFrame>();
        frame->setCanvas(canvas);
        frame->setName(graphicName(symbolFrame ? QStringLiteral("symbol frame") : QStringLiteral("frame")));
        parent->addGraphic(frame);
        // A nested frame arrives with an inner rectangle of the outer one, a symbol frame with the
        // whole canvas, other frames with a picture rectangle.
        setRect(*frame, onCanvas(picture));
        QStringList what{symbolFrame ? QStringLiteral("symbol frame") : QStringLiteral("frame, depth %1").arg(depth + 1)};
        what[0] += QStringLiteral(" \"%1\"").arg(frame->name());
        if (r.chance(0.3)) {
            frame->setIsStrict(true);
            what << QStringLiteral("strict");
        }
        note(what.join(QStringLiteral(", ")));
        if (symbolFrame)
            return;  // the canvas's graphics are its content
        const int count = r.between(1, 3);
        for (int i = 0; i < count; ++i) {
            // Only the first member of an outermost frame can be a frame, and it counts as one of
            // the one to three members. As it is called with depth + 1, it can't hold a further
            // one.
            if (depth == 0 && i == 0 && r.chance(0.4)) {
                addFrame(parent, innerRect(picture), depth + 1, false);
                continue;
            }
            // Members are added to the frame's parent, beside the frame and not inside it. What
            // ties them to it in this code is that they lie within its rectangle.
            QStringList described;
            std::shared_ptr<DLPathGraphic> member;
            switch (r.below(4)) {
            case 0: member = addShape<DLRoundedRectangle>(parent, QStringLiteral("rounded rectangle"), picture, &described); break;
            case 1: member = addShape<DLOval>(parent, QStringLiteral("oval"), picture, &described); break;
            default: member = addShape<DLRectangle>(parent, QStringLiteral("rectangle"), picture, &described);
            }
            // Replaces the place that addShape() chose, which could reach over the frame's edge. A
            // rotation or scale set there stays.
            setRect(*member, onCanvas(innerRect(picture)));
            member->setFlexibleMinX(r.chance(0.5));
            member->setFlexibleMaxX(r.chance(0.5));
            member->setFlexibleWidth(r.chance(0.5));
            member->setFlexibleMinY(r.chance(0.5));
            member->setFlexibleMaxY(r.chance(0.5));
            member->setFlexibleHeight(r.chance(0.5));
            // Each group of three reads near margin, size, far margin, first across and then
            // upwards. "010 110" means that only the width gives way across, and the lower margin
            // and the height upwards.
            described << QStringLiteral("in frame, springs %1%2%3 %4%5%6, compatibility %7")
                             .arg(member->flexibleMinX()).arg(member->flexibleWidth()).arg(member->flexibleMaxX())
                             .arg(member->flexibleMinY()).arg(member->flexibleHeight()).arg(member->flexibleMaxY())
                             .arg(member->frameCompatibility());
            note(described.join(QStringLiteral(", ")));
        }
    }

    // ---- symbols: another canvas drawn at a size of its own, with values
    // of its own for some of its parameters.
    void addSymbol(const std::shared_ptr<DLGroup>& parent, const platform::Rect& within)
    {
        // Callers check that there is a provider. The pointer is copied, so the provider stays
        // alive for as long as it is used here.
        const auto provider = r.pick(providers);
        auto symbol = std::make_shared<DLSymbol>();
        symbol->setCanvas(canvas);
        symbol->setName(graphicName(QStringLiteral("symbol")));
        symbol->setSymbolProviderID(provider->symbolProviderID());
        parent->addGraphic(symbol);
        platform::Rect picture = pictureRect(within);
        // Only the size is replaced; the origin stays as drawn for another size, so a large
        // provider may run well over the edges of this canvas.
        if (r.chance(0.3))
            picture.size = provider->size();  // at the provider's own size
        setRect(*symbol, onCanvas(picture));
        QStringList what{QStringLiteral("symbol \"%1\" of \"%2\", %3 × %4")
                             .arg(symbol->name(), provider->name())
                             .arg(picture.size.width)
                             .arg(picture.size.height)};
        // Filled by addParameters() before the canvas became a provider, so the list has entries
        // by now. The loop runs in the order in which the parameters were made.
        for (const Parameter& parameter : parametersOf[provider.get()]) {
            // Parameters passed over here get no value from this symbol and stay at what the
            // provider's own canvas gives them.
            if (!r.chance(0.7))
                continue;
            const QString id = parameter.item->identifier();
            // Values are stored under a key built from the item's identifier: its base name for a
            // single value, or one key per component. A rectangle takes four calls, with x, y,
            // width and height.
            const auto set = [&](const platform::Value& value, const QString& component = QString()) {
                symbol->setValueForUndefinedKey(value, component.isEmpty() ? DLSymbolParameter::baseName(id)
                                                                           : DLSymbolParameter::componentName(id, component));
            };
            // The names must match the list of kinds in addParameters(), and the ranges follow
            // those used there. Function parameters have no case and are left alone. Gradient,
            // shadow and image values come from the library's shared lists, so those kinds are
            // passed over too when the list is empty, even though the parameter itself has such an
            // item.
            const QString& kind = parameter.kind;
            if (kind == QLatin1String("number"))
                set(platform::Value(double(r.between(0, 20))));
            else if (kind == QLatin1String("percent"))
                set(platform::Value(double(r.between(0, 100))));
            else if (kind == QLatin1String("fraction"))
                set(platform::Value(r.between(0, 10) / 10.0));
            else if (kind == QLatin1String("angle"))
                set(platform::Value(double(r.between(0, 24) * 15)));
            else if (kind == QLatin1String("text"))
                set(platform::Value(r.pick(words())));
            else if (kind == QLatin1String("condition"))
                set(platform::Value(r.chance(0.5)));
            else if (kind == QLatin1String("point") || kind == QLatin1String("rectangle")) {
                // Placed inside the provider's picture and given in the provider's coordinates,
                // because that is where the value is used. onCanvas() would measure it by the
                // canvas being drawn now. A point uses just the origin.
                const platform::Rect rect = onProvider(*provider, pictureRect(platform::Rect({0, 0}, provider->size())));
                set(platform::Value(rect.origin.x), QStringLiteral("x"));
                set(platform::Value(rect.origin.y), QStringLiteral("y"));
                if (kind == QLatin1String("rectangle")) {
                    set(platform::Value(rect.size.width), QStringLiteral("width"));
                    set(platform::Value(rect.size.height), QStringLiteral("height"));
                }
            } else if (kind == QLatin1String("size")) {
                set(platform::Value(double(r.between(1, int(provider->width())))), QStringLiteral("width"));
                set(platform::Value(double(r.between(1, int(provider->height())))), QStringLiteral("height"));
            } else if (kind == QLatin1String("colour") || kind == QLatin1String("expression"))
                set(platform::Value(std::shared_ptr<DLLibraryItem>(r.pick(colors))));
            else if (kind == QLatin1String("gradient") && !gradients.empty())
                set(platform::Value(std::shared_ptr<DLLibraryItem>(r.pick(gradients))));
            else if (kind == QLatin1String("shadow") && !shadows.empty())
                set(platform::Value(std::shared_ptr<DLLibraryItem>(r.pick(shadows))));
            else if (kind == QLatin1String("image") && !images.empty())
                set(platform::Value(std::shared_ptr<DLLibraryItem>(r.pick(images))));
            else
                continue;
            what << QStringLiteral("%1 parameter set").arg(kind);
        }
        if (r.chance(0.15)) {
            symbol->setAlpha(r.between(3, 9) / 10.0);
            what << QStringLiteral("opacity %1").arg(symbol->alpha());
        }
        // Opacity, transform and hiding are applied to the symbol as a whole; it gets no style(),
        // since fill and stroke belong to the provider's graphics.
        transform(*symbol, what);
        hide(*symbol, what);
        note(what.join(QStringLiteral(", ")));
    }

    // A picture rectangle on another canvas, in its own coordinates.
    static platform::Rect onProvider(const DLCanvas& provider, const platform::Rect& picture)
    {
        // The same arithmetic as onCanvas(), but static and with the canvas passed in, so that it
        // can't pick up the current one by mistake.
        const platform::Point origin = provider.origin();
        return {picture.origin.x - origin.x, provider.height() - origin.y - picture.origin.y - picture.size.height,
                picture.size.width, picture.size.height};
    }

    // ---- parameters of a symbol canvas: variables of every kind and
    // library items passed in, each drawn by a graphic of its own.
    void addParameters(const platform::Rect& whole)
    {
        static const std::vector<QString> kinds = {
            QStringLiteral("number"),   QStringLiteral("percent"),  QStringLiteral("fraction"),  QStringLiteral("angle"),
            QStringLiteral("text"),     QStringLiteral("condition"), QStringLiteral("point"),    QStringLiteral("size"),
            QStringLiteral("rectangle"), QStringLiteral("expression"), QStringLiteral("function"), QStringLiteral("colour"),
            QStringLiteral("gradient"), QStringLiteral("shadow"),   QStringLiteral("image"),
        };
        const int count = r.between(1, 4);
        // A reference to an entry of a map stays valid when other entries are added, so it can be
        // held over the loop. The key is a bare address; the canvas is kept alive by the
        // document's list of canvases.
        auto& parameters = parametersOf[canvas.get()];
        for (int i = 0; i < count; ++i) {
            const QString kind = r.pick(kinds);
            std::shared_ptr<DLLibraryItem> item;
            QStringList what;
            // Drawn for each parameter, though only point, size and rectangle use it. Moving it
            // into those branches would shift the stream for the other kinds.
            const platform::Rect picture = pictureRect(whole);
            // Besides returning the variable this stores it in item, which is saved at the end of
            // the loop. The branches that add a library item directly have to set the usage and
            // item themselves.
            const auto variable = [&](int variableKind) {
                auto made = library->addVariableWithName(name(kind), variableKind);
                made->setUsage(DLLibraryItem::UsageParameter);
                item = made;
                return made;
            };
            // Fills the description through addShape(), replacing what was there. Anything a
            // branch wants to add to the line must come after this call. An unknown name gives a
            // plain rectangle.
            const auto shape = [&](const QString& shapeKind) -> std::shared_ptr<DLPathGraphic> {
                if (shapeKind == QLatin1String("oval"))
                    return addShape<DLOval>(canvas->rootGroup(), shapeKind, whole, &what);
                if (shapeKind == QLatin1String("rounded rectangle"))
                    return addShape<DLRoundedRectangle>(canvas->rootGroup(), shapeKind, whole, &what);
                if (shapeKind == QLatin1String("star"))
                    return addShape<DLStar>(canvas->rootGroup(), shapeKind, whole, &what);
                return addShape<DLRectangle>(canvas->rootGroup(), shapeKind, whole, &what);
            };
            if (kind == QLatin1String("number")) {
                auto v = variable(DLVariable::KindNumber);
                v->setDoubleValue(r.between(0, 20));
                // The variable then drives the property in place of the radius that addShape() had
                // drawn. The log line still mentions that first radius.
                shape(QStringLiteral("rounded rectangle"))->useVariable(v, QStringLiteral("cornerRadius"));
            } else if (kind == QLatin1String("percent")) {
                // A progress bar's width.
                auto v = variable(DLVariable::KindPercent);
                v->setDoubleValue(r.between(0, 100));
                shape(QStringLiteral("rectangle"))->useVariable(v, QStringLiteral("displayWidth"));
            } else if (kind == QLatin1String("fraction")) {
                auto v = variable(DLVariable::KindFraction);
                v->setDoubleValue(r.between(0, 10) / 10.0);
                shape(QStringLiteral("oval"))->useVariable(v, QStringLiteral("alpha"));
            } else if (kind == QLatin1String("angle")) {
                auto v = variable(DLVariable::KindAngle);
                // Steps of 15 from 0 to 360, the same values a symbol may set later.
                v->setDoubleValue(r.between(0, 24) * 15);
                shape(QStringLiteral("star"))->useVariable(v, QStringLiteral("displayRotation"));
            } else if (kind == QLatin1String("text")) {
                auto v = variable(DLVariable::KindText);
                v->setStringValue(r.pick(words()));
                auto label = shape(QStringLiteral("rectangle"));
                // addShape() has already given three rectangles of ten a text. The others get one
                // now, so that the font, colour and alignment are set before the variable takes
                // over the string.
                if (!label->hasTextContent())
                    addText(*label, what);
                label->useVariable(v, QStringLiteral("text"));
            } else if (kind == QLatin1String("condition")) {
                auto v = variable(DLVariable::KindCondition);
                v->setBoolValue(r.chance(0.5));
                shape(QStringLiteral("oval"))->useVariable(v, QStringLiteral("visibilityMode"));
            } else if (kind == QLatin1String("point")) {
                auto v = variable(DLVariable::KindPoint);
                // Stored in the canvas's own coordinates and not as a picture rectangle, because
                // the bound property is read in them. The size in the branch below needs no such
                // step.
                v->setPointValue(onCanvas(picture).origin);
                shape(QStringLiteral("rectangle"))->useVariable(v, QStringLiteral("displayFrameOrigin"));
            } else if (kind == QLatin1String("size")) {
                auto v = variable(DLVariable::KindSize);
                v->setSizeValue(picture.size);
                shape(QStringLiteral("oval"))->useVariable(v, QStringLiteral("displayFrameSize"));
            } else if (kind == QLatin1String("rectangle")) {
                auto v = variable(DLVariable::KindRectangle);
                v->setRectValue(onCanvas(picture));
                shape(QStringLiteral("rectangle"))->useVariable(v, QStringLiteral("displayFrame"));
            } else if (kind == QLatin1String("expression")) {
                // An expression naming a colour is a colour parameter.
                auto v = variable(DLVariable::KindExpression);
                // The expression is just the colour's identifier, and the oval below refers to the
                // variable, so the fill is reached in two steps.
                setExpression(*v, r.pick(colors)->identifier());
                bindExpression(*shape(QStringLiteral("oval")), QStringLiteral("fill"), v->identifier());
            } else if (kind == QLatin1String("function")) {
                auto v = variable(DLVariable::KindFunction);
                // With v as the argument of the call bound below, an argument of 4 gives a stroke
                // width of 4 / 2 + 1 = 3. The argument is a whole number from 1 to 8.
                setExpression(*v, QStringLiteral("v / 2 + 1"));
                auto stroked = shape(QStringLiteral("rectangle"));
                // style() may have left the rectangle without a stroke, and then a bound width
                // would show nothing.
                stroked->setStrokeColor(r.pick(colors));
                bindExpression(*stroked, QStringLiteral("strokeWidth"), QStringLiteral("%1(%2)").arg(v->identifier()).arg(r.between(1, 8)));
            } else if (kind == QLatin1String("colour")) {
                // The new item isn't added to the shared colour list, so within the generated
                // canvases it is this rectangle that shows it. The same holds for the gradient,
                // shadow and image made below.
                auto c = library->addColorWithName(name(kind), randomColor(true));
                c->setUsage(DLLibraryItem::UsageParameter);
                item = c;
                shape(QStringLiteral("rectangle"))->setFill(c);
            } else if (kind == QLatin1String("gradient")) {
                auto g = library->addGradientWithName(name(kind), r.pick(colors), r.pick(colors));
                g->setUsage(DLLibraryItem::UsageParameter);
                item = g;
                auto filled = shape(QStringLiteral("oval"));
                filled->setFill(g);
                filled->setFillGradientType(r.below(3));
            } else if (kind == QLatin1String("shadow")) {
                auto s = library->addShadowWithName(name(kind), r.pick(colors), r.between(-3, 3), r.between(-3, 3),
                                                    r.between(0, 4), 0.8);
                s->setUsage(DLLibraryItem::UsageParameter);
                item = s;
                auto shaded = shape(QStringLiteral("rounded rectangle"));
                // Without a fill there would be nothing to cast the shadow of the fill, so one is
                // supplied when style() has left it out.
                if (!shaded->hasFill())
                    shaded->setFill(r.pick(colors));
                shaded->setFillOuterShadow(s);
            } else {
                // The remaining kind, the image. A name added to the list of kinds without a
                // branch of its own would end up here too.
                auto image = makeImage(name(kind));
                image->setUsage(DLLibraryItem::UsageParameter);
                item = image;
                auto tiled = shape(QStringLiteral("rectangle"));
                tiled->setFill(image);
                tiled->setFillPatternType(r.below(3));
            }
            what << QStringLiteral("bound to a %1 parameter").arg(kind);
            note(what.join(QStringLiteral(", ")));
            // Kept with its kind, as the item alone doesn't tell addSymbol() which range or
            // components suit it.
            parameters.push_back(Parameter{item, kind});
        }
    }

    bool setExpression(DLVariable& variable, const QString& expression)
    {
        // Gives null when the variable's provider isn't of the expression kind; that is handled
        // like a refused expression, with whatever message the untouched error holds.
        auto* provider = dynamic_cast<DLValueProviderExpression*>(variable.valueProvider().get());
        KXError error;
        if (provider && provider->setExpression(expression, {}, &error))
            return true;
        // The callers here ignore the result, so this line in the log is where a refusal can be
        // noticed. Nothing is thrown, and the document is still completed.
        out.draws << QStringLiteral("refused expression %1: %2").arg(expression, error.message());
        return false;
    }

    bool bindExpression(DLGraphic& graphic, const QString& property, const QString& expression)
    {
        KXError error;
        // The graphic is passed along as the owner against which the expression is read, so a
        // provider made for one graphic shouldn't be given to another.
        auto provider = DLValueProviderExpression::providerWithExpression(expression, &graphic, &error);
        if (!provider) {
            out.draws << QStringLiteral("refused binding %1 = %2: %3").arg(property, expression, error.message());
            return false;
        }
        // Taken as a copy, changed and written back whole, so the graphic's other bindings
        // survive. An earlier binding of the same property is replaced. The local name hides the
        // member that lists symbol providers.
        DLPropertyValueProviders providers = graphic.propertyValueProviders();
        providers.set(property, provider);
        graphic.setPropertyValueProviders(providers);
        return true;
    }

    // ---- style: fills, strokes, shadows, visibility
    template <class Shape>
    void style(Shape& shape, QStringList& what)
    {
        // Six equally likely cases: one without fill, one for gradients, one for images and three
        // for plain colours. An empty gradient list falls on to images and an empty image list to
        // colours, so the last case must not depend on anything optional.
        switch (r.below(6)) {
        case 0: shape.setFill(library->nullItem()); what << QStringLiteral("no fill"); break;
        case 1:
            if (!gradients.empty()) {
                shape.setFill(r.pick(gradients));
                // Type 0 takes an angle in steps of 15, the other two types take centres and
                // radii. The end radius, 5 to 40, may be smaller than the start radius, 0 to 10.
                const qint64 type = r.below(3);
                shape.setFillGradientType(type);
                if (type == 0) {
                    shape.setFillGradientAngle(r.between(0, 23) * 15);
                    what << QStringLiteral("linear gradient at %1°").arg(shape.fillGradientAngle());
                } else {
                    shape.setFillGradientStartCenter({r.real(-15, 15), r.real(-15, 15)});
                    shape.setFillGradientEndCenter({r.real(-15, 15), r.real(-15, 15)});
                    shape.setFillGradientStartRadius(r.between(0, 10));
                    shape.setFillGradientEndRadius(r.between(5, 40));
                    what << (type == 1 ? QStringLiteral("radial gradient") : QStringLiteral("two-point gradient"));
                }
                break;
            }
            [[fallthrough]];
        case 2:
            if (!images.empty()) {
                shape.setFill(r.pick(images));
                shape.setFillPatternType(r.below(3));
                if (r.chance(0.5))
                    shape.setFillPatternOffset({double(r.between(-5, 5)), double(r.between(-5, 5))});
                what << QStringLiteral("image pattern %1").arg(shape.fillPatternType());
                break;
            }
            [[fallthrough]];
        default:
            shape.setFill(r.pick(colors));
            what << QStringLiteral("colour fill");
        }
        if (r.chance(0.3)) {
            shape.setWindingRule(1);
            what << QStringLiteral("even-odd");
        }
        if (r.chance(0.55)) {
            shape.setStrokeColor(r.pick(colors));
            // Half steps from 0.5 to 4.
            shape.setStrokeWidth(r.between(1, 8) / 2.0);
            what << QStringLiteral("stroke %1").arg(shape.strokeWidth());
            if (r.chance(0.3)) {
                shape.setHasStrokePattern(true);
                shape.setStrokePatternDash(r.between(1, 8));
                shape.setStrokePatternGap(r.between(1, 6));
                shape.setStrokePatternPhase(r.between(0, 4));
                what << QStringLiteral("dashed");
            }
            if (r.chance(0.4)) {
                shape.setLineCapStyle(r.below(3));
                shape.setLineJoinStyle(r.below(3));
                what << QStringLiteral("cap %1, join %2").arg(shape.lineCapStyle()).arg(shape.lineJoinStyle());
            }
            if (r.chance(0.2)) {
                shape.setMiterLimit(r.between(1, 10));
                what << QStringLiteral("miter limit %1").arg(shape.miterLimit());
            }
        } else {
            // Set outright, so that the absence of a stroke doesn't depend on the default of the
            // shape.
            shape.setStrokeColor(library->nullItem());
        }
        // The list is tested before the chances, so documents without shadows skip these draws
        // altogether. The three kinds are independent and can meet on one shape.
        if (!shadows.empty()) {
            if (r.chance(0.2)) {
                shape.setFillOuterShadow(r.pick(shadows));
                what << QStringLiteral("outer shadow");
            }
            if (r.chance(0.2)) {
                shape.setFillInnerShadow(r.pick(shadows));
                what << QStringLiteral("inner shadow");
            }
            if (r.chance(0.1)) {
                shape.setStrokeShadow(r.pick(shadows));
                what << QStringLiteral("stroke shadow");
            }
        }
        // Library items chosen by variables: a colour by a condition, by an
        // expression variable naming it, a shadow by a comparison.
        if (r.chance(0.1)) {
            // A binding is laid over the plain fill or stroke set above, which stays in the model.
            // The two colours may turn out to be the same one.
            switch (r.below(3)) {
            case 0:
                bindExpression(shape, QStringLiteral("fill"),
                               QStringLiteral("%1 ? %2 : %3").arg(flag()->identifier(), r.pick(colors)->identifier(),
                                                                 r.pick(colors)->identifier()));
                what << QStringLiteral("fill chosen by a condition");
                break;
            case 1:
                bindExpression(shape, QStringLiteral("fill"), tint()->identifier());
                what << QStringLiteral("fill bound to an expression variable");
                break;
            default:
                bindExpression(shape, QStringLiteral("strokeColor"),
                               QStringLiteral("%1 > 4 ? %2 : %3").arg(level()->identifier(), r.pick(colors)->identifier(),
                                                                     r.pick(colors)->identifier()));
                // The shape may have come out without a stroke, and so without a width drawn for
                // it, or with a hairline of 0.5. At least 1 makes the chosen colour visible.
                shape.setStrokeWidth(std::max(1.0, shape.strokeWidth()));
                what << QStringLiteral("stroke chosen by a comparison");
            }
        }
        // Two shadows are needed for a choice. The list is filled only by makeLibrary(), so more
        // than one means exactly two.
        if (shadows.size() > 1 && r.chance(0.05)) {
            bindExpression(shape, QStringLiteral("fillOuterShadow"),
                           QStringLiteral("%1 ? %2 : %3").arg(flag()->identifier(), shadows[0]->identifier(),
                                                             shadows[1]->identifier()));
            what << QStringLiteral("outer shadow chosen by a condition");
        }
        if (r.chance(0.15)) {
            shape.setAlpha(r.between(2, 9) / 10.0);
            what << QStringLiteral("opacity %1").arg(shape.alpha());
        }
        if (opaqueBackdrop && r.chance(0.1)) {
            shape.setBlendMode(blendMode());
            what << QStringLiteral("blend mode %1").arg(shape.blendMode());
        }
        // Comes last, because a visibility condition adds a binding of its own next to those made
        // above.
        hide(shape, what);
    }

    void addText(DLPathGraphic& shape, QStringList& what)
    {
        QStringList text;
        const int count = r.between(1, 4);
        // One to four entries joined by spaces, repeats allowed. Some entries hold several words,
        // so the text can be longer than four.
        for (int i = 0; i < count; ++i)
            text << r.pick(words());
        // The text is set first and its colour, size and alignment after it. The insets are
        // touched in three cases of ten and otherwise keep their defaults.
        shape.setText(text.join(QLatin1Char(' ')));
        shape.setFontColor(r.pick(colors));
        shape.setFontSize(r.between(8, 18));
        // 3 justified and 4 natural: documents written elsewhere carry them.
        shape.setHorizontalAlignment(quint64(r.below(5)));
        shape.setVerticalAlignment(r.below(3));
        if (r.chance(0.3)) {
            shape.setTextInsetHorizontal(r.between(0, 6));
            shape.setTextInsetVertical(r.between(0, 6));
        }
        what << QStringLiteral("text, alignment %1, vertical %2").arg(shape.horizontalAlignment()).arg(shape.verticalAlignment());
        if (!shadows.empty() && r.chance(0.15)) {
            shape.setTextOuterShadow(r.pick(shadows));
            what << QStringLiteral("text shadow");
        }
    }

    // Mostly the separable and non-separable blend modes (1 multiply … 15
    // luminosity); now and then a compositing one (16 clear … 27 plus
    // lighter), whose effect reaches past the graphic.
    qint32 blendMode() { return r.chance(0.85) ? r.between(1, 15) : r.between(16, 27); }

    void transform(DLRectangularGraphic& shape, QStringList& what)
    {
        if (r.chance(0.15)) {
            // From -180 to 180 in steps of 15, with 0 possible. Groups draw a smaller range of
            // their own, and paths and frames aren't turned at all.
            shape.setRotation(r.between(-12, 12) * 15);
            what << QStringLiteral("rotation %1").arg(shape.rotation());
        }
        if (r.chance(0.08)) {
            // Each axis gets its own factor from 0.5 to 1.5, so the shape may be distorted and not
            // just enlarged.
            shape.setScaleX(r.between(5, 15) / 10.0);
            shape.setScaleY(r.between(5, 15) / 10.0);
            what << QStringLiteral("scaled");
        }
    }

    void hide(DLGraphic& graphic, QStringList& what)
    {
        // The second chance is drawn only if the first fails, so about 6.6 % get a condition (0.94
        // × 0.07), and no graphic is both hidden outright and bound.
        if (r.chance(0.06)) {
            graphic.setIsHidden(true);
            what << QStringLiteral("hidden");
        } else if (r.chance(0.07)) {
            // Visible by a condition: the condition variable, its negation,
            // or a comparison.
            static const char* const forms[] = {"flag", "!flag", "level > 5"};
            const int form = r.below(3);
            // Both replacements run for each form, so the tests on form keep the unused variable
            // from being made: asking for it would add it to the library and use up draws. The log
            // names the form and not the identifiers put into it.
            bindExpression(graphic, QStringLiteral("visibilityMode"),
                           QString::fromLatin1(forms[form])
                               .replace(QStringLiteral("flag"), form < 2 ? flag()->identifier() : QString())
                               .replace(QStringLiteral("level"), form == 2 ? level()->identifier() : QString()));
            what << QStringLiteral("visibility condition %1").arg(QLatin1String(forms[form]));
        }
    }

    // Variables of the document's own, made on first use.
    std::shared_ptr<DLVariable> flag()
    {
        // Making the variable takes draws, so the first graphic that asks for it shifts the stream
        // and later ones don't. It is shared by the whole document and has a single value, so
        // conditions using it on different canvases agree.
        if (!m_flag) {
            m_flag = library->addVariableWithName(name(QStringLiteral("flag")), DLVariable::KindCondition);
            m_flag->setBoolValue(r.chance(0.5));
            out.draws << QStringLiteral("library: condition %1").arg(m_flag->boolValue());
        }
        return m_flag;
    }
    std::shared_ptr<DLVariable> level()
    {
        if (!m_level) {
            m_level = library->addVariableWithName(name(QStringLiteral("level")), DLVariable::KindNumber);
            // Whole numbers from 0 to 10, so the comparisons with 4 and 5 can go either way: a
            // level of 5 passes "> 4" but fails "> 5".
            m_level->setDoubleValue(r.between(0, 10));
            out.draws << QStringLiteral("library: number %1").arg(m_level->doubleValue());
        }
        return m_level;
    }
    std::shared_ptr<DLVariable> tint()
    {
        if (!m_tint) {
            m_tint = library->addVariableWithName(name(QStringLiteral("tint")), DLVariable::KindExpression);
            // The colour is picked once, so the fills bound to this variable share it throughout
            // the document.
            setExpression(*m_tint, r.pick(colors)->identifier());
            out.draws << QStringLiteral("library: expression variable naming a colour");
        }
        return m_tint;
    }

    // The single source of chance. A draw added, removed or moved changes the rest of the document
    // for a given seed, and with it what the seeds listed at the end stand for.
    Draw r;
    GeneratorOptions options;
    GeneratedDocument out;
    std::shared_ptr<DLLibrary> library;
    // The canvas being filled, replaced at the start of makeCanvas(). It is null until the first
    // one, so library items must be named with name() and not with graphicName().
    std::shared_ptr<DLCanvas> canvas;
    // Counts from 1, as it is used in names and in the log.
    int canvasIndex = 0;
    // Includes the derived colour if there is one, but neither backgrounds nor colour parameters.
    std::vector<std::shared_ptr<DLLibraryItem>> colors;
    // This list and the two after it may be empty and stay as makeLibrary() left them.
    std::vector<std::shared_ptr<DLLibraryItem>> gradients;
    std::vector<std::shared_ptr<DLLibraryItem>> shadows;
    std::vector<std::shared_ptr<DLLibraryItem>> images;
    QStringList keywordsUsed;
    // Finished symbol canvases only, in the order they were made.
    std::vector<std::shared_ptr<DLCanvas>> providers;
    std::shared_ptr<DLVariable> m_flag, m_level, m_tint;
    // Drawn anew for each canvas; groups and styles read it before they choose a blend mode.
    bool opaqueBackdrop = false;
    struct Parameter {
        std::shared_ptr<DLLibraryItem> item;
        QString kind;
    };
    // The parameters of each symbol canvas, written while that canvas is made and read when a
    // later one draws it.
    std::map<const DLCanvas*, std::vector<Parameter>> parametersOf;
};

} // namespace

// Uses a new builder for each call, so nothing carries over from one document to the next and
// seeds can be run in any order.
GeneratedDocument generatedDocument(std::uint64_t seed, const GeneratorOptions& options)
{
    return generateddocuments::DocumentBuilder(seed, options).build();
}

// A seed may stand in several rows, as 14, 27, 68 and 87 do, once for each target affected. Look
// rows up by seed and target together; the rows aren't sorted. A description fits its seed only
// while the generator makes the same draws.
const std::vector<KeptSeed>& keptSeeds()
{
    // Faults the sweeps found. A known one belongs to an open issue; its
    // mark is dropped when it is mended.
    static const std::vector<KeptSeed> seeds = {
        {14, "SVG: an image pattern drawn once starts at another phase than ours", "svg", true},
        {14, "our renderer logs item1.itemType == QBXStackItemTypeNum for a symbol with number, percent and colour "
             "parameters set",
         "ours", true},
        {2, "SVG: an image pattern fixed to the background tiles at another phase; justified text (alignment 3)",
         "svg", true},
        {21, "SVG: an inner shadow of a turned rounded rectangle is much stronger than ours", "svg", true},
        {27, "SVG: justified text (alignment 3) drawn left-aligned without a warning", "svg", true},
        {27, "our renderer logs item1.itemType == QBXStackItemTypeNum for a function parameter", "ours", true},
        {68, "our renderer logs item1.itemType == QBXStackItemTypeGradient", "ours", true},
        {68, "SVG differs over several graphics of a canvas with a gradient parameter (not narrowed to one)", "svg",
         true},
        {87, "our renderer logs item1.itemType == QBXStackItemTypeNum", "ours", true},
        {73, "SVG: the dashes of a dashed rounded rectangle start at another point than ours", "svg", true},
        {87, "SVG: a group's shadow filter isolates the group, its blend mode no longer mixes with what lies under it",
         "svg", true},
    };
    return seeds;
}

// None of these seeds is in the list of kept faults. After a change to the order or number of
// draws they stand for other documents, and have to be chosen again by running them through the
// targets.
std::vector<std::uint64_t> ciSeeds()
{
    // Seeds every target drew as our renderer does when they were chosen
    // (one batch: each target's tools start once).
    return {7, 8, 10, 11, 13, 18, 19, 20, 22, 25, 26, 28, 29, 31, 33, 34};
}
