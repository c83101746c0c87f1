// Looksmith: Images and Looksmith: IBOutlets: which configurations load
// them, the image method of a canvas (its head and body by the canvas's
// parameters, cap insets, resizing and rendering modes) and the outlet
// collections of the UIKit class, as hand-made trees print through every
// module of the configuration.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <tuple>

namespace {

// These are the class names that modules report through className() and that
// ModuleRun::withModules takes. The readable names, such as "Looksmith: Images", are separate and
// checked on their own in the first test.
const QString kLiImages = QStringLiteral("DGModule_Looksmith_Images");
const QString kLiOutlets = QStringLiteral("DGModule_Looksmith_IBOutlets");

// The flag defaults to true because the canvas and outlet tests need the configuration that emits
// a whole class. Only the loading test passes false, to see both modules stay out.
DGConfigurationPtr liConfiguration(quint64 target, bool looksmithClass = true)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(target);
    configuration->setIsLooksmithClass(looksmithClass);
    // The C locale is the same on every machine, so whatever reads the configuration's locale gets
    // the same answer wherever the tests run.
    configuration->setUserLocale(QLocale::c());
    // The version applies to Swift targets alone. The Swift texts expected below are spelled for
    // this value, so changing it may call for changing them too.
    if (configuration->isSwift())
        configuration->setLanguageVersion(40000);
    return configuration;
}

// A canvas of 60 by 40 with the arguments and image options given (the
// options' keys written out, so a case can leave one out).
QString liCanvas(const char* identifier, const QString& arguments, const QString& options)
{
    // One arg() call with three strings fills the markers in a single pass, so text inside the
    // arguments or options is never taken for a marker. An empty arguments string gives
    // "arguments: []", which is a canvas without parameters.
    return QStringLiteral("Canvas{identifier: \"%1\", arguments: [%2], usedAsImage: YES, image: ImageOptions{%3}}")
        .arg(QLatin1String(identifier), arguments, options);
}

// The defaults describe the plain image: automatic rendering mode, stretched, no insets.
// isTemplate has three states, "null", "YES" and "NO", and "NO" is not the same as "null": it asks
// for the always-original mode.
QString liOptions(const char* isTemplate = "null", const char* isTiled = "NO", const char* insets = "0, 0, 0, 0")
{
    // The insets must be separated by a comma and one space, in the order top, left, bottom,
    // right: "1, 2, 3, 4" gives top 1, left 2, bottom 3, right 4. value() yields an empty string
    // for a side that is not there, where at() would be out of bounds.
    const QStringList sides = QString::fromLatin1(insets).split(QStringLiteral(", "));
    // Each key before isSelected is followed by a comma and a space, and no value nests braces.
    // The test of incomplete options relies on both when it cuts a key out of this text.
    return QStringLiteral("size: Size{width: 60, height: 40}, isTemplate: %1, isTiled: %2, "
                          "capInsets: Insets{top: %3, left: %4, bottom: %5, right: %6}, isSelected: NO")
        .arg(QLatin1String(isTemplate), QLatin1String(isTiled), sides.value(0), sides.value(1), sides.value(2), sides.value(3));
}

// The frame is 100 wide while the canvas is 60, so the printed width tells which of the two a size
// was taken from.
const char* const kLiRootFrame = "CanvasParameter{type: TypeRectangle{}, identifier: \"frame\", "
                                 "value: Rectangle{x: 0, y: 0, width: 100, height: 40}, isRootFrame: YES}";
// An ordinary parameter: it keeps its own name in the image method, and its value 0 shows up only
// in Swift, as the default of the argument.
const char* const kLiAngle = "CanvasParameter{type: TypeNumber{}, identifier: \"angle\", value: 0, isRootFrame: NO}";

// The image method as the structure module places it in the implementation.
QString liMethod(const QString& canvas)
{
    // arg() replaces every occurrence of the marker, so the head and the body are made from the
    // same canvas and cannot disagree about its parameters.
    return QStringLiteral("Method{interface: ImageMethodInterface{canvas: %1}, implementation: ImageMethodImplementation{canvas: %1}}")
        .arg(canvas);
}

