/*
 * Turns the drawing list that the SVG parser makes of the file's data into graphics, colours and
 * gradients of the document. `setup()` parses and keeps the list, and `import()` then walks it
 * once from front to back, so `setup()` has to run first. Colour and gradient entries fill two
 * tables keyed by the file's identifiers; the drawables that come later look their stroke and fill
 * up there. Groups arrive as start and end markers, and the current group together with the stack
 * of open addition runs records where the next graphic goes. A drawable is built, styled by
 * `setupPathGraphic()` and then handed to `addToCurrentGroup()`, which picks the group or the
 * canvas.
 */
#include "import/DLSVGImporter.h"

#include "foundation/DLProgress.h"
#include "import/DLImportLimits.h"
#include "model/document/DLCanvas.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"

#include <cmath>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// The key under which an entry names its kind. In the colour and gradient tables it sits among the
// identifiers, so the readers of those tables have to step over it.
const QString kClass = QStringLiteral("class");

// Gives `missing` for an absent key, for a value that is no number, and for infinity or NaN, so
// that callers can calculate with the result without checking it again.
double numberOr(const ValueDictionary& dictionary, const QString& key, double missing)
{
    const Value value = dictionary.value(key);
    if (!value.isNumber())
        return missing;
    const double number = value.toDouble();
    return std::isfinite(number) ? number : missing;
}

// A missing number reads as 0 throughout.
double number(const ValueDictionary& dictionary, const QString& key) { return numberOr(dictionary, key, 0); }

// A value of another type reads like a missing one, as a null string. Comparisons with a keyword
// then fail and the caller ends in its default branch.
QString text(const ValueDictionary& dictionary, const QString& key)
{
    const Value value = dictionary.value(key);
    return value.type() == Value::Type::String ? value.toString() : QString();
}

// The image drawn into a bitmap of the size in points, one pixel a point,
// within the import's bound on pixels (a larger size keeps its shape).
std::shared_ptr<platform::Image> imageOfSize(const std::shared_ptr<platform::Image>& image, platform::Size size)
{
    // Written as "not at least 1" rather than "less than 1" so that NaN is turned away too: a
    // comparison with NaN is false either way round.
    if (!image || !(size.width >= 1) || !(size.height >= 1))
        return image;
    // The representation with the most pixels across is the source, so that scaling starts from
    // the finest detail there is.
    const platform::Image::Representation* widest = nullptr;
    for (const auto& representation : image->representations())
        if (!widest || representation.bitmap.width() > widest->bitmap.width())
            widest = &representation;
    if (!widest || widest->bitmap.isNull())
        return image;
    const double pixels = size.width * size.height;
    const double bound = double(DLImportLimits::current().maximumPixelCount);
    // The square root spreads the reduction over both sides. With a bound of 1,000,000 pixels, a
    // size of 4000 by 1000 has 4,000,000, so `shrink` is sqrt(0.25) = 0.5 and the bitmap becomes
    // 2000 by 500.
    const double shrink = pixels > bound ? std::sqrt(bound / pixels) : 1;
    // A very thin image can round to 0 on its short side after shrinking; one pixel is kept so
    // that the bitmap still has an area.
    const int width = std::max(1, int(std::lround(size.width * shrink)));
    const int height = std::max(1, int(std::lround(size.height * shrink)));
    // The source already has the wanted pixels, and drawing it again would only cost time.
    if (width == widest->bitmap.width() && height == widest->bitmap.height())
        return image;
    platform::Bitmap bitmap(width, height, true);
    if (bitmap.isNull())
        return image;
    const auto context = platform::Context::bitmapContext(bitmap);
    // Copy replaces the pixels of the new bitmap, transparency included, instead of mixing the
    // image with what is there.
    context->setBlendMode(platform::BlendMode::Copy);
    context->drawImage(widest->bitmap, platform::Rect(0, 0, width, height));
    context->finish();
    return platform::Image::imageWithBitmap(bitmap, 1);
}

} // namespace

DLImporterClass DLSVGImporter::importerClass()
{
    return DLImporterClass::of<DLSVGImporter>(DLImporterPlace::SVG, QStringLiteral("DLSVGImporter"),
                                              {QStringLiteral("DLImporter")});
}

