// The portable value classes: equality, copies, gradient stops, shadows,
// images by scale, geometry helpers and the interpreter's forms.

#include "Quillbox/QBGradient.h"
#include "Quillbox/QBImage.h"
#include "Quillbox/QBShadow.h"
#include "Quillbox/QBX/QBXStackItem.h"

#include "platform/ArchivedObjects.h"
#include "platform/ImageCodecs.h"
#include "platform/KeyedArchiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Value;

namespace {

// Archives the object and reads it back as class T. For the ObjectPtr cases below T is the base
// class, so the concrete class has to come from the archive itself. A failure is recorded and null
// returned, as ASSERT cannot be used in a function with a result; callers assert on the pointer.
template <class T>
std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& object)
{
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(object, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto back = std::dynamic_pointer_cast<T>(
        platform::KeyedUnarchiver::unarchivedObjectOfClass(T::staticClassInfo().name(), data, &error));
    EXPECT_TRUE(back) << error.toStdString();
    return back;
}

// Gives none both when the value holds no colour object and when that object has no colour, so
// callers need a single check.
std::optional<platform::Color> colorOf(const Value& v)
{
    auto object = v.objectAs<platform::ColorObject>();
    return object ? object->color() : std::nullopt;
}

} // namespace

TEST(QBValues, EqualityHashAndCopies)
{
    struct Case {
        const char* what;
        platform::ObjectPtr a, sameAsA, different;
    };
    // The differing partners are close on purpose: a component off by 0.0000001, swapped
    // coordinates, a changed sign, the last two insets exchanged. The equal rect is built by the
    // other factory, so equality cannot depend on how an object was made.
    const Case cases[] = {
        {"colour", QBColor::colorWithRed(0.2, 0.4, 0.6, 1), QBColor::colorWithRed(0.2, 0.4, 0.6, 1),
         QBColor::colorWithRed(0.2, 0.4, 0.6000001, 1)},
        {"point", QBPoint::pointWithX(1, 2), QBPoint::pointWithX(1, 2), QBPoint::pointWithX(2, 1)},
        {"size", QBSize::sizeWithWidth(3, 4), QBSize::sizeWithWidth(3, 4), QBSize::sizeWithWidth(3, -4)},
        {"rect", QBRect::rectWithX(1, 2, 3, 4), QBRect::rectWithOrigin(QBPoint::pointWithX(1, 2), QBSize::sizeWithWidth(3, 4)),
         QBRect::rectWithX(1, 2, 3, 5)},
        {"insets", QBEdgeInsets::insetsWithTop(1, 2, 3, 4), QBEdgeInsets::insetsWithTop(1, 2, 3, 4),
         QBEdgeInsets::insetsWithTop(1, 2, 4, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.a->isEqual(*c.sameAsA));
        // Equal objects must have equal hashes, or hashed containers would miss them. Nothing is
        // asked of the hashes of different objects, since collisions are allowed.
        EXPECT_EQ(c.a->hash(), c.sameAsA->hash());
        EXPECT_FALSE(c.a->isEqual(*c.different));
        // Values of other classes are never equal, even with equal numbers.
        EXPECT_FALSE(QBPoint::pointWithX(3, 4)->isEqual(*QBSize::sizeWithWidth(3, 4)));
        auto back = roundTrip(c.a);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEqual(*c.a));
    }
    auto color = QBColor::colorWithRed(0.1, 0.2, 0.3, 0.4);
    auto copy = color->copy();
    EXPECT_NE(copy, color);
    EXPECT_TRUE(copy->isEqual(*color));
    auto rect = QBRect::rectWithX(1, 2, 3, 4);
    auto rectCopy = rect->copy();
    EXPECT_NE(rectCopy->origin(), rect->origin());  // the parts are copied too
    // Gradients, shadows and images compare by identity.
    EXPECT_FALSE(QBGradient::clear()->isEqual(*QBGradient::clear()));
    EXPECT_FALSE(QBShadow::clear()->isEqual(*QBShadow::clear()));
}