// Each row loads the modules of one configuration and looks for the two class names among them.
// The rows with target 2 differ only in the class flag, which shows that the flag alone can keep
// both modules out.
TEST(DGModuleLooksmithImages, LoadsForTheAppleClassOutletsForUIKitOnly)
{
    const struct {
        quint64 target;
        bool looksmithClass;
        bool images;
        bool outlets;
    } cases[] = {
        // iOS Objective-C and Swift; macOS Objective-C and Swift (AppKit: images only).
        {2, true, true, true},   {128, true, true, true}, {1, true, true, false}, {64, true, true, false},
        // Single canvases, and a language of neither framework.
        {2, false, false, false}, {256, true, false, false},
    };
    for (const auto& c : cases) {
        QStringList classes;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(liConfiguration(c.target, c.looksmithClass)))
            classes << module->className();
        // These are EXPECT checks, so one wrong row does not hide the rows after it. The target
        // and the flag are added to the message because the class name alone would not tell which
        // row failed.
        EXPECT_EQ(classes.contains(kLiImages), c.images) << c.target << " " << c.looksmithClass;
        EXPECT_EQ(classes.contains(kLiOutlets), c.outlets) << c.target << " " << c.looksmithClass;
    }
    // Here the modules are picked by class name instead of by configuration, and the run is
    // expected to list them in the order they were given.
    const ModuleRun run = ModuleRun::withModules({kLiImages, kLiOutlets}, {}, liConfiguration(2));
    QStringList names;
    for (const DGModulePtr& module : run.modules())
        names << module->name();
    EXPECT_EQ(names.join(u',').toStdString(), "Looksmith: Images,Looksmith: IBOutlets");
}

// Without parameters the image is drawn once, at the canvas's size, and
// kept: a later call returns it before anything is drawn.
TEST(DGModuleLooksmithImages, ParameterlessCanvasKeepsItsImage)
{
    // A null QString as arguments leaves the brackets empty, and that is what leads to the kept
    // form of the method below.
    const QString canvas = liCanvas("badge", QString(), liOptions());
    const ModuleRun objectiveC = ModuleRun::everyModule(liConfiguration(2));
    // The static starts as nil, so the first call draws and later calls leave at the early return.
    // The image has to be taken before the context is ended, since afterwards there is no current
    // context to read from. The comparison is exact, including the four spaces on the otherwise
    // blank lines.
    EXPECT_EQ(objectiveC.print(ruleTree(liMethod(canvas))).toStdString(),
              "+ (UIImage*)imageOfBadge\n"
              "{\n"
              "    static UIImage* image = nil;\n"
              "    if (image != nil)\n"
              "        return image;\n"
              "    \n"
              "    UIGraphicsBeginImageContextWithOptions(CGSizeMake(60, 40), NO, 0);\n"
              "    [Looksmith drawBadge];\n"
              "    image = UIGraphicsGetImageFromCurrentImageContext();\n"
              "    UIGraphicsEndImageContext();\n"
              "    \n"
              "    return image;\n"
              "}\n");
    // The head without an implementation prints as a declaration: the same signature, closed by a
    // semicolon instead of a body.
    EXPECT_EQ(objectiveC.print(ruleTree(QStringLiteral("Method{interface: ImageMethodInterface{canvas: %1}}").arg(canvas))).toStdString(),
              "+ (UIImage*)imageOfBadge;\n");
    // Manual memory management keeps its own reference to the kept image.
    const DGConfigurationPtr manual = liConfiguration(2);
    // The setting is made before the configuration is handed to everyModule, so that the modules
    // are set up with it.
    manual->setUsesManualMemoryManagement(true);
    const QString kept = ModuleRun::everyModule(manual).print(ruleTree(liMethod(canvas)));
    // The image from the context is autoreleased, so under manual counting the static would point
    // to a freed object once the pool drains. The text looked for includes the lines around the
    // retain, which fixes its place after the drawing and before the return.
    EXPECT_TRUE(kept.contains(QStringLiteral("    \n    [image retain];\n    return image;\n"))) << kept.toStdString();

    // Swift has no static local variables, so the kept image lives in a static member of a struct
    // nested in the method. That member is an optional unwrapped implicitly, which lets it start
    // as nil and still be returned as a UIImage after the test. The local image is copied into it
    // just before the return.
    EXPECT_EQ(ModuleRun::everyModule(liConfiguration(128)).print(ruleTree(liMethod(canvas))).toStdString(),
              "class func imageOfBadge() -> UIImage\n"
              "{\n"
              "    struct LocalCache\n"
              "    {\n"
              "        static var image: UIImage!\n"
              "    }\n"
              "    if LocalCache.image != nil\n"
              "    {\n"
              "        return LocalCache.image\n"
              "    }\n"
              "    var image: UIImage\n"
              "    \n"
              "    UIGraphicsBeginImageContextWithOptions(CGSize(width: 60, height: 40), false, 0)\n"
              "    Looksmith.drawBadge()\n"
              "    image = UIGraphicsGetImageFromCurrentImageContext()!\n"
              "    UIGraphicsEndImageContext()\n"
              "    \n"
              "    LocalCache.image = image\n"
              "    return image\n"
              "}\n");
}

