#pragma once
// A canvas of the portable document: its compiled drawing program with its
// size, origin, arguments, the library items and symbol canvases the
// program asks for by name, its background and its image settings.
//
// It draws itself without the editor: it runs its program through the
// interpreter and is the program's host, answering named colours,
// gradients, shadows and images from its external items and drawing nested
// symbols from its symbol canvases. Every drawing call answers whether the
// drawing holds something a PDF context cannot reproduce faithfully.
// Programs run with classic rounded-rectangle corners, in sRGB.

#include "Quillbox/QBColor.h"
#include "Quillbox/QBGeometry.h"
#include "Quillbox/QBImage.h"
#include "Quillbox/QBItem.h"
#include "Quillbox/QBX/QBXBytecode.h"
#include "Quillbox/QBX/QBXInterpreterContext.h"

class QBCanvas;
using QBCanvasPtr = std::shared_ptr<QBCanvas>;
using QBCanvasArray = std::vector<QBCanvasPtr>;

class QBCanvas : public QBObject, public QBXInterpreterContext {
    DL_OBJECT(QBCanvas, QBObject)

public:
    QBCanvas() = default;
    void init() override;

    // ---- drawing (QBCanvasDrawing.cpp)
    // The transforms below are those of a y-up drawing environment.
    static bool isEnvironmentDownwards() { return false; }
    static bool shouldDrawVelmoraCornerRadius() { return false; }
    // Bitmaps larger than this many pixels are never made (a damaged file
    // can ask for any size and scale).
    static constexpr double kMaximumPixelCount = 16384.0 * 16384.0;

    // Into the current context at its default scale; NO without one.
    bool drawContents() { return drawContentsWithArguments({}); }
    bool drawContentsWithArguments(const platform::ValueDictionary& overrides);
    // Overrides: argument identifier → portable value, number or string. A
    // scale that is not a positive finite number selects the context's
    // default scale. Without a context, the current one.
    bool drawContentsInContext(platform::Context* context, const platform::ValueDictionary& overrides,
                               double scale);
    // Runs the program with the arguments in interpreter form (NO without
    // a program). A canvas met again while it draws (symbols of a damaged
    // file drawing each other) draws nothing there.
    bool drawQBXInContext(platform::Context& context, double scale, const platform::ValueDictionary& arguments);
    void drawBackground() { drawBackgroundInContext(nullptr); }
    // The background colour over the canvas size, then the background
    // image when it is to be drawn.
    void drawBackgroundInContext(platform::Context* context);
    // A bitmap of (size × scale) pixels, truncated, in sRGB with the
    // drawing at the scale (the main screen's when the scale is not a
    // positive finite number); null when it cannot be made or would exceed
    // kMaximumPixelCount.
    platform::Bitmap drawImageWithArguments(const platform::ValueDictionary& overrides, double scale,
                                            bool includeBackground);
    static platform::Context* currentContext();
    // |height of (1, 1) in device space| ÷ the screen scale, else 1.
    static double defaultScaleForContext(platform::Context& context);
    // The main screen's backing scale factor; 0 without a screen.
    static double defaultScreenScale();
    void transformContextBeforeDrawingContent(platform::Context& context) const;
    void transformContextBeforeDrawingBackgroundImage(platform::Context& context) const;
    // Argument identifier → interpreter value: an override of the argument
    // value's own class, else an image argument's stored image at its best
    // scale for the image scale; nothing otherwise (the program's default).
    platform::ValueDictionary QBXArgumentsWithOverrides(const platform::ValueDictionary& overrides,
                                                        double imageScale) const;
    bool areExternalItemsCompatibleWithPDF() const;
    bool areArgumentsCompatibleWithPDF(const platform::ValueDictionary& overrides) const;
    // NO only for a gradient that is not a portable gradient of opaque colours.
    static bool isValueCompatibleWithPDF(const platform::Value& value);
    // The interpreter form of a number, a string or a portable value; none
    // for anything else.
    static std::optional<platform::Value> QBXValueOf(const platform::Value& value);

    // ---- the program's host: items looked up by identifier among the
    // external items; a missing one answers the clear colour, gradient,
    // shadow or the transparent pixel.
    std::shared_ptr<const platform::Color> colorWithName(const QString& name) override;
    std::shared_ptr<const platform::Gradient> gradientWithName(const QString& name) override;
    platform::Value shadowWithName(const QString& name) override;
    QBImagePtr imageWithName(const QString& name) const;
    double pixelDensityOfImageWithName(const QString& name, double displayScale) override;
    platform::Bitmap imageWithName(const QString& name, platform::Context& context, bool flipped,
                                   double displayScale, platform::ColorSpace colorSpace) override;
    // The symbol canvas with the identifier, or none.
    std::shared_ptr<QBCanvas> symbolWithName(const QString& name) const;
    // Draws the symbol canvas named by the part after the identifier's last
    // "." with the parameters as given; NO when there is none.
    quint64 drawSymbolWithIdentifier(const QString& identifier, platform::Context& context,
                                     platform::ColorSpace colorSpace, const platform::ValueDictionary& parameters,
                                     double displayScale, bool flipped) override;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The name in identifier form.
    QString identifier() const;

