// The memoized downcast the generators use on graphics and library items:
// it must answer as dynamic_cast for every class, the first time (when it
// learns the class) and every time after, whatever order the classes come in.

#include "CodegenTestSupport.h"
#include "codegen/DLCodeCasts.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLStar.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class CodeCasts : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
    }
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
};

// Each graphic through each cast, compared with dynamic_cast.
template <class Graphics>
void expectCastsOfGraphicsAsDynamicCast(const Graphics& graphics, const char* round)
{
    for (const auto& [what, graphic] : graphics) {
        DLGraphic* g = graphic.get();
        EXPECT_EQ(DLMemoizedDowncast<DLRectangularGraphic>(g), dynamic_cast<DLRectangularGraphic*>(g))
            << what << " as a rectangular graphic, " << round;
        EXPECT_EQ(DLMemoizedDowncast<DLPathGraphic>(g), dynamic_cast<DLPathGraphic*>(g))
            << what << " as a path graphic, " << round;
        EXPECT_EQ(DLMemoizedDowncast<const DLGroup>(g), dynamic_cast<const DLGroup*>(g))
            << what << " as a group, " << round;
        EXPECT_EQ(DLMemoizedDowncast<const DLOval>(g), dynamic_cast<const DLOval*>(g))
            << what << " as an oval, " << round;
        EXPECT_EQ(DLMemoizedDowncast<const DLRoundedRectangle>(g), dynamic_cast<const DLRoundedRectangle*>(g))
            << what << " as a rounded rectangle, " << round;
        EXPECT_EQ(DLMemoizedDowncast<const DLPolygon>(g), dynamic_cast<const DLPolygon*>(g))
            << what << " as a polygon, " << round;
    }
}

TEST_F(CodeCasts, AnswerAsDynamicCastForEveryClassFirstAndLater)
{
    auto group = addGroup(canvas, QStringLiteral("group"));
    auto frame = addFrame(canvas, QStringLiteral("frame"));
    auto rectangular = addRect(canvas, QStringLiteral("rectangular"), 0, 0);
    // Classes two and three steps below the cast's class: a rectangle is a
    // rounded rectangle is a path graphic, a star is a polygon.
    const auto add = [this](std::shared_ptr<DLGraphic> graphic) {
        canvas->rootGroup()->addGraphic(graphic);
        return graphic;
    };
    const std::pair<const char*, std::shared_ptr<DLGraphic>> graphics[] = {
        {"a group", group},
        {"a frame", frame},
        {"a rectangular graphic", rectangular},
        {"an oval", add(DLGraphic::graphicWithCanvas<DLOval>(canvas))},
        {"a rounded rectangle", add(DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas))},
        {"a rectangle", add(DLGraphic::graphicWithCanvas<DLRectangle>(canvas))},
        {"a polygon", add(DLGraphic::graphicWithCanvas<DLPolygon>(canvas))},
        {"a star", add(DLGraphic::graphicWithCanvas<DLStar>(canvas))},
        {"a Bezier path", add(DLGraphic::graphicWithCanvas<DLBezier>(canvas))},
        {"the root group", canvas->rootGroup()},
    };
    expectCastsOfGraphicsAsDynamicCast(graphics, "first round");
    expectCastsOfGraphicsAsDynamicCast(graphics, "second round");
    // Another thread learns the classes on its own and answers the same.
    std::thread other([&graphics] { expectCastsOfGraphicsAsDynamicCast(graphics, "on another thread"); });
    other.join();

    EXPECT_EQ(DLMemoizedDowncast<DLRectangularGraphic>(static_cast<DLGraphic*>(nullptr)), nullptr);
}

TEST_F(CodeCasts, LibraryItemsAsShadows)
{
    const auto library = document->library();
    auto color = library->addColorWithName(QStringLiteral("c"), platform::Color::colorWithRed(1, 0, 0));
    auto shadow = library->addShadowWithName(QStringLiteral("s"), color, 1, 2, 3, 1);
    for (const char* round : {"first round", "second round"}) {
        for (const std::shared_ptr<DLLibraryItem>& item : {std::shared_ptr<DLLibraryItem>(color),
                                                           std::shared_ptr<DLLibraryItem>(shadow)})
            EXPECT_EQ(DLMemoizedDowncast<DLShadow>(item.get()), dynamic_cast<DLShadow*>(item.get()))
                << item->name().toStdString() << ", " << round;
    }
}

} // namespace
