// The name and package-name formatters: what they accept, what they put
// back, the messages of the error mark and the field's width beside it.

#include "app/AppTestSupport.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/ObjectController.h"
#include "ui/DLNameFormatter.h"

#include <QWidget>

#include <gtest/gtest.h>

using platform::Value;

namespace {

std::shared_ptr<DLGraphic> nameFormatterGraphic(const std::shared_ptr<DLCanvas>& canvas, const QString& name)
{
    auto graphic = std::make_shared<DLGraphic>();
    canvas->rootGroup()->addShapeOrGroup(graphic, 0);
    graphic->setName(name);
    return graphic;
}

// A name field at x 10, 100 wide, with its error mark at x 120, 16 wide.
class NameFormatterTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        documentController.setContent(Value(std::static_pointer_cast<platform::Object>(document)));
        field.setGeometry(10, 5, 100, 22);
        mark.setGeometry(120, 8, 16, 16);
        formatter.documentController = &documentController;
        formatter.namedObjectController = &namedController;
        formatter.errorLabel = &mark;
        formatter.textField = &field;
    }
    // The value produced for typed text, naming the object.
    QString typed(const platform::ObjectPtr& object, const QString& text)
    {
        namedController.setContent(Value(object));
        Value value(QStringLiteral("<untouched>"));
        QString error = QStringLiteral("<untouched>");
        EXPECT_TRUE(formatter.getObjectValue(&value, text, &error));
        EXPECT_EQ(error, QStringLiteral("<untouched>"));
        return value.toString();
    }

    std::shared_ptr<DLDocument> document;
    platform::ObjectController documentController;
    platform::ObjectController namedController;
    QWidget window;
    QWidget field{&window};
    QWidget mark{&window};
    DLNameFormatter formatter;
};

TEST_F(NameFormatterTest, MessagesForSpacesEmptyAndUnderscores)
{
    auto canvas = document->allCanvases().front();
    auto graphic = nameFormatterGraphic(canvas, QStringLiteral("Oval"));
    struct Case {
        const char* text;
        const char* produced;
        QString message; // empty: accepted
    };
    const Case cases[] = {
        {"   ", "Oval", DLNameFormatter::invalidMessage()},
        {"", "Oval", DLNameFormatter::emptyMessage()},
        {"a__b", "Oval", DLNameFormatter::invalidMessage()},
        {"__x", "Oval", DLNameFormatter::invalidMessage()},
        {"  Big Circle  ", "Big Circle", QString()},
        {"Oval", "Oval", QString()}, // its own name: the object itself is excepted
        {"3 Points", "3 Points", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mark.setToolTip(QString());
        EXPECT_EQ(typed(graphic, QString::fromUtf8(c.text)), QString::fromUtf8(c.produced));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(mark.isHidden());
            EXPECT_EQ(field.width(), 120 + 16 - 10 - 3);
        } else {
            EXPECT_FALSE(mark.isHidden());
            EXPECT_EQ(mark.toolTip(), c.message);
            EXPECT_EQ(field.width(), 120 - 10);
        }
        EXPECT_EQ(field.height(), 22);
    }
}

TEST_F(NameFormatterTest, ReservedNamesDependOnTheNamespace)
{
    auto canvas = document->allCanvases().front();
    auto other = DLCanvas::canvasWithDesk(document->desks().front());
    document->desks().front()->addCanvas(other);
    auto graphic = nameFormatterGraphic(canvas, QStringLiteral("Oval"));
    nameFormatterGraphic(other, QStringLiteral("Star"));
    auto color = DLColor::colorWithName(QStringLiteral("Fill Color"), platform::Color::redColor());
    document->library()->addLibraryItem(color);

    // A graphic may share a name with a graphic of another canvas...
    EXPECT_EQ(typed(graphic, QStringLiteral("Star")), QStringLiteral("Star"));
    // ...but not with a library colour.
    EXPECT_EQ(typed(graphic, QStringLiteral("Fill Color")), QStringLiteral("Oval"));
    EXPECT_EQ(mark.toolTip(), DLNameFormatter::reservedMessage());
    // A library item may not take any graphic's name.
    EXPECT_EQ(typed(color, QStringLiteral("Star")), QStringLiteral("Fill Color"));
    EXPECT_EQ(mark.toolTip(), DLNameFormatter::reservedMessage());
    EXPECT_EQ(typed(color, QStringLiteral("Stroke Color")), QStringLiteral("Stroke Color"));
    // The document answers its style-class name when refused.
    document->setLooksmithName(QStringLiteral("Style Kit"));
    EXPECT_EQ(typed(document, QStringLiteral("a__b")), QStringLiteral("Style Kit"));
}

