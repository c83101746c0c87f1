// The toolbar commands that pop up the document's Combine, Align, Symbol
// and Shapes menus under their button: which senders they answer, where the
// menu opens, and that a choice reaches the document.

#include "ui/chrome/DLToolbarButton.h"
#include "ui/chrome/DLToolbarCommandPopUps.h"

#include "app/AppTestSupport.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLSymbolProviderID.h"
#include "platform/Menu.h"
#include "platform/ui/MenuAdapter.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using platform::ui::ScriptedMenuPopUpDriver;

// Lives outside the window support object because the factory gives that object away; the test can
// still read here what a menu choice wrote.
struct PopUpWindowState {
    qint64 tool = 0;
    QString provider;
};

// Answers for the document's window by reading and writing the state it is given. It does not own
// the state, which must therefore outlive it.
class PopUpWindowStandIn : public DLDocumentWindowSupport {
public:
    explicit PopUpWindowStandIn(PopUpWindowState* state) : m_state(state) {}
    qint64 canvasViewTool() const override { return m_state->tool; }
    void setCanvasViewTool(qint64 tool) override { m_state->tool = tool; }
    QString canvasViewSymbolProviderIDForNewSymbol() const override { return m_state->provider; }
    void setCanvasViewSymbolProviderIDForNewSymbol(const QString& key) override { m_state->provider = key; }

private:
    PopUpWindowState* m_state;
};

class ChromeCommandPopUps : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Set before the document exists, so that the document gets this window support whenever
        // it asks for one.
        DLDocumentWindowSupport::setFactory(
            [this](DLDocument&) { return std::make_unique<PopUpWindowStandIn>(&window); });
        driver = std::make_shared<ScriptedMenuPopUpDriver>();
        m_previous = platform::ui::installMenuPopUpDriver(driver);
        document = newDocument();
        canvas = document->allCanvases().front();
    }
    void TearDown() override
    {
        platform::ui::installMenuPopUpDriver(m_previous);
        // The factory holds a pointer to this fixture. Left in place, it would let a document of a
        // later test write to a window state that is gone.
        DLDocumentWindowSupport::setFactory({});
        DocumentTest::TearDown();
    }
    // Adds the shape to the root group and leaves the selection to the caller.
    std::shared_ptr<DLRoundedRectangle> shape(const Rect& r)
    {
        auto graphic = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
        canvas->rootGroup()->addGraphic(graphic);
        place(*graphic, r);
        return graphic;
    }

    PopUpWindowState window;
    std::shared_ptr<ScriptedMenuPopUpDriver> driver;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;

private:
    std::shared_ptr<platform::ui::MenuPopUpDriver> m_previous;
};

TEST_F(ChromeCommandPopUps, EachCommandOpensItsMenuBelowTheSenderAtItsOffset)
{
    using Command = void (*)(DLDocument&, QObject*);
    struct Case {
        const char* what;
        Command command;
        int offset;
        QString firstTitle;
    };
    // The offset is the distance from the button's left edge to the menu's: align opens at (-3,
    // 49) and symbol at (0, 49) in the 24-point button. The first title tells which menu opened;
    // for symbols that is the canvas's own name.
    const std::vector<Case> cases = {
        {"shapes", &DLToolbarCommandPopUps::addShape, -3, QStringLiteral("Rectangle")},
        {"combine", &DLToolbarCommandPopUps::doCombine, -2, QStringLiteral("Union")},
        {"align", &DLToolbarCommandPopUps::doAlign, -3, QStringLiteral("Align to Top")},
        {"symbol", &DLToolbarCommandPopUps::addSymbol, 0, canvas->name()},
    };
    DLToolbarButton button(QStringLiteral("combine"), DLToolbarButton::untrackedTag, Rect(0, 0, 24, 24));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The driver keeps a record of all menus it has opened, so each round compares with the
        // count it found.
        const size_t before = driver->popUps().size();
        c.command(*document, &button);
        ASSERT_EQ(driver->popUps().size(), before + 1);
        const ScriptedMenuPopUpDriver::PopUp& shown = driver->popUps().back();
        // 25 points below the button's bottom edge: under the toolbar's label.
        EXPECT_EQ(shown.globalPoint, button.mapToGlobal(QPoint(c.offset, 24 + 25)));
        ASSERT_FALSE(shown.titles.isEmpty());
        EXPECT_EQ(shown.titles.front(), c.firstTitle);
    }
}

TEST_F(ChromeCommandPopUps, OnlyCombineAnswersASenderThatIsNoToolbarButton)
{
    platform::ui::View plain(Rect(0, 0, 30, 20));
    QObject notAView;
    // Four commands with three senders make twelve calls but only one menu: combine under the
    // plain view, 45 points below its top edge. A sender that is no view, or null, opens nothing
    // even for combine.
    for (const auto command : {&DLToolbarCommandPopUps::addShape, &DLToolbarCommandPopUps::doAlign,
                               &DLToolbarCommandPopUps::addSymbol, &DLToolbarCommandPopUps::doCombine}) {
        command(*document, &plain);
        command(*document, &notAView);
        command(*document, nullptr);
    }
    ASSERT_EQ(driver->popUps().size(), 1u);
    EXPECT_EQ(driver->popUps().front().titles.front(), QStringLiteral("Union"));
    EXPECT_EQ(driver->popUps().front().globalPoint, plain.mapToGlobal(QPoint(-2, 20 + 25)));
}

TEST_F(ChromeCommandPopUps, AChoiceRunsItsCommand)
{
    DLToolbarButton button(QStringLiteral("combine"), DLToolbarButton::untrackedTag, Rect(0, 0, 24, 24));
    const auto a = shape(Rect(0, 0, 40, 40));
    const auto b = shape(Rect(20, 20, 40, 40));
    canvas->setSelection({a, b});
    // Closes the undo group that took in the set-up, so that the action name read below belongs to
    // the combine command.
    document->undoManager().endAutomaticGrouping();

    // The choices are used in order, one for each menu opened: Intersection by doCombine, Oval by
    // addShape and the canvas's name by addSymbol.
    driver->scriptChoices({QStringLiteral("Intersection"), QStringLiteral("Oval"), canvas->name()});
    DLToolbarCommandPopUps::doCombine(*document, &button);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Boolean Operation"));
    // The two overlapping shapes are replaced by their single result.
    EXPECT_EQ(canvas->rootGroup()->shapes().size(), 1u);

    DLToolbarCommandPopUps::addShape(*document, &button);
    EXPECT_EQ(window.tool, 3);

    // The symbol button shows whether a provider is armed when it opens.
    DLToolbarCommandPopUps::addSymbol(*document, &button);
    // The state is taken before the choice takes effect. In this first call no provider was set
    // yet, so the button stays off although the choice then sets one; the second call finds that
    // provider and turns it on.
    EXPECT_EQ(button.state(), platform::ui::ControlState::Off);
    EXPECT_EQ(window.tool, 10);
    EXPECT_EQ(window.provider, canvas->symbolProviderID()->key());
    driver->scriptChoices({QString()});
    DLToolbarCommandPopUps::addSymbol(*document, &button);
    EXPECT_EQ(button.state(), platform::ui::ControlState::On);
}

} // namespace
