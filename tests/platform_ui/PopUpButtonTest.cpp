/*
 * Checks how a pop-up button selects items, follows a bound model value, acts as a pull-down and
 * opens its menu. The tests share one three-item button whose tags 1, 64 and 4 differ from the
 * indexes 0, 1 and 2, so mixing up the two shows. Where a menu is popped up, a driver installed
 * for that call takes the place of the user, and the previous driver is put back afterwards.
 */
#include "platform/ui/PopUpButton.h"

#include "platform/KeyValue.h"
#include "platform/ui/MenuAdapter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

class PopUpModel : public Object {
    DL_OBJECT(PopUpModel, Object)
public:
    qint64 target() const { return m_target; }
    void setTarget(qint64 t)
    {
        // Opened before the assignment and closed at the end of the setter, the scope encloses the
        // change; the bound button follows setTarget without another call.
        KeyValueChangeScope notice(this, QStringLiteral("target"));
        m_target = t;
    }

private:
    qint64 m_target = 64;
};

std::shared_ptr<PopUpButton> targetPopUp()
{
    auto button = std::make_shared<PopUpButton>();
    const std::pair<const char*, qint64> targets[] = {{"Objective-C", 1}, {"Swift", 64}, {"C#", 4}};
    for (const auto& [title, tag] : targets) {
        button->addItemWithTitle(QString::fromUtf8(title));
        // lastItem is the item just added, so its tag and represented object must be set before
        // the next title goes in.
        button->lastItem()->setTag(tag);
        button->lastItem()->setRepresentedObject(Value(QStringLiteral("rep %1").arg(tag)));
    }
    return button;
}

} // namespace

// The key "target" must be the same string here, in the change scope and in bind, as it is what
// links the three.
DL_DEFINE_CLASS(PopUpModel, [](auto& c) { c.property("target", &PopUpModel::target, &PopUpModel::setTarget); })

TEST(PopUpButton, SelectsByIndexTagTitleAndRepresentedObject)
{
    auto button = targetPopUp();
    EXPECT_EQ(button->indexOfSelectedItem(), 0) << "the first item is selected when added";
    EXPECT_TRUE(button->selectItemWithTag(4));
    EXPECT_EQ(button->titleOfSelectedItem(), QStringLiteral("C#"));
    EXPECT_EQ(button->itemAtIndex(2)->state(), MenuItem::State::On);
    EXPECT_EQ(button->itemAtIndex(0)->state(), MenuItem::State::Off);
    EXPECT_TRUE(button->selectItemWithTitle(QStringLiteral("Swift")));
    EXPECT_EQ(button->selectedTag(), 64);
    EXPECT_TRUE(button->selectItemWithRepresentedObject(Value(QStringLiteral("rep 1"))));
    EXPECT_EQ(button->indexOfSelectedItem(), 0);
    // A failed lookup is not ignored: it returns false and clears the selection, leaving index -1
    // and an empty title.
    EXPECT_FALSE(button->selectItemWithTag(99));
    EXPECT_EQ(button->indexOfSelectedItem(), -1);
    EXPECT_EQ(button->title(), QString());
    button->selectItemAtIndex(7);
    EXPECT_EQ(button->selectedItem(), nullptr);
}

TEST(PopUpButton, AddingATitleAgainMovesIt)
{
    auto button = targetPopUp();
    button->addItemWithTitle(QStringLiteral("Objective-C"));
    EXPECT_EQ(button->itemTitles(), (QStringList{"Swift", "C#", "Objective-C"}));
}

TEST(PopUpButton, AChoiceSelectsWritesTheBindingAndSendsTheAction)
{
    auto model = std::make_shared<PopUpModel>();
    auto button = targetPopUp();
    bind(button.get(), QStringLiteral("selectedTag"), model.get(), QStringLiteral("target"));
    EXPECT_EQ(button->titleOfSelectedItem(), QStringLiteral("Swift")) << "the model's value shows";

    int actions = 0;
    button->setAction([&](PopUpButton&) { ++actions; });
    auto driver = std::make_shared<ScriptedMenuPopUpDriver>();
    driver->scriptChoices({QStringLiteral("C#")});
    auto previous = installMenuPopUpDriver(driver);
    const auto chosen = button->popUpAt(QPoint(9, 3));
    // Put back before the checks, since a failing ASSERT leaves the test at once and would keep
    // the scripted driver installed.
    installMenuPopUpDriver(previous);

    ASSERT_EQ(driver->popUps().size(), 1u);
    EXPECT_EQ(driver->popUps()[0].positioningTitle, QStringLiteral("Swift")) << "the selected item lies at the point";
    EXPECT_EQ(chosen, button->itemAtIndex(2));
    EXPECT_EQ(button->selectedTag(), 4);
    EXPECT_EQ(model->target(), 4);
    EXPECT_EQ(actions, 1);

    model->setTarget(1);
    EXPECT_EQ(button->titleOfSelectedItem(), QStringLiteral("Objective-C"));
    // Ends the binding while button and model, passed as raw pointers, are both alive.
    unbind(button.get(), QStringLiteral("selectedTag"));
}

TEST(PopUpButton, PullDownsKeepTheirTitleItem)
{
    auto button = targetPopUp();
    button->setPullsDown(true);
    int actions = 0;
    button->setAction([&](PopUpButton&) { ++actions; });
    // The first item supplies a pull-down's title, so choosing Swift at index 1 sends the action
    // and leaves the title alone.
    button->choose(*button->itemAtIndex(1));
    EXPECT_EQ(button->title(), QStringLiteral("Objective-C"));
    EXPECT_EQ(actions, 1);
}

TEST(PopUpButton, WillPopUpHandlersRunBeforeTheMenuShows)
{
    auto button = targetPopUp();
    QStringList order;
    // The font set here has to reach the menu handed to the driver, which shows that the handler
    // ran first.
    button->addWillPopUpHandler([&](PopUpButton& b) {
        order << QStringLiteral("will pop up");
        b.menu()->setFont(QStringLiteral("Sans"), 11);
    });
    struct Driver : MenuPopUpDriver {
        QStringList* order;
        MenuItem* run(ModelMenu& menu, QAction*, const QPoint&) override
        {
            *order << QStringLiteral("shown at %1pt").arg(menu.font().pointSizeF());
            return nullptr;
        }
    };
    auto driver = std::make_shared<Driver>();
    driver->order = &order;
    auto previous = installMenuPopUpDriver(driver);
    EXPECT_EQ(button->popUpAt(QPoint()), nullptr);
    installMenuPopUpDriver(previous);
    EXPECT_EQ(order, (QStringList{"will pop up", "shown at 11pt"}));
    EXPECT_EQ(button->selectedTag(), 1) << "nothing chosen, nothing changed";
}
