#pragma once
// The vocabulary of the PDF content interpreter: every content-stream
// operator the importer understands, with its display name, token, category,
// the scanner callback through which the platform's scanner reports it, and
// the handler that pops its operands from the content and acts on it. The
// table is built once per process and only read afterwards.
//
// Beside it, the text forms the operators' descriptions use (numbers,
// angles, points, sizes, scales, rectangles, transforms, colours).

#include "import/DLPDFColorSpace.h"

#include "platform/AffineTransform.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/PDFContentScanner.h"
#include "platform/Shadow.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DLPDFContent;

// The scanner-facing half of an operator: its callback name and the plain
// function the scanner calls, which hands over to the dispatcher.
class DLPDFOperatorCallback {
public:
    static std::shared_ptr<DLPDFOperatorCallback> callbackWithName(const QString& name,
                                                                   platform::PDFOperatorFunction function);
    DLPDFOperatorCallback(const QString& name, platform::PDFOperatorFunction function)
        : m_name(name), m_function(function)
    {
    }
    const QString& name() const { return m_name; }
    platform::PDFOperatorFunction function() const { return m_function; }

private:
    QString m_name;
    platform::PDFOperatorFunction m_function = nullptr;
};

class DLPDFOperator {
public:
    // Acts on the content; may set a short description of what it did.
    using Handler = std::function<void(DLPDFContent& content, QString* description)>;

    static std::shared_ptr<DLPDFOperator> makeOperator(const QString& name, const QString& symbol,
                                                       std::shared_ptr<DLPDFOperatorCallback> callback,
                                                       Handler handler);
    DLPDFOperator(const QString& name, const QString& symbol, std::shared_ptr<DLPDFOperatorCallback> callback,
                  Handler handler);

    const QString& name() const { return m_name; }
    const QString& category() const { return m_category; }
    const QString& symbol() const { return m_symbol; }
    const Handler& handler() const { return m_handler; }
    const std::shared_ptr<DLPDFOperatorCallback>& callback() const { return m_callback; }

    // The builders, one per category, each answering its operators in table order.
    static std::vector<std::shared_ptr<DLPDFOperator>> buildTextObjectOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildTextStateOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildTextPositioningOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildTextShowingOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildGraphicsStateOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildColorOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildPathConstructionOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildPathPaintingOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildClippingPathOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildShadingOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildXObjectOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildInlineImageOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildMarkedContentOperators();
    static std::vector<std::shared_ptr<DLPDFOperator>> buildCompatibilityOperators();

    // Every builder's operators, each given its builder's category word.
    static std::vector<std::shared_ptr<DLPDFOperator>> buildOperators();
    // Built once, on first use, and kept for the life of the process.
    static const std::vector<std::shared_ptr<DLPDFOperator>>& knownOperators();
    // Linear search by token.
    static std::shared_ptr<DLPDFOperator> operatorForSymbol(const QString& symbol);
    // One hash lookup by callback name.
    static std::shared_ptr<DLPDFOperator> operatorForCallbackName(const QString& name);

    // Runs the operator the scanner reported: the handler, then the operands
    // it left (popped and logged), then the content's pending operations.
    // Precondition: `context` is a DLPDFContent.
    static void handleOperatorForCallbackName(const QString& name, void* context);

    // Runs the handler; the display name, with ": " and the description
    // when the handler gave one.
    QString invokeInContext(DLPDFContent& content) const;
    void addToTable(platform::PDFOperatorTable& table) const;

    static QString keyFromInlineImageKeyAbbreviation(const QString& key);
    static QString valueFromInlineImageValueAbbreviation(const QString& value);
    // "none", or the components without alpha joined by ", " and the
    // colour's natural name in parentheses: "1, 0, 0 (red)".
    static QString descriptionOfColor(const std::optional<platform::Color>& color);
    static QString descriptionOfColor(const std::optional<DLPDFColor>& color);

private:
    QString m_name;
    QString m_category;
    QString m_symbol;
    Handler m_handler;
    std::shared_ptr<DLPDFOperatorCallback> m_callback;
};

// The text forms of the operators' and layers' descriptions.
QString DLPDFNumberText(double number);
QString DLPDFAngleText(double radians);
QString DLPDFPairText(const QString& first, const QString& second, const QString& suffix = {});
QString DLPDFPointText(platform::Point point);
QString DLPDFSizeText(platform::Size size);
QString DLPDFScaleText(platform::Size scale);
QString DLPDFRectText(const platform::Rect& rect);
QString DLPDFTransformText(const platform::AffineTransform& transform);
// The colour's plain name ("clear" without a colour), its alpha as a
// percentage, the offset and the blur: "black, 50%, {2, -2}, blur 3".
QString DLPDFShadowText(const platform::Shadow& shadow);
// An opacity as a percentage: 0.5 is "50%".
QString DLPDFPercentText(double opacity);