    // Never none: none becomes a zero size or point (copies are stored).
    const QBSizePtr& size() const { return m_size; }
    void setSize(const QBSizePtr& size) { m_size = size ? size->copy() : QBSize::zero(); }
    const QBPointPtr& origin() const { return m_origin; }
    void setOrigin(const QBPointPtr& origin) { m_origin = origin ? origin->copy() : QBPoint::zero(); }
    bool isVerticalAxisDownwards() const { return m_isVerticalAxisDownwards; }
    void setIsVerticalAxisDownwards(bool v) { m_isVerticalAxisDownwards = v; }
    const QBXBytecodePtr& bytecode() const { return m_bytecode; }
    void setBytecode(const QBXBytecodePtr& bytecode) { m_bytecode = bytecode; }
    const QBItemPtr& rootFrame() const { return m_rootFrame; }
    void setRootFrame(const QBItemPtr& item) { m_rootFrame = item; }
    // Sets: each member once, in the order given.
    const QBItemArray& arguments() const { return m_arguments; }
    void setArguments(const QBItemArray& items) { m_arguments = QBUniqueObjects(items); }
    const QBItemArray& externalItems() const { return m_externalItems; }
    void setExternalItems(const QBItemArray& items) { m_externalItems = QBUniqueObjects(items); }
    // Every canvas this one draws as a symbol, directly or through others
    // (those still alive, in the order set).
    QBCanvasArray symbols() const;
    // Only a damaged file's canvases use each other; shared pointers both
    // ways would keep them alive for ever. So the canvases given are held
    // strongly, and a link back to this canvas from what it now holds
    // (directly or through their own symbols) becomes weak: whoever holds
    // this canvas keeps the whole ring alive, and nothing else does. An
    // archive is read inside out, so the links left weak point back to a
    // canvas further out, which the reader holds.
    void setSymbols(const QBCanvasArray& canvases);
    // None after init; assigning none stores an all-0 colour.
    const QBColorPtr& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QBColorPtr& color) { m_backgroundColor = color ? color : QBColor::clear(); }
    bool shouldDrawBackgroundImage() const { return m_shouldDrawBackgroundImage; }
    void setShouldDrawBackgroundImage(bool v) { m_shouldDrawBackgroundImage = v; }
    const QBImagePtr& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QBImagePtr& image) { m_backgroundImage = image; }
    const QBPointPtr& backgroundImageOffset() const { return m_backgroundImageOffset; }
    void setBackgroundImageOffset(const QBPointPtr& offset)
    {
        m_backgroundImageOffset = offset ? offset->copy() : QBPoint::zero();
    }
    bool isUsedAsOriginalImage() const { return m_isUsedAsOriginalImage; }
    void setIsUsedAsOriginalImage(bool v) { m_isUsedAsOriginalImage = v; }
    bool isUsedAsTintedImage() const { return m_isUsedAsTintedImage; }
    void setIsUsedAsTintedImage(bool v) { m_isUsedAsTintedImage = v; }
    bool isResizedByTiling() const { return m_isResizedByTiling; }
    void setIsResizedByTiling(bool v) { m_isResizedByTiling = v; }
    const QBEdgeInsetsPtr& capInsets() const { return m_capInsets; }
    void setCapInsets(const QBEdgeInsetsPtr& insets) { m_capInsets = insets ? insets->copy() : QBEdgeInsets::zero(); }

    QBDescription quillboxDescription() const override;
    // "n objects" with each symbol canvas's header only: a canvas's
    // description never expands another canvas.
    QBDescription quillboxSymbolsDescription() const;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    QString m_name;
    QBSizePtr m_size = std::make_shared<QBSize>();
    QBPointPtr m_origin = std::make_shared<QBPoint>();
    bool m_isVerticalAxisDownwards = false;
    QBXBytecodePtr m_bytecode;
    QBItemPtr m_rootFrame;
    QBItemArray m_arguments;
    QBItemArray m_externalItems;
    struct SymbolLink {
        QBCanvasPtr strong;
        std::weak_ptr<QBCanvas> weak;
        QBCanvasPtr canvas() const { return strong ? strong : weak.lock(); }
    };
    std::vector<SymbolLink> m_symbols;
    QBColorPtr m_backgroundColor = std::make_shared<QBColor>();
    bool m_shouldDrawBackgroundImage = false;
    QBImagePtr m_backgroundImage;
    QBPointPtr m_backgroundImageOffset = std::make_shared<QBPoint>();
    bool m_isUsedAsOriginalImage = false;
    bool m_isUsedAsTintedImage = false;
    bool m_isResizedByTiling = false;
    QBEdgeInsetsPtr m_capInsets = std::make_shared<QBEdgeInsets>();
};