// A library item renamed from its editor or its row: a name whose
// identifier another item, a graphic or the code already uses becomes the
// first free numbered name, so the generated code never declares one
// identifier twice (a colour and a gradient both called "gradient").
TEST_F(NameFormatterTest, ALibraryItemRenamedToATakenIdentifierTakesTheFirstFreeNumberedName)
{
    auto library = document->library();
    nameFormatterGraphic(document->allCanvases().front(), QStringLiteral("Star"));
    auto color = library->addColorWithName(QStringLiteral("Color"), platform::Color::redColor());
    auto gradient = library->addGradientWithName(QStringLiteral("Gradient"), library->blackColor(), library->whiteColor());
    auto shadow = library->addShadowWithName(QStringLiteral("Shadow"), library->blackColor(), 3, -3, 5, 1);
    library->addColorWithName(QStringLiteral("Sky 2"), platform::Color::blueColor());
    library->addColorWithName(QStringLiteral("Sea"), platform::Color::blueColor());
    auto sea2 = library->addColorWithName(QStringLiteral("Sea 2"), platform::Color::blueColor());
    auto newBlue = library->addColorWithName(QStringLiteral("Color New Blue"), platform::Color::blueColor());
    auto variable = library->addVariableWithName(QStringLiteral("width"), 2);
    struct Case {
        std::shared_ptr<DLLibraryItem> item;
        const char* typed;
        const char* name;
    };
    const Case cases[] = {
        {color, "Gradient", "Gradient 2"},   // a gradient's
        {color, "gradient", "gradient 2"},   // the same identifier, spelt otherwise
        {gradient, "Color", "Color 2"},      // a colour's
        {shadow, "Star", "Star 2"},          // a graphic's
        {color, "Sky 2", "Sky"},             // an item of its own kind
        {color, "  Sky  ", "Sky"},           // free: kept, without the spaces
        {sea2, "Sea", "Sea 2"},              // numbered no further than its own name
        {newBlue, "New Blue", "Color New Blue"}, // the kind put in front gives its own name
        {shadow, "Copy Glow", "Shadow Copy Glow"}, // a reserved prefix: the kind in front
        {variable, "Star", "Star2"},         // a variable: numbered without a space, as the library numbers it
        {color, "COLOR", "COLOR"},           // its own identifier
        {color, "", "Color"},                // nothing typed: the name stays
        {color, "   ", "Color"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        color->setName(QStringLiteral("Color"));
        gradient->setName(QStringLiteral("Gradient"));
        shadow->setName(QStringLiteral("Shadow"));
        sea2->setName(QStringLiteral("Sea 2"));
        newBlue->setName(QStringLiteral("Color New Blue"));
        variable->setName(QStringLiteral("width"));
        DLNameFormatter::renameLibraryItem(*c.item, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.item->name(), QString::fromLatin1(c.name));
    }
}

TEST_F(NameFormatterTest, ShowingTheValueHidesTheMarkAndNoObjectProducesNothing)
{
    auto graphic = nameFormatterGraphic(document->allCanvases().front(), QStringLiteral("Oval"));
    typed(graphic, QString());
    EXPECT_FALSE(mark.isHidden());
    EXPECT_EQ(formatter.stringForObjectValue(Value(QStringLiteral("Oval"))), QStringLiteral("Oval"));
    EXPECT_TRUE(mark.isHidden());
    EXPECT_EQ(field.width(), 123);

    namedController.setContent(Value());
    Value value(QStringLiteral("kept"));
    EXPECT_TRUE(formatter.getObjectValue(&value, QStringLiteral("x"), nullptr));
    EXPECT_EQ(value.toString(), QStringLiteral("kept"));
}

TEST_F(DocumentTest, JavaPackageComponents)
{
    auto document = newDocument();
    document->setPackageName(QStringLiteral("com.example"));
    platform::ObjectController controller;
    controller.setContent(Value(std::static_pointer_cast<platform::Object>(document)));
    QWidget window;
    QWidget field(&window), mark(&window);
    field.setGeometry(0, 0, 200, 22);
    mark.setGeometry(210, 3, 16, 16);
    DLJavaPackageFormatter formatter;
    formatter.textField = &field;
    formatter.errorView = &mark;
    formatter.documentController = &controller;
    EXPECT_EQ(formatter.document(), document);

    struct Case {
        const char* text;
        const char* produced;
        const char* message; // null: accepted
    };
    const QString letters = QStringLiteral("Please, use only letters (a-z or A-Z), numbers (0-9), and underscores. The "
                                           "name must start with a letter or an underscore.");
    const Case cases[] = {
        {"org.drawing", "org.drawing", nullptr},
        {" Org.Drawing\n", "Org.Drawing", nullptr}, // capitals pass; white space trimmed
        {"org..drawing", "com.example", "Cannot contain an empty component."},
        {"org.drawing.", "com.example", "Cannot contain an empty component."},
        {"", "com.example", "Cannot contain an empty component."},
        {"org.new", "com.example", "\u201Cnew\u201D is a reserved Java identifier. Suffix it with an underscore."},
        {"org.New", "org.New", nullptr},
        {"org.2d", "com.example", "letters"},
        {"org.a-b", "com.example", "letters"},
        {"org.a__b", "com.example", "Please don\u2019t use multiple underscores next to each other."},
        {"new.2d", "com.example", "\u201Cnew\u201D is a reserved Java identifier. Suffix it with an underscore."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Value value;
        EXPECT_TRUE(formatter.getObjectValue(&value, QString::fromUtf8(c.text), nullptr));
        EXPECT_EQ(value.toString(), QString::fromUtf8(c.produced));
        if (!c.message) {
            EXPECT_TRUE(mark.isHidden());
            EXPECT_EQ(mark.toolTip(), QString());
            EXPECT_EQ(field.width(), 210 + 16 - 3);
        } else {
            EXPECT_FALSE(mark.isHidden());
            EXPECT_EQ(mark.toolTip(), qstrcmp(c.message, "letters") == 0 ? letters : QString::fromUtf8(c.message));
            EXPECT_EQ(field.width(), 210);
        }
        EXPECT_EQ(field.height(), 22);
    }
    EXPECT_EQ(formatter.stringForObjectValue(Value(QStringLiteral("a.b"))), QStringLiteral("a.b"));
    EXPECT_TRUE(mark.isHidden());
    // Without an error view nothing is shown or resized.
    formatter.errorView = nullptr;
    field.resize(50, 22);
    formatter.showErrorViewWithMessage(QStringLiteral("x"));
    EXPECT_EQ(field.width(), 50);
}

} // namespace
