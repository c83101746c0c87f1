// The warnings about the document as a whole, which the warnings list shows
// whatever canvas is shown and even while no code is generated: graphics in
// a visibility mode that is no longer supported (unless a variable drives
// it), and fonts that are not installed, one warning per font for every
// graphic that uses it, across canvases.

#include "AppTestSupport.h"

#include "codegen/DLCodeWarning.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLFont.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/KeyedArchiver.h"

namespace {

// A window whose code area is collapsed: nothing is generated, so the list
// holds exactly what the document as a whole is warned about.
class CollapsedCodeWindow : public DLDocumentWindowSupport {
public:
    bool isCodePartCollapsed() const override { return true; }
    void setWarnings(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings) override { shown = warnings; }

    std::vector<std::shared_ptr<DLCodeWarning>> shown;
};

// A font no catalogue knows, as reading a document makes one: it joins the
// fonts not installed on this computer.
std::shared_ptr<DLFont> fontReadFromADocument(const QString& family)
{
    const auto written = DLFont::fontWithFamily(family, QStringLiteral("Regular"),
                                                QString(family).remove(QLatin1Char(' ')) + QStringLiteral("-Regular"),
                                                DLFont::MacOS);
    QString error;
    return std::dynamic_pointer_cast<DLFont>(platform::KeyedUnarchiver::unarchivedObjectOfClass(
        QStringLiteral("DLFont"), platform::KeyedArchiver::archivedDataWithRootObject(written), &error));
}

class DocumentWarnings : public DocumentTest {
protected:
    void TearDown() override
    {
        DLDocumentWindowSupport::setFactory({});
        DocumentTest::TearDown();
    }

    template <class Shape>
    static std::shared_ptr<Shape> add(const std::shared_ptr<DLCanvas>& canvas, const QString& name, qint64 mode)
    {
        auto shape = DLGraphic::graphicWithCanvas<Shape>(canvas);
        shape->setName(name);
        shape->setWidth(40);
        shape->setHeight(30);
        shape->setVisibilityMode(mode);
        canvas->rootGroup()->addGraphic(shape);
        return shape;
    }
};

struct Expected {
    QString message;
    QStringList affected;
};

std::vector<Expected> described(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings)
{
    std::vector<Expected> out;
    for (const auto& warning : warnings) {
        Expected e{warning->message(), {}};
        for (const auto& object : warning->affectedObjects())
            if (const auto graphic = std::dynamic_pointer_cast<DLGraphic>(object))
                e.affected << graphic->name();
        out.push_back(e);
    }
    return out;
}

} // namespace

TEST_F(DocumentWarnings, UnsupportedVisibilityModesAndMissingFontsAreWarnedOnceEachOverAllCanvases)
{
    CollapsedCodeWindow* window = nullptr;
    DLDocumentWindowSupport::setFactory([&window](DLDocument&) {
        auto made = std::make_unique<CollapsedCodeWindow>();
        window = made.get();
        return made;
    });
    const auto document = newDocument();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(document->shouldGenerateCode());
    const auto first = document->allCanvases().front();
    const auto desk = first->desk();
    const auto second = desk->addCanvasWithSize({200, 100}, {600, 0});
    const auto missing = fontReadFromADocument(QStringLiteral("Warned Sans"));
    const auto otherMissing = fontReadFromADocument(QStringLiteral("Warned Serif"));
    ASSERT_TRUE(missing && otherMissing);
    {
        DLChangeBracket bracket(document);
        add<DLRectangle>(first, QStringLiteral("Two"), 2);
        // A variable drives this one: nothing to warn about.
        const auto shown = document->library()->addVariableWithName(QStringLiteral("shown"), DLVariable::KindCondition);
        add<DLRectangle>(first, QStringLiteral("Bound"), 3)->useVariable(shown, QStringLiteral("visibilityMode"));
        add<DLRectangle>(first, QStringLiteral("Visible"), 1);
        add<DLRectangle>(first, QStringLiteral("Hidden by mode 0"), 0);
        add<DLRectangle>(first, QStringLiteral("Label"), 1)->setFont(missing);
        add<DLOval>(first, QStringLiteral("Three"), 3);
        add<DLRectangle>(second, QStringLiteral("Caption"), 1)->setFont(missing);
        add<DLRectangle>(second, QStringLiteral("Title"), 1)->setFont(otherMissing);
        add<DLRectangle>(second, QStringLiteral("Installed"), 1)->setFont(DLFont::defaultFont());
    }
    const std::vector<Expected> expected = {
        {QStringLiteral("This visibility mode is no longer supported. Use Boolean variable instead in 'Two'."),
         {QStringLiteral("Two")}},
        {QStringLiteral("This visibility mode is no longer supported. Use Boolean variable instead in 'Three'."),
         {QStringLiteral("Three")}},
        {QStringLiteral("Font 'WarnedSans-Regular' is not installed on this computer."),
         {QStringLiteral("Label"), QStringLiteral("Caption")}},
        {QStringLiteral("Font 'WarnedSerif-Regular' is not installed on this computer."), {QStringLiteral("Title")}},
    };
    const auto got = described(window->shown);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].message, expected[i].message) << i;
        EXPECT_EQ(got[i].affected, expected[i].affected) << i;
    }

    // Binding the visibility to a variable answers the warning.
    {
        DLChangeBracket bracket(document);
        for (const auto& graphic : first->allGraphics())
            if (graphic->name() == QStringLiteral("Two"))
                graphic->useVariable(document->library()->variables().front(), QStringLiteral("visibilityMode"));
    }
    EXPECT_EQ(window->shown.size(), expected.size() - 1);
    EXPECT_EQ(window->shown.front()->message(), expected[1].message);
}

TEST_F(DocumentWarnings, ComeBeforeTheShownCanvasesCodeWarnings)
{
    const auto document = newDocument();
    document->setOperatingSystem(DLDocument::TargetIOSSwift);
    const auto canvas = document->allCanvases().front();
    add<DLRectangle>(canvas, QStringLiteral("Old"), 2);
    const auto& warnings = document->warnings();
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front()->message(),
              QStringLiteral("This visibility mode is no longer supported. Use Boolean variable instead in 'Old'."));
}