TEST(QBGradient, StopsKeepLocationOrderAndInsertionOrderOfEqualLocations)
{
    auto g = QBObject::create<QBGradient>();
    const auto a = QBColor::colorWithRed(1, 0, 0, 1);
    const auto b = QBColor::colorWithRed(0, 1, 0, 1);
    const auto c = QBColor::colorWithRed(0, 0, 1, 1);
    const auto d = QBColor::white();
    // The stops go in out of order. The list grows from a to b, a (0 comes before 0.5), then b, a,
    // c (an equal location goes behind the existing one) and finally b, a, c, d.
    g->addColor(a, 0.5);
    g->addColor(b, 0);
    g->addColor(c, 0.5);
    g->addColor(d, 1);
    EXPECT_EQ(g->locations(), (std::vector<double>{0, 0.5, 0.5, 1}));
    EXPECT_EQ(g->colors(), (QBColorArray{b, a, c, d}));
    // A null colour is stored as clear, not skipped. Its location 0.25 puts it between 0 and 0.5,
    // at index 1, which is the index removed next.
    g->addColor(nullptr, 0.25);
    EXPECT_TRUE(g->colors()[1]->isEqual(*QBColor::clear()));
    g->removeColorAndLocationAtIndex(1);
    // An index past the end is ignored and leaves the stops as they are.
    g->removeColorAndLocationAtIndex(99);
    EXPECT_EQ(g->colors(), (QBColorArray{b, a, c, d}));

    // The factory sorts as well: a at 1 and b at 0 come out as b, a. That is why the first
    // platform stop below is the green one.
    auto made = QBGradient::gradientWithColors({a, b}, {1, 0});
    EXPECT_EQ(made->colors(), (QBColorArray{b, a}));
    auto gradient = made->CGGradient();
    ASSERT_TRUE(gradient);
    ASSERT_EQ(gradient->numberOfColorStops(), 2);
    EXPECT_EQ(gradient->stops()[0].location, 0.0);
    EXPECT_EQ(gradient->stops()[0].color.greenComponent(), 1.0);
    EXPECT_EQ(gradient->colorSpace(), platform::ColorSpace::SRGB);

    // Without stops: the clear gradient (transparent at 0 and 1).
    auto empty = QBObject::create<QBGradient>()->CGGradient();
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->numberOfColorStops(), 2);
    EXPECT_EQ(empty->stops()[1].color.alphaComponent(), 0.0);

    auto value = made->QBXValue().objectAs<QBXGradientObject>();
    ASSERT_TRUE(value && value->gradient());
    EXPECT_EQ(value->gradient()->numberOfColorStops(), 2);

    auto fromPlatform = QBGradient::gradientWithNSGradient(
        platform::Gradient({platform::Color::colorWithSRGBRed(1, 0, 0), platform::Color::colorWithSRGBRed(0, 0, 1)},
                           {0.2, 0.8}, platform::ColorSpace::SRGB));
    EXPECT_EQ(fromPlatform->locations(), (std::vector<double>{0.2, 0.8}));
    EXPECT_NEAR(fromPlatform->colors()[1]->blue(), 1.0, 1e-6);
}

