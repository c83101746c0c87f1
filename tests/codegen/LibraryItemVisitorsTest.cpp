// The procedural visitors of colours, gradients, images and fonts: the
// component table, the stop sequence code writes for a gradient, how code
// names an item and which declarations and files that asks for, and the
// identifier suffixes the visitors reserve.

#include "GraphicVisitorsTestSupport.h"
#include "model/document/DLIdentifiers.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;

// The helpers read the fixture's library member at the time of the call, so a test that puts
// another document in place gets its items in that document's library.
class LibraryItemVisitors : public VisitorTest {
protected:
    // Gives each colour the same components, so the tests tell colours apart by name alone. The
    // name also decides the identifier they look for: "A" is written as "a".
    std::shared_ptr<DLColor> color(const QString& name)
    {
        return library->addColorWithName(name, Color::colorWithSRGBRed(0.2, 0.4, 0.6));
    }

    // A gradient of the colours at the locations with the given midpoints.
    std::shared_ptr<DLGradient> gradient(const std::vector<QString>& colors, const std::vector<double>& locations,
                                         const std::vector<double>& midpoints)
    {
        // The gradient takes its colours as general library items, matched with the locations by
        // position, so both lists need the same length.
        std::vector<std::shared_ptr<DLLibraryItem>> items;
        for (const QString& name : colors)
            items.push_back(color(name));
        auto g = library->addGradientWithName(QStringLiteral("Fade"), items, locations);
        // A step is made with the gradient it belongs to, so the gradient has to exist first. One
        // midpoint stands between two neighbouring stops: three colours take two midpoints.
        DLGradient::LinearitySteps steps;
        for (const double m : midpoints)
            steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(m, g));
        g->setLinearitySteps(steps);
        return g;
    }
};

