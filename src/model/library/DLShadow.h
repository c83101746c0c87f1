#pragma once
// A library shadow: a library colour, an offset (y up), a blur radius and an
// opacity. Its colour is the item it uses.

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

    const std::shared_ptr<DLLibraryItem>& color() const { return m_color; }
    double xOffset() const { return m_xOffset; }
    double yOffset() const { return m_yOffset; }
    double blurRadius() const { return m_blurRadius; }
    double opacity() const { return m_opacity; }
    platform::Shadow nsShadow() const;

    // Undoable ("Change Shadow Color"), inside one library bracket.
    void setColor(const std::shared_ptr<DLLibraryItem>& color);
    void setXOffset(double value);
    void setYOffset(double value);
    void setBlurRadius(double value);
    void setOpacity(double value);

    void update() override;
    DLLibraryItemSet usedLibraryItems() const override;
    // The replaced colour becomes the replacement, or the library's alert
    // colour when it is removed.
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;

private:
    void changeValue(double* slot, double value);

    std::shared_ptr<DLLibraryItem> m_color;
    double m_xOffset = 0;
    double m_yOffset = 0;
    double m_blurRadius = 0;
    double m_opacity = 1;
};
