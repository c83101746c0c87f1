#pragma once
// The library of a fresh document, with helpers to add basic and derived
// colours as a user would (each in its own closed undo group), to compare
// colours by their sRGB components, and to run the Python oracle. Archive
// round trips and hand-made archives come from the canvas tests' helpers.

#include "app/AppTestSupport.h"
#include "app/CanvasTestSupport.h"

#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/Color.h"
#include "platform/KeyedArchiver.h"
#include "support/TestSupport.h"

#include <QFile>

#include <vector>


#include <gtest/gtest.h>

inline platform::Color rgba(double r, double g, double b, double a = 1)
{
    return platform::Color::colorWithSRGBRed(r, g, b, a);
}

// The colour's sRGB components are within `tolerance` of the expected ones.
inline ::testing::AssertionResult isNearRGBA(const platform::Color& color, const platform::RGBA& expected,
                                             double tolerance = 1e-9)
{
    const auto c = color.srgbComponents();
    const double d[] = {c.red - expected.red, c.green - expected.green, c.blue - expected.blue,
                        c.alpha - expected.alpha};
    for (double x : d)
        if (!(std::abs(x) <= tolerance))
            return ::testing::AssertionFailure()
                << "got " << color.description().toStdString() << ", expected " << expected.red << " "
                << expected.green << " " << expected.blue << " " << expected.alpha;
    return ::testing::AssertionSuccess();
}

class LibraryColorTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        library = document->library();
    }

    DLUndoManager& undo() { return document->undoManager(); }
    // Closes the open automatic undo group, as the end of an event does.
    void endEvent() { undo().endAutomaticGrouping(); }

    std::shared_ptr<DLColor> addColor(const QString& name, const platform::Color& value)
    {
        auto color = library->addColorWithName(name, value);
        endEvent();
        return color;
    }
    std::shared_ptr<DLColor> addDerived(const QString& name, const std::shared_ptr<DLColor>& parent, int operation,
                                        double amount)
    {
        auto color = library->addColorWithName(name, rgba(0, 0, 0));
        color->setOperation(operation);
        color->setOperationAmount(amount);
        color->setParentColor(parent);
        endEvent();
        return color;
    }

    // The library of a second document, for items made elsewhere; the
    // document lives as long as the test.
    std::shared_ptr<DLLibrary> foreignLibrary()
    {
        m_foreignDocuments.push_back(newDocument());
        return m_foreignDocuments.back()->library();
    }

    // Runs a Python script on /usr/bin/python3 with the input; false (with
    // the test skipped or failed) when Python is missing.
    static bool runPython(const QString& script, const QByteArray& input, QByteArray* output)
    {
        const QString python = QStringLiteral("/usr/bin/python3");
        if (!QFile::exists(python))
            return false;
        return testsupport::runProgram(python, {QStringLiteral("-c"), script}, output, input) == 0;
    }
    static bool havePython() { return QFile::exists(QStringLiteral("/usr/bin/python3")); }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;

private:
    std::vector<std::shared_ptr<DLDocument>> m_foreignDocuments;
};
