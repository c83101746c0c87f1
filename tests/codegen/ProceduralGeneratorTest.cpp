// The procedural generator base: creation, visitor lookup by class name,
// the hooks' base values and error markers, requests and declarations.

#include "CodegenTestSupport.h"
#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/Assert.h"
#include "probe/DLCodeProbe.h"
#include "probe/DLCodeProbeVisitors.h"

#include <gtest/gtest.h>

#include <functional>

// A model class no generator family draws.
class DLProbeWidget : public platform::Object {
    // The last test relies on this class name: the DL prefix is dropped and the rest follows the
    // family name, giving DLCodeProbe_ProbeWidget and DLCodeProcedural_ProbeWidget. Renaming the
    // class means renaming both there.
    DL_OBJECT(DLProbeWidget, platform::Object)
};
DL_DEFINE_CLASS(DLProbeWidget)

// A group class of its own: the group visitor must not stand in for it.
class DLProbeGroup : public DLGroup {
    // Its look-up wants a visitor named DLCodeProbe_ProbeGroup, which is not registered here,
    // while DLCodeProbe_Group exists for the superclass. The expected result is therefore null.
    DL_OBJECT(DLProbeGroup, DLGroup)
};
DL_DEFINE_CLASS(DLProbeGroup)

namespace {

// Works on the procedural base class itself, without a target's overrides, over the first canvas
// of a new document.
class ProceduralGenerator : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
    }
    // Returns a generator built from the model as it stands at the call. Checks that change a
    // colour, a shadow or the desk therefore call make again instead of keeping an older
    // generator. The selection is empty unless given, and the tests here leave it so.
    std::shared_ptr<DLCodeProcedural> make(const DLObjectSet<DLGraphic>& selection = {})
    {
        auto code = std::make_shared<DLCodeProcedural>();
        code->initWithCanvas(canvas, selection, document->library(), QStringLiteral("StyleKit"));
        return code;
    }
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

TEST_F(ProceduralGenerator, CreationSetsNamesTablesAndSupportFlags)
{
    auto code = make();
    EXPECT_EQ(code->looksmithIdentifier(), QStringLiteral("StyleKit"));
    EXPECT_EQ(code->resizingIdentifier(), QStringLiteral("resizing"));
    // The identifiers do not simply repeat the accessor names: the resizing frame is called
    // targetFrame, and the resized scale resizedShadowScale.
    EXPECT_EQ(code->resizingFrameIdentifier(), QStringLiteral("targetFrame"));
    EXPECT_EQ(code->resizedFrameIdentifier(), QStringLiteral("resizedFrame"));
    EXPECT_EQ(code->resizedScaleIdentifier(), QStringLiteral("resizedShadowScale"));
    EXPECT_EQ(code->rootGroup(), canvas->rootGroup());
    EXPECT_FALSE(code->needsResizingScale());
    EXPECT_FALSE(code->needsShadowCategory());
    EXPECT_FALSE(code->alwaysShouldGenerateMethod());
    code->setIsPartOfLooksmith(true);
    EXPECT_TRUE(code->alwaysShouldGenerateMethod());
    EXPECT_TRUE(code->shouldGenerateClassMethod());

    // A canvas whose graphics use a shadow, even an unselected one, needs
    // the shadow scale of resizing code.
    auto library = document->library();
    auto color = library->addColorWithName(QStringLiteral("Ink"), platform::Color::colorWithSRGBRed(0, 0, 0, 1));
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), color, 1, 1, 2, 0.5);
    auto shape = DLGraphic::graphicWithCanvas<DLPathGraphic>(canvas);
    canvas->rootGroup()->addGraphic(shape);
    // The shadow hangs on a graphic in the root group, and make passes no selection, so the answer
    // comes from what the canvas holds.
    shape->setFillOuterShadow(shadow);
    EXPECT_TRUE(make()->needsResizingScale());

    // A style-class colour and a derived colour, not necessarily the same
    // one, ask for the colour extensions.
    auto shade = library->addColorWithName(QStringLiteral("Shade"), platform::Color::colorWithSRGBRed(1, 1, 1, 1));
    // Four steps through the two conditions, with Ink as the style-class side and Shade as the
    // derived side: neither, style class alone, both, then derived alone. Only the third sets the
    // flag, so both conditions have to hold at once, though on different colours.
    EXPECT_FALSE(make()->needsColorCategory());
    color->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_FALSE(make()->needsColorCategory()) << "nothing derived";
    shade->setParentColor(color);
    ASSERT_TRUE(shade->isDerived());
    EXPECT_TRUE(make()->needsColorCategory());
    color->setUsage(DLLibraryItem::UsageLocal);
    EXPECT_FALSE(make()->needsColorCategory()) << "no style-class colour";

    // A style-class shadow asks for the shadow extensions.
    EXPECT_FALSE(make()->needsShadowCategory());
    shadow->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_TRUE(make()->needsShadowCategory());
}