// Colour and location lists of different lengths (a damaged archive, or a
// caller's mistake) pair up as far as the shorter goes.
TEST(QBGradient, ListsOfDifferentLengthsUseTheShorter)
{
    auto g = QBObject::create<QBGradient>();
    // Three colours against two locations make two stops; the third colour has no partner and is
    // not drawn.
    g->setColors(QBColorArray{QBColor::black(), QBColor::white(), QBColor::clear()});
    g->setLocations({0, 1});
    EXPECT_EQ(g->stopCount(), 2u);
    auto gradient = g->CGGradient();
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->numberOfColorStops(), 2);
    EXPECT_EQ(QBObject::create<QBGradient>()->stopCount(), 0u);

    g->setLocations({0, 0.5, 0.75, 1});
    EXPECT_EQ(g->stopCount(), 3u);
    // Adding a stop first has to settle the mismatch. Three colours and four locations count as
    // three pairs, and the new stop makes four in both lists. Had the spare location been kept,
    // the lists would still differ and later colours would be paired with the wrong places.
    g->addColor(QBColor::black(), 0.6);
    EXPECT_EQ(g->colors().size(), g->locations().size());
    EXPECT_EQ(g->stopCount(), 4u);

    auto made = QBGradient::gradientWithColors({QBColor::black()}, {0, 1});
    EXPECT_EQ(made->stopCount(), 1u);
    EXPECT_EQ(QBGradient::gradientWithCGColors({platform::Color::redColor()}, {0, 1})->stopCount(), 1u);

    // The repaired lists are archived here, so the count of four must survive the round trip.
    auto back = roundTrip(g);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->stopCount(), 4u);
}

TEST(QBShadow, AlphaClampsAndMultipliesTheBaseColour)
{
    // The colour that is drawn has the two alphas multiplied, 0.8 × 0.5 = 0.4, while the base
    // colour keeps its 0.8. The comparison allows for rounding in the product.
    auto s = QBShadow::shadowWithColor(QBColor::colorWithRed(0, 0, 0, 0.8), 0.5, QBPoint::pointWithX(2, -3), 4);
    EXPECT_DOUBLE_EQ(s->color()->alpha(), 0.4);
    EXPECT_DOUBLE_EQ(s->baseColor()->alpha(), 0.8);
    // The interpreter gets a dictionary whose colour already includes the shadow's alpha, so it
    // must not be applied again. The offset is passed as a size there, although the shadow holds a
    // point.
    const platform::ValueDictionary map = s->QBXValue().toDictionary();
    const auto color = colorOf(map.value(Value(QStringLiteral("color"))));
    ASSERT_TRUE(color);
    EXPECT_DOUBLE_EQ(color->alphaComponent(), 0.4);
    EXPECT_EQ(map.value(Value(QStringLiteral("offset"))).toSize(), (platform::Size{2, -3}));
    EXPECT_EQ(map.value(Value(QStringLiteral("blurRadius"))).toDouble(), 4.0);

    auto opaque = QBShadow::shadowWithColor(QBColor::black(), 1, nullptr, 0);
    EXPECT_EQ(opaque->color(), opaque->baseColor());  // alpha 1: the base colour itself
    EXPECT_TRUE(opaque->offset()->isZero());

    struct Case {
        double assigned, stored;
    };
    // NaN needs its own case: every comparison with it is false, so a simple clamp could let it
    // through. It is stored as 0, while infinity is clamped to 1 like other large values.
    const Case cases[] = {{1.7, 1}, {-0.2, 0}, {0.25, 0.25}, {std::nan(""), 0},
                          {std::numeric_limits<double>::infinity(), 1}};
    for (const Case& c : cases) {
        s->setAlpha(c.assigned);
        EXPECT_EQ(s->alpha(), c.stored) << c.assigned;
    }
    s->setBaseColor(nullptr);
    EXPECT_TRUE(s->baseColor()->isEqual(*QBColor::clear()));

    // A new shadow starts fully opaque; only clear() starts with alpha 0.
    EXPECT_EQ(QBObject::create<QBShadow>()->alpha(), 1.0);
    auto clear = QBShadow::clear();
    EXPECT_EQ(clear->alpha(), 0.0);
    EXPECT_TRUE(clear->baseColor()->isEqual(*QBColor::clear()));

    const platform::Shadow platformShadow(platform::Color::colorWithSRGBRed(1, 0, 0, 0.5), {3, 4}, 6);
    auto fromPlatform = QBShadow::shadowWithNSShadow(platformShadow);
    // The platform shadow's opacity stays in its colour and alpha becomes 1. Copying 0.5 into both
    // would give 0.25 when they are multiplied.
    EXPECT_EQ(fromPlatform->alpha(), 1.0);
    EXPECT_TRUE(fromPlatform->offset()->isEqual(*QBPoint::pointWithX(3, 4)));
    EXPECT_EQ(fromPlatform->radius(), 6.0);
    EXPECT_EQ(fromPlatform->NSShadow().shadowOffset(), (platform::Size{3, 4}));
}

