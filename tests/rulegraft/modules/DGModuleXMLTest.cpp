// XML: the printed layout of documents, elements, attribute lists on one
// line or one per line, qualified names, namespace declarations and
// comments; attributes dropped when they equal their ignore value; comment
// texts kept well-formed whatever the names in them hold, checked with
// xmllint.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGParser.h"

#include "codegen_check/PictureCheckSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives failure messages a text even for a null tree.
std::string xmlModuleText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// The vector-drawable configuration with the XML module, the SVG path data
// and the general layout module that prints Space.
ModuleRun xmlModuleRun()
{
    // The modules are named one by one instead of being taken from the target's own list, so the
    // printed text depends on these four alone. Path data inside attribute values needs the SVG
    // module; a new row that uses nodes of another module needs that module added here.
    return ModuleRun::withModules({QStringLiteral("DGModule_XML"), QStringLiteral("DGModule_Paths_SVG"),
                                   QStringLiteral("DGModule_Code_Structure"), QStringLiteral("DGModule_General_Numbers")},
                                  {}, DGConfiguration::configurationForTarget(512));
}

// Returns class names in the order in which the configuration lists its modules.
QStringList xmlModuleNamesFor(std::uint64_t target)
{
    QStringList names;
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
        names.append(module->className());
    return names;
}

} // namespace

TEST(DGModuleXML, NameAndLoading)
{
    // The engine's two targets, and the Apple ones for good measure.
    for (const std::uint64_t target : {1, 2, 4, 64, 128, 256, 512}) {
        const QStringList names = xmlModuleNamesFor(target);
        // Comparing the two booleans checks both directions at once: the module must be listed for
        // 512 and must be absent for the other six targets.
        EXPECT_EQ(names.contains(QStringLiteral("DGModule_XML")), target == 512) << target;
    }
    // This loop would pass silently if no module matched; the check for target 512 above is what
    // guarantees a match.
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(512)))
        if (module->className() == u"DGModule_XML") {
            EXPECT_EQ(module->name(), QStringLiteral("XML"));
            // Nothing is contributed to pruning, so the removal of attributes that equal their
            // ignore value has to happen in composing, which the compose checks further down rely
            // on.
            EXPECT_TRUE(module->pruningRules().empty() && module->pruningMap().empty());
        }
}

TEST(DGModuleXML, SmallDocumentLayout)
{
    // Each level of content indents by four spaces. With `isMultiline: true` every attribute gets
    // its own line, one level deeper than its tag, and the closing ">" or " />" stays on the last
    // attribute's line. In the first row `<vector` therefore stands at column 0, while
    // `android:name` and the inner `<path` both start at column 4. The inner element has no flag
    // of its own and keeps its attribute on the tag's line: the flag is not inherited.
    expectPrinted(xmlModuleRun(), {
        {"declaration, comment, a multi-line element holding a one-line one",
         R"x(XMLDocument{content: [Comment{content: "c"},
               XMLElement{name: "vector", isMultiline: true,
                          attributes: [XMLAttribute{namespace: "android", name: "name", value: "x"}],
                          content: [XMLElement{name: "path", attributes: [XMLAttribute{name: "d", value: "M"}]}]}]})x",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<vector\n    android:name=\"x\">\n    <path d=\"M\" />\n</vector>\n"},
        {"a multi-line self-closing tag",
         R"x(XMLElement{name: "path", isMultiline: true, attributes: [XMLAttribute{name: "a", value: "1"}, XMLAttribute{name: "b", value: "2"}]})x",
         "<path\n    a=\"1\"\n    b=\"2\" />\n"},
        {"nested elements and a comment inside, each a level deeper",
         R"x(XMLElement{name: "vector", content: [Comment{content: "g"}, XMLElement{name: "group", content: [XMLElement{name: "path"}]}]})x",
         "<vector>\n    <!-- g -->\n    <group>\n        <path />\n    </group>\n</vector>\n"},
    });
}