// The root frame as first parameter: the image is drawn at the size passed
// in, the frame given a rectangle at the zero point of that size; another
// parameter passes its own variable; nothing is kept.
TEST(DGModuleLooksmithImages, RootFrameGivesTheImageSize)
{
    // The root frame stands first and the angle second, so both treatments show in one signature:
    // the frame turns into a size argument, the angle passes through unchanged.
    const QString canvas =
        liCanvas("framed", QStringLiteral("%1, %2").arg(QLatin1String(kLiRootFrame), QLatin1String(kLiAngle)), liOptions());
    // The head takes only a size, but the drawing method still wants a frame, so the call builds
    // one at the origin from imageSize. The context uses the same imageSize; neither the canvas's
    // 60 by 40 nor the frame's 100 by 40 appears in the Objective-C text.
    EXPECT_EQ(ModuleRun::everyModule(liConfiguration(2)).print(ruleTree(liMethod(canvas))).toStdString(),
              "+ (UIImage*)imageOfFramedWithSize: (CGSize)imageSize angle: (CGFloat)angle\n"
              "{\n"
              "    UIImage* image = nil;\n"
              "    \n"
              "    UIGraphicsBeginImageContextWithOptions(imageSize, NO, 0);\n"
              "    [Looksmith drawFramedWithFrame: CGRectMake(0, 0, imageSize.width, imageSize.height) angle: angle];\n"
              "    image = UIGraphicsGetImageFromCurrentImageContext();\n"
              "    UIGraphicsEndImageContext();\n"
              "    \n"
              "    return image;\n"
              "}\n");
    // Swift shows the size's value, the frame's 100 by 40, as its default.
    EXPECT_EQ(ModuleRun::everyModule(liConfiguration(128)).print(ruleTree(liMethod(canvas))).toStdString(),
              "class func imageOfFramed(size imageSize: CGSize = CGSize(width: 100, height: 40), angle: CGFloat = 0) -> UIImage\n"
              "{\n"
              "    var image: UIImage\n"
              "    \n"
              "    UIGraphicsBeginImageContextWithOptions(imageSize, false, 0)\n"
              "    Looksmith.drawFramed(frame: CGRect(origin: CGPoint.zero, size: imageSize), angle: angle)\n"
              "    image = UIGraphicsGetImageFromCurrentImageContext()!\n"
              "    UIGraphicsEndImageContext()\n"
              "    \n"
              "    return image\n"
              "}\n");
    // A parameter alone: the canvas's size, the variable passed, nothing kept.
    const QString angled =
        ModuleRun::everyModule(liConfiguration(2)).print(ruleTree(liMethod(liCanvas("knob", QLatin1String(kLiAngle), liOptions()))));
    // The text is split and whole lines are compared, so indentation counts and a longer line does
    // not pass. A head with a further size argument, for instance, would fail the first check.
    for (const char* line : {"+ (UIImage*)imageOfKnobWithAngle: (CGFloat)angle", "    UIImage* image = nil;",
                             "    UIGraphicsBeginImageContextWithOptions(CGSizeMake(60, 40), NO, 0);",
                             "    [Looksmith drawKnobWithAngle: angle];"})
        EXPECT_TRUE(angled.split(u'\n').contains(QLatin1String(line))) << line << "\n" << angled.toStdString();
    // A kept image would be wrong here: a call with another angle would get back the picture drawn
    // for the first one.
    EXPECT_FALSE(angled.contains(QStringLiteral("static"))) << angled.toStdString();
}