TEST_F(ProceduralGenerator, OnlyTitledControlDesksHaveATemplateTextGraphic)
{
    auto text = DLGraphic::graphicWithCanvas<DLPathGraphic>(canvas);
    canvas->rootGroup()->addGraphic(text);
    text->setText(QStringLiteral("Title"));
    // The canvas has to offer this text graphic, or a null result in the loop would say nothing
    // about the control value.
    ASSERT_EQ(canvas->topmostGraphicWithTextContent(), text);
    // Of the fourteen values from 0 to 13, five give the text graphic and the other nine give
    // null. The generator is made anew for each, after the desk has been changed.
    for (qint64 control = 0; control <= 13; ++control) {
        canvas->desk()->setControl(control);
        const bool titled = control == 1 || control == 6 || control == 7 || control == 12 || control == 13;
        EXPECT_EQ(make()->templateTextGraphicForControl(), titled ? text : nullptr) << "control " << control;
    }
}

TEST_F(ProceduralGenerator, RequestsOnlyAccumulate)
{
    auto code = make();
    auto library = document->library();
    auto blue = library->addColorWithName(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0, 0, 1, 1));
    auto red = library->addColorWithName(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(1, 0, 0, 1));

    // Component requests for one colour combine: 2 and then 4 leave 6. The plain request after
    // them adds nothing and must not reset the entry to 0.
    code->setColorNeedsComponentDeclaration(*blue, 2);
    code->setColorNeedsComponentDeclaration(*blue, 4);
    code->setColorNeedsDeclaration(*blue);
    // The default of -1 tells a colour that was never asked for from one asked for as a whole,
    // which is stored as 0, as red is below.
    EXPECT_EQ(code->colorDeclarationRequests().value(blue->key(), -1), 6);
    EXPECT_TRUE(code->colorNeedsDeclarationOfSomeComponents(*blue));
    code->setColorNeedsDeclaration(*red);
    EXPECT_EQ(code->colorDeclarationRequests().value(red->key(), -1), 0);
    EXPECT_FALSE(code->colorNeedsDeclarationOfSomeComponents(*red));

    // Requests that bring the graphics context along, and those that do not.
    const struct {
        const char* what;
        std::function<void(DLCodeProcedural&)> request;
        std::function<bool(const DLCodeProcedural&)> flag;
        // Whether the request also turns on needsCGContext. It is true for the offset, the
        // transform and the context itself, and false for the other eight rows.
        bool context;
    } cases[] = {
        {"user-space offset", &DLCodeProcedural::requestUserSpaceOffset, &DLCodeProcedural::needsUserSpaceOffset, true},
        {"affine transform", &DLCodeProcedural::requestCGAffineTransform, &DLCodeProcedural::needsCGAffineTransform,
         true},
        {"context", &DLCodeProcedural::requestCGContext, &DLCodeProcedural::needsCGContext, true},
        {"colour space", &DLCodeProcedural::requestCGColorSpace, &DLCodeProcedural::needsCGColorSpace, false},
        {"missing colour", &DLCodeProcedural::requestMissingColor, &DLCodeProcedural::needsMissingColor, false},
        {"missing gradient", &DLCodeProcedural::requestMissingGradient, &DLCodeProcedural::needsMissingGradient,
         false},
        {"missing shadow", &DLCodeProcedural::requestMissingShadow, &DLCodeProcedural::needsMissingShadow, false},
        {"missing image", &DLCodeProcedural::requestMissingImage, &DLCodeProcedural::needsMissingImage, false},
        {"retina constant", &DLCodeProcedural::requestIsRetinaConstant, &DLCodeProcedural::needsIsRetinaConstant,
         false},
        {"colour blending", &DLCodeProcedural::requestColorBlendCategory,
         &DLCodeProcedural::needsColorBlendCategory, false},
        {"resizing support", &DLCodeProcedural::requestResizingInfrastructure,
         &DLCodeProcedural::needsResizingInfrastructure, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh generator, because requests add up and a context asked for by one
        // row would spoil the next row's check.
        auto fresh = make();
        EXPECT_FALSE(c.flag(*fresh));
        c.request(*fresh);
        c.request(*fresh);
        EXPECT_TRUE(c.flag(*fresh));
        EXPECT_EQ(fresh->needsCGContext(), c.context);
    }

    // An image asked for twice is declared once and writes its files once.
    auto image = library->addImageWithName(QStringLiteral("Logo"));
    // code has taken nothing but colour requests so far, so the warning and the image file counted
    // below come from this image alone.
    code->setImageNeedsDeclaration(image);
    code->setImageNeedsDeclaration(image);
    EXPECT_EQ(code->imageDeclarationRequests().count(), 1);
    EXPECT_EQ(code->resources().count(), 2);  // "main" and the 1x file
    EXPECT_TRUE(code->resources().contains(QStringLiteral("images/%1.png").arg(image->identifier())))
        << image->identifier().toStdString();
    EXPECT_EQ(code->warnings().size(), 1u);  // no bitmaps: reported once

    auto graphic = addRect(canvas, QStringLiteral("r"), 0, 0);
    EXPECT_FALSE(code->didGraphicRequestRect(*graphic));
    code->requestRectForGraphic(graphic);
    code->requestRectForGraphic(graphic);
    EXPECT_TRUE(code->didGraphicRequestRect(*graphic));
    EXPECT_EQ(code->graphicsRequestingRect().count(), 1);
}