QString DLSVGImporter::typeDescription() const { return DLImporter::typeDescription() + QStringLiteral(" Image"); }

// Leaves `m_objects` filled only when the parser gave a list and reported no failure. In both
// other cases the failure is registered here and `import()` finds nothing to do.
void DLSVGImporter::setup()
{
    m_svg = std::make_unique<SVGImporter>();
    m_objects = m_svg->parseXMLData(data(), platform::Size());
    if (!m_objects) {
        registerImportFailure(QStringLiteral("Could not parse SVG file."));
    } else if (const auto& bound = m_svg->failure()) {
        // The list was cut short at the bound: nothing of it is imported.
        m_objects.reset();
        // `bound` refers to the parser's own record, not to the list, so it is still valid after
        // the reset above.
        registerImportFailure(*bound);
    }
}

QString DLSVGImporter::title() const
{
    // An SVG without a title, or with an empty one, goes by the title of the base class. The same
    // happens before `setup()`, when there is no parser yet.
    if (m_svg && m_svg->svgTitle() && !m_svg->svgTitle()->isEmpty())
        return *m_svg->svgTitle();
    return DLImporter::title();
}

platform::Size DLSVGImporter::size() const { return m_svg ? m_svg->svgSize() : platform::Size(); }

bool DLSVGImporter::import()
{
    // The tables and the group state belong to one run; identifiers left from an earlier run could
    // otherwise colour graphics of this one.
    m_nsColorsByID.clear();
    m_gradientsByID.clear();
    m_currentGroup.reset();
    m_openGroupAdditions.clear();
    // A run still open when the import stops (a failure) ends with it,
    // innermost first (dropping a batch finishes it).
    platform::ScopeGuard finishRuns([this] {
        while (!m_openGroupAdditions.empty())
            m_openGroupAdditions.pop_back();
    });
    // Having no list is no reason to return false: when parsing failed, `setup()` has already
    // registered the failure.
    if (!m_objects)
        return true;
    // Parts of the file a bound left out: the rest is imported, and the
    // user learns what was dropped.
    if (m_svg)
        for (const QString& line : m_svg->limitsReached())
            registerIssue(DLImportIssue(DLImportIssue::warningLevel, QStringLiteral("Limited Support"), title(), line,
                                        QStringLiteral("Part of the file was left out: %1").arg(line)));

    const ValueArray& objects = *m_objects;
    // One unit of work stands for one entry of the list. `phase` can be null, hence the tests
    // before its uses.
    const auto phase = splitProgressTo(QStringLiteral("Objects"), double(objects.size()));
    for (const Value& entry : objects) {
        if (entry.type() == Value::Type::Dictionary) {
            const ValueDictionary& dictionary = entry.toDictionary();
            const QString kind = text(dictionary, kClass);
            // The order of the list matters, because there is only this one pass: a gradient finds
            // only colours read before it, and a drawable only colours and gradients read before
            // it. A reference to a later entry counts as unknown.
            if (kind == u"DLColor") {
                const auto colors = createNSColorsFromDictionary(dictionary);
                // Several table entries may occur in one list. They are merged, and an identifier
                // that comes again takes the later value.
                for (auto it = colors.begin(); it != colors.end(); ++it)
                    m_nsColorsByID.insert(it.key(), it.value());
            } else if (kind == u"DLGradient") {
                const auto gradients = createGradientsFromDictionary(dictionary);
                for (auto it = gradients.begin(); it != gradients.end(); ++it)
                    m_gradientsByID.insert(it.key(), it.value());
            } else if (kind == u"DLClip") {
                // The outline is a member of its group and the group's clip;
                // outside any group it is an ordinary graphic.
                const auto clip = createPathGraphicFromDictionary(dictionary);
                // `createPathGraphicFromDictionary()` has already tried to add the outline to the
                // current group; here the group only learns that it is also the clip. An outline
                // that could not be built leaves the clip as it was.
                if (clip && m_currentGroup)
                    m_currentGroup->setClip(clip);
            } else if (kind == u"DLOval") {
                createOvalFromDictionary(dictionary);
            } else if (kind == u"DLRectangle") {
                createRectangleFromDictionary(dictionary);
            } else if (kind == u"DLBezier") {
                createPathGraphicFromDictionary(dictionary);
            } else if (kind == u"DLGroup") {
                handleGroupDictionary(dictionary);
            } else {
                reportUnsupportedDictionary(dictionary);
            }
        } else {
            // The report does not read its argument, so an empty dictionary will do for an entry
            // that is none.
            reportUnsupportedDictionary({});
        }
        if (isCancelled()) {
            if (phase)
                phase->finish();
            // Leaves the loop and not the method, so that the groups still open are closed below
            // and get the end of their change brackets.
            break;
        }
        if (phase)
            phase->advanceWorkBy(1);
    }
    // Groups left open by a list cut short close their brackets.
    while (m_currentGroup)
        closeCurrentGroup();
    if (phase)
        phase->finish();
    return true;
}