// What follows the image taken from the context: the resizable form unless
// stretched without insets, then the rendering mode unless automatic.
TEST(DGModuleLooksmithImages, CapInsetsAndModes)
{
    // Each row gives the options and the exact lines expected between taking the image and ending
    // the context; empty lists mean nothing stands there. Tiled rows name no resizing mode because
    // UIKit tiles by default, while stretching has to be asked for. The list order matters in the
    // last row, where the rendering mode is applied to the already resizable image.
    const struct {
        const char* what;
        QString options;
        QStringList objectiveC;
        QStringList swift;
    } cases[] = {
        {"stretched without insets, automatic", liOptions(), {}, {}},
        {"tiled without insets", liOptions("null", "YES"),
         {"image = [image resizableImageWithCapInsets: UIEdgeInsetsZero];"},
         {"image = image.resizableImage(withCapInsets: UIEdgeInsets.zero)"}},
        {"stretched with insets", liOptions("null", "NO", "1, 2, 3, 4"),
         {"image = [image resizableImageWithCapInsets: UIEdgeInsetsMake(1, 2, 3, 4) resizingMode: UIImageResizingModeStretch];"},
         {"image = image.resizableImage(withCapInsets: UIEdgeInsets(top: 1, left: 2, bottom: 3, right: 4), resizingMode: .stretch)"}},
        {"one inset alone counts", liOptions("null", "NO", "0, 0, 0.5, 0"),
         {"image = [image resizableImageWithCapInsets: UIEdgeInsetsMake(0, 0, 0.5, 0) resizingMode: UIImageResizingModeStretch];"},
         {"image = image.resizableImage(withCapInsets: UIEdgeInsets(top: 0, left: 0, bottom: 0.5, right: 0), resizingMode: .stretch)"}},
        {"tiled with insets", liOptions("null", "YES", "1, 2, 3, 4"),
         {"image = [image resizableImageWithCapInsets: UIEdgeInsetsMake(1, 2, 3, 4)];"},
         {"image = image.resizableImage(withCapInsets: UIEdgeInsets(top: 1, left: 2, bottom: 3, right: 4))"}},
        {"always template", liOptions("YES"),
         {"image = [image imageWithRenderingMode: UIImageRenderingModeAlwaysTemplate];"},
         {"image = image.withRenderingMode(.alwaysTemplate)"}},
        {"always original", liOptions("NO"),
         {"image = [image imageWithRenderingMode: UIImageRenderingModeAlwaysOriginal];"},
         {"image = image.withRenderingMode(.alwaysOriginal)"}},
        {"both, resizing first", liOptions("YES", "YES", "1, 1, 1, 1"),
         {"image = [image resizableImageWithCapInsets: UIEdgeInsetsMake(1, 1, 1, 1)];",
          "image = [image imageWithRenderingMode: UIImageRenderingModeAlwaysTemplate];"},
         {"image = image.resizableImage(withCapInsets: UIEdgeInsets(top: 1, left: 1, bottom: 1, right: 1))",
          "image = image.withRenderingMode(.alwaysTemplate)"}},
    };
    // Both runs are made once and reused for all the rows, so a print must not depend on what was
    // printed before it.
    const ModuleRun objectiveC = ModuleRun::everyModule(liConfiguration(2));
    const ModuleRun swift = ModuleRun::everyModule(liConfiguration(128));
    // Each row is checked in both languages. The tuples hold pointers, so the runs and the
    // expected lists are not copied, and the third member is the line that opens the stretch of
    // text to compare.
    for (const auto& c : cases)
        for (const auto& [run, expected, taken] :
             {std::tuple{&objectiveC, &c.objectiveC, "image = UIGraphicsGetImageFromCurrentImageContext();"},
              std::tuple{&swift, &c.swift, "image = UIGraphicsGetImageFromCurrentImageContext()!"}}) {
            const QString printed = run->print(ruleTree(liMethod(liCanvas("badge", QString(), c.options))));
            QStringList lines;
            // Trimming the lines lets the table hold its statements without the method's
            // indentation.
            for (const QString& line : printed.split(u'\n'))
                lines << line.trimmed();
            // indexOf on a string list compares whole entries, so only the exact statement counts,
            // and the result is -1 when it does not occur.
            const qsizetype from = lines.indexOf(QLatin1String(taken));
            // The closing call ends with a semicolon in Objective-C and without one in Swift. As
            // whole lines are compared, the two spellings are tried in turn, both from the line
            // where the image was taken.
            const qsizetype to = lines.indexOf(QStringLiteral("UIGraphicsEndImageContext();"), from) >= 0
                                     ? lines.indexOf(QStringLiteral("UIGraphicsEndImageContext();"), from)
                                     : lines.indexOf(QStringLiteral("UIGraphicsEndImageContext()"), from);
            // An ASSERT, because the slice below means nothing without both ends: a -1 would shift
            // it to other lines and bury the real cause under a confusing difference.
            ASSERT_TRUE(from >= 0 && to > from) << c.what << "\n" << printed.toStdString();
            // The slice leaves out both end lines. In the Objective-C text for "tiled without
            // insets", the image is taken at index 8 and the context ended at 10, so mid(9, 1)
            // holds the one resizing line. With the default options the end is at 9, and mid(9, 0)
            // is empty, as the row expects.
            EXPECT_EQ(lines.mid(from + 1, to - from - 1).join(u'\n').toStdString(), expected->join(u'\n').toStdString())
                << c.what << "\n" << printed.toStdString();
        }
}