TEST(DGModuleXML, AttributesAndTheirIgnoreValues)
{
    // The same run serves the printed table and the compose checks after it, so both see identical
    // rules.
    const ModuleRun run = xmlModuleRun();
    // A dropped attribute must take its separator along: with `a` equal to its ignore value the
    // result is `<p b="2" />`, with one space. Equality is that of trees, not of text, so 0.3 and
    // 0.30000000000001, which differ by 1e-14, count as equal, and so do two XMLName nodes with
    // the same children. Separators go between the direct elements of the attribute list; a nested
    // sequence counts as one element, which is why `b` and `c` in it touch. An empty prefix,
    // whether "" or [], also drops the colon.
    expectPrinted(run, {
        {"an attribute equal to its ignore value goes with its delimiter",
         R"x(XMLElement{name: "p", attributes: [XMLAttribute{name: "a", value: 1, ignoreValue: 1}, XMLAttribute{name: "b", value: "2"}]})x",
         "<p b=\"2\" />\n"},
        {"in a multi-line list too",
         R"x(XMLElement{name: "p", isMultiline: true, attributes: [XMLAttribute{name: "b", value: "2"}, XMLAttribute{namespace: "android", name: "fillType", value: "nonZero", ignoreValue: "nonZero"}]})x",
         "<p\n    b=\"2\" />\n"},
        {"numbers equal within the engine's tolerance",
         R"x(XMLElement{name: "p", attributes: [XMLAttribute{name: "a", value: 0.3, ignoreValue: 0.30000000000001}]})x",
         "<p />\n"},
        {"equal composed trees",
         R"x(XMLElement{name: "p", attributes: [XMLAttribute{name: "a", value: XMLName{namespace: "android", name: "x"}, ignoreValue: XMLName{namespace: "android", name: "x"}}]})x",
         "<p />\n"},
        {"a different value is kept without a trace of the ignore value",
         R"x(XMLElement{name: "p", attributes: [XMLAttribute{namespace: "android", name: "alpha", value: 0.5, ignoreValue: 1}]})x",
         "<p android:alpha=\"0.5\" />\n"},
        {"the namespace declaration where it stood",
         R"x(XMLElement{name: "vector", attributes: [XMLAttribute{name: "a", value: "1"}, XMLNamespaceDeclaration{namespace: "android", URL: "http://schemas.android.com/apk/res/android"}, XMLAttribute{name: "b", value: "2"}]})x",
         "<vector a=\"1\" xmlns:android=\"http://schemas.android.com/apk/res/android\" b=\"2\" />\n"},
        {"a qualified name as a value",
         R"x(XMLElement{name: "item", attributes: [XMLAttribute{name: "name", value: XMLName{namespace: "android", name: "fillColor"}}]})x",
         "<item name=\"android:fillColor\" />\n"},
        {"an empty prefix prints the local name alone",
         R"x(XMLElement{name: "p", namespace: "", attributes: [XMLAttribute{namespace: "", name: "a", value: "1"}]})x",
         "<p a=\"1\" />\n"},
        {"an empty sequence as prefix", R"x(XMLElement{name: "p", namespace: []})x", "<p />\n"},
        {"a prefixed element", R"x(XMLElement{namespace: "aapt", name: "attr"})x", "<aapt:attr />\n"},
        {"one attribute, not in a sequence", R"x(XMLElement{name: "p", attributes: XMLAttribute{name: "a", value: "1"}})x",
         "<p a=\"1\" />\n"},
        {"a nested sequence gets one delimiter: its attributes run together",
         R"x(XMLElement{name: "p", attributes: [XMLAttribute{name: "a", value: "1"}, [XMLAttribute{name: "b", value: "2"}, XMLAttribute{name: "c", value: "3"}]]})x",
         "<p a=\"1\" b=\"2\"c=\"3\" />\n"},
        {"no attributes", R"x(XMLElement{name: "p", attributes: []})x", "<p />\n"},
        {"path data in a value, its open end before the quote",
         R"x(XMLElement{name: "path", attributes: [XMLAttribute{name: "d", value: [PathMoveTo{point: PathPoint{x: 0, y: 0}}, PathAddLineTo{point: PathPoint{x: 1, y: 1}}]}]})x",
         "<path d=\"M 0,0 L 1,1 \" />\n"},
        {"values are not escaped", R"x(XMLElement{name: "p", attributes: [XMLAttribute{name: "a", value: "#FF000000"}]})x",
         "<p a=\"#FF000000\" />\n"},
    });
    // Without ignore value the composing rules leave an attribute as it is.
    for (const char* attribute : {R"x(XMLAttribute{name: "a", value: 1})x",
                                  R"x(XMLAttribute{namespace: "android", name: "a", value: "x"})x"}) {
        // Composing must hand back an equal tree here: the rule has to depend on `ignoreValue`
        // being present and must not touch other attributes.
        const DGTreeRef input = ruleTree(QString::fromUtf8(attribute));
        const DGTreeRef composed = run.compose(input);
        EXPECT_TRUE(DGTree::equal(composed, input)) << xmlModuleText(composed);
    }
    // A kept attribute loses its ignore value; the removed one is gone.
    EXPECT_TRUE(DGTree::equal(run.compose(ruleTree(QStringLiteral(R"x(XMLAttribute{name: "a", value: 2, ignoreValue: 1})x"))),
                              ruleTree(QStringLiteral(R"x(XMLAttribute{name: "a", value: 2})x"))));
    // The attribute sits in a sequence so that its removal leaves something to compare: the now
    // empty [].
    EXPECT_TRUE(DGTree::equal(run.compose(ruleTree(QStringLiteral(R"x([XMLAttribute{name: "a", value: 1, ignoreValue: 1}])x"))),
                              ruleTree(QStringLiteral("[]"))));
}