// ---- tables -----------------------------------------------------------------------------------

QHash<QString, platform::Color> DLSVGImporter::createNSColorsFromDictionary(const ValueDictionary& dictionary) const
{
    QHash<QString, platform::Color> colors;
    for (const auto& [key, value] : dictionary.entries()) {
        // Keys that are no strings cannot be referred to by a drawable, and the class key is not
        // an identifier.
        if (key.type() != Value::Type::String || key.toString() == kClass)
            continue;
        // An entry without a readable colour is left out. Later references to it then behave like
        // references to an unknown identifier.
        if (const auto object = value.objectAs<platform::ColorObject>(); object && object->color())
            colors.insert(key.toString(), *object->color());
    }
    return colors;
}

QHash<QString, std::shared_ptr<DLLibraryItem>> DLSVGImporter::createGradientsFromDictionary(
    const ValueDictionary& dictionary)
{
    QHash<QString, std::shared_ptr<DLLibraryItem>> gradients;
    for (const auto& [key, value] : dictionary.entries()) {
        if (key.type() != Value::Type::String || key.toString() == kClass || value.type() != Value::Type::Dictionary)
            continue;
        const ValueDictionary& entry = value.toDictionary();
        const Value colorIdentifiers = entry.value(QStringLiteral("colors"));
        const Value stopNumbers = entry.value(QStringLiteral("stops"));
        std::vector<platform::Color> colors;
        std::vector<double> locations;
        if (colorIdentifiers.type() == Value::Type::Array && stopNumbers.type() == Value::Type::Array) {
            const ValueArray& ids = colorIdentifiers.toArray();
            const ValueArray& stops = stopNumbers.toArray();
            // Colours and stops belong together by index; when one list is longer, its surplus is
            // ignored.
            for (size_t i = 0; i < ids.size() && i < stops.size(); ++i) {
                const auto color = colorNamed(ids[i]);
                // An unknown colour takes its stop with it, which keeps the two vectors equally
                // long. With colours a, b, c at 0, 0.5, 1 and b unknown, what remains is a at 0
                // and c at 1.
                if (!color)
                    continue;
                colors.push_back(*color);
                locations.push_back(stops[i].toDouble());
            }
        }
        // A gradient without readable stops goes the library's way for
        // a missing gradient (it gives the null item).
        // The stops stay in sRGB, the space the file's colours are in: a
        // gradient in another space would hand converted numbers to the
        // library, which takes RGB numbers as sRGB.
        std::optional<platform::Gradient> gradient;
        if (!colors.empty())
            gradient = platform::Gradient(colors, locations, platform::ColorSpace::SRGB);
        auto item = libraryGradientForNSGradient(gradient);
        if (auto named = std::dynamic_pointer_cast<DLGradient>(item))
            named->setName(availableName(key.toString(), true, QStringLiteral("Gradient")));
        // Stored under the file's identifier and not under the name given above, which may differ
        // from it: `applyFillOn()` looks up by identifier.
        gradients.insert(key.toString(), item);
    }
    return gradients;
}

std::optional<platform::Color> DLSVGImporter::colorNamed(const Value& identifier) const
{
    // Also the way out for a missing `stroke` or `fill`, whose value is no string. The callers
    // pass the absent colour on to the library as "none".
    if (identifier.type() != Value::Type::String)
        return std::nullopt;
    const auto it = m_nsColorsByID.constFind(identifier.toString());
    if (it == m_nsColorsByID.constEnd())
        return std::nullopt;
    return *it;
}

// ---- drawables --------------------------------------------------------------------------------