// An image whose options lack a key the body needs gets no body (the
// placeholder stays, and nothing prints for it); the head is still made.
TEST(DGModuleLooksmithImages, IncompleteImageOptionsGiveNoBody)
{
    // Only the images module is loaded, so no other module can replace the placeholder and disturb
    // the comparison of the trees.
    const ModuleRun run = ModuleRun::withModules({kLiImages}, {}, liConfiguration(2));
    const QString complete = liOptions();
    for (const char* key : {"size", "isTiled", "capInsets", "isTemplate"}) {
        // The key and its value dropped.
        QString options = complete;
        // The value is either a name with a brace group or a single word, and the comma after it
        // goes too, so the rest still parses. For "size" this cuts "size: Size{width: 60, height:
        // 40}, " and for "isTiled" it cuts "isTiled: NO, ". The last key, isSelected, has no comma
        // after it and could not be cut this way.
        const QRegularExpression drop(QStringLiteral("%1: (\\w+\\{[^}]*\\}|\\w+), ").arg(QLatin1String(key)));
        options.remove(drop);
        // If the pattern stopped matching, the options would still be complete and the check below
        // would fail for a misleading reason. Stopping here names the key whose text was not
        // found.
        ASSERT_NE(options, complete) << key;
        const DGTreeRef body = ruleTree(QStringLiteral("ImageMethodImplementation{canvas: %1}").arg(liCanvas("badge", QString(), options)));
        // An unchanged tree means that no rule applied: the placeholder comes back as it went in.
        EXPECT_TRUE(DGTree::equal(run.compose(body), body)) << key;
    }
    // The complete options give the body.
    const DGTreeRef body = ruleTree(QStringLiteral("ImageMethodImplementation{canvas: %1}").arg(liCanvas("badge", QString(), complete)));
    // This is the counterpart to the loop. Without it the test would also pass if the module never
    // replaced a placeholder at all.
    EXPECT_FALSE(DGTree::equal(run.compose(body), body));
}

// The header and the implementation of one desk of three canvases: two
// parameterless images, the second selected, and one with a parameter,
// which gets no outlet.
const char* const kLiButtons =
    "[Desk{name: \"Buttons\", canvases: ["
    "Canvas{identifier: \"close\", arguments: [], usedAsImage: YES, image: ImageOptions{isSelected: NO}}, "
    "Canvas{identifier: \"toggle\", arguments: [], usedAsImage: YES, image: ImageOptions{isSelected: YES}}, "
    "Canvas{identifier: \"badge\", arguments: [CanvasParameter{type: TypeNumber{}, identifier: \"count\", value: 1}], "
    "usedAsImage: YES, image: ImageOptions{isSelected: NO}}]}]";

