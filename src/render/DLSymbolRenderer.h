#pragma once
// The render snapshot of a symbol instance: it draws its provider canvas by
// running the provider's drawing program, with the instance's parameter
// values, inside the instance's rect, and with the document renderer as the
// interpreter context for the library items and nested symbols the program
// names. Everything is taken when the snapshot is made; drawing never reads
// the model. Without a provider, or without a program for it, the instance
// is a translucent orange area in its outline.
//
// The provider's program and the instance's parameter values come from one
// hook (setProviderDrawingHook), which the symbol machinery installs; with
// none installed every provider answers none.

#include "render/DLGraphicRenderer.h"

#include "platform/Value.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

class DLCanvas;
class DLDocumentRenderer;
class DLSymbol;
class DLSymbolParameter;

// What a provider canvas offers the symbols that draw it.
struct DLSymbolProviderDrawing {
    QByteArray bytecode;
    // The provider resizes itself through a frame parameter instead of being scaled.
    bool hasSymbolFrame = false;
    QString symbolFrameParameterIdentifier;
    // None: the canvas's size.
    std::optional<platform::Size> symbolSize;
    // Every parameter of the provider in order with the instance's current
    // value (a null value: the instance has none). Empty without an instance.
    std::vector<std::pair<QString, platform::Value>> parameterValues;
};

class DLSymbolRenderer : public DLGraphicRenderer {
    DL_OBJECT(DLSymbolRenderer, DLGraphicRenderer)

public:
    using ProviderDrawingHook =
        std::function<std::optional<DLSymbolProviderDrawing>(const DLCanvas& provider, const DLSymbol* symbol)>;
    // Installs the hook (main thread); answers the previous one.
    static ProviderDrawingHook setProviderDrawingHook(ProviderDrawingHook hook);
    // The hook's answer; none without a hook.
    static std::optional<DLSymbolProviderDrawing> providerDrawing(const DLCanvas& provider, const DLSymbol* symbol);

    // The parameter values the program is run with: every parameter whose
    // value is not none (one left out is logged).
    static platform::ValueDictionary parameterValuesForSymbolProvider(const DLSymbolProviderDrawing& drawing);
    // A parameter's current value on the symbol in the interpreter's form
    // (colour and image objects, shadow maps).
    static platform::Value currentValueOfParameterAsCGObject(const DLSymbol& symbol,
                                                             const DLSymbolParameter& parameter);
    // Identifier → value in the interpreter's form; parameters without a
    // value are left out (and logged).
    static platform::ValueDictionary parameterValuesForDrawing(const DLSymbol& symbol);

    void renderInRect(const platform::Rect& rect, double displayScale) const override;
    std::shared_ptr<platform::Image> miniThumbnail() const override;

    bool hasSymbolProvider() const { return m_hasSymbolProvider; }
    bool symbolProviderIsFlipped() const { return m_symbolProviderIsFlipped; }
    bool symbolProviderHasSymbolFrame() const { return m_symbolProviderHasSymbolFrame; }
    platform::Size symbolProviderSize() const { return m_symbolProviderSize; }
    platform::Point symbolProviderOriginConsideringFlipness() const { return m_symbolProviderOrigin; }
    const QString& symbolProviderKey() const { return m_symbolProviderKey; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    bool isIOS7() const { return m_isIOS7; }
    const platform::ValueDictionary& parameterValues() const { return m_parameterValues; }
    const QString& symbolFrameParameterIdentifier() const { return m_symbolFrameParameterIdentifier; }
    const QByteArray& symbolBytecode() const { return m_symbolBytecode; }
    const std::shared_ptr<DLDocumentRenderer>& documentRenderer() const { return m_documentRenderer; }

protected:
    void initWithGraphic(DLGraphic& graphic) override;

private:
    void drawProvider(platform::Context& context, double displayScale) const;

    bool m_hasSymbolProvider = false;
    bool m_symbolProviderIsFlipped = false;
    bool m_symbolProviderHasSymbolFrame = false;
    platform::Size m_symbolProviderSize;
    platform::Point m_symbolProviderOrigin;
    QString m_symbolProviderKey;
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
    bool m_isIOS7 = false;
    platform::ValueDictionary m_parameterValues;
    QString m_symbolFrameParameterIdentifier;
    QByteArray m_symbolBytecode;
    std::shared_ptr<DLDocumentRenderer> m_documentRenderer;
};