std::shared_ptr<DLGraphic> DLSVGImporter::createPathGraphicFromDictionary(const ValueDictionary& dictionary)
{
    // Without an outline, or with one that has no elements, nothing is added to the group and the
    // caller gets null.
    const auto pathObject = dictionary.value(QStringLiteral("bezierPath")).objectAs<platform::BezierPathObject>();
    if (!pathObject || pathObject->bezierPath().elementCount() == 0)
        return nullptr;
    platform::BezierPath path = pathObject->bezierPath();
    // The list's y points down: mirrored about the middle of its bounds,
    // then placed for the top-left origin like every other graphic.
    const platform::Rect bounds = path.bounds();
    // Only the vertical values go into the mirroring below. If one were not finite, every point of
    // the path would be spoilt.
    if (!std::isfinite(bounds.origin.y) || !std::isfinite(bounds.size.height))
        return nullptr;
    // Together the two steps map y to 2 * midY - y. For bounds from 10 to 30 the middle is 20, so
    // 10 becomes 30 and 30 becomes 10: the outline is turned over but its bounds stay where they
    // were.
    platform::AffineTransform mirror;
    mirror.translate(0, 2 * bounds.midY());
    mirror.scale(1, -1);
    path.transformUsingAffineTransform(mirror);

    // Non-zero is the SVG default, so it serves for a missing or unknown rule as well. The drawing
    // attributes are put on the path before `createGraphicFromPath()` receives it.
    path.setWindingRule(text(dictionary, QStringLiteral("fill-rule")) == u"evenodd" ? platform::WindingRule::EvenOdd
                                                                                   : platform::WindingRule::NonZero);
    path.setLineWidth(number(dictionary, QStringLiteral("strokeWidth")));
    path.setMiterLimit(number(dictionary, QStringLiteral("stroke-miterlimit")));
    path.setLineCapStyle(lineCapStyleFromDictionary(dictionary));
    path.setLineJoinStyle(lineJoinStyleFromDictionary(dictionary));

    auto graphic = createGraphicFromPath(path);
    if (!graphic)
        return nullptr;
    setupPathGraphic(graphic, dictionary);
    // A shape recognised at an angle turns about its centre, which the
    // placement for the top-left origin does not follow: its box is put
    // where the file's outline is.
    if (auto shape = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic); shape && shape->rotation() != 0) {
        // The shape's rectangle as it lies in the group, rotation included. Its centre is compared
        // with that of the file's outline, and the anchor is moved by the difference: with centres
        // at x = 47 and x = 50 the anchor goes 3 to the right. This has to follow
        // `setupPathGraphic()`, whose placement it corrects.
        const platform::Rect box = shape->groupFromShapeTransform().transformRect(shape->rectInShapeSpace());
        // A flipped canvas keeps y up with its top edge at 0.
        const bool flipped = currentCanvas() && currentCanvas()->isFlipped();
        // The file measures y downwards. With a height of 200 and an outline centred at 60, the
        // target is 200 - 60 = 140, or -60 on a flipped canvas.
        const double midY = flipped ? -bounds.midY() : size().height - bounds.midY();
        if (std::isfinite(box.midX()) && std::isfinite(box.midY())) {
            shape->setAnchorX(shape->anchorX() + bounds.midX() - box.midX());
            shape->setAnchorY(shape->anchorY() + midY - box.midY());
        }
    }
    addToCurrentGroup(graphic);
    return graphic;
}

std::shared_ptr<DLGraphic> DLSVGImporter::createOvalFromDictionary(const ValueDictionary& dictionary)
{
    // An upright oval looks the same upside down, so there is no mirroring as for a path. The
    // bounds are passed as the file gives them, and `setupPathGraphic()` does the placing.
    const platform::Rect bounds = boundsFromDictionary(dictionary);
    std::shared_ptr<DLGraphic> oval = createOvalInRect(bounds);
    setupPathGraphic(oval, dictionary);
    addToCurrentGroup(oval);
    return oval;
}

std::shared_ptr<DLGraphic> DLSVGImporter::createRectangleFromDictionary(const ValueDictionary& dictionary)
{
    // Works like the oval: one radius for all corners keeps the shape symmetric, so no mirroring
    // is needed. A missing radius is passed as 0.
    const platform::Rect bounds = boundsFromDictionary(dictionary);
    std::shared_ptr<DLGraphic> rectangle =
        createRectangleWithBounds(bounds, number(dictionary, QStringLiteral("cornerRadius")));
    setupPathGraphic(rectangle, dictionary);
    addToCurrentGroup(rectangle);
    return rectangle;
}

