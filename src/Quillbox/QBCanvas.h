#pragma once
// A canvas of the portable document: its compiled drawing program with its
// size, origin, arguments, the library items and symbol canvases the
// program asks for by name, its background and its image settings.

#include "Quillbox/QBColor.h"
#include "Quillbox/QBGeometry.h"
#include "Quillbox/QBImage.h"
#include "Quillbox/QBItem.h"
#include "Quillbox/QBX/QBXBytecode.h"

class QBCanvas;
using QBCanvasPtr = std::shared_ptr<QBCanvas>;
using QBCanvasArray = std::vector<QBCanvasPtr>;

class QBCanvas : public QBObject {
    DL_OBJECT(QBCanvas, QBObject)

public:
    QBCanvas() = default;
    void init() override;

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
    // Every canvas this one draws as a symbol, directly or through others.
    const QBCanvasArray& symbols() const { return m_symbols; }
    void setSymbols(const QBCanvasArray& canvases) { m_symbols = QBUniqueObjects(canvases); }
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
    QBCanvasArray m_symbols;
    QBColorPtr m_backgroundColor = std::make_shared<QBColor>();
    bool m_shouldDrawBackgroundImage = false;
    QBImagePtr m_backgroundImage;
    QBPointPtr m_backgroundImageOffset = std::make_shared<QBPoint>();
    bool m_isUsedAsOriginalImage = false;
    bool m_isUsedAsTintedImage = false;
    bool m_isResizedByTiling = false;
    QBEdgeInsetsPtr m_capInsets = std::make_shared<QBEdgeInsets>();
};
