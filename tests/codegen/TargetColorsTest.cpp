// How the four drawing-API targets name a library colour and write a colour
// literal: the class, the number format (iOS Swift always three decimals),
// local colours by identifier, style-class colours through the style class.

#include "CodegenTestSupport.h"
#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/targets/DLCodeIOSObjectiveC.h"
#include "codegen/targets/DLCodeIOSSwift.h"
#include "codegen/targets/DLCodeOSXObjectiveC.h"
#include "codegen/targets/DLCodeOSXSwift.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets a fresh document, its first canvas and its library, and builds generators over
// them. The members are public because the factories in TargetCase call make through a plain
// TargetColors reference, which would not compile against protected members.
class TargetColors : public DocumentTest {
public:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        library = document->library();
    }
    template <class Generator>
    std::shared_ptr<DLCodeProcedural> make()
    {
        auto code = std::make_shared<Generator>();
        // Looksmith is the style-class name that later shows up in the expected Looksmith.brand;
        // the empty braces pass no selection.
        code->initWithCanvas(canvas, {}, library, QStringLiteral("Looksmith"));
        return code;
    }
    static DLCodeProcedural_Color& visitorOf(DLCodeProcedural& code, const DLColor& color)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_Color*>(code.codeGenClassOfObject(color));
        EXPECT_NE(visitor, nullptr);
        return *visitor;
    }
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

// Holds a factory instead of a finished generator: the table is written before the library has its
// colours, and the loop builds each generator after they are added.
struct TargetCase {
    const char* name;
    std::function<std::shared_ptr<DLCodeProcedural>(TargetColors&)> make;
    const char* literal;
};

} // namespace

TEST_F(TargetColors, LiteralsAndUsageExpressionsPerTarget)
{
    const std::vector<TargetCase> cases = {
        {"macOS Objective-C", [](TargetColors& t) { return t.make<DLCodeOSXObjectiveC>(); },
         "[NSColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1]"},
        {"iOS Objective-C", [](TargetColors& t) { return t.make<DLCodeIOSObjectiveC>(); },
         "[UIColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1]"},
        {"macOS Swift", [](TargetColors& t) { return t.make<DLCodeOSXSwift>(); },
         "NSColor(red: 1, green: 0.5, blue: 0, alpha: 1)"},
        {"iOS Swift", [](TargetColors& t) { return t.make<DLCodeIOSSwift>(); },
         "UIColor(red: 1.000, green: 0.500, blue: 0.000, alpha: 1.000)"},
    };
    auto local = library->addColorWithName(QStringLiteral("accent"), platform::Color::colorWithRed(1, 0.5, 0));
    auto shared = library->addColorWithName(QStringLiteral("brand"), platform::Color::colorWithRed(0, 0, 1));
    // The usage decides the form of the name: accent keeps its default and comes out as a bare
    // identifier, brand comes out as Looksmith.brand.
    shared->setUsage(DLLibraryItem::UsageStyleClass);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto code = c.make(*this);
        // The visitor is looked up with accent but also answers for brand and for null, so the
        // colour to write is the one passed in each call.
        auto& visitor = visitorOf(*code, *local);
        EXPECT_EQ(visitor.colorExpressionOfColor(local, *code), QString::fromLatin1(c.literal));
        EXPECT_EQ(visitor.usageExpressionOfColor(local, nullptr, *code), QStringLiteral("accent"));
        EXPECT_EQ(visitor.usageExpressionOfColor(shared, nullptr, *code), QStringLiteral("Looksmith.brand"));
        // No colour at all asks for the red stand-in.
        EXPECT_EQ(visitor.usageExpressionOfColor(nullptr, nullptr, *code), QStringLiteral("missingColor"));
    }
}

// A library colour passed into the drawing method is one of its parameters,
// typed as a colour variable would be.
TEST_F(TargetColors, ObjectiveCHeadersTypeColourParameters)
{
    auto fill = library->addColorWithName(QStringLiteral("fill"), platform::Color::colorWithRed(1, 0, 0));
    // A grey made from white takes the same colour class in the header as fill does, because the
    // header writes the type and not the value.
    auto ink = library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.25));
    for (const auto& [name, code] : std::vector<std::pair<const char*, std::shared_ptr<DLCodeProcedural>>>{
             {"macOS", make<DLCodeOSXObjectiveC>()}, {"iOS", make<DLCodeIOSObjectiveC>()}}) {
        SCOPED_TRACE(name);
        // The list order is the header order: fill joins the method name as WithFill, and ink
        // follows as its own keyword.
        code->setParameters({fill, ink});
        const QString header =
            code->drawingMethodHeaderWithPrefix(QStringLiteral("drawCanvas1"), QStringLiteral("void"), true, QString(),
                                                false);
        // The string_view makes this compare characters; comparing the two const char pointers
        // would compare addresses.
        const QString type = QLatin1String(std::string_view(name) == "macOS" ? "NSColor*" : "UIColor*");
        EXPECT_EQ(header.toStdString(),
                  QStringLiteral("+ (void)drawCanvas1WithFill: (%1)fill ink: (%1)ink\n").arg(type).toStdString());
    }
}
