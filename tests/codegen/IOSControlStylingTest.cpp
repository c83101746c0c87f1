// The control styling of the iOS Objective-C style class: the style method
// of every control kind, the titles' colours, fonts and shadows, the
// outlet collections, their setters and their release under manual
// counting. Compiling the class is left to tests/codegen_check.

#include "LooksmithTestSupport.h"
#include "codegen/looksmith/DLCodeIOSObjectiveCLooksmith.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"

#include <gtest/gtest.h>

namespace {

// Builds documents with control desks, runs the generator over them and compares pieces of the
// resulting header and implementation text. A test usually calls withControls, which replaces the
// fixture's document, library and canvas, then alters titles, shadows or usages, and then calls
// runControls, which reads that same library. The output is taken apart with styleMethodBody, or
// searched whole where the neighbouring lines matter. titleOn and removeTitle reach the text
// graphics whose presence and attributes decide the title lines. Two tests skip withControls and
// use the document the fixture already holds.
class IOSControlStyling : public LooksmithFixture {
protected:
    // The library is read from the fixture member inside the body, so in
    // runControls(withControls(...)) the argument has already switched it to the new document's
    // library. Memory management 1, the default, gives strong properties and no dealloc; 0 and 2
    // give the retain and release form.
    std::shared_ptr<DLCodeIOSObjectiveCLooksmith> runControls(const std::vector<std::shared_ptr<DLDesk>>& desks,
                                                             qint64 memoryManagement = 1)
    {
        auto code = DLCodeIOSObjectiveCLooksmith::looksmithCodeWithIdentifier(
            QStringLiteral("Id"), QStringLiteral("Demo"), QStringLiteral("Ann"), QStringLiteral("Acme"), desks,
            library, memoryManagement, 100);
        // The locale has to be in place before generate() runs. Fixing it keeps locale-dependent
        // text the same on every machine, which comparisons with literal strings need.
        code->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        code->generate();
        return code;
    }
    // A new document's desks: the first (its canvas draws nothing for the
    // class) and a new control desk of each kind; a kind outside the
    // thirteen is set on a stepper's desk, which has no canvases.
    std::vector<std::shared_ptr<DLDesk>> withControls(std::initializer_list<qint64> kinds)
    {
        // The members are replaced too, because runControls reads library and the tests go on
        // using canvas and document. The returned list starts with the document's first desk, so
        // the control desks begin at index 1: {1, 6} puts the button at desks[1] and the segmented
        // control at desks[2].
        document = newDocument();
        library = document->library();
        canvas = document->allCanvases().front();
        canvas->setUsage(0);
        // The name shows up in the output once a test gives this canvas usage 2: its collection is
        // then called sketchTargets.
        canvas->setName(QStringLiteral("Sketch"));
        for (qint64 kind : kinds) {
            document->addNewDeskForControl(kind <= 13 ? kind : 2);
            if (kind > 13) {
                // Kind and name are changed on the desk just added, which is the last one. Odd
                // then gives the method applyStyleToOdd and the collection odds.
                document->desks().back()->setControl(kind);
                document->desks().back()->setName(QStringLiteral("Odd"));
            }
        }
        return document->desks();
    }
    // The body of the style method with that name part, or a null string.
    static QString styleMethodBody(const QString& implementation, const QString& name, const QString& type)
    {
        // Both values go in with a single arg() call, so a percent sequence in the name could not
        // be taken for the second placeholder. The opening brace is part of the search text, which
        // ties the match to the definition and not to a call.
        const QString head = QStringLiteral("+ (void)applyStyleTo%1: (%2*)control\n{\n").arg(name, type);
        const qsizetype at = implementation.indexOf(head);
        if (at < 0)
            return QString();
        // The body runs from the line after the opening brace to the first closing brace that ends
        // a line. Attribute dictionaries do not end it early, because their brace is followed by "
        // forState:". A generated block closed on a line of its own would cut the body short
        // there.
        const qsizetype begin = at + head.size();
        return implementation.mid(begin, implementation.indexOf(QStringLiteral("}\n"), begin) - begin);
    }
    static std::shared_ptr<DLPathGraphic> titleOn(const DLDesk& desk, const QString& state)
    {
        // Picks the canvas whose state name matches and takes its topmost text. The result is null
        // when no canvas has that name, when the canvas holds no text, or when the text is not a
        // path graphic.
        for (const auto& [name, c] : desk.specialCanvases())
            if (name == state)
                return std::dynamic_pointer_cast<DLPathGraphic>(c->topmostGraphicWithTextContent());
        return nullptr;
    }
    static void removeTitle(const DLDesk& desk, const QString& state)
    {
        // Every text of the canvas, so no other title takes its place.
        while (auto text = titleOn(desk, state)) {
            // A text without a group cannot be removed this way, and titleOn would return it again
            // on the next round, so leaving here keeps the loop from running forever.
            auto group = text->group();
            if (!group)
                return;
            DLObjectSet<DLGraphic> removed;
            removed.insert(text);
            group->removeGraphics(removed);
        }
    }
};

// All fourteen kinds go into one document, so every style method is read from the same generated
// class and has to be found by its own name. Bodies are compared whole: a missing, extra or
// reordered line fails the test.
TEST_F(IOSControlStyling, StyleMethodOfEveryKind)
{
    const auto code = runControls(withControls({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    const QString m = implementation(*code);
    const struct {
        qint64 kind;
        const char* name;
        // The class used in the method's signature. Bar button and back bar button desks share
        // UIBarButtonItem and are told apart by name alone, while kind 14 gets the marker
        // !BadClass!.
        const char* type;
        // The exact text between the braces, with indentation and line ends. Button and text field
        // put their title lines under an Extra Customization heading after a blank line; the
        // segmented control, search bar and bar button kinds write attribute dictionaries with no
        // heading. The button has no highlighted title line, whereas the segmented control writes
        // its highlighted attributes out although they equal the normal ones.
        const char* body;
    } cases[] = {
        {1, "Button", "UIButton",
         R"(    [control setBackgroundImage: Id.imageOfButtonNormal forState: UIControlStateNormal];
    [control setBackgroundImage: Id.imageOfButtonHighlighted forState: UIControlStateHighlighted];
    [control setBackgroundImage: Id.imageOfButtonSelected forState: UIControlStateSelected];

    // Extra Customization
    control.titleLabel.font = [UIFont systemFontOfSize: UIFont.buttonFontSize];
    [control setTitleColor: [UIColor colorWithRed: 0 green: 0.557 blue: 0.99 alpha: 1] forState: UIControlStateNormal];
    [control setTitleColor: UIColor.whiteColor forState: UIControlStateSelected];
)"},
        {2, "Stepper", "UIStepper",
         R"()"},
        {3, "ProgressView", "UIProgressView",
         R"(    control.progressImage = Id.imageOfProgressViewProgress;
    control.trackImage = Id.imageOfProgressViewTrack;
)"},
        {4, "SwitchControl", "UISwitch",
         R"(    control.onImage = Id.imageOfSwitchControlOn;
    control.offImage = Id.imageOfSwitchControlOff;
)"},
        {5, "Slider", "UISlider",
         R"(    [control setMinimumTrackImage: Id.imageOfSliderTrackMinimum forState: UIControlStateNormal];
    [control setMaximumTrackImage: Id.imageOfSliderTrackMaximum forState: UIControlStateNormal];
    [control setThumbImage: Id.imageOfSliderThumbNormal forState: UIControlStateNormal];
    [control setThumbImage: Id.imageOfSliderThumbHighlighted forState: UIControlStateHighlighted];
)"},
        {6, "SegmentedControl", "UISegmentedControl",
         R"(    [control setDividerImage: Id.imageOfSegmentedControlSelectedNormal forLeftSegmentState: UIControlStateSelected rightSegmentState: UIControlStateNormal barMetrics: UIBarMetricsDefault];
    [control setDividerImage: Id.imageOfSegmentedControlNormalNormal forLeftSegmentState: UIControlStateNormal rightSegmentState: UIControlStateNormal barMetrics: UIBarMetricsDefault];
    [control setDividerImage: Id.imageOfSegmentedControlNormalSelected forLeftSegmentState: UIControlStateNormal rightSegmentState: UIControlStateSelected barMetrics: UIBarMetricsDefault];
    [control setDividerImage: Id.imageOfSegmentedControlSelectedHighlighted forLeftSegmentState: UIControlStateSelected rightSegmentState: UIControlStateHighlighted barMetrics: UIBarMetricsDefault];
    [control setDividerImage: Id.imageOfSegmentedControlNormalHighlighted forLeftSegmentState: UIControlStateNormal rightSegmentState: UIControlStateHighlighted barMetrics: UIBarMetricsDefault];
    [control setDividerImage: Id.imageOfSegmentedControlHighlightedSelected forLeftSegmentState: UIControlStateHighlighted rightSegmentState: UIControlStateSelected barMetrics: UIBarMetricsDefault];
    [control setDividerImage: Id.imageOfSegmentedControlHighlightedNormal forLeftSegmentState: UIControlStateHighlighted rightSegmentState: UIControlStateNormal barMetrics: UIBarMetricsDefault];
    [control setBackgroundImage: Id.imageOfSegmentedControlNormal forState: UIControlStateNormal barMetrics: UIBarMetricsDefault];
    [control setBackgroundImage: Id.imageOfSegmentedControlHighlighted forState: UIControlStateHighlighted barMetrics: UIBarMetricsDefault];
    [control setBackgroundImage: Id.imageOfSegmentedControlSelected forState: UIControlStateSelected barMetrics: UIBarMetricsDefault];
    [control setTitleTextAttributes: @{    NSForegroundColorAttributeName: [UIColor colorWithRed: 0 green: 0.557 blue: 0.99 alpha: 1],
    NSFontAttributeName: [UIFont systemFontOfSize: UIFont.systemFontSize],} forState: UIControlStateNormal];
    [control setTitleTextAttributes: @{    NSForegroundColorAttributeName: UIColor.whiteColor,
    NSFontAttributeName: [UIFont systemFontOfSize: UIFont.systemFontSize],} forState: UIControlStateSelected];
    [control setTitleTextAttributes: @{    NSForegroundColorAttributeName: [UIColor colorWithRed: 0 green: 0.557 blue: 0.99 alpha: 1],
    NSFontAttributeName: [UIFont systemFontOfSize: UIFont.systemFontSize],} forState: UIControlStateHighlighted];
)"},
        {7, "TextField", "UITextField",
         R"(    // Extra Customization
    control.borderStyle = UITextBorderStyleNone;
    control.background = Id.imageOfTextFieldNormal;
    control.disabledBackground = Id.imageOfTextFieldDisabled;

    // Extra Customization
    control.font = [UIFont systemFontOfSize: UIFont.systemFontSize];
    control.textColor = UIColor.blackColor;
)"},
        {8, "Toolbar", "UIToolbar",
         R"(    [control setBackgroundImage: Id.imageOfToolbarBackground forToolbarPosition: UIBarPositionAny barMetrics: UIBarMetricsDefault];
    [control setShadowImage: Id.imageOfToolbarBackgroundShadow forToolbarPosition: UIBarPositionAny];
)"},
        {9, "TabBar", "UITabBar",
         R"(    control.backgroundImage = Id.imageOfTabBarBackground;
    control.shadowImage = Id.imageOfTabBarBackgroundShadow;
    control.selectionIndicatorImage = Id.imageOfTabBarSelectionIndicator;
)"},
        {10, "NavigationBar", "UINavigationBar",
         R"(    [control setBackgroundImage: Id.imageOfNavigationBarBackground forBarMetrics: UIBarMetricsDefault];
    control.shadowImage = Id.imageOfNavigationBarBackgroundShadow;
    control.backIndicatorImage = Id.imageOfNavigationBarBackIndicator;
    control.backIndicatorTransitionMaskImage = Id.imageOfNavigationBarBackIndicatorMask;
)"},
        {11, "SearchBar", "UISearchBar",
         R"(    [control setBackgroundImage: Id.imageOfSearchBarBackground forBarPosition: UIBarPositionAny barMetrics: UIBarMetricsDefault];
    control.scopeBarBackgroundImage = Id.imageOfSearchBarScopeBarBackground;
    [control setSearchFieldBackgroundImage: Id.imageOfSearchBarSearchFieldBackground forState: UIControlStateNormal];
    [control setScopeBarButtonBackgroundImage: Id.imageOfSearchBarScopeButtonNormal forState: UIControlStateNormal];
    [control setScopeBarButtonBackgroundImage: Id.imageOfSearchBarScopeButtonSelected forState: UIControlStateSelected];
    [control setScopeBarButtonDividerImage: Id.imageOfSearchBarNormalNormal forLeftSegmentState: UIControlStateNormal rightSegmentState: UIControlStateNormal];
    [control setScopeBarButtonDividerImage: Id.imageOfSearchBarNormalSelected forLeftSegmentState: UIControlStateNormal rightSegmentState: UIControlStateSelected];
    [control setScopeBarButtonDividerImage: Id.imageOfSearchBarSelectedNormal forLeftSegmentState: UIControlStateSelected rightSegmentState: UIControlStateNormal];
    [control setScopeBarButtonTitleTextAttributes: @{    NSForegroundColorAttributeName: [UIColor colorWithRed: 0.558 green: 0.794 blue: 0.988 alpha: 1],
    NSFontAttributeName: [UIFont systemFontOfSize: UIFont.buttonFontSize],} forState: UIControlStateNormal];
    [control setScopeBarButtonTitleTextAttributes: @{    NSForegroundColorAttributeName: UIColor.whiteColor,
    NSFontAttributeName: [UIFont systemFontOfSize: UIFont.buttonFontSize],} forState: UIControlStateSelected];
    [control setImage: Id.imageOfSearchBarSearchIconNormal forSearchBarIcon: UISearchBarIconSearch state: UIControlStateNormal];
)"},
        {12, "BarButtonItem", "UIBarButtonItem",
         R"(    [control setBackgroundImage: Id.imageOfBarButtonItemNormal forState: UIControlStateNormal barMetrics: UIBarMetricsDefault];
    [control setBackgroundImage: Id.imageOfBarButtonItemHighlighted forState: UIControlStateHighlighted barMetrics: UIBarMetricsDefault];
    [control setTitleTextAttributes: @{    NSForegroundColorAttributeName: UIColor.whiteColor,
    NSFontAttributeName: [UIFont systemFontOfSize: UIFont.buttonFontSize],} forState: UIControlStateNormal];
    [control setTitleTextAttributes: @{    NSForegroundColorAttributeName: [UIColor colorWithRed: 0 green: 0.557 blue: 0.99 alpha: 1],
    NSFontAttributeName: [UIFont systemFontOfSize: UIFont.buttonFontSize],} forState: UIControlStateHighlighted];
)"},
        {13, "BackBarButtonItem", "UIBarButtonItem",
         R"(    [control setBackgroundImage: Id.imageOfBackBarButtonItemNormal forState: UIControlStateNormal barMetrics: UIBarMetricsDefault];
    [control setBackgroundImage: Id.imageOfBackBarButtonItemHighlighted forState: UIControlStateHighlighted barMetrics: UIBarMetricsDefault];
    [control setTitleTextAttributes: @{    NSForegroundColorAttributeName: UIColor.whiteColor,
    NSFontAttributeName: [UIFont systemFontOfSize: UIFont.buttonFontSize],} forState: UIControlStateNormal];
    [control setTitleTextAttributes: @{    NSForegroundColorAttributeName: [UIColor colorWithRed: 0 green: 0.557 blue: 0.99 alpha: 1],
    NSFontAttributeName: [UIFont systemFontOfSize: UIFont.buttonFontSize],} forState: UIControlStateHighlighted];
)"},
        {14, "Odd", "!BadClass!",
         R"()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(styleMethodBody(m, QString::fromLatin1(c.name), QString::fromLatin1(c.type)), QString::fromUtf8(c.body))
            << c.kind;
        // The declaration is checked apart from the body. This matters most for the stepper and
        // kind 14, whose expected body is empty: Qt compares a null string equal to an empty one,
        // so here it is this check that requires the method's name and type to appear.
        EXPECT_TRUE(header(*code).contains(
            QStringLiteral("+ (void)applyStyleTo%1: (%2*)control;\n").arg(QString::fromLatin1(c.name), c.type)))
            << c.kind;
    }
    // A kind outside the thirteen is marked wherever its class is named.
    EXPECT_TRUE(header(*code).contains(QStringLiteral("IBOutletCollection(!BadClass!) NSArray* odds;")));
    // The marker also lands in the loop of the collection's setter. Exclamation marks cannot be
    // part of an Objective-C type name, so a class generated from such a desk does not compile.
    EXPECT_TRUE(m.contains(QStringLiteral("    for (!BadClass!* control in self.odds)\n")));
}

// The normal title is the baseline, and another state gets a colour or shadow line only where its
// value differs from it. The table varies the selected title, while the highlighted one stays
// equal to the normal one throughout.
TEST_F(IOSControlStyling, ButtonTitleStatesRepeatOnlyWhatDiffers)
{
    const auto desks = withControls({1});
    const auto& button = *desks.back();
    auto normal = titleOn(button, QStringLiteral("Normal"));
    auto selected = titleOn(button, QStringLiteral("Selected"));
    auto highlighted = titleOn(button, QStringLiteral("Highlighted"));
    // The three titles are dereferenced further down, so a missing one has to stop the test here
    // and not merely be reported.
    ASSERT_TRUE(normal && selected && highlighted);
    auto dark = library->addColorWithName(QStringLiteral("dark"), platform::Color::colorWithRed(0.1, 0.2, 0.3));
    auto light = library->addColorWithName(QStringLiteral("light"), platform::Color::colorWithRed(0.7, 0.8, 0.9));
    auto drop = library->addShadowWithName(QStringLiteral("drop"), dark, 1, 2, 3, 1);
    auto glow = library->addShadowWithName(QStringLiteral("glow"), light, 0, 1, 2, 1);
    const std::shared_ptr<DLLibraryItem> none = library->nullItem();
    // This prefix carries no state, so it matches the shadow colour line of the normal title as
    // well as that of the selected one. The count at the end of the loop relies on that.
    const QString selectedShadow = QStringLiteral("[control setTitleShadowColor: ");
    const struct {
        const char* label;
        // The base type lets one column hold both shadows and the library's null item, which
        // stands for a title without a shadow.
        std::shared_ptr<DLLibraryItem> selectedColor, selectedShadow;
        bool colorLine, shadowLine;
    } cases[] = {
        {"same objects", dark, drop, false, false},
        {"other colour", light, drop, true, false},
        {"other shadow", dark, glow, false, true},
        {"no shadow", dark, none, false, false},
    };
    // Normal and highlighted receive the same two objects once, before the loop, and keep them
    // through all cases. Only the selected title changes between runs.
    normal->setFontColor(dark);
    normal->setTextOuterShadow(drop);
    highlighted->setFontColor(dark);
    highlighted->setTextOuterShadow(drop);
    for (const auto& c : cases) {
        selected->setFontColor(c.selectedColor);
        selected->setTextOuterShadow(c.selectedShadow);
        const QString body = styleMethodBody(implementation(*runControls(desks)), QStringLiteral("Button"),
                                             QStringLiteral("UIButton"));
        // The normal shadow is written in each case, whatever the selected title has. drop was
        // added with the offsets 1 and 2, and the second comes out negated: CGSizeMake(1, -2). The
        // test gives neither drop nor its colour the style class usage, and the expected text has
        // plain numbers for both.
        EXPECT_TRUE(body.contains(QStringLiteral("    control.titleLabel.shadowOffset = CGSizeMake(1, -2);\n"
                                                 "    [control setTitleShadowColor: [UIColor colorWithRed: 0.1 green: "
                                                 "0.2 blue: 0.3 alpha: 1] forState: UIControlStateNormal];\n")))
            << c.label << "\n" << body.toStdString();
        // Two patterns stand for a selected colour line: any selected line directly followed by
        // another title line, or the exact line for light. The background image of the selected
        // state does not match the first one, because a blank line follows it.
        EXPECT_EQ(body.contains(QStringLiteral("forState: UIControlStateSelected];\n    [control setTitle")) ||
                      body.contains(QStringLiteral("setTitleColor: [UIColor colorWithRed: 0.7 green: 0.8 blue: 0.9 "
                                                   "alpha: 1] forState: UIControlStateSelected];")),
                  c.colorLine)
            << c.label << "\n" << body.toStdString();
        // glow takes its colour from light, hence 0.7, 0.8 and 0.9. In the "no shadow" case the
        // selected title differs from the normal one too, yet no line is expected, since there is
        // no shadow colour to set.
        EXPECT_EQ(body.contains(QStringLiteral("[control setTitleShadowColor: [UIColor colorWithRed: 0.7 green: 0.8 "
                                               "blue: 0.9 alpha: 1] forState: UIControlStateSelected];")),
                  c.shadowLine)
            << c.label;
        // The highlighted background image already names this state once, so only a second mention
        // can come from a title line.
        EXPECT_FALSE(body.contains(QStringLiteral("UIControlStateHighlighted];\n    [control setTitle")) &&
                     body.count(QStringLiteral("UIControlStateHighlighted")) > 1)
            << c.label << ": the highlighted title equals the normal one";
        // One line belongs to the normal title and is always there; a second appears only with
        // glow, so the count is 2 for "other shadow" and 1 for the other three cases.
        EXPECT_EQ(body.count(selectedShadow), c.shadowLine ? 2 : 1) << c.label;
    }
}

// A shadow with the style class usage is not written out as numbers but read from the generated
// class at run time. The sign change must then be part of the generated expression, as the height
// is not known as a literal.
TEST_F(IOSControlStyling, SharedTitleShadowIsReadThroughItsOffset)
{
    const auto desks = withControls({1, 6});
    auto ink = library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithRed(0.1, 0.2, 0.3));
    auto drop = library->addShadowWithName(QStringLiteral("drop"), ink, 1, 2, 3, 1);
    drop->setUsage(DLLibraryItem::UsageStyleClass);
    // desks[0] is the document's first desk; 1 is the button and 2 the segmented control. The two
    // cover both ways of writing a title shadow: properties on the title label, and entries in an
    // attribute dictionary.
    for (const auto& desk : {desks[1], desks[2]})
        titleOn(*desk, QStringLiteral("Normal"))->setTextOuterShadow(drop);
    const QString m = implementation(*runControls(desks));
    EXPECT_TRUE(m.contains(QStringLiteral(
        "    control.titleLabel.shadowOffset = CGSizeMake(Id.drop.shadowOffset.width, -Id.drop.shadowOffset.height);\n")))
        << m.toStdString();
    // The dictionary needs an object, so the offset is wrapped in an NSValue holding a UIOffset.
    // The test marks only the shadow as a style class item, yet the colour is expected by its name
    // too, as Id.ink.
    EXPECT_TRUE(m.contains(QStringLiteral("    UITextAttributeTextShadowOffset: [NSValue valueWithUIOffset: "
                                          "UIOffsetMake(Id.drop.shadowOffset.width, -Id.drop.shadowOffset.height)],\n"
                                          "    UITextAttributeTextShadowColor: Id.ink,} forState: UIControlStateNormal];")))
        << m.toStdString();
    // The property is called shadowOffset, as on NSShadow; a plain offset must not turn up
    // anywhere in the implementation.
    EXPECT_FALSE(m.contains(QStringLiteral(".offset.")));
}

// Title lines come from the text graphics in the state canvases, so taking a text away must remove
// its lines and leave the image lines alone. For the button, the whole title section goes with the
// normal title, although the text in its selected canvas stays.
TEST_F(IOSControlStyling, TitleLinesFollowTheTextsThereAre)
{
    const struct {
        qint64 kind;
        // Empty means that nothing is removed, which makes the first text field case the reference
        // for the one after it.
        const char* removed;  // the state whose title is taken away
        const char* present;
        // Text that must be gone, or null when there is nothing to rule out. The segmented
        // control's string has to run up to the state name, because its normal and highlighted
        // attributes are otherwise identical.
        const char* absent;
    } cases[] = {
        {7, "", "control.disabledBackground = Id.imageOfTextFieldDisabled;\n\n    // Extra Customization\n    control.font = ",
         nullptr},
        {7, "Normal", "control.disabledBackground = Id.imageOfTextFieldDisabled;\n", "control.font"},
        {6, "Highlighted", "forState: UIControlStateSelected];\n", "setTitleTextAttributes: @{    "
                                                                     "NSForegroundColorAttributeName: [UIColor "
                                                                     "colorWithRed: 0 green: 0.557 blue: 0.99 alpha: "
                                                                     "1],\n    NSFontAttributeName: [UIFont "
                                                                     "systemFontOfSize: UIFont.systemFontSize],} "
                                                                     "forState: UIControlStateHighlighted];"},
        {11, "Scope Button - Normal",
         "[control setScopeBarButtonTitleTextAttributes: @{    NSForegroundColorAttributeName: UIColor.whiteColor,\n"
         "    NSFontAttributeName: [UIFont systemFontOfSize: UIFont.buttonFontSize],} forState: "
         "UIControlStateSelected];\n",
         "forState: UIControlStateNormal];\n    [control setScopeBarButtonTitleTextAttributes"},
        {12, "Highlighted", "forState: UIControlStateNormal];\n}\n", "UIControlStateHighlighted];\n}\n"},
        {1, "Normal", "UIControlStateSelected];\n", "Extra Customization"},
    };
    for (const auto& c : cases) {
        // A new document is built for each case, so a title removed in one does not go missing in
        // the next.
        const auto desks = withControls({c.kind});
        if (*c.removed)
            removeTitle(*desks.back(), QString::fromLatin1(c.removed));
        const QString m = implementation(*runControls(desks));
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.present))) << c.kind << " " << c.removed << "\n" << m.toStdString();
        if (c.absent)
            EXPECT_FALSE(m.contains(QString::fromUtf8(c.absent))) << c.kind << " " << c.removed;
        // The text field's images have a heading of their own, which stays when the title goes.
        // With the title there are two headings, without it one.
        if (c.kind == 7)
            EXPECT_EQ(m.count(QStringLiteral("// Extra Customization")), *c.removed ? 1 : 2);
    }
}

// This test works on the fixture's own document, without control desks. The canvas becomes an
// image method and also gets an outlet collection, whose setter hands the image to each target
// through the selector chosen on the canvas.
TEST_F(IOSControlStyling, ImageTargetsTakeTheChosenSelector)
{
    canvas->setUsage(2);
    const struct {
        // 0 and 1 are the valid choices. One value above and one below the range, 2 and -1, must
        // both give the error marker in place of a selector.
        qint64 selector;
        const char* name;
    } cases[] = {{0, "setImage:"}, {1, "setSelectedImage:"}, {2, "!BadSetterCodeGenError!"}, {-1, "!BadSetterCodeGenError!"}};
    for (const auto& c : cases) {
        // The choice is stored on the canvas and read when code is generated, so the class has to
        // be generated again for each value.
        canvas->setImageCustomizationSelector(c.selector);
        const auto code = runControls(document->desks());
        EXPECT_TRUE(header(*code).contains(
            QStringLiteral("// iOS Controls Customization Outlets\n"
                           "@property (strong, nonatomic) IBOutletCollection(NSObject) NSArray* buttonTargets;\n")));
        // The targets are typed id and are reached with performSelector, so any object that
        // answers the selector can be connected. The array is stored before the loop runs, under
        // strong ownership without retain or release.
        EXPECT_TRUE(implementation(*code).contains(
            QStringLiteral("#pragma mark Customization Infrastructure\n\n"
                           "- (void)setButtonTargets: (NSArray*)buttonTargets\n{\n    _buttonTargets = buttonTargets;\n\n"
                           "    for (id target in buttonTargets)\n"
                           "        [target performSelector: @selector(%1) withObject: Id.imageOfButton];\n}\n")
                .arg(QString::fromLatin1(c.name))))
            << c.selector << "\n" << implementation(*code).toStdString();
    }
    // An image method with parameters has no collection.
    addParameter(canvas, QStringLiteral("angle"));
    EXPECT_FALSE(header(*runControls(document->desks())).contains(QStringLiteral("Targets")));
}

// Two desks of the same kind show that each gets its own collection, steppers and stepper2s. Their
// declarations, setters and release must all agree on who owns the arrays.
TEST_F(IOSControlStyling, SettersAndReleaseByMemoryManagement)
{
    const auto desks = withControls({2, 2});  // steppers draw no canvases
    ASSERT_EQ(desks.size(), 3u);
    // Only 1 gives strong properties; 0 and 2 must give the same manual output.
    for (qint64 mm : {0, 1, 2}) {
        const bool manual = mm != 1;
        const auto code = runControls(desks, mm);
        const QString h = header(*code);
        const QString m = implementation(*code);
        const QString ownership = manual ? QStringLiteral("retain") : QStringLiteral("strong");
        EXPECT_TRUE(h.contains(QStringLiteral("@property (%1, nonatomic) IBOutletCollection(UIStepper) NSArray* steppers;\n"
                                              "@property (%1, nonatomic) IBOutletCollection(UIStepper) NSArray* "
                                              "stepper2s;\n")
                                   .arg(ownership)))
            << h.toStdString();
        // The old array is autoreleased, not released, so passing the setter the array it already
        // holds does not free it before the retain. Under strong ownership a plain assignment is
        // enough.
        const QString store = manual ? QStringLiteral("    [_steppers autorelease];\n    _steppers = [steppers retain];\n")
                                     : QStringLiteral("    _steppers = steppers;\n");
        // The loop reads self.steppers, so the store has to come first; otherwise the style would
        // go to the controls of the previous array.
        EXPECT_TRUE(m.contains(QStringLiteral("- (void)setSteppers: (NSArray*)steppers\n{\n") + store +
                               QStringLiteral("    for (UIStepper* control in self.steppers)\n"
                                              "        [Id applyStyleToStepper: control];\n}\n")))
            << mm << "\n" << m.toStdString();
        // Collections are released in the order of their desks, and the call to super comes last,
        // since the instance must not be touched after it.
        EXPECT_EQ(m.contains(QStringLiteral("- (void)dealloc\n{\n    [_steppers release];\n    [_stepper2s release];\n"
                                            "    [super dealloc];\n}\n")),
                  manual)
            << mm;
        // The method's name counts among the identifiers of the generated class only when the
        // method is written.
        EXPECT_EQ(code->allIdentifiers().contains(QStringLiteral("dealloc")), manual);
    }
    // A parameterless image canvas: its array is owned and released too.
    canvas->setUsage(2);
    // The copied list shares its desks with the original, so the usage just set on the canvas
    // takes effect here as well. Memory management 0 is enough to show the manual form.
    std::vector<std::shared_ptr<DLDesk>> both = desks;
    const QString m = implementation(*runControls(both, 0));
    EXPECT_TRUE(m.contains(QStringLiteral("    [_sketchTargets autorelease];\n    _sketchTargets = [sketchTargets "
                                          "retain];\n\n    for (id target in sketchTargets)\n")))
        << m.toStdString();
    // In dealloc the control collections come first and the image targets after them.
    EXPECT_TRUE(m.contains(QStringLiteral("    [_steppers release];\n    [_stepper2s release];\n"
                                          "    [_sketchTargets release];\n    [super dealloc];\n")));
}

// With neither control desks nor image targets, the customization headings must not appear in
// header or implementation.
TEST_F(IOSControlStyling, NoControlsNoSections)
{
    // Usage 1 gives the canvas no target collection, unlike usage 2 in the tests above.
    canvas->setUsage(1);
    for (qint64 mm : {0, 1}) {
        // Manual counting alone does not bring in a dealloc: with 0 there are no arrays to
        // release, so none is written.
        const auto code = runControls(document->desks(), mm);
        for (const QString& text : {header(*code), implementation(*code)}) {
            EXPECT_FALSE(text.contains(QStringLiteral("Customization"))) << mm;
            EXPECT_FALSE(text.contains(QStringLiteral("dealloc"))) << mm;
        }
    }
}

} // namespace