TEST(QBImage, ScalesBasicAndBestScale)
{
    const QByteArray png = QBImage::clearPixel()->data1x();
    auto image = QBObject::create<QBImage>();
    // The same bytes serve for each scale, since only the scale keys matter here. Scale 3 is set
    // before 2 to show that scales() is sorted and does not follow the order of insertion.
    image->setData(png, 3);
    image->setData(png, 2);
    EXPECT_EQ(image->scales(), (std::vector<double>{2, 3}));
    EXPECT_EQ(image->basicScale(), 2.0);
    EXPECT_EQ(image->bestScaleForScale(1), 2.0);
    EXPECT_EQ(image->bestScaleForScale(6), 3.0);

    image->setData(png, 1);
    struct Case {
        double display, best;
    };
    // These results fit one rule: take the largest stored scale that divides the display scale
    // evenly, else the smallest stored one. With 1, 2 and 3 stored, a display at 4 takes 2,
    // because 3 does not divide it, and 9 takes 3. For 1.5 nothing divides evenly, so it takes 1.
    const Case cases[] = {{3, 3}, {2, 2}, {4, 2}, {1.5, 1}, {1, 1}, {0.5, 1}, {9, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(image->bestScaleForScale(c.display), c.best) << c.display;
    EXPECT_EQ(image->basicScale(), 1.0);

    // Removing and the scales no image can have.
    image->setData(QByteArray(), 3);
    for (double bad : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()})
        image->setData(png, bad);
    EXPECT_EQ(image->scales(), (std::vector<double>{1, 2}));
    // This replaces the whole set, so the stored scale 1 disappears, and the entries at 0 and -1
    // are filtered out as in setData.
    image->setDataByScale({{0.0, png}, {-1.0, png}, {2.0, png}});
    EXPECT_EQ(image->scales(), (std::vector<double>{2}));

    auto empty = QBObject::create<QBImage>();
    // Zero stands for no scale; no stored scale can have that value, since setData refuses it.
    EXPECT_EQ(empty->basicScale(), 0.0);
    EXPECT_EQ(empty->bestScaleForScale(2), 0.0);
    EXPECT_TRUE(empty->CGImage().isNull());
    // An image without pixels still gives the interpreter a dictionary, only an empty one, so code
    // that reads its keys needs no special case for a null value.
    EXPECT_EQ(empty->QBXValue().type(), Value::Type::Dictionary);
    EXPECT_TRUE(empty->QBXValue().toDictionary().isEmpty());
    // Data that does not decode gives no image either.
    EXPECT_TRUE(QBImage::imageWithSize(nullptr, QByteArray("not an image"), 1)->QBXValue().toDictionary().isEmpty());
}

TEST(QBImage, PlatformImagesAndInterpreterValue)
{
    platform::Bitmap bitmap(200, 100, true);
    bitmap.fill(0xff336699);
    auto image = QBImage::imageWithCGImage(bitmap, 2);
    // The size is the bitmap's pixel count, 200 by 100, and is not divided by the scale of 2.
    EXPECT_TRUE(image->size()->isEqual(*QBSize::sizeWithWidth(200, 100)));
    EXPECT_EQ(image->scales(), (std::vector<double>{2}));
    const platform::Bitmap decoded = image->CGImageForScale(2);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.width(), 200);
    EXPECT_EQ(decoded.height(), 100);
    // CGImageForScale looks for exactly the scale it is given. Choosing a substitute is the job of
    // bestScaleForScale, so a caller with an arbitrary display scale has to ask that first.
    EXPECT_TRUE(image->CGImageForScale(1).isNull());

    const platform::ValueDictionary value = image->QBXValue().toDictionary();
    EXPECT_EQ(value.value(Value(QStringLiteral("pixelDensity"))).toDouble(), 2.0);
    auto wrapped = value.value(Value(QStringLiteral("cgImage"))).objectAs<platform::ImageObject>();
    ASSERT_TRUE(wrapped && wrapped->image() && wrapped->image()->isValid());
    EXPECT_EQ(wrapped->image()->representations().front().bitmap.width(), 200);

    auto pixel = QBImage::clearPixel();
    EXPECT_TRUE(pixel->size()->isEqual(*QBSize::sizeWithWidth(1, 1)));
    const platform::Bitmap one = pixel->CGImage();
    ASSERT_FALSE(one.isNull());
    EXPECT_EQ(one.width(), 1);

    auto platformImage = image->NSImage();
    ASSERT_TRUE(platformImage);
    EXPECT_EQ(platformImage->size(), (platform::Size{200, 100}));
    EXPECT_EQ(platformImage->representations().size(), 1u);
    // The platform image is 100 points wide, so the scales follow from the pixel widths: 200 / 100
    // = 2 and 100 / 100 = 1. The larger bitmap is added first and the result is still sorted.
    platform::Image twoScales(platform::Size{100, 50});
    twoScales.addRepresentation(bitmap);
    twoScales.addRepresentation(platform::Bitmap(100, 50, true));
    auto fromPlatform = QBImage::imageWithNSImage(&twoScales);
    ASSERT_TRUE(fromPlatform);
    EXPECT_EQ(fromPlatform->scales(), (std::vector<double>{1, 2}));
    EXPECT_FALSE(QBImage::imageWithNSImage(nullptr));

    auto back = roundTrip(image);
    ASSERT_TRUE(back);
    // The encoded bytes are compared, so the archive has to keep the image data as it is and not
    // encode it anew.
    EXPECT_EQ(back->data2x(), image->data2x());
    EXPECT_TRUE(back->size()->isEqual(*image->size()));
}