// Every point, size and rectangle is filled in from a pattern: each "%1" to
// "%9" that names a given expression takes it, and every other character,
// a lone or doubled percent sign and a number past the expressions given
// included, stays as it is.
TEST(FilledPattern, PlaceholdersTakeTheirExpressionsAndNothingElseChanges)
{
    const QString x = QStringLiteral("rect.origin.x + 20");
    const QString y = QStringLiteral("y");
    const QString empty;
    // An expression that looks like a placeholder. Filling in one expression after another would
    // turn (%1, %2) into (%2, %2) and then into (y, y); the expected (%2, y) needs a single pass
    // over the pattern.
    const QString percent = QStringLiteral("%2");
    const struct {
        const char* pattern;
        std::initializer_list<const QString*> expressions;
        const char* text;
    } cases[] = {
        {"NSMakeRect(%1, %2, %3, %4)", {&x, &y, &empty, &y}, "NSMakeRect(rect.origin.x + 20, y, , y)"},
        {"%2%1", {&x, &y}, "yrect.origin.x + 20"},
        {"%1", {&empty}, ""},
        {"", {&x}, ""},
        {"no placeholder", {}, "no placeholder"},
        {"100%", {&x}, "100%"},
        {"%%1%", {&y}, "%y%"},
        {"%0 %3 %1", {&x, &y}, "%0 %3 rect.origin.x + 20"},
        {"a % b %1c", {&y}, "a % b yc"},
        // An expression's own percent signs are not looked at again.
        {"(%1, %2)", {&percent, &y}, "(%2, y)"},
        {"%9", {&y, &y, &y, &y, &y, &y, &y, &y, &x}, "rect.origin.x + 20"},
    };
    // In %%1% the first percent sign stands alone and the %1 after it is filled, giving %y%. In %0
    // %3 %1 with two expressions, 0 is below the range and 3 beyond it, so both stay. An empty
    // expression removes its placeholder but not the text around it, which leaves the two commas
    // in the rectangle row.
    for (const auto& c : cases)
        EXPECT_EQ(DLCodeProcedural::filledPattern(c.pattern, c.expressions), QString::fromLatin1(c.text)) << c.pattern;
}

