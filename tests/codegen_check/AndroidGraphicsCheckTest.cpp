// The Android graphics calls compiled by javac against the Android
// stand-ins: every case of the module tests (drawing states, path calls,
// tracked transformations) as canvas1's "Code.java", and the code panel's
// "Code.java" of the check's documents, in one javac run per test. A
// document whose code still holds a node no module prints yet (layers,
// shadows, gradients, images) or uses a helper class or a drawing
// method of the style class is named and left out of the run; the ones that print whole must
// compile. A second pass stands in for absent shadows, so the shapes
// themselves are compiled too.

#include "CodeCheck.h"
#include "CheckFixtures.h"

#include "rulegraft/DLCodeRulegraft.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/modules/AndroidGraphicsCases.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <atomic>
#include <iostream>
#include <mutex>
#include <set>

using namespace codecheck;

namespace {

#define REQUIRE_JAVA_TOOLS()                                                   \
    do {                                                                       \
        const QString whatIsMissing = javaToolsMissing();                      \
        DL_REQUIRE_TOOL(whatIsMissing.isEmpty(), whatIsMissing.toStdString()); \
    } while (0)

Unit membersUnit(const QString& name, const QString& text)
{
    Unit unit;
    unit.name = name;
    unit.text = text;
    unit.javaForm = JavaForm::Members;
    unit.javaImports = QStringList{QStringLiteral("java.util.Stack")};
    return unit;
}

TEST(AndroidGraphicsCheck, CasesCompile)
{
    REQUIRE_JAVA_TOOLS();
    Batch batch{QStringLiteral("Android graphics calls"), {}};
    for (const AndroidGraphicsCase& c : androidGraphicsCases()) {
        QString error;
        const QString text = androidGraphicsCode(c.body, &error);
        ASSERT_FALSE(text.isEmpty()) << c.name << ": " << error.toStdString();
        batch.units.push_back(membersUnit(QString::fromUtf8(c.name), text));
    }
    const Diagnostics diagnostics = checkJava({batch});
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString();
}

// The nodes the printer reported as unsupported: no rule turned them into
// text, so the code lacks them.
QStringList unprintedNodes(const QStringList& log)
{
    static const QRegularExpression node(QStringLiteral("Unsupported node in printer: ([A-Za-z0-9_]+)"));
    std::set<QString> found;
    for (const QString& line : log)
        for (auto it = node.globalMatch(line); it.hasNext();)
            found.insert(it.next().captured(1));
    return QStringList(found.begin(), found.end());
}

// Loads for every configuration while `g_colorAndBlendStandIn` is set: no
// shadow statement for a shape without shadows, as the shadow module will
// give, so that the shapes' own drawing compiles. (Colours and layers are
// their modules' own now.)
std::atomic<bool> g_colorAndBlendStandIn{false};
class ColorAndBlendStandIn : public DGModule {
public:
    ColorAndBlendStandIn()
        : m_file(DGRuleFile::parse(QStringLiteral("ColorAndBlendStandIn.rules"), QStringLiteral(R"x(
composing map:
- `ApplyShadow{shadow: NULL}` → DISCARD
- `ApplyInnerShadow{shadow: NULL}` → DISCARD
)x")))
    {
    }
    QString name() const override { return QStringLiteral("Android graphics check: colour and blend stand-in"); }
    bool shouldLoad() const override { return g_colorAndBlendStandIn.load(); }
    DGModuleMap composingMap() const override { return m_file->map(DGRulePhase::Composing); }

private:
    std::shared_ptr<const DGRuleFile> m_file;
};

class AndroidGraphicsPanelCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        DGRegisterModelConverters();
        static std::once_flag registered;
        std::call_once(registered, [] { DGModule::registerClass<ColorAndBlendStandIn>(QStringLiteral("ColorAndBlendStandIn")); });
    }
    void TearDown() override { g_colorAndBlendStandIn = false; }