// ---- styling ----------------------------------------------------------------------------------

void DLSVGImporter::setupPathGraphic(const std::shared_ptr<DLGraphic>& graphic, const ValueDictionary& dictionary)
{
    // The order of the steps counts. The text step replaces the name given here, and it changes
    // the size and the anchor in the file's downward y, so it has to be done before the flip. The
    // fill comes last because it asks for the graphic's frame and whether it has text.
    nameGraphic(graphic, dictionary);
    applyBlendingOn(graphic, dictionary);
    const auto pathGraphic = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
    if (pathGraphic)
        applyTextOn(pathGraphic, dictionary);
    flipGraphicIfNeeded(graphic);
    if (pathGraphic) {
        applyStrokeOn(pathGraphic, dictionary);
        applyFillOn(pathGraphic, dictionary);
    }
}

void DLSVGImporter::nameGraphic(const std::shared_ptr<DLGraphic>& graphic, const ValueDictionary& dictionary)
{
    const QString identifier = text(dictionary, QStringLiteral("id"));
    // Without an identifier the graphic keeps the name it has, which is how a group keeps its
    // "Group".
    if (!identifier.isEmpty())
        graphic->setName(availableName(identifier, true, graphic->defaultName()));
}

void DLSVGImporter::applyBlendingOn(const std::shared_ptr<DLGraphic>& graphic, const ValueDictionary& dictionary)
{
    // Graphics that are not rectangular ones are passed over without a report.
    auto shape = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic);
    if (!shape)
        return;
    // The default has to be 1 here: read through `number()`, a missing opacity would become 0 and
    // the shape would be invisible.
    shape->setAlpha(numberOr(dictionary, QStringLiteral("opacity"), 1));
    shape->setBlendMode(qint32(number(dictionary, QStringLiteral("blendMode"))));
}

void DLSVGImporter::applyTextOn(const std::shared_ptr<DLPathGraphic>& graphic, const ValueDictionary& dictionary)
{
    const QString string = text(dictionary, QStringLiteral("text"));
    // An ordinary shape leaves here with its name, size and anchor unchanged.
    if (string.isEmpty())
        return;
    graphic->setText(string);
    graphic->setName(availableName(QStringLiteral("Label"), true, QString()));
    const auto font = SVGImporter::fontOfTextRun(text(dictionary, QStringLiteral("font")),
                                                 text(dictionary, QStringLiteral("font_weight")),
                                                 text(dictionary, QStringLiteral("font_style")));
    const double fontSize = number(dictionary, QStringLiteral("fontSize"));
    if (font)
        graphic->setFont(font);
    graphic->setFontSize(fontSize);
    // Measured at a size of at least 1, so that a missing or zero font size still gives a usable
    // font. The graphic itself keeps the size from the file, even 0.
    const platform::Font measured =
        platform::Font::fontWithName(font ? font->fontName() : QString(), std::max(fontSize, 1.0));
    const platform::Size size = sizeOfText(string, measured);
    graphic->setWidth(size.width);
    graphic->setHeight(size.height);
    // The SVG position is the baseline: the rectangle's top is the first
    // line's ascent above it.
    graphic->setAnchorY(graphic->anchorY() - firstBaselineOfText(string, measured));
    // The file's x is the point the text is aligned to, while the anchor is taken as the left
    // edge. For x = 100 and a width of 40, "middle" moves the anchor to 80 and "end" to 60;
    // otherwise it stays at 100.
    const QString alignment = text(dictionary, QStringLiteral("alignment"));
    if (alignment == u"middle") {
        graphic->setIsAlignedToCenter(true);
        graphic->setAnchorX(graphic->anchorX() - size.width / 2);
    } else if (alignment == u"end") {
        graphic->setIsAlignedToRight(true);
        graphic->setAnchorX(graphic->anchorX() - size.width);
    } else {
        graphic->setIsAlignedToLeft(true);
    }
}

