// The font manager: the pending conversion, the face chosen for a family and
// style, and the panel's choice reaching the one who opened it.

#include "platform/ui/FontManager.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontDialog>
#include <QWidget>

namespace {

using platform::Font;
using platform::ui::FontManager;

TEST(FontManager, ConvertsThroughThePendingConversionOnly)
{
    // With no conversion set, convertFont hands back the font it was given: same name, same 13
    // points.
    FontManager manager;
    const Font plain = Font::systemFont(13);
    EXPECT_EQ(manager.convertFont(plain).fontName(), plain.fontName());
    EXPECT_EQ(manager.convertFont(plain).pointSize(), 13);

    // Once a conversion to a font is set, the size comes from that font and not from the argument,
    // so even a default-constructed Font comes out at 40 points.
    const Font chosen = Font::systemFont(40);
    manager.setConversion(FontManager::conversionToFont(chosen));
    EXPECT_EQ(manager.convertFont(plain).pointSize(), 40);
    EXPECT_EQ(manager.convertFont(Font()).pointSize(), 40);
}

TEST(FontManager, AFamilyAndStyleGiveTheMatchingFace)
{
    DL_REQUIRE_TOOL(Font::isInstalled(QStringLiteral("DejaVuSans-Bold")), "fonts-dejavu-core");
    struct Case {
        const char* style;
        const char* face; // PostScript name expected
    };
    // The style is matched without regard to case, so "bold" has to find the same face as "Bold".
    for (const Case& c : {Case{"Bold", "DejaVuSans-Bold"}, Case{"bold", "DejaVuSans-Bold"}}) {
        const Font font = FontManager::fontForFamily(QStringLiteral("DejaVu Sans"), QString::fromLatin1(c.style), 17);
        EXPECT_EQ(font.facePostScriptName(), QString::fromLatin1(c.face)) << c.style;
        EXPECT_EQ(font.pointSize(), 17);
    }
    // A style the family lacks gives one of its faces; no family gives none.
    EXPECT_FALSE(FontManager::fontForFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Nonexistent"), 12).isNull());
    EXPECT_TRUE(FontManager::fontForFamily(QStringLiteral("No Such Family Here"), QStringLiteral("Bold"), 12).isNull());
}

TEST(FontManager, TheFontChosenInThePanelBecomesTheConversion)
{
    DL_REQUIRE_TOOL(Font::isInstalled(QStringLiteral("DejaVuSans-Bold")), "fonts-dejavu-core");
    QWidget window;
    FontManager manager;
    int changes = 0;
    // The callback counts into a local by reference. The panel starts at 12 points, so the 21
    // points checked below can only come from the choice made in it.
    manager.orderFrontFontPanel(&window, Font::systemFont(12), [&](FontManager& sender) {
        EXPECT_EQ(&sender, &manager);
        ++changes;
    });
    QFontDialog* panel = manager.fontPanel();
    ASSERT_TRUE(panel);
    QFont bold(QStringLiteral("DejaVu Sans"));
    bold.setStyleName(QStringLiteral("Bold"));
    bold.setPointSizeF(21);
    // Selecting a font and accepting the dialog are two steps, but together they must reach the
    // opener as a single change.
    panel->setCurrentFont(bold);
    panel->accept();

    EXPECT_EQ(changes, 1);
    // The argument is a 12 point system font; both face and size of the result come from the
    // panel.
    const Font converted = manager.convertFont(Font::systemFont(12));
    EXPECT_EQ(converted.facePostScriptName(), QStringLiteral("DejaVuSans-Bold"));
    EXPECT_EQ(converted.pointSize(), 21);
}

} // namespace