TEST(QBGeometry, Helpers)
{
    auto size = QBSize::sizeWithWidth(-3, 4);
    auto standard = size->standardized();
    EXPECT_TRUE(standard->isEqual(*QBSize::sizeWithWidth(3, 4)));
    // Area and aspect ratio ignore the signs: -3 by 4 gives 12 and 3 / 4 = 0.75. A height of 0
    // gives the ratio 0 in the next lines instead of a division by zero.
    EXPECT_EQ(size->area(), 12.0);
    EXPECT_EQ(size->aspectRatio(), 0.75);
    EXPECT_EQ(QBSize::sizeWithWidth(5, 0)->aspectRatio(), 0.0);
    EXPECT_EQ(QBSize::sizeWithWidth(0, 0)->aspectRatio(), 0.0);
    EXPECT_EQ(standard->standardized(), standard);  // already standard: itself

    // Negative extents run back from the origin: 10 - 4 = 6 and 10 - 6 = 4, with the size 4 by 6.
    // The centre is then 6 + 2 = 8 and 4 + 3 = 7. Moving the centre to 0, 0 keeps the size and
    // shifts the origin to -2, -3.
    auto rect = QBRect::rectWithX(10, 10, -4, -6)->standardized();
    EXPECT_TRUE(rect->isEqual(*QBRect::rectWithX(6, 4, 4, 6)));
    EXPECT_TRUE(rect->center()->isEqual(*QBPoint::pointWithX(8, 7)));
    rect->setCenter(QBPoint::pointWithX(0, 0));
    EXPECT_TRUE(rect->isEqual(*QBRect::rectWithX(-2, -3, 4, 6)));

    auto point = QBPoint::pointWithX(3, 4);
    EXPECT_EQ(point->magnitude(), 5.0);
    EXPECT_DOUBLE_EQ(point->angle(), std::atan2(4.0, 3.0));
    // Changes the point itself, unlike standardized(), which leaves its object alone.
    point->flip();
    EXPECT_EQ(point->y(), -4.0);
    EXPECT_FALSE(QBPoint::pointWithX(std::nan(""), 0)->isValid());
    EXPECT_FALSE(QBRect::rectWithX(0, 0, std::numeric_limits<double>::infinity(), 0)->isValid());
    EXPECT_TRUE(QBRect::zero()->isZero());

    // Wrapped platform values: only the matching kind converts.
    EXPECT_TRUE(QBPoint::pointWithWrappedCGPoint(Value(platform::Size{1, 2}))->isZero());
    EXPECT_TRUE(QBPoint::pointWithWrappedCGPoint(Value(platform::Point{1, 2}))->isEqual(*QBPoint::pointWithX(1, 2)));
    EXPECT_TRUE(QBSize::sizeWithWrappedCGSize(Value(platform::Point{1, 2}))->isZero());
    // A text in the usual form of a rect is not parsed; it counts as the wrong kind and gives
    // zero.
    EXPECT_TRUE(QBRect::rectWithWrappedCGRect(Value(QStringLiteral("{{1, 2}, {3, 4}}")))->isZero());
    EXPECT_EQ(QBRect::rectWithX(1, 2, 3, 4)->QBXValue().toRect(), platform::Rect(1, 2, 3, 4));
    EXPECT_EQ(QBPoint::pointWithX(1, 2)->QBXValue().type(), Value::Type::Point);
    EXPECT_EQ(QBSize::sizeWithWidth(1, 2)->QBXValue().type(), Value::Type::Size);

    // rectWithOrigin stores copies.
    auto origin = QBPoint::pointWithX(1, 1);
    // A null size is accepted and becomes a zero size.
    auto r = QBRect::rectWithOrigin(origin, nullptr);
    origin->setX(9);
    EXPECT_EQ(r->x(), 1.0);
    EXPECT_TRUE(r->size()->isZero());
}