// The same desk is printed through the header and implementation placeholders. The count parameter
// keeps "badge" out, and isSelected decides which setter the targets receive: setImage: for
// "close", setSelectedImage: for "toggle".
TEST(DGModuleLooksmithIBOutlets, OneCollectionPerParameterlessImage)
{
    const ModuleRun objectiveC = ModuleRun::everyModule(liConfiguration(2));
    // The header holds declarations only, grouped under the desk's name, so the selected state of
    // "toggle" makes no difference here.
    EXPECT_EQ(objectiveC.print(ruleTree(QStringLiteral("LooksmithIBOutletInterface{desks: %1}").arg(QLatin1String(kLiButtons))))
                  .toStdString(),
              "#pragma mark - IBOutlet Collections\n"
              "\n"
              "//! Buttons\n"
              "@property IBOutletCollection(NSObject) NSArray* closeTargets;\n"
              "@property IBOutletCollection(NSObject) NSArray* toggleTargets;\n"
              "\n"
              "\n");
    // The written setter takes the place of the synthesized one, so it has to store the array in
    // the instance variable itself. The image is fetched once, before the loop, and shared by the
    // targets. They are typed as plain NSObject, hence the call by selector.
    const char* const objectiveCImplementation =
        "#pragma mark - IBOutlet Collections\n"
        "\n"
        "//! Buttons\n"
        "\n"
        "- (void)setCloseTargets: (NSArray*)closeTargets\n"
        "{\n"
        "    self->_closeTargets = closeTargets;\n"
        "    \n"
        "    UIImage* image = [Looksmith imageOfClose];\n"
        "    for (NSObject* target in closeTargets)\n"
        "    {\n"
        "        [target performSelector: @selector(setImage:) withObject: image];\n"
        "    }\n"
        "}\n"
        "\n"
        "- (void)setToggleTargets: (NSArray*)toggleTargets\n"
        "{\n"
        "    self->_toggleTargets = toggleTargets;\n"
        "    \n"
        "    UIImage* image = [Looksmith imageOfToggle];\n"
        "    for (NSObject* target in toggleTargets)\n"
        "    {\n"
        "        [target performSelector: @selector(setSelectedImage:) withObject: image];\n"
        "    }\n"
        "}\n"
        "\n"
        "\n";
    EXPECT_EQ(objectiveC.print(ruleTree(QStringLiteral("LooksmithIBOutletImplementation{desks: %1}").arg(QLatin1String(kLiButtons))))
                  .toStdString(),
              objectiveCImplementation);
    // In Swift the declaration and the behaviour sit together in one property, so the
    // implementation carries both. Observers do not run for the initial empty array; the images
    // are handed out when the collection is assigned later.
    EXPECT_EQ(ModuleRun::everyModule(liConfiguration(128))
                  .print(ruleTree(QStringLiteral("LooksmithIBOutletImplementation{desks: %1}").arg(QLatin1String(kLiButtons))))
                  .toStdString(),
              "//MARK: - IBOutlet Collections\n"
              "\n"
              "/// Buttons\n"
              "\n"
              "@IBOutlet var closeTargets: [NSObject] = []\n"
              "{\n"
              "    didSet\n"
              "    {\n"
              "        let image = Looksmith.imageOfClose()\n"
              "        for target in closeTargets\n"
              "        {\n"
              "            target.perform(NSSelectorFromString(\"setImage:\"), with: image)\n"
              "        }\n"
              "    }\n"
              "}\n"
              "\n"
              "@IBOutlet var toggleTargets: [NSObject] = []\n"
              "{\n"
              "    didSet\n"
              "    {\n"
              "        let image = Looksmith.imageOfToggle()\n"
              "        for target in toggleTargets\n"
              "        {\n"
              "            target.perform(NSSelectorFromString(\"setSelectedImage:\"), with: image)\n"
              "        }\n"
              "    }\n"
              "}\n"
              "\n"
              "\n");
}

// The property's name and the image method's: the identifier as it stands
// with "Targets", and "imageOf" with only its first letter raised.
TEST(DGModuleLooksmithIBOutlets, NamesFromTheIdentifier)
{
    // The inner capital of "myIcon" is the point of the case: raising only the first letter gives
    // "MyIcon", while capitalizing the word as a whole would lose it and give "Myicon".
    const ModuleRun run = ModuleRun::everyModule(liConfiguration(2));
    const QString desk = QStringLiteral("[Desk{name: \"D\", canvases: [Canvas{identifier: \"myIcon\", arguments: [], usedAsImage: YES, "
                                        "image: ImageOptions{isSelected: NO}}]}]");
    const QString header = run.print(ruleTree(QStringLiteral("LooksmithIBOutletInterface{desks: %1}").arg(desk)));
    // The semicolon and line break are part of the text looked for, so nothing may follow
    // "Targets" in the name.
    EXPECT_TRUE(header.contains(QStringLiteral("NSArray* myIconTargets;\n"))) << header.toStdString();
    const QString implementation = run.print(ruleTree(QStringLiteral("LooksmithIBOutletImplementation{desks: %1}").arg(desk)));
    // The setter's name has the raised first letter, as Objective-C expects for a property's
    // setter, while its argument keeps the identifier as written.
    EXPECT_TRUE(implementation.contains(QStringLiteral("- (void)setMyIconTargets: (NSArray*)myIconTargets\n"))) << implementation.toStdString();
    EXPECT_TRUE(implementation.contains(QStringLiteral("[Looksmith imageOfMyIcon]"))) << implementation.toStdString();
}

