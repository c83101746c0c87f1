#pragma once
// A library colour: basic (its own platform colour), derived from a parent
// colour by an operation and amount, or a named system colour of a target
// operating system. The effective colour (nsColor) is always current: every
// change recomputes it and pushes it on to the items derived from it.
//
// DLColor.cpp holds the kinds, setters, archive and drawing;
// DLColorMatching.cpp the colour distance, the guess of a derivation for a
// wanted look, equivalence and import.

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

    // A colour of the platform colour (stored in sRGB) with the operating-
    // system bits (0: a user colour); none without a platform colour. The
    // library is linked last, so making it registers no undo.
    static std::shared_ptr<DLColor> colorWithName(const QString& name, const std::optional<platform::Color>& color,
                                                  int system, const std::shared_ptr<DLLibrary>& library);
    // A basic colour (no operating system); none without a platform colour.
    static std::shared_ptr<DLColor> colorWithName(const QString& name, const std::optional<platform::Color>& color,
                                                  const std::shared_ptr<DLLibrary>& library = nullptr);
    // A system colour of the named platform colour; none for a name the
    // operating systems do not know.
    static std::shared_ptr<DLColor> systemColorWithName(const QString& name, int system,
                                                        const std::shared_ptr<DLLibrary>& library = nullptr);
    // The named colour for the operating-system bits: the desktop list when
    // bit 1 is set, three fixed colours for bit 2 alone. Bits 0 are a broken
    // precondition; other bits alone log "UNKNOWN COLOR".
    static std::optional<platform::Color> nsColorWithName(const QString& name, int system);

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    QString defaultName() const override { return QStringLiteral("Color"); }
    int type() const override { return 5; }
    // The live-preview form (src/app/DLLibraryItemFlickstage.cpp).
    platform::ValueDictionary flickstageDictionary() const override;
    qint64 usage() const override { return isSystem() ? 0 : DLLibraryItem::usage(); }
    bool isEditable() const override { return !isSystem(); }

    // The effective colour: what drawing, thumbnails and child colours read.
    const platform::Color& nsColor() const { return m_nsColor; }
    // The colour's own value, in sRGB (a derived colour keeps but does not show it).
    const platform::Color& basicNSColor() const { return m_basicNSColor; }
    // The parent colour, or the null item.
    const std::shared_ptr<DLLibraryItem>& parentColor() const { return m_parentColor; }
    int operation() const { return m_operation; }
    double operationAmount() const { return m_operationAmount; }
    int operatingSystem() const { return m_operatingSystem; }
    bool isDerived() const;
    bool isSystem() const { return m_operatingSystem != SystemNone; }
    // R8 + 256 G8 + 65536 B8 + 16777216 A8 of the effective colour (each
    // component times 255, truncated).
    quint64 valueKey() const;
    // 0.299 R + 0.587 G + 0.114 B of the effective colour as it is, and of it
    // in linear sRGB.
    double contrastLuminance() const;
    double physicalLuminance() const;

    // Undoable once per undo group ("Change Basic Color").
    void setBasicNSColor(const platform::Color& color);
    // Undoable ("Change Derived Color Operation").
    void setOperation(int operation);
    // Undoable once per undo group ("Change Derived Color Operation Amount");
    // never clamped.
    void setOperationAmount(double amount);
    // Undoable ("Change Parent Color"); a colour (or the null item) that
    // would close a derivation cycle is a broken precondition.
    void setParentColor(const std::shared_ptr<DLLibraryItem>& parent);
    // A plain store: no undo, no update.
    void setOperatingSystem(int system) { m_operatingSystem = system; }
    // Whether the colour may be this colour's parent without a cycle.
    bool isValidParentColor(const std::shared_ptr<DLLibraryItem>& parent) const;
    // Whether this colour is the colour or derived from it through its parents.
    bool isTransitivelyDerivedFromColor(const DLLibraryItem& color) const;

    // One operation applied to this colour's effective colour.
    platform::Color nsColorWithHighlight(double level) const;
    platform::Color nsColorWithShadow(double level) const;
    platform::Color nsColorWithAlphaComponent(double alpha) const;
    platform::Color nsColorWithSaturation(double saturation) const;
    platform::Color nsColorWithHue(double hue) const;
    platform::Color nsColorWithBrightness(double brightness) const;
    // Makes the effective colour the current context's fill and stroke colour.
    void set() const;

    // ---- matching (DLColorMatching.cpp) ----
    // Distance of two colours seen over opaque white and over opaque black
    // (0 for equal looks).
    static double matchFitnessBetweenColor1(const platform::Color& color1, const platform::Color& color2);
    // Distance of the colours as they are, the hue weighted tenfold.
    static double matchFitnessWithHueBetweenColor1(const platform::Color& color1, const platform::Color& color2);
    // The operation and amount whose derivation of the base comes closest to
    // the wanted colour (Shadow is never proposed).
    static void getBestOperation(int* operation, double* amount, const platform::Color& baseColor,
                                 const platform::Color& derivedColor);
    // Sets the parent (a colour or the null item) so that the look stays as
    // close as possible to what it was.
    void setGuessedOperationOrNsColorWhileSettingParentColor(const std::shared_ptr<DLLibraryItem>& parent);

    void update() override;
    DLLibraryItemSet usedLibraryItems() const override;
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;
    bool isEquivalentTo(const DLLibraryItem& other) const override;
    std::shared_ptr<DLLibraryItem> importedToLibrary(DLLibrary& library, bool forceAdd) override;
    using DLLibraryItem::importedToLibrary;
    void migrateComponentsFromGenericRGBtoSRGB() override;
    void drawPreviewInRect(const platform::Rect& rect) const override;
    std::shared_ptr<platform::Image> thumbnail() const override;

private:
    void setNsColor(const platform::Color& color);
    // The platform's blend with opaque white (target 1) or black (target 0):
    // the level is limited to 0…1 and the alpha rises towards 1 with it.
    static platform::Color blendedWithOpaque(const platform::Color& color, double target, double level);

    std::shared_ptr<DLLibraryItem> m_parentColor;
    int m_operation = Highlight;
    double m_operationAmount = 0.5;
    int m_operatingSystem = SystemNone;
    platform::Color m_basicNSColor;
    platform::Color m_nsColor;
};