TEST(DGModuleXML, ContentAndTheMultilineFlag)
{
    // Whether a tag closes itself depends on there being any real content, so [[], [[]]] counts as
    // empty just like []. Child elements end their own line, which puts `</g>` on a fresh one;
    // plain text does not, so `</string>` follows "Hello" directly. The multi-line layout needs
    // the boolean true: the number 1 and the string "true" both leave the attributes on one line.
    expectPrinted(xmlModuleRun(), {
        {"empty content: self-closing", R"x(XMLElement{name: "group", content: []})x", "<group />\n"},
        {"content of empty sequences: self-closing", R"x(XMLElement{name: "group", content: [[], [[]]]})x", "<group />\n"},
        {"plain text: the closing tag on the text's line", R"x(XMLElement{name: "string", content: "Hello"})x",
         "<string>\n    Hello</string>\n"},
        {"isMultiline 1 keeps one line",
         R"x(XMLElement{name: "p", isMultiline: 1, attributes: [XMLAttribute{name: "a", value: "1"}, XMLAttribute{name: "b", value: "2"}]})x",
         "<p a=\"1\" b=\"2\" />\n"},
        {"isMultiline as a string keeps one line",
         R"x(XMLElement{name: "p", isMultiline: "true", attributes: [XMLAttribute{name: "a", value: "1"}]})x", "<p a=\"1\" />\n"},
        {"isMultiline false", R"x(XMLElement{name: "p", isMultiline: false, attributes: [XMLAttribute{name: "a", value: "1"}]})x",
         "<p a=\"1\" />\n"},
        {"a multi-line tag pair",
         R"x(XMLElement{name: "g", isMultiline: true, attributes: [XMLAttribute{name: "a", value: "1"}], content: [XMLElement{name: "p"}]})x",
         "<g\n    a=\"1\">\n    <p />\n</g>\n"},
        {"the test wrapper goes, the interface file too",
         R"x([InterfaceFile{name: "x", content: "y"}, TestCodeFragmentWrapper{name: "t", content: XMLElement{name: "p"}}])x",
         "<p />\n"},
    });
}

