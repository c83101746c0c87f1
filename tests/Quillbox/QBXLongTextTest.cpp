// A long text used many times in a document: the text of many graphics,
// their names and the document's project, author and company fields. The
// archive keeps it once, reading it back keeps it once in memory, and the
// drawing program holds its characters once, however many graphics draw it.

#include "QBXTestSupport.h"
#include "codegen/CodegenTestSupport.h"

#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXInterpret.h"
#include "model/document/DLFileTypes.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLLibrary.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

namespace {

// Words with line breaks now and then, `length` characters.
QString longText(qsizetype length)
{
    const QString words = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ");
    QString text;
    for (int line = 1; text.size() < length; ++line) {
        text += words;
        if (line % 20 == 0)
            text += QLatin1Char('\n');
    }
    text.truncate(length);
    return text;
}

// The text as a program writes it: UTF-32, little-endian.
QByteArray utf32(const QString& text)
{
    QByteArray out;
    for (const uint c : text.toUcs4())
        for (int shift = 0; shift < 32; shift += 8)
            out += char((c >> shift) & 0xFF);
    return out;
}

qsizetype occurrences(const QByteArray& haystack, const QByteArray& needle)
{
    qsizetype count = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

QBXBytecodePtr programOf(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library)
{
    DLObjectSet<DLGraphic> selection;
    for (const auto& graphic : canvas->allNonHiddenGraphics())
        selection.insert(graphic);
    return QBXCompiler::bytecodeWithCanvas(canvas, selection, library, QString());
}

// Runs the program to its end in a small bitmap; whether it got there.
bool runsToTheEnd(const QBXBytecodePtr& program)
{
    const auto context = qbxtest::scratchContext(64, 64);
    qbxtest::FakeHost host;
    QBXMachine machine(program->data(), qbxtest::arguments(*context, nullptr, &host));
    while (!machine.isFinished())
        machine.step();
    return !machine.stoppedOnFailure();
}

class QBXLongTextTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        library = document->library();
        QBXRegisterCompilerVisitors();
    }

    void step() { document->undoManager().endAutomaticGrouping(); }

    std::shared_ptr<DLRectangle> addText(const QString& text, int row, qint64 verticalAlignment)
    {
        auto r = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        r->setAnchorX(10 * (row % 10));
        r->setAnchorY(10 * (row / 10));
        r->setWidth(40);
        r->setHeight(20);
        r->setFill(library->nullItem());
        r->setStrokeColor(library->nullItem());
        r->setText(text);
        r->setVerticalAlignment(verticalAlignment);
        canvas->rootGroup()->addGraphic(r);
        return r;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

} // namespace

// Many graphics showing one long text, top-aligned and centred ones (which
// keep the text in a variable of their own) alike: the program holds the
// characters once and still draws every graphic. A short text is written
// where it is used, as before.
TEST_F(QBXLongTextTest, AProgramHoldsALongTextOnceHoweverManyGraphicsDrawIt)
{
    const QString text = longText(5000);
    const QString shortText = QStringLiteral("Label");
    for (int i = 0; i < 12; ++i)
        addText(text, i, i % 3);
    addText(shortText, 12, 0);
    addText(shortText, 13, 0);
    step();

    const QBXBytecodePtr program = programOf(canvas, library);
    ASSERT_TRUE(program);
    EXPECT_EQ(occurrences(program->data(), utf32(text)), 1);
    EXPECT_EQ(occurrences(program->data(), utf32(shortText)), 2);
    EXPECT_TRUE(runsToTheEnd(program));
}

// A document whose long text is the text of 81 graphics, the name of 16 of
// them and the project, author and company: the archive stores it once,
// and once read back every use shares one copy of the characters, each
// graphic's identifier is made from the text's start only, and the program
// of the canvas holds the text once.
TEST_F(QBXLongTextTest, ADocumentUsingALongTextAHundredTimesHoldsItOnce)
{
    const QString text = longText(200000);
    for (int i = 0; i < 81; ++i) {
        auto r = addText(text, i, 0);
        if (i < 16)
            r->setName(text);
    }
    document->setProjectName(text);
    document->setAuthorName(text);
    document->setCompanyName(text);
    step();

    platform::Error error;
    const QByteArray data = document->dataOfType(kDLDocumentFlatType, &error);
    ASSERT_FALSE(data.isEmpty()) << error.localizedDescription.toStdString();
    // The document's program of the canvas is kept in the archive too.
    EXPECT_LT(data.size(), 3 * 4 * text.size());

    auto back = DLDocument::document();
    platform::Error readError;
    ASSERT_TRUE(back->readFromData(data, kDLDocumentFlatType, &readError))
        << readError.localizedDescription.toStdString();
    back->finishLoading();
    const auto backCanvas = back->allCanvases().front();
    const QChar* const characters = back->projectName().constData();
    EXPECT_EQ(back->projectName(), text);
    EXPECT_EQ(back->authorName().constData(), characters);
    EXPECT_EQ(back->companyName().constData(), characters);
    int texts = 0, names = 0;
    for (const auto& graphic : backCanvas->allNonHiddenGraphics()) {
        const auto* r = dynamic_cast<const DLRectangle*>(graphic.get());
        if (!r)
            continue;
        ++texts;
        EXPECT_EQ(r->text().constData(), characters);
        if (r->name().size() == text.size()) {
            ++names;
            EXPECT_EQ(r->name().constData(), characters);
            EXPECT_LE(r->identifier().size(), 1000);
        }
    }
    EXPECT_EQ(texts, 81);
    EXPECT_EQ(names, 16);

    const QBXBytecodePtr program = programOf(backCanvas, back->library());
    ASSERT_TRUE(program);
    EXPECT_EQ(occurrences(program->data(), utf32(text)), 1);
    EXPECT_LT(program->data().size(), 2 * 4 * text.size());
}