TEST_F(LibraryItemVisitors, ComponentBitsNameTheirComponentIndexAndSpace)
{
    // The bits fall into two spaces: 1, 2 and 4 belong to RGBA, 8 to 64 to HSBA. The index is the
    // place within the space, not the place of the bit.
    struct Case {
        qint64 bit;
        const char* name;
        qint64 index;
        const char* space;
    };
    // For example 32 is saturation, the second letter of HSBA, hence index 1. Combined bits such
    // as 3 (1 and 2) or 24 (8 and 16) name no single component: they give the error marker and
    // index 0, yet still a space. With no bit set the space is HSBA.
    const Case cases[] = {
        {1, "red", 0, "RGBA"},        {2, "green", 1, "RGBA"},        {4, "blue", 2, "RGBA"},
        {8, "alpha", 3, "HSBA"},      {16, "hue", 0, "HSBA"},         {32, "saturation", 1, "HSBA"},
        {64, "brightness", 2, "HSBA"}, {3, "!BadComponent!", 0, "RGBA"}, {24, "!BadComponent!", 0, "HSBA"},
        {0, "!BadComponent!", 0, "HSBA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        EXPECT_TEXT(DLCodeProcedural_Color::componentName(c.bit), QLatin1String(c.name));
        EXPECT_EQ(DLCodeProcedural_Color::componentIndex(c.bit), c.index);
        EXPECT_TEXT(DLCodeProcedural_Color::colorSpaceStringForComponent(c.bit), QLatin1String(c.space));
    }
}

TEST_F(LibraryItemVisitors, GradientStopsAsCodeWritesThem)
{
    struct Case {
        const char* what;
        std::vector<QString> colors;
        std::vector<double> locations;
        // Each midpoint is a fraction of the span between two neighbouring stops, not a location
        // in the gradient; 0.5 is the centre.
        std::vector<double> midpoints;
        // Holds expressions as written in code, so an entry is either a colour's identifier or a
        // whole blend call. Only entries equal to an identifier lead to the check of declaration
        // requests at the end.
        QStringList expectedColors;
        std::vector<double> expectedLocations;
    };
    // In the third case the second span runs from 0.5 to 1 with its midpoint at 0.2, so the blend
    // lands at 0.5 + 0.2 * 0.5 = 0.6. The first span is centred and adds nothing, which leaves
    // four entries for three stops.
    const Case cases[] = {
        {"two stops at 0 write the last one", {"A", "B"}, {0, 0}, {0.5}, {"b"}, {0}},
        {"centred midpoints add nothing", {"A", "B"}, {0, 1}, {0.5}, {"a", "b"}, {0, 1}},
        {"an off-centre midpoint adds the blend at its absolute place",
         {"A", "B", "C"},
         {0, 0.5, 1},
         {0.5, 0.2},
         {"a", "b", "DLColorBlend(b, 0.5, c)", "c"},
         {0, 0.5, 0.6, 1}},
        {"stops are taken in location order", {"A", "B"}, {1, 0.25}, {0.5}, {"b", "a"}, {0.25, 1}},
        {"three stops at 0 keep only the last before the rest", {"A", "B", "C", "D"}, {0, 0, 0, 1},
         {0.5, 0.5, 0.5}, {"c", "d"}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh library each time, so the colours keep their identifiers.
        document = newDocument();
        // Canvas and library have to follow the new document, or gradient() would go on adding
        // colours to the library of the case before.
        canvas = document->allCanvases().front();
        library = document->library();
        auto g = gradient(c.colors, c.locations, c.midpoints);
        // New code for each case, so the requests checked below come from this gradient alone.
        auto code = make({});
        QStringList colors;
        std::vector<double> locations;
        proceduralVisitor<DLCodeProcedural_Gradient>().getGradientColors(&colors, &locations, g, *code);
        EXPECT_EQ(colors, c.expectedColors);
        // Stops the test on a different length, since the loop below indexes the expected list
        // with the positions of the actual one.
        ASSERT_EQ(locations.size(), c.expectedLocations.size());
        for (std::size_t i = 0; i < locations.size(); ++i)
            EXPECT_NEAR(locations[i], c.expectedLocations[i], 1e-9);
        // Every written stop colour was asked for.
        for (const auto& stop : g->mainColors())
            if (c.expectedColors.contains(stop->color()->identifier()))
                EXPECT_TRUE(code->colorDeclarationRequests().contains(stop->color()->key()));
    }
}

TEST_F(LibraryItemVisitors, GradientsThatCannotBeWrittenGiveNoStops)
{
    // Starts as a valid gradient and is cut down afterwards.
    auto one = gradient({"A", "B"}, {0, 1}, {0.5});
    // One stop left, and midpoints that do not match the stops.
    one->setMainColors({one->mainColors().front()});
    // A single stop has no span and so no midpoint. Clearing the steps keeps the counts
    // consistent, so this gradient fails for its one stop and not for a mismatch.
    one->setLinearitySteps({});
    // Two stops have one span, so the second midpoint has nothing to belong to.
    auto mismatched = gradient({"C", "D"}, {0, 1}, {0.5, 0.5});
    for (const auto& g : {one, mismatched}) {
        auto code = make({});
        // Both lists start with an entry, so the checks show that the visitor empties them itself
        // and does not merely leave them alone.
        QStringList colors = {QStringLiteral("stale")};
        std::vector<double> locations = {3};
        proceduralVisitor<DLCodeProcedural_Gradient>().getGradientColors(&colors, &locations, g, *code);
        EXPECT_TRUE(colors.isEmpty());
        EXPECT_TRUE(locations.empty());
        // Giving up must also leave no trace in the code: a request would bring in a declaration
        // for a colour that nothing written uses.
        EXPECT_TRUE(code->colorDeclarationRequests().isEmpty());
    }
}

TEST_F(LibraryItemVisitors, StyleClassColourInDeclarationsAndTheCache)
{
    auto brand = color(QStringLiteral("Brand"));
    // This usage moves the colour into the style class, so code reaches it through the class and
    // needs no declaration of its own.
    brand->setUsage(DLLibraryItem::UsageStyleClass);
    auto local = color(QStringLiteral("Local"));
    auto code = make({});
    code->setLooksmithIdentifier(QStringLiteral("AppStyle"));
    auto& visitor = proceduralVisitor<DLCodeProcedural_Color>();
    // Outside the cache the colour is read through the class, as identifier, dot and name.
    EXPECT_TEXT(visitor.usageExpressionForDeclarationOfColor(brand, nullptr, *code), "AppStyle.brand");
    // While the cache is being written the same colour is named by its underscored variable. The
    // flag stays set for the local colour below, which shows that it changes shared colours only.
    code->setIsGeneratingLooksmithCache(true);
    EXPECT_TEXT(visitor.usageExpressionForDeclarationOfColor(brand, nullptr, *code), "_brand");
    // Any other colour goes to its own visitor, which asks for its declaration.
    EXPECT_TEXT(visitor.usageExpressionForDeclarationOfColor(local, nullptr, *code), "local");
    EXPECT_TRUE(code->colorDeclarationRequests().contains(local->key()));
    // The shared colour was named twice above, once in each form, and neither use may have asked
    // for a declaration.
    EXPECT_FALSE(code->colorDeclarationRequests().contains(brand->key()));
}

TEST_F(LibraryItemVisitors, SystemColoursForATarget)
{
    // Takes the first system colour marked with bit 1, so the test depends on no particular colour
    // name.
    std::shared_ptr<DLColor> system;
    for (const auto& c : library->systemColors())
        if (c->operatingSystem() & 1) {
            system = c;
            break;
        }
    ASSERT_TRUE(system);
    auto& visitor = proceduralVisitor<DLCodeProcedural_Color>();
    auto code = make({});
    const auto onMac = visitor.systemColorMostCompatibleWithColor(system, 1, *code);
    ASSERT_TRUE(onMac);
    // The visitor should agree with the library's own lookup, where 1 and 2 are the operating
    // system bits; the target code has to be turned into one of them first.
    EXPECT_EQ(onMac, library->systemColorMostCompatibleWithSystemColor(*system, 1));
    // The iOS generator codes stand for iOS.
    for (const qint64 target : {4, 128})
        EXPECT_EQ(visitor.systemColorMostCompatibleWithColor(system, target, *code),
                  library->systemColorMostCompatibleWithSystemColor(*system, 2));
    // No bit matches the JavaScript code; a user colour has no system colour.
    EXPECT_FALSE(visitor.systemColorMostCompatibleWithColor(system, 8, *code));
    EXPECT_FALSE(visitor.systemColorMostCompatibleWithColor(color(QStringLiteral("User")), 1, *code));
}

TEST_F(LibraryItemVisitors, ImageUsageRequestsDeclarationAndFiles)
{
    auto image = library->addImageWithName(QStringLiteral("photoFrame"));
    auto& visitor = proceduralVisitor<DLCodeProcedural_Image>();
    {
        // Each block makes its own code, so requests and files from one cannot satisfy or spoil
        // the checks of the next.
        auto code = make({});
        EXPECT_TEXT(visitor.usageExpressionOfImage(image, nullptr, *code), "photoFrame");
        EXPECT_TRUE(code->imageDeclarationRequests().contains(image.get()));
        EXPECT_TRUE(code->resources().contains(platform::Value(QStringLiteral("images/photoFrame.png"))))
            << "resources hold " << code->resources().count() << " entries";
    }
    {
        // The usage stays in force for the last block too, which thereby shows that a bound
        // variable goes before the class-qualified name.
        image->setUsage(DLLibraryItem::UsageStyleClass);
        auto code = make({});
        code->setLooksmithIdentifier(QStringLiteral("AppStyle"));
        EXPECT_TEXT(visitor.usageExpressionOfImage(image, nullptr, *code), "AppStyle.photoFrame");
    }
    {
        // A fill bound to a variable: the variable, and nothing requested.
        auto variable = library->addVariableWithName(QStringLiteral("picture"), DLVariable::KindNumber);
        auto code = make({});
        EXPECT_TEXT(visitor.usageExpressionOfImage(image, variable.get(), *code), "picture");
        EXPECT_TRUE(code->imageDeclarationRequests().isEmpty());
        // Counting the entries catches an added image file under whatever name it was stored.
        EXPECT_EQ(code->resources().count(), 1);
    }
}

TEST_F(LibraryItemVisitors, GradientUsageRequestsItsDeclarationUnlessBound)
{
    auto g = gradient({"A", "B"}, {0, 1}, {0.5});
    auto& visitor = proceduralVisitor<DLCodeProcedural_Gradient>();
    auto code = make({});
    // Goes through the entry shared by library items, which has to reach the gradient's own usage
    // expression and its request.
    EXPECT_TEXT(visitor.usageExpressionOfLibraryItem(g, *code), "fade");
    EXPECT_TRUE(code->gradientDeclarationRequests().contains(g.get()));
    auto variable = library->addVariableWithName(QStringLiteral("shading"), DLVariable::KindNumber);
    // The first code already holds a request for this gradient, so the bound case needs one
    // without it.
    auto other = make({});
    EXPECT_TEXT(visitor.usageExpressionOfGradient(g, variable.get(), *other), "shading");
    EXPECT_TRUE(other->gradientDeclarationRequests().isEmpty());
}

TEST_F(LibraryItemVisitors, OperationsOnlyATargetAnswersLeaveMarkers)
{
    auto code = make({});
    auto c = color(QStringLiteral("Ink"));
    auto& colors = proceduralVisitor<DLCodeProcedural_Color>();
    auto& fonts = proceduralVisitor<DLCodeProcedural_Font>();
    // May be null. The size case below then compares an empty string with the marker and fails
    // there, where dereferencing would end the whole run.
    auto font = DLFont::defaultFont();
    // The calls run while the table is being filled. A marker comes back as ordinary text, also
    // for a null gradient, shadow or image, because these operations answer before they look at
    // the item.
    const std::pair<QString, const char*> cases[] = {
        {colors.usageExpressionOfColor(c, nullptr, *code), "!UsageExpressionCodeGenError!"},
        {colors.expressionForComponent(1, c, *code), "!Code Generation Error!"},
        {colors.declarationOfColor(c, *code, 0), "!ColorDeclarationCodeGenError!"},
        {colors.setFillOfColor(c, nullptr, *code), "!SetFillColorCodeGenError!"},
        {proceduralVisitor<DLCodeProcedural_Gradient>().cleanUpOfGradient(nullptr, *code),
         "!CleanUpGradientCodeGenError!"},
        {proceduralVisitor<DLCodeProcedural_Shadow>().usagePrefixOfShadow(nullptr, *code),
         "!UsagePrefixShadowCodeGenError!"},
        {proceduralVisitor<DLCodeProcedural_Image>().declarationOfImage(nullptr, *code),
         "!DeclarationsOfImageCodeGenError!"},
        {font ? fonts.usageExpressionForSizeExpression(QStringLiteral("12"), *font, *code) : QString(),
         "!UsageExpressionForFontSizeCodeGenError!"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_TEXT(actual, QLatin1String(expected));
}

TEST_F(LibraryItemVisitors, ProceduralSuffixesAreTheTablesSharedPart)
{
    // Everything the table holds beyond the procedural visitors is named by
    // target visitors and generators.
    const QSet<QString> targetsOnly = {
        QStringLiteral("CanvasLayer"),     QStringLiteral("RectInset"),
        QStringLiteral("TotalHeight"),     QStringLiteral("Targets"),
        QStringLiteral("TextHeight"),      QStringLiteral("TextRect"),
        QStringLiteral("TextContent"),     QStringLiteral("CornerRadius"),
        QStringLiteral("ShadowFontAttributes"), QStringLiteral("InnerShadowFontAttributes"),
        QStringLiteral("RedComponent"),    QStringLiteral("GreenComponent"),
        QStringLiteral("BlueComponent"),   QStringLiteral("HueComponent"),
        QStringLiteral("SaturationComponent"), QStringLiteral("BrightnessComponent"),
    };
    // Visitors may share suffixes; the set keeps each one once.
    QSet<QString> procedural;
    // Has to run before the lookups below, which find the classes by name in the registry.
    registerProceduralCodeVisitors();
    const char* kinds[] = {"Graphic", "RectangularGraphic", "PathGraphic", "Rectangle", "RoundedRectangle",
                           "Oval",    "Polygon",            "Star",        "Bezier",    "Group",
                           "Frame",   "Symbol",             "Color",       "Gradient",  "Shadow",
                           "Image",   "Font",               "Variable",    "Library"};
    for (const char* kind : kinds) {
        const auto* info =
            platform::ClassRegistry::shared().classNamed(QStringLiteral("DLCodeProcedural_") + QLatin1String(kind));
        ASSERT_TRUE(info) << kind;
        const auto visitor = std::dynamic_pointer_cast<DLCodeVisitor>(info->createInstance());
        ASSERT_TRUE(visitor) << kind;
        procedural.unite(visitor->allIdentifierSuffixes());
    }
    QSet<QString> table(DLIdentifiers::allIdentifierSuffixes().begin(), DLIdentifiers::allIdentifierSuffixes().end());
    // Compared in both directions. A suffix reserved by a visitor but absent from the table fails,
    // and so does a new table entry that is neither reserved here nor listed in targetsOnly. A
    // suffix listed there that a procedural visitor also reserves fails as well.
    EXPECT_EQ(procedural, table - targetsOnly);
}

} // namespace