void DLSVGImporter::applyStrokeOn(const std::shared_ptr<DLPathGraphic>& graphic, const ValueDictionary& dictionary)
{
    // The stroke colour is set even when the file names none or an unknown one. The library is
    // then asked with no colour, and its answer replaces the colour the graphic had.
    graphic->setStrokeColor(libraryColorForNSColor(
        [&]() -> std::optional<DLImportColor> {
            if (auto color = colorNamed(dictionary.value(QStringLiteral("stroke"))))
                return DLImportColor(*color);
            return std::nullopt;
        }(),
        IntentStroke));
    // Tested first because a missing width must not become 0: the graphic then keeps the width it
    // has.
    if (dictionary.value(QStringLiteral("strokeWidth")).isNumber())
        graphic->setStrokeWidth(number(dictionary, QStringLiteral("strokeWidth")));
}

void DLSVGImporter::applyFillOn(const std::shared_ptr<DLPathGraphic>& graphic, const ValueDictionary& dictionary)
{
    // The kinds of fill are tried in a fixed order: a gradient, then an image, then a plain
    // colour. The first that applies ends the method.
    const QString gradientKind = text(dictionary, QStringLiteral("gradient"));
    const Value fill = dictionary.value(QStringLiteral("fill"));
    const auto gradientNamed = [&]() -> std::shared_ptr<DLLibraryItem> {
        if (fill.type() != Value::Type::String)
            return nullptr;
        return m_gradientsByID.value(fill.toString());
    };
    if (gradientKind == u"linear" || gradientKind == u"radial") {
        const platform::AffineTransform transform = gradientTransformForGraphic(graphic);
        // An unknown gradient leaves the fill as it is, yet the type and the points below are
        // still set.
        if (auto gradient = gradientNamed())
            graphic->setFill(gradient);
        if (gradientKind == u"linear") {
            graphic->setFillGradientType(2);
            // The points are in the file's coordinates and are taken through the graphic's
            // gradient transform before they are stored.
            graphic->setFillGradientStartCenter(transform.transformPoint(pointFromDictionary(dictionary, QStringLiteral("start"))));
            graphic->setFillGradientEndCenter(transform.transformPoint(pointFromDictionary(dictionary, QStringLiteral("end"))));
        } else {
            // A radial gradient runs from a circle of radius 0 at the focus to the circle of the
            // given radius about the centre.
            graphic->setFillGradientType(1);
            graphic->setFillGradientStartCenter(transform.transformPoint(pointFromDictionary(dictionary, QStringLiteral("focus"))));
            graphic->setFillGradientEndCenter(transform.transformPoint(pointFromDictionary(dictionary, QStringLiteral("center"))));
            graphic->setFillGradientStartRadius(0);
            graphic->setFillGradientEndRadius(number(dictionary, QStringLiteral("radius")));
        }
        return;
    }
    if (const auto image = dictionary.value(QStringLiteral("fill-image")).objectAs<platform::ImageObject>()) {
        // An image fill is drawn once at its own size: the library image
        // gets the size the file gives the element.
        graphic->setFill(libraryImageForNSImage(imageOfSize(image->image(), graphic->frame().size)));
        graphic->setFillPatternType(0);
        return;
    }
    std::optional<DLImportColor> color;
    if (auto named = colorNamed(fill))
        color = DLImportColor(*named);
    // In SVG the fill of a text is the colour of its letters, so it goes to the font and not to
    // the box behind them.
    if (graphic->hasTextContent())
        graphic->setFontColor(libraryColorForNSColor(color, IntentTextForeground));
    else
        graphic->setFill(libraryColorForNSColor(color, IntentFill));
}

// ---- structure --------------------------------------------------------------------------------

void DLSVGImporter::addToCurrentGroup(const std::shared_ptr<DLGraphic>& graphic)
{
    // Callers may pass on a graphic that could not be created.
    if (!graphic)
        return;
    if (m_currentGroup) {
        // Inside a group the import has to admit the graphic first. One that is refused is not
        // added, although the caller still holds it and returns it.
        if (admitGraphic())
            m_currentGroup->addGraphic(graphic);
    } else {
        addGraphicToCanvas(graphic);
    }
}