// A name in a one-line comment has every control character and line or
// paragraph separator made a space, at the edges of printable ASCII too;
// every other character stays.
TEST(SingleLineCommentText, LineBreakingCharactersBecomeSpaces)
{
    // A line break left in a name would end the comment early and turn the rest of the name into
    // code. Each such character becomes exactly one space, so the length stays the same.
    const struct {
        QString name;
        QString text;
    } cases[] = {
        {QStringLiteral("Oval 12 ~ {x}"), QStringLiteral("Oval 12 ~ {x}")},
        {QString(), QString()},
        {QStringLiteral("a\nb\rc\td"), QStringLiteral("a b c d")},
        {QString(QChar(0x1f)) + QChar(0x20) + QChar(0x7e) + QChar(0x7f), QStringLiteral("  ~ ")},
        {QString(QChar(0x85)) + QChar(0x9f) + QChar(0xa0) + QChar(0xe9), QStringLiteral("  ") + QChar(0xa0) + QChar(0xe9)},
        {QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029) + QChar(0x2027),
         QStringLiteral("a b ") + QChar(0x2027)},
    };
    // The rows sit on both sides of each limit: 0x1f and 0x7f become spaces while 0x20 and 0x7e
    // stay, 0x85 and 0x9f become spaces while 0xa0 stays, and 0x2027 stays just before the
    // separators 0x2028 and 0x2029.
    for (const auto& c : cases)
        EXPECT_EQ(DLCodeProcedural::singleLineCommentText(c.name), c.text) << c.name.toStdString();
}

