#pragma once
// A library colour: basic (its own platform colour), derived from a parent
// colour by an operation and amount, or a named system colour of a target
// operating system. The effective colour (nsColor) is always current: every
// change recomputes it and pushes it on to the items derived from it.

#include "model/library/DLLibraryItem.h"
#include "platform/Color.h"

#include <optional>

class DLColor : public DLLibraryItem {
    DL_OBJECT(DLColor, DLLibraryItem)

public:
    enum Operation : int { Highlight = 0, Shadow = 1, Opacity = 2, Saturation = 3, Hue = 4, Brightness = 5, Copy = 6 };
    // Operating-system bits of system colours.
    enum System : int { SystemNone = 0, SystemMacOS = 1, SystemIOS = 2 };

    DLColor();
    ~DLColor() override;

    // A basic colour (no operating system); none without a platform colour.
    static std::shared_ptr<DLColor> colorWithName(const QString& name, const std::optional<platform::Color>& color,
                                                  const std::shared_ptr<DLLibrary>& library = nullptr);
    // A system colour of the named platform colour; none for a name the
    // operating systems do not know.
    static std::shared_ptr<DLColor> systemColorWithName(const QString& name, int system,
                                                        const std::shared_ptr<DLLibrary>& library = nullptr);
    static std::optional<platform::Color> nsColorWithName(const QString& name, int system);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    QString defaultName() const override { return QStringLiteral("Color"); }
    int type() const override { return 5; }
    qint64 usage() const override { return isSystem() ? 0 : DLLibraryItem::usage(); }
    bool isEditable() const override { return !isSystem(); }

    const platform::Color& nsColor() const { return m_nsColor; }
    const platform::Color& basicNSColor() const { return m_basicNSColor; }
    // The parent colour, or the null item.
    const std::shared_ptr<DLLibraryItem>& parentColor() const { return m_parentColor; }
    int operation() const { return m_operation; }
    double operationAmount() const { return m_operationAmount; }
    int operatingSystem() const { return m_operatingSystem; }
    bool isDerived() const;
    bool isSystem() const { return m_operatingSystem != SystemNone; }
    // R8 + 256 G8 + 65536 B8 + 16777216 A8 of the effective colour.
    quint64 valueKey() const;

    // Undoable once per undo group ("Change Basic Color").
    void setBasicNSColor(const platform::Color& color);
    // Undoable ("Change Parent Color"); a colour (or the null item) that
    // would close a derivation cycle is a broken precondition.
    void setParentColor(const std::shared_ptr<DLLibraryItem>& parent);
    void setOperatingSystem(int system) { m_operatingSystem = system; }
    // Whether the colour may be this colour's parent without a cycle.
    bool isValidParentColor(const std::shared_ptr<DLLibraryItem>& parent) const;

    void update() override;
    DLLibraryItemSet usedLibraryItems() const override;
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;
    bool isEquivalentTo(const DLLibraryItem& other) const override;
    void migrateComponentsFromGenericRGBtoSRGB() override;
    void drawPreviewInRect(const platform::Rect& rect) const override;
    std::shared_ptr<platform::Image> thumbnail() const override;

private:
    void setNsColor(const platform::Color& color);

    std::shared_ptr<DLLibraryItem> m_parentColor;
    int m_operation = Highlight;
    double m_operationAmount = 0.5;
    int m_operatingSystem = SystemNone;
    platform::Color m_basicNSColor;
    platform::Color m_nsColor;
};
