/*
 * Builds a small document under a fixed clock and runs a looksmith generator over it, so that
 * tests can compare the generated text with literals. SetUp creates the document and installs
 * services that carry a manual clock; TearDown puts the earlier services back. The add helpers
 * change the shared document and library, and run() generates from what these hold at that moment,
 * so a test adds its content first and calls run() afterwards. The static helpers then take a
 * file, or one titled section of it, from the finished code.
 */
#pragma once
// A small document for the style-class tests: one desk, its first canvas
// "Button" (240 x 120), a fixed clock and helpers that add canvases,
// symbols, parameters and filled shapes.

#include "CodegenTestSupport.h"
#include "codegen/looksmith/DLCodeProceduralLooksmith.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/Bitmap.h"
#include "platform/Services.h"

class LooksmithFixture : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        library = document->library();
        canvas = document->allCanvases().front();
        canvas->setName(QStringLiteral("Button"));
        canvas->setWidth(240);
        canvas->setHeight(120);
        canvas->setScaling(0);
        // Noon UTC keeps the calendar date at 4 March for local offsets from -12:00 up to just
        // under +12:00.
        clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC));
        platform::Services replacement;
        replacement.clock = clock;
        // The returned services are kept because TearDown needs them; without that step the manual
        // clock would stay installed for later tests in the same process.
        previous = platform::installServices(replacement);
    }
    void TearDown() override
    {
        platform::installServices(previous);
        DocumentTest::TearDown();
    }

    // A null desk means the document's first desk. The size is fixed at 40 x 30, so tests tell
    // these canvases apart by name, usage and desk.
    std::shared_ptr<DLCanvas> addCanvas(const QString& name, quint64 usage,
                                        const std::shared_ptr<DLDesk>& desk = nullptr)
    {
        auto owner = desk ? desk : document->desks().front();
        auto added = DLCanvas::canvasWithDesk(owner);
        owner->addCanvas(added);
        added->setName(name);
        added->setWidth(40);
        added->setHeight(30);
        added->setUsage(usage);
        added->setScaling(0);
        return added;
    }
    std::shared_ptr<DLSymbol> addSymbolOf(const std::shared_ptr<DLCanvas>& on, const std::shared_ptr<DLCanvas>& provider)
    {
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(on);
        on->rootGroup()->addGraphic(symbol);
        symbol->setName(QStringLiteral("s"));
        symbol->setWidth(40);
        symbol->setHeight(30);
        // The link to the other canvas is made by ID, not by pointer. The symbol's 40 x 30 matches
        // a canvas from addCanvas; for the 240 x 120 first canvas the proportions differ.
        symbol->setSymbolProviderID(provider->symbolProviderID());
        return symbol;
    }
    // A parameter of the canvas's drawing method, used by a shape on it.
    std::shared_ptr<DLVariable> addParameter(const std::shared_ptr<DLCanvas>& on, const QString& name)
    {
        auto variable = library->addVariableWithName(name, DLVariable::KindAngle);
        variable->setUsage(DLLibraryItem::UsageParameter);
        auto shape = addRect(on, name + QStringLiteral("Shape"), 0, 0);
        // The variable is created in the library without naming a canvas; this binding is what
        // ties it to the given one.
        shape->useVariable(variable, QStringLiteral("displayRotation"));
        return variable;
    }

    // A rectangle shape filled with the item.
    std::shared_ptr<DLRectangle> addFilled(const std::shared_ptr<DLCanvas>& on, const QString& name,
                                           const std::shared_ptr<DLLibraryItem>& fill)
    {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(on);
        shape->setName(name);
        shape->setWidth(20);
        shape->setHeight(10);
        shape->setFill(fill);
        on->rootGroup()->addGraphic(shape);
        return shape;
    }

    // Objective-C: memory management and iOS version 100.
    template <class Generator>
    std::shared_ptr<Generator> run(qint64 memoryManagement = 1, const QString& id = QStringLiteral("Id"),
                                   const QString& author = QStringLiteral("Ann"))
    {
        auto code = Generator::looksmithCodeWithIdentifier(id, QStringLiteral("Demo"), author, QStringLiteral("Acme"),
                                                           document->desks(), library, memoryManagement, 100);
        // Set before generate(), so that locale-dependent formatting does not follow the machine's
        // settings.
        code->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        code->generate();
        return code;
    }
    // The text of the class-body section with that title, up to the next
    // title at the same indentation (drawing code has comments of its own).
    static QString sectionAt(const QString& file, const QString& title, const QString& indentation)
    {
        // The newline belongs to the pattern so that a title must match to its end: "Cache" does
        // not find "Cached Images".
        const qsizetype at = file.indexOf(indentation + QStringLiteral("//// ") + title + QLatin1Char('\n'));
        if (at < 0)
            return QString();
        // The leading newline pins the indentation, so deeper titles do not end the section. With
        // the title at 10 and that newline at 50, mid() takes 41 characters and keeps the newline;
        // a last section runs to the end of the file.
        const qsizetype next = file.indexOf(QLatin1Char('\n') + indentation + QStringLiteral("//// "), at);
        return file.mid(at, next < 0 ? -1 : next + 1 - at);
    }
    static QString file(const DLCode& code, const QString& name) { return code.resources().value(name).toString(); }
    // Both names are fixed and go with run()'s default id; they do not follow another id passed to
    // it.
    static QString header(const DLCode& code) { return file(code, QStringLiteral("Id.h")); }
    static QString implementation(const DLCode& code) { return file(code, QStringLiteral("Id.m")); }
    static QStringList identifiersOf(const std::vector<std::shared_ptr<DLCanvas>>& canvases)
    {
        QStringList out;
        for (const auto& c : canvases)
            out << c->identifier();
        return out;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<platform::ManualClock> clock;
    platform::Services previous;
};