// Which desks and canvases leave a trace: "#" a desk's comment, the
// properties by name; the section's mark only when a property is left.
TEST(DGModuleLooksmithIBOutlets, DesksAndCanvasesThatLeaveNothing)
{
    // Unlike liCanvas, this one lets a case turn usedAsImage off, and its options hold only
    // isSelected, which is enough for the outlets.
    const auto canvas = [](const char* identifier, const char* arguments, const char* usedAsImage) {
        return QStringLiteral("Canvas{identifier: \"%1\", arguments: [%2], usedAsImage: %3, image: ImageOptions{isSelected: NO}}")
            .arg(QLatin1String(identifier), QLatin1String(arguments), QLatin1String(usedAsImage));
    };
    // One expected string per row serves both the header and the implementation. The last row uses
    // names out of alphabetical order, B before A and zeta before alpha, so any sorting would
    // show.
    const struct {
        const char* what;
        QString desks;  // empty: no desks key
        const char* header;
    } cases[] = {
        {"no desks key", QString(), ""},
        {"no desks", QStringLiteral("[]"), ""},
        {"a desk without canvases", QStringLiteral("[Desk{name: \"Empty\", canvases: []}]"), ""},
        {"a desk without a canvases key", QStringLiteral("[Desk{name: \"Empty\"}]"), ""},
        {"only a canvas with parameters and one not an image",
         QStringLiteral("[Desk{name: \"D\", canvases: [%1, %2]}]")
             .arg(canvas("knob", kLiAngle, "YES"), canvas("drawn", "", "NO")),
         ""},
        {"an empty desk beside one with an outlet",
         QStringLiteral("[Desk{name: \"Empty\", canvases: []}, Desk{name: \"Full\", canvases: [%1]}]").arg(canvas("one", "", "YES")),
         "#Full oneTargets"},
        {"desks in document order, canvases in desk order",
         QStringLiteral("[Desk{name: \"B\", canvases: [%1, %2]}, Desk{name: \"A\", canvases: [%3]}]")
             .arg(canvas("zeta", "", "YES"), canvas("alpha", "", "YES"), canvas("mid", "", "YES")),
         "#B zetaTargets alphaTargets #A midTargets"},
    };
    const ModuleRun run = ModuleRun::everyModule(liConfiguration(2));
    for (const auto& c : cases) {
        // The row with the empty string prints a placeholder with nothing between its braces,
        // which is a different tree from one with "desks: []". Both must print nothing.
        const QString desks = c.desks.isEmpty() ? QString() : QStringLiteral("desks: ") + c.desks;
        for (const char* placeholder : {"LooksmithIBOutletInterface", "LooksmithIBOutletImplementation"}) {
            const QString printed = run.print(ruleTree(QStringLiteral("%1{%2}").arg(QLatin1String(placeholder), desks)));
            // The marks, comments and names in their order.
            QStringList seen;
            // An outlet gives one match in either output: "NSArray* oneTargets;" in the header
            // through group 3, "(NSArray*)oneTargets" in the setter's head through group 4. Group
            // 2 takes a single word, so the desk names in the table must be one word each.
            static const QRegularExpression token(
                QStringLiteral("(#pragma mark - IBOutlet Collections)|//! (\\w+)|NSArray\\* (\\w+)(?:;|\\n)|\\(NSArray\\*\\)(\\w+)"));
            bool marked = false;
            for (auto it = token.globalMatch(printed); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                // A group that took no part in the match has length 0, so the lengths tell which
                // alternative was found.
                if (m.capturedLength(1))
                    marked = true;
                else if (m.capturedLength(2))
                    seen << QStringLiteral("#") + m.captured(2);
                else
                    seen << (m.capturedLength(3) ? m.captured(3) : m.captured(4));
            }
            // For the row with an empty desk the list comes out as "#Full oneTargets"; a comment
            // left behind for the other desk would put "#Empty" in front of it.
            EXPECT_EQ(seen.join(u' ').toStdString(), std::string(c.header)) << c.what << " " << placeholder << "\n" << printed.toStdString();
            // The first character of the expected string is the terminator only when nothing
            // should print, so the mark is required in the other rows and forbidden in these.
            EXPECT_EQ(marked, *c.header != 0) << c.what << " " << placeholder << "\n" << printed.toStdString();
        }
    }
}

} // namespace
