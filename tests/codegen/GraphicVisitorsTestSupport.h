#pragma once
// Helpers of the graphic, frame and group visitor tests: a document with a
// canvas, the probe generator made for a selection, bindings of a property
// to expression text, and the probe's visitor of a graphic.

#include "CodegenTestSupport.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "probe/DLCodeProbe.h"
#include "probe/DLCodeProbeVisitors.h"

#include <gtest/gtest.h>

#include <initializer_list>

// Texts compared as UTF-8, so a failure prints them readably.
#define EXPECT_TEXT(actual, expected) EXPECT_EQ(QString(actual).toStdString(), QString(expected).toStdString())

class VisitorTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        library = document->library();
        // y up, so the graphics made below are untransformed at y = 0.
        canvas->setIsFlipped(false);
    }

    // A probe generator for the canvas as it is now (its frame tables are
    // taken at creation).
    std::shared_ptr<DLCodeProbe> make(std::initializer_list<std::shared_ptr<DLGraphic>> graphics)
    {
        DLCode::Selection selection;
        for (const auto& g : graphics)
            selection.insert(g);
        auto code = std::make_shared<DLCodeProbe>();
        code->initWithCanvas(canvas, selection, library);
        return code;
    }

    // Binds the property to the expression text (its names are the library's identifiers).
    static void bind(const std::shared_ptr<DLGraphic>& graphic, const QString& property, const QString& expression)
    {
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(expression, graphic.get(), &error);
        ASSERT_TRUE(provider) << expression.toStdString() << ": " << error.message().toStdString();
        DLPropertyValueProviders providers = graphic->propertyValueProviders();
        providers.set(property, provider);
        graphic->setPropertyValueProviders(providers);
    }

    static DLCodeProcedural_RectangularGraphic& rectangularVisitor(DLCodeProcedural& code, const DLGraphic& graphic)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_RectangularGraphic*>(code.codeGenClassOfObject(graphic));
        EXPECT_TRUE(visitor) << graphic.className().toStdString();
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_RectangularGraphic>();
    }

    // The generated drawing method.
    static QString mainResourceText(DLCodeProbe& code)
    {
        code.generate();
        return code.resources().value(platform::Value(code.mainResource())).toString();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};
