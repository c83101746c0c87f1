/*
 * Checks which appearance a widget ends up with, how appearance names convert back, and where help
 * text is shown. Appearances are looked up from the widget through its parents to the application,
 * so the tests set and clear them at different levels and read the result at the button. The help
 * test installs a recording display through UiServicesScope and then reads back what HelpManager
 * sent to it. Application-wide state, such as the appearance and the pointer position, outlasts a
 * single test and has to be restored or reset.
 */
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiServices.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPushButton>

#include <memory>

using namespace platform;
using namespace platform::ui;

TEST(Appearance, WidgetsInheritTheNearestSetAppearance)
{
    QWidget window;
    // The parents own panel and button, so both are deleted with the window on the stack.
    auto* panel = new QWidget(&window);
    auto* button = new QPushButton(panel);
    EXPECT_EQ(effectiveAppearance(button), applicationAppearance());

    setAppearance(&window, Appearance::Dark);
    EXPECT_TRUE(isDarkAppearance(button));
    setAppearance(panel, Appearance::Light);
    // The panel is nearer to the button than the dark window, and its setting does not travel up
    // to the window.
    EXPECT_EQ(effectiveAppearance(button), Appearance::Light);
    EXPECT_EQ(effectiveAppearance(&window), Appearance::Dark);
    clearAppearance(panel);
    EXPECT_FALSE(hasOwnAppearance(panel));
    // With the panel cleared, the lookup passes through it to the window again.
    EXPECT_TRUE(isDarkAppearance(button));

    const Appearance before = applicationAppearance();
    setApplicationAppearance(Appearance::Dark);
    // Without a widget, the application's appearance is the answer.
    EXPECT_TRUE(isDarkAppearance(nullptr));
    setApplicationAppearance(before);
}

TEST(Appearance, NamesRoundTrip)
{
    for (const Appearance a : {Appearance::Light, Appearance::Dark})
        EXPECT_EQ(appearanceFromName(appearanceName(a)), a);
    // An unknown name yields the fallback given as second argument.
    EXPECT_EQ(appearanceFromName(QStringLiteral("sepia"), Appearance::Dark), Appearance::Dark);
}

TEST(ContextHelp, ShownAtThePointerAndRemovedAgain)
{
    // Events of earlier tests leave their pointer position behind; here the
    // pointer is the window system's cursor.
    resetPointerGlobalPosition();
    auto display = std::make_shared<RecordingHelpDisplay>();
    UiServicesScope scope(UiServices{nullptr, display, nullptr});
    QPushButton button;
    HelpManager::showHelpAtPointer(&button, QStringLiteral("Explains the setting"));
    ASSERT_EQ(display->shown().size(), 1u);
    EXPECT_EQ(display->shown()[0].text, QStringLiteral("Explains the setting"));
    EXPECT_EQ(display->shown()[0].globalPoint, QCursor::pos());
    // Showing help at the pointer does not store the text as the button's own help, so the next
    // call finds nothing to show and returns false.
    EXPECT_EQ(HelpManager::contextHelp(&button), QString());

    EXPECT_FALSE(HelpManager::showContextHelpForObject(&button, QPoint(1, 2)));
    HelpManager::setContextHelp(&button, QStringLiteral("kept"));
    EXPECT_TRUE(HelpManager::showContextHelpForObject(&button, QPoint(1, 2)));
    EXPECT_EQ(display->shown().back().globalPoint, QPoint(1, 2));
}