TEST(DGModuleXML, Comments)
{
    // XML forbids "--" inside a comment, so a space goes between two hyphens that would touch:
    // "a---b" becomes "a- - -b". The rule has to look at the printed stream and not at single
    // strings, because the hyphens can come from neighbouring pieces, from a nested sequence or
    // from the sign of a number: "x-" followed by -1 gives "x- -1", followed by 1 it gives "x-1".
    // A line break already separates the hyphens, so nothing is added there. A final hyphen needs
    // no extra space, since the closing marker brings its own. Characters such as & and < are
    // legal in comments and are left alone.
    expectPrinted(xmlModuleRun(), {
        {"a comment", R"x(Comment{content: "Generated"})x", "<!-- Generated -->\n"},
        {"without content: the markers and their spaces", "Comment{}", "<!--  -->\n"},
        {"a mark", R"x(Mark{title: "Paths"})x", "<!-- MARK: Paths -->\n"},
        {"a to-do", R"x(TODO{task: "gradients"})x", "<!-- TODO: gradients -->\n"},
        {"a line break is kept, the next line not indented",
         R"x(XMLElement{name: "g", content: [Comment{content: "a\nb"}]})x", "<g>\n    <!-- a\nb -->\n</g>\n"},
        {"pieces and a number", R"x(Comment{content: ["w ", 10.5, " h"]})x", "<!-- w 10.5 h -->\n"},
        {"a warning", R"x(Warning{message: "Shadows are left out."})x", "<!-- Warning: Shadows are left out. -->\n"},
        // A name with "--" would end the file's well-formedness.
        {"a double hyphen gets a space", R"x(Comment{content: "Icon -- old"})x", "<!-- Icon - - old -->\n"},
        {"three hyphens", R"x(Comment{content: "a---b"})x", "<!-- a- - -b -->\n"},
        {"a final hyphen before the closing marker", R"x(Comment{content: "end-"})x", "<!-- end- -->\n"},
        {"a leading hyphen", R"x(Comment{content: "-x"})x", "<!-- -x -->\n"},
        {"hyphens of neighbouring pieces", R"x(Comment{content: ["a-", ["-b"]]})x", "<!-- a- -b -->\n"},
        {"a hyphen before a negative number", R"x(Comment{content: ["x-", -1]})x", "<!-- x- -1 -->\n"},
        {"a hyphen before a positive number", R"x(Comment{content: ["x-", 1]})x", "<!-- x-1 -->\n"},
        {"a line break between hyphens", R"x(Comment{content: ["a-", NewLine{}, "-b"]})x", "<!-- a-\n-b -->\n"},
        {"in a mark", R"x(Mark{title: "--"})x", "<!-- MARK: - - -->\n"},
        {"other text as it stands", R"x(Comment{content: "a & <b> \"q\""})x", "<!-- a & <b> \"q\" -->\n"},
    });
    // Control characters (but tab, line feed and carriage return) are not
    // allowed in XML 1.0 at all.
    const ModuleRun run = xmlModuleRun();
    // The escapes are resolved by C++, so the string holds the real characters U+0001, U+001F, a
    // tab and U+FFFE.
    const DGTreeRef comment = DGNode::createWithChildren(
        u"Comment", {{DGKey("content"), DGString::createWithString(QStringLiteral("a\u0001b\u001Fc\td\uFFFEe"))}});
    // The forbidden characters vanish without a replacement, and U+FFFE, which is no control
    // character but is excluded by XML 1.0 too, goes with them. The tab between "c" and "d" is
    // allowed and stays.
    EXPECT_EQ(run.print(comment), QStringLiteral("<!-- abc\tde -->\n"));
}

TEST(DGModuleXML, NodesMissingWhatTheyNeedPrintNothing)
{
    const ModuleRun run = xmlModuleRun();
    // A node that lacks a required child prints as nothing while its surroundings still print: the
    // nameless element disappears and the "x" beside it remains. A document without content does
    // not even give its XML declaration. The attribute without a value has already had its
    // separator written, which leaves two spaces before "/>".
    const struct {
        const char* what;
        const char* input;
        const char* printed;
    } cases[] = {
        {"a document without content", "XMLDocument{}", ""},
        {"a document with empty content", "XMLDocument{content: []}", ""},
        {"an element without name", R"x([XMLElement{attributes: [XMLAttribute{name: "a", value: "1"}], content: "t"}, "x"])x", "x"},
        {"an attribute without value keeps its delimiter",
         R"x(XMLElement{name: "p", attributes: [XMLAttribute{name: "a", value: "1"}, XMLAttribute{name: "b"}]})x", "<p a=\"1\"  />\n"},
        {"a mark without title", "Mark{}", ""},
        {"a to-do without task", "TODO{}", ""},
    };
    for (const auto& c : cases) {
        // Created inside the loop and before printing, so the first captured line belongs to this
        // case and not to an earlier one.
        testsupport::LogCapture log;
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.input))).toStdString(), std::string(c.printed)) << c.what;
        // An empty log would make the access to `lines[0]` below invalid, so the test stops here
        // instead.
        ASSERT_FALSE(log.lines.isEmpty()) << c.what;
        EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Unsupported node in printer:"))) << c.what << ": "
                                                                                        << log.lines[0].toStdString();
    }
}

