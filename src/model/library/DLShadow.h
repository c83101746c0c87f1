#pragma once
// A library shadow: a library colour, an offset (y up, in steps of 0.5), a
// blur radius (0 to 100) and an opacity (0 to 1) that multiplies the
// colour's alpha. Its colour is the item it uses; the platform shadow for
// drawing is rebuilt whenever a value or the colour changes.

#include "model/library/DLLibraryItem.h"
#include "platform/Shadow.h"

class DLShadow : public DLLibraryItem {
    DL_OBJECT(DLShadow, DLLibraryItem)

public:
    DLShadow();
    ~DLShadow() override;

    // Values pass through the setters (offsets rounded to halves, blur radius
    // 0 to 100, opacity 0 to 1); linked to the library last (no undo).
    static std::shared_ptr<DLShadow> shadowWithName(const QString& name, const std::shared_ptr<DLLibraryItem>& color,
                                                    double xOffset, double yOffset, double blurRadius, double opacity,
                                                    const std::shared_ptr<DLLibrary>& library = nullptr);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    QString defaultName() const override { return QStringLiteral("Shadow"); }
    int type() const override { return 7; }
    // The live-preview form (src/app/DLLibraryItemFlickstage.cpp).
    platform::ValueDictionary flickstageDictionary() const override;

    const std::shared_ptr<DLLibraryItem>& color() const { return m_color; }
    double xOffset() const { return m_xOffset; }
    double yOffset() const { return m_yOffset; }
    platform::Point offset() const { return {m_xOffset, m_yOffset}; }
    // The platform shadow's offset: the offsets unchanged.
    platform::Size sizeOffsetForNSShadow() const { return {m_xOffset, m_yOffset}; }
    double blurRadius() const { return m_blurRadius; }
    double opacity() const { return m_opacity; }
    // The colour's effective colour with its alpha times the opacity.
    const platform::Shadow& nsShadow() const { return m_nsShadow; }

    // Undoable ("Change Shadow Color"), inside one library bracket.
    void setColor(const std::shared_ptr<DLLibraryItem>& color);
    // Rounded to halves (no negative zero); undoable once per undo group
    // ("Change Shadow Offset"), the undo restoring the whole offset.
    void setXOffset(double value);
    void setYOffset(double value);
    void setOffset(platform::Point offset);
    // Limited to 0…100; undoable once per undo group ("Change Blur Radius").
    void setBlurRadius(double value);
    // Limited to 0…1; undoable once per undo group ("Change Opacity").
    void setOpacity(double value);

    // sqrt((10·colour distance)² + Δblur² + Δx² + Δy²) of two platform shadows.
    static double matchFitnessBetweenShadow1(const platform::Shadow& shadow1, const platform::Shadow& shadow2);

    void update() override;
    DLLibraryItemSet usedLibraryItems() const override;
    // The replaced colour becomes the replacement when it is a colour, else
    // the library's alert colour.
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;
    std::shared_ptr<DLLibraryItem> importedToLibrary(DLLibrary& library, bool forceAdd) override;
    using DLLibraryItem::importedToLibrary;
    bool isEquivalentTo(const DLLibraryItem& other) const override;
    void drawPreviewInRect(const platform::Rect& rect) const override;
    std::shared_ptr<platform::Image> thumbnail() const override;

private:
    void registerOffsetUndo();
    void storeOffset(double* slot, double value);

    std::shared_ptr<DLLibraryItem> m_color;
    double m_xOffset = 0;
    double m_yOffset = 0;
    double m_blurRadius = 0;
    double m_opacity = 1;
    platform::Shadow m_nsShadow;
};