    // The code panel's "Code.java" of every check document; those that
    // print whole in `batch`, the others in `unprinted` with their nodes.
    void generateAll(Batch& batch, QStringList& unprinted, const QString& suffix)
    {
        for (const CheckFixture& fixture : checkFixtures()) {
            testsupport::LogCapture log; // the printer reports the nodes it cannot print
            const std::shared_ptr<DLDocument> document = DLDocument::document();
            document->setOperatingSystem(DLDocument::TargetAndroidJava);
            const CheckDocument check = checkDocument(document, fixture, false);
            const auto generator = DLCodeRulegraft::codeForCanvas(check.canvas);
            ASSERT_TRUE(generator) << fixture.name;
            generator->generate();
            const QString text = generator->resources().value(platform::Value(QStringLiteral("Code.java"))).toString();
            if (qEnvironmentVariableIsSet("DL_SHOW_ANDROID_CODE"))
                std::cout << "==== " << fixture.name << suffix.toStdString() << "\n" << text.toStdString();
            ASSERT_FALSE(text.isEmpty()) << fixture.name;
            EXPECT_TRUE(text.contains(QStringLiteral("void drawCanvas1(Canvas canvas"))) << fixture.name << "\n" << text.toStdString();
            QStringList nodes = unprintedNodes(log.lines);
            // The helper classes live in the style-class file, not beside
            // a canvas's code.
            static const QRegularExpression helper(QStringLiteral("\\bDrawlume[A-Z][A-Za-z]*"));
            if (const auto match = helper.match(text); match.hasMatch())
                nodes << QStringLiteral("(helper class %1)").arg(match.captured(0));
            // Nor the shared transfer modes, which the style class's
            // global cache declares.
            if (text.contains(QStringLiteral("GlobalCache.")))
                nodes << QStringLiteral("(uses the style class's GlobalCache)");
            // Nor are the drawing methods a symbol calls.
            static const QRegularExpression styleCall(QStringLiteral("\\b([A-Z][A-Za-z0-9]*)\\.draw[A-Z]"));
            if (const auto match = styleCall.match(text); match.hasMatch())
                nodes << QStringLiteral("(calls the style class %1)").arg(match.captured(1));
            if (!nodes.isEmpty()) {
                unprinted << QStringLiteral("%1: %2").arg(QString::fromUtf8(fixture.name), nodes.join(QStringLiteral(", ")));
                continue;
            }
            batch.units.push_back(membersUnit(QString::fromUtf8(fixture.name) + suffix, text));
        }
    }
};

TEST_F(AndroidGraphicsPanelCheck, CanvasCodeOfTheCheckDocuments)
{
    REQUIRE_JAVA_TOOLS();
    Batch batch{QStringLiteral("Android canvas code"), {}};
    QStringList unprinted;
    generateAll(batch, unprinted, QString());
    const std::size_t plain = batch.units.size();
    std::set<QString> compiled;
    QStringList names;
    for (const Unit& unit : batch.units) {
        compiled.insert(unit.name);
        names << unit.name;
    }
    // What the later call modules still have to print, for the record.
    std::cout << "Canvas code printed whole: " << names.join(QStringLiteral(", ")).toStdString() << "\n";
    std::cout << "Canvas code with unprinted nodes:\n" << unprinted.join(u'\n').toStdString() << "\n";
    // Documents of parameters, frames and resizing print whole already.
    for (const char* name : {"emptyCanvas", "parameterKinds", "resizingForm", "resizingWithParameters"})
        EXPECT_TRUE(compiled.count(QString::fromUtf8(name))) << name << " has unprinted nodes:\n" << unprinted.join(u'\n').toStdString();

    // With the normal blend mode and the colours stood in for, the shapes,
    // transformations and groups of these documents print whole.
    g_colorAndBlendStandIn = true;
    QStringList unprintedWithStandIn;
    generateAll(batch, unprintedWithStandIn, QStringLiteral("_standIn"));
    g_colorAndBlendStandIn = false;
    std::cout << "With colour and blend stand-ins, still unprinted:\n" << unprintedWithStandIn.join(u'\n').toStdString() << "\n";
    std::set<QString> standIn;
    for (std::size_t i = plain; i < batch.units.size(); ++i)
        standIn.insert(batch.units[i].name);
    for (const char* name : {"everyShape_standIn", "derivedParameter_standIn", "clampedHeights_standIn"})
        EXPECT_TRUE(standIn.count(QString::fromUtf8(name))) << name << ":\n" << unprintedWithStandIn.join(u'\n').toStdString();

    const Diagnostics diagnostics = checkJava({batch});
    EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics).toStdString();
}

} // namespace