TEST_F(ProceduralGenerator, DeclarationsSpaceTheTypeAndRegisterTheIdentifier)
{
    // One generator serves all rows, so each row uses an identifier of its own; a repeated name
    // could be found because an earlier row registered it.
    auto code = make();
    // The trailing space matters: a declaration puts the name straight after a type that ends in a
    // star or a space. This type gives "NSColor* fill", while the type without the space gives
    // "NSColor*fill".
    EXPECT_EQ(code->pointerTypeFromType(QStringLiteral("NSColor")), QStringLiteral("NSColor* "));
    const struct {
        const char* what;
        std::function<QString(DLCodeProcedural&)> declare;
        QString expected;
        QString identifier;
        // Tells which register must hold the identifier after the call; the other one must not.
        bool helper;
    } cases[] = {
        {"plain", [](auto& c) { return c.declarationOfVariableWithIdentifier("width", "CGFloat", "10"); },
         "CGFloat width = 10;", "width", false},
        {"pointer type keeps its star", [](auto& c) { return c.declarationOfVariableWithIdentifier("fill", "NSColor*", "x"); },
         "NSColor*fill = x;", "fill", false},
        {"a type ending in a space", [](auto& c) { return c.declarationOfVariableWithIdentifier("s", "NSShadow* ", "y"); },
         "NSShadow* s = y;", "s", false},
        {"helper", [](auto& c) { return c.declarationOfHelperVariableWithIdentifier("tmp", "CGFloat", "1"); },
         "CGFloat tmp = 1;", "tmp", true},
        {"array", [](auto& c) { return c.declarationOfArrayVariableWithIdentifier("locs", "CGFloat", 3, "{0, 0.5, 1}"); },
         "CGFloat locs[3] = {0, 0.5, 1};", "locs", false},
        {"open array", [](auto& c) { return c.declarationOfOpenArrayVariableWithIdentifier("dash", "CGFloat", "{1, 2}"); },
         "CGFloat dash[] = {1, 2};", "dash", false},
        {"without a value", [](auto& c) { return c.declarationOfVariableWithIdentifier("later", "CGFloat", ""); },
         "CGFloat later;", "later", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The declaration comes first, as building the text is also what registers the name the
        // next two lines look up. An empty value drops the equals sign as well, giving "CGFloat
        // later;".
        EXPECT_EQ(c.declare(*code), c.expected);
        EXPECT_EQ(code->registeredIdentifiers().contains(c.identifier), !c.helper);
        EXPECT_EQ(code->registeredHelperIdentifiers().contains(c.identifier), c.helper);
    }
}

TEST_F(ProceduralGenerator, UnoverriddenHooksLeaveTheirMarkers)
{
    auto code = make();
    const QString e = QStringLiteral("e");
    const struct {
        QString text;
        const char* marker;
    } cases[] = {
        {code->pointFromExpressionX(e, e), "!PointCodeGenError!"},
        {code->sizeFromExpressionX(e, e), "!SizeCodeGenError!"},
        {code->rectFromExpressionsX(e, e, e, e), "!RectFromExpressionsCodeGenError!"},
        {code->rectWithZeroOriginFromRectExpression(e), "!RectFromExpressionsCodeGenError!"},
        {code->boundsFromExpression(e), "!BoundsCodeGenError!"},
        {code->maxFromExpression1(e, e), "!MaxCodeGenError!"},
        {code->floorFromExpression(e), "!floorCodeGenError!"},
        {code->rounded(e, e), "!RoundedMinusConstantCodeGenError!"},
        {code->boolExpressionForBool(true), "!BoolExpressionForBoolCodeGenError!"},
        {code->xRectAccessorFromExpression(e), "!XAccessorFromExpressionCodeGenError!"},
        {code->lengthStringAccessorFromExpression(e), "!LengthStringAccessorFromExpressionCodeGenError!"},
        {code->saveGraphicsState(), "!graphicsStateGenError!"},
        {code->restoreGraphicsState(), "!graphicsStateGenError!"},
        {code->translateContextByX(e, e), "!translateContextCodeGenError!"},
        {code->codeForDrawingImage(e, e), "!drawImageGenError!"},
        {code->codeForHeightOfImage(e), "!codeForHeightOfImageError!"},
        {code->codeForPathAddClip(e), "!CodeForPathAddClipCodeGenError!"},
        {code->imageType(), "!imageTypeCodeGenError!"},
        {code->declarationOfCGContext(), "!CGContextDeclarationCodeGenError!"},
        {code->declarationOfUserSpaceOffset(), "!UserSpaceOffsetDeclarationCodeGenError!"},
        {code->cleanUpOfMissingShadow(), "!CleanUpOfMissingShadowCodeGenError!"},
        {code->resizingSuffix(), "!ResizingSuffixCodeGenError!"},
    };
    // The whole text is compared, so a marker stands in for the expression and the arguments do
    // not appear in it. Some hooks share one: both graphics state calls do, and the zero-origin
    // rectangle shows the marker of rectFromExpressionsX.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, QLatin1String(c.marker));

    // Values every target shares unless it says otherwise.
    EXPECT_EQ(code->usageExpressionForRectWithIdentifier(QStringLiteral("frame")), QStringLiteral("frame"));
    EXPECT_TRUE(code->wantsCurlyBracesIndentationForGroups());
    EXPECT_FALSE(code->framesShouldBeLastParameters());
    EXPECT_EQ(code->starSuffix(), QStringLiteral(" "));
    EXPECT_EQ(code->isFlipped(), canvas->isFlipped());
    // Flipping the canvas after the generator was made shows that isFlipped follows the canvas and
    // is not a value kept from creation.
    canvas->setIsFlipped(!canvas->isFlipped());
    EXPECT_EQ(code->isFlipped(), canvas->isFlipped());

    // The abstract operations stop.
    const std::function<void()> abstract[] = {
        [&] { code->commentWithContent(e); },
        [&] { code->warningWithMessage(e); },
        [&] { code->usageExpressionForResizingBehaviorStretch(); },
    };
    for (const auto& call : abstract) {
        try {
            call();
            // Reached only when the call returns, which would mean the operation no longer insists
            // on being overridden.
            ADD_FAILURE() << "no precondition failure";
        } catch (const platform::PreconditionFailure& failure) {
            // The text is checked so that a precondition failing for some other reason does not
            // pass for the missing override.
            EXPECT_EQ(failure.condition(), QStringLiteral("Override in subclass."));
        }
    }

    // A target's own syntax reaches the shared definitions.
    DLCodeProbe probe;
    probe.initWithCanvas(canvas, {}, document->library());
    // The same hook gave the rectangle marker on the base above; with the probe's rectangle call
    // and size accessors it gives a full expression.
    EXPECT_EQ(probe.rectWithZeroOriginFromRectExpression(QStringLiteral("r")),
              QStringLiteral("DLRectMake(0, 0, r.size.width, r.size.height)"));
}

TEST_F(ProceduralGenerator, VisitorsAreFoundByNameInTheGeneratorsFamily)
{
    auto procedural = make();
    DLCodeProbe probe;
    probe.initWithCanvas(canvas, {}, document->library());

    // Every kind has a visitor in both families; the probe's forward to the
    // procedural one of the same kind.
    const char* const kinds[] = {"Graphic", "RectangularGraphic", "PathGraphic", "Rectangle", "RoundedRectangle",
                                 "Oval", "Polygon", "Star", "Bezier", "Group", "Frame", "Symbol", "Color", "Gradient",
                                 "Shadow", "Image", "Font", "Variable", "Library"};
    auto& registry = platform::ClassRegistry::shared();
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const auto* own = registry.classNamed(QStringLiteral("DLCodeProcedural_") + QLatin1String(kind));
        const auto* forwarding = registry.classNamed(QStringLiteral("DLCodeProbe_") + QLatin1String(kind));
        ASSERT_TRUE(own && forwarding);
        // The procedural visitor is the direct parent, so whatever a probe visitor does not
        // override falls back on the one for the same kind.
        EXPECT_EQ(forwarding->superclass(), own);
        EXPECT_TRUE(own->isSubclassOf(DLCodeVisitor::staticClassInfo()));
    }

    // Objects of the model find the visitor named after their class.
    auto group = addGroup(canvas, QStringLiteral("g"));
    auto frame = addFrame(canvas, QStringLiteral("f"));
    auto rect = addRect(canvas, QStringLiteral("r"), 0, 0);
    auto color = document->library()->addColorWithName(QStringLiteral("C"), platform::Color::colorWithSRGBRed(0, 0, 0, 1));
    const struct {
        const platform::Object* object;
        const char* procedural;
        const char* probeVisitor;
    } cases[] = {
        {group.get(), "DLCodeProcedural_Group", "DLCodeProbe_Group"},
        {frame.get(), "DLCodeProcedural_Frame", "DLCodeProbe_Frame"},
        {rect.get(), "DLCodeProcedural_RectangularGraphic", "DLCodeProbe_RectangularGraphic"},
        {color.get(), "DLCodeProcedural_Color", "DLCodeProbe_Color"},
        {document->library().get(), "DLCodeProcedural_Library", "DLCodeProbe_Library"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedural);
        DLCodeVisitor* visitor = procedural->codeGenClassOfObject(*c.object);
        ASSERT_TRUE(visitor);
        EXPECT_EQ(visitor->className(), QLatin1String(c.procedural));
        EXPECT_EQ(procedural->codeGenClassOfObject(*c.object), visitor) << "cached";
        DLCodeVisitor* target = probe.codeGenClassOfObject(*c.object);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->className(), QLatin1String(c.probeVisitor));
        EXPECT_TRUE(target->isKindOf(QLatin1String(c.procedural)));
    }
    // One shared instance per visitor class.
    auto other = addGroup(canvas, QStringLiteral("other"));
    // Two groups get the same visitor object, so data a visitor keeps about one group would still
    // be there when it handles the next.
    EXPECT_EQ(procedural->codeGenClassOfObject(*other), procedural->codeGenClassOfObject(*group));

    // No visitor of a superclass stands in.
    auto subclassed = std::make_shared<DLProbeGroup>();
    EXPECT_EQ(probe.codeGenClassOfObject(*subclassed), nullptr);

    // A miss is not kept: once the visitor class exists, the next look-up finds it.
    DLProbeWidget widget;
    // These misses come before the class is registered; a null remembered from them would make the
    // look-up after the registration fail.
    EXPECT_EQ(probe.codeGenClassOfObject(widget), nullptr);
    EXPECT_EQ(probe.codeGenClassOfObject(widget), nullptr);
    // The class goes into the shared registry and is not taken out again here, so the name stays
    // defined after this test.
    registry.defineClass(QStringLiteral("DLCodeProbe_ProbeWidget"), &DLCodeVisitor::staticClassInfo(),
                         [](platform::ClassInfo& info) {
                             info.setFactory([] {
                                 // The static owns the visitor, so each call of the factory hands
                                 // out the same object, and it outlives the plain pointers that
                                 // the look-ups in this test return.
                                 static const auto visitor = std::make_shared<DLCodeVisitor>();
                                 return platform::ObjectPtr(visitor);
                             });
                         });
    ASSERT_TRUE(probe.codeGenClassOfObject(widget));
    // This has to come before the next definition: DLCodeProcedural_ProbeWidget does not exist
    // yet, and the probe's visitor must not be used in its place.
    EXPECT_EQ(procedural->codeGenClassOfObject(widget), nullptr) << "another family";

    // A class of that name that is no visitor is not taken for one.
    registry.defineClass(QStringLiteral("DLCodeProcedural_ProbeWidget"), &platform::Object::staticClassInfo(),
                         [](platform::ClassInfo&) {});
    // The name now exists, but its class descends from platform::Object and not from
    // DLCodeVisitor, so a match by name alone is not enough.
    EXPECT_EQ(procedural->codeGenClassOfObject(widget), nullptr);
}

} // namespace