void DLSVGImporter::handleGroupDictionary(const ValueDictionary& dictionary)
{
    const QString type = text(dictionary, QStringLiteral("type"));
    if (type == u"start") {
        // A group without an identifier is named as the Group command names
        // one, not left blank in the layer list and the code's identifiers.
        auto group = createGroupWithName(text(dictionary, QStringLiteral("id")).isEmpty() ? QStringLiteral("Group")
                                                                                          : QString());
        nameGraphic(group, dictionary);
        applyBlendingOn(group, dictionary);
        // The new group goes into its parent while `m_currentGroup` still names that parent. Made
        // current first, it would be added to itself.
        addToCurrentGroup(group);
        // Opens the bracket that `closeCurrentGroup()` closes with `didChangeDimensions()`. The
        // run of additions starts inside it and is finished before it closes.
        group->willChangeDimensions();
        m_openGroupAdditions.push_back(std::make_shared<DLGroupAdditions>(group));
        m_currentGroup = group;
    } else if (type == u"end" && m_currentGroup) {
        // An end marker without an open group matches neither branch and is ignored.
        closeCurrentGroup();
    }
}

// Needs a current group; both callers test for one. It undoes the steps of the start marker in
// reverse and makes the enclosing group current.
void DLSVGImporter::closeCurrentGroup()
{
    // The run on top is finished only if it belongs to this group, so that a run of another group
    // is not ended by mistake.
    if (!m_openGroupAdditions.empty() && m_openGroupAdditions.back()->group() == m_currentGroup) {
        m_openGroupAdditions.back()->finish();
        m_openGroupAdditions.pop_back();
    }
    m_currentGroup->didChangeDimensions();
    const auto parent = m_currentGroup->group();
    // The import's own group and the canvas's root stand for "no group".
    const bool topLevel =
        !parent || parent == importingGroup() || (currentCanvas() && parent == currentCanvas()->rootGroup());
    // With B inside A, the end of B makes A current again. The end of A gives null, and the
    // graphics after it go to the canvas. This step to the parent is also what brings the closing
    // loop in `import()` to its end.
    m_currentGroup = topLevel ? nullptr : parent;
}

// Says nothing about which entry it was; it registers one issue per call, always with the same
// message.
void DLSVGImporter::reportUnsupportedDictionary(const ValueDictionary&)
{
    registerIssue(DLImportIssue(DLImportIssue::warningLevel, QStringLiteral("Unsupported Feature"), title(), QString(),
                                QStringLiteral("Some SVG features are not supported.")));
}

// ---- values -----------------------------------------------------------------------------------

platform::Rect DLSVGImporter::boundsFromDictionary(const ValueDictionary& dictionary)
{
    // Missing numbers read as 0, so an entry without a width gives a rectangle of width 0 and not
    // an error.
    return platform::Rect(number(dictionary, QStringLiteral("x")), number(dictionary, QStringLiteral("y")),
                          number(dictionary, QStringLiteral("width")), number(dictionary, QStringLiteral("height")));
}

platform::Point DLSVGImporter::pointFromDictionary(const ValueDictionary& dictionary, const QString& key)
{
    // The key is a prefix: "start" reads `startX` and `startY`.
    return pointFromDictionary(dictionary, key + QStringLiteral("X"), key + QStringLiteral("Y"));
}

platform::Point DLSVGImporter::pointFromDictionary(const ValueDictionary& dictionary, const QString& keyX,
                                                   const QString& keyY)
{
    return {number(dictionary, keyX), number(dictionary, keyY)};
}

platform::LineCapStyle DLSVGImporter::lineCapStyleFromDictionary(const ValueDictionary& dictionary)
{
    // Butt is the SVG default and also stands for values that are not known.
    const QString cap = text(dictionary, QStringLiteral("stroke-linecap"));
    if (cap == u"round")
        return platform::LineCapStyle::Round;
    if (cap == u"square")
        return platform::LineCapStyle::Square;
    return platform::LineCapStyle::Butt;
}

platform::LineJoinStyle DLSVGImporter::lineJoinStyleFromDictionary(const ValueDictionary& dictionary)
{
    // Miter is the SVG default and, as with the caps, the answer for a missing or unknown value.
    const QString join = text(dictionary, QStringLiteral("stroke-linejoin"));
    if (join == u"round")
        return platform::LineJoinStyle::Round;
    if (join == u"bevel")
        return platform::LineJoinStyle::Bevel;
    return platform::LineJoinStyle::Miter;
}