TEST(QBColor, PlatformColoursAndInterpreterValue)
{
    auto c = QBColor::colorWithRed(1, 0.5, 0, 0.8);
    const platform::Color platformColor = c->CGColor();
    EXPECT_EQ(platformColor.colorSpace(), platform::ColorSpace::SRGB);
    EXPECT_EQ(platformColor.greenComponent(), 0.5);
    EXPECT_EQ(platformColor.alphaComponent(), 0.8);
    // The argument multiplies the colour's own alpha, 0.8 × 0.5 = 0.4, and does not replace it.
    // The call leaves the colour unchanged, as the next check on its plain value shows.
    const auto value = colorOf(c->QBXValueWithAlpha(0.5));
    ASSERT_TRUE(value);
    EXPECT_DOUBLE_EQ(value->alphaComponent(), 0.4);
    EXPECT_EQ(colorOf(c->QBXValue())->alphaComponent(), 0.8);

    // The grey level is not carried over: white 0.7 becomes black, and only the alpha of 0.3 is
    // kept.
    auto fromGrey = QBColor::colorWithCGColor(platform::Color::colorWithWhite(0.7, 0.3));
    EXPECT_TRUE(fromGrey->isEqual(*QBColor::colorWithRed(0, 0, 0, 0.3)));

    // These Display P3 components describe pure sRGB red, so the conversion has to land near 1, 0,
    // 0. The small tolerance covers the rounded inputs. Alpha is not part of the conversion and is
    // compared exactly, as are colours that are sRGB already.
    auto fromP3 = QBColor::colorWithCGColor(platform::Color::colorWithDisplayP3Red(0.9175, 0.2003, 0.1386, 0.5));
    EXPECT_NEAR(fromP3->red(), 1.0, 0.002);
    EXPECT_NEAR(fromP3->green(), 0.0, 0.002);
    EXPECT_NEAR(fromP3->blue(), 0.0, 0.002);
    EXPECT_EQ(fromP3->alpha(), 0.5);
    EXPECT_TRUE(QBColor::colorWithCGColor(platform::Color::colorWithSRGBRed(0.25, 0.5, 0.75))
                    ->isEqual(*QBColor::colorWithRed(0.25, 0.5, 0.75, 1)));
}