// Vector-drawable documents whose comments carry names holding what XML
// forbids in a comment or a file, all checked by one xmllint process.
TEST(DGModuleXML, NamesInCommentsGiveWellFormedFiles)
{
    // The last step runs this program on the printed files, so the requirement is stated before
    // any work is done.
    DL_REQUIRE_PROGRAM("xmllint");
    const ModuleRun run = xmlModuleRun();
    // The placeholder stands in two positions: as the whole content of a top-level comment, and as
    // the second piece of a sequence after "Shape ". Each name is thereby tried both alone and
    // joined to other text. The tree is parsed once and reused for all the names, since the loop
    // below fills in the placeholder without assigning to `document`.
    const DGTreeRef document = ruleTree(QStringLiteral(R"x(XMLDocument{content: [
        Comment{content: "Generated by Drawlume"},
        Comment{content: ParserPlaceholder{}},
        XMLElement{name: "vector", isMultiline: true, attributes: [
            XMLNamespaceDeclaration{namespace: "android", URL: "http://schemas.android.com/apk/res/android"},
            XMLAttribute{namespace: "android", name: "width", value: "24dp"},
            XMLAttribute{namespace: "android", name: "height", value: "24dp"},
            XMLAttribute{namespace: "android", name: "viewportWidth", value: 24},
            XMLAttribute{namespace: "android", name: "viewportHeight", value: 24}],
          content: [
            Comment{content: ["Shape ", ParserPlaceholder{}]},
            XMLElement{name: "path", isMultiline: true, attributes: [
                XMLAttribute{namespace: "android", name: "name", value: "shape"},
                XMLAttribute{namespace: "android", name: "fillColor", value: "#FF0000"},
                XMLAttribute{namespace: "android", name: "pathData", value: [
                    PathMoveTo{point: PathPoint{x: 2, y: 2}, path: ["shape", "Path"]},
                    PathAddLineTo{point: PathPoint{x: 20.5, y: 2}, path: ["shape", "Path"]},
                    PathAddCurveTo{point: PathPoint{x: 2, y: 20}, control1: PathPoint{x: 22, y: 12}, control2: PathPoint{x: 12, y: 22}, path: ["shape", "Path"]},
                    PathClosePath{path: ["shape", "Path"]}]}]}]}]})x"));
    // These cover a double hyphen, a hyphen at the end, characters that are special outside
    // comments, a control character, a text that would close the comment early, and a lone hyphen.
    // "--->" has to come out as "- - ->", which no longer holds the closing marker.
    const QString names[] = {QStringLiteral("Icon -- old"), QStringLiteral("end-"), QStringLiteral("a & <b>"),
                             QStringLiteral("x\u0001y"), QStringLiteral("--->"), QStringLiteral("-")};
    // The directory is deleted when this object goes out of scope, so xmllint has to run before
    // the test body ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList paths;
    QStringList texts;
    for (const QString& name : names) {
        // The name is filled in before printing, so it passes through the same comment handling as
        // a text written in the tree.
        const QString text = run.print(DGParser::replacePlaceholder(document, DGString::createWithString(name)));
        // A document that failed to print would give an empty or partial text; stopping here shows
        // that text instead of a less direct xmllint message.
        ASSERT_TRUE(text.startsWith(QStringLiteral("<?xml"))) << text.toStdString();
        // The number of paths collected so far serves as the index, giving drawable0.xml to
        // drawable5.xml. The file names thus stay independent of the characters in the tested
        // names.
        const QString path = dir.filePath(QStringLiteral("drawable%1.xml").arg(paths.size()));
        // Local to one round of the loop: its destructor flushes and closes the file, so the
        // content is on disk before xmllint reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        paths.append(path);
        texts.append(text);
    }
    // With --noout xmllint does not echo the parsed documents, so whatever it does print is a
    // message about one of the files.
    const ToolRun lint = runTool(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + paths);
    // One malformed file is enough for a non-zero exit code. All the texts are added to the
    // failure message, because the exit code alone does not tell which name caused it.
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString() << "\n" << texts.join(QStringLiteral("\n")).toStdString();
    // Catches messages that leave the exit code at zero.
    EXPECT_EQ(lint.output, QString()) << lint.output.toStdString();
    // Each round appends one text, so index 0 belongs to the first name, "Icon -- old". This is
    // the comment made of two pieces, with the hyphens separated inside the second one.
    EXPECT_TRUE(texts[0].contains(QStringLiteral("<!-- Shape Icon - - old -->"))) << texts[0].toStdString();
    // The curve prints its two control points first and its end point last, although the tree
    // names `point` first. A closed path ends in "Z" right before the quote, unlike the open path
    // in the attribute table, which leaves a trailing space.
    EXPECT_TRUE(texts[0].contains(QStringLiteral("android:pathData=\"M 2,2 L 20.5,2 C 22,12 12,22 2,20 Z\"")))
        << texts[0].toStdString();
}
