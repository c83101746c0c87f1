#pragma once
// A graphic that draws another canvas, its symbol provider, with its own
// values for the provider's parameters. It names the provider by a stored
// provider ID that the document's registry resolves, and keeps one value per
// virtual property name of the provider's parameters ("VIRTUAL__<id>" and
// its component names), exposed through key-value coding as if they were
// ordinary properties. Files: DLSymbol.cpp (model), DLSymbolEditing.cpp
// (minimum size, overlay, context menu).

#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLSymbolProviderID.h"

#include <QMap>

#include <memory>
#include <vector>

class DLSymbolParameter;

class DLSymbol : public DLRectangularGraphic {
    DL_OBJECT(DLSymbol, DLRectangularGraphic)

public:
    using VirtualProperties = QMap<QString, platform::Value>;

    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString defaultName() const override { return QStringLiteral("Symbol"); }
    bool prefersIntegralCoordinates() const override { return true; }
    double alignmentBorderWidth() const override { return 0; }
    const platform::ClassInfo& rendererClass() const override;
    QStringList inspectorProtocols() const override;

    // ---- provider
    const DLSymbolProviderIDPtr& symbolProviderID() const { return m_symbolProviderID; }
    // Undoable ("Change Symbol Provider"); brings the stored values in line.
    void setSymbolProviderID(const DLSymbolProviderIDPtr& providerID);
    // The registry's canvas for the ID; none when missing.
    std::shared_ptr<DLCanvas> symbolProvider() const;
    // The provider and everything it draws; empty without provider.
    DLObjectSet<DLCanvas> usedSymbolProviders() const;
    // What this symbol could draw without forming a cycle ("validSymbolProviders").
    std::vector<std::shared_ptr<DLCanvas>> validSymbolProviders() const;

    bool showSymbolInterface() const { return m_showSymbolInterface; }
    // Undoable ("Change Show Symbol Interface").
    void setShowSymbolInterface(bool show);

    // ---- parameter values
    const VirtualProperties& virtualProperties() const { return m_virtualProperties; }
    void setVirtualProperties(const VirtualProperties& properties) { m_virtualProperties = properties; }
    // Virtual: begins with "VIRTUAL__" and is no binding companion.
    static bool isVirtualKey(const QString& key);
    // Parameter values are bound like properties, so their bindings are kept
    // when a file is read, whatever the provider offers by then.
    bool acceptsBindingOfKey(const QString& key) const override;
    platform::Value valueForUndefinedKey(const QString& key) const override;
    // Undoable ("Change Symbol Attribute"); numbers are limited or move
    // their binding.
    void setValueForUndefinedKey(const platform::Value& value, const QString& key) override;
    // Fills missing names with the provider's defaults and removes names no
    // parameter has.
    void updateVirtualProperties();
    platform::Value currentValueOfParameter(const DLSymbolParameter& parameter) const;

    // ---- inspector
    DLGraphicAttributeList attributes() const override;
    std::vector<std::pair<QString, DLLimitPtr>> propertyLimits() const override;
    QStringList virtualAttributes() const override;

    // ---- provider hooks
    void symbolProvidersDidChange(const DLObjectSet<DLCanvas>& providers) override;
    void didAddSymbolProvider(const std::shared_ptr<DLCanvas>& provider) override;
    void didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>& provider) override;
    void didChangeSymbolProviderOldID(const DLSymbolProviderIDPtr& oldID, const DLSymbolProviderIDPtr& newID) override;
    void didChangeSymbolProviderOldParameterIdentifier(const QString& oldIdentifier,
                                                       const QString& newIdentifier) override;

    // ---- library and paste
    DLLibraryItemSet usedLibraryItems() override;
    // A bound parameter holding a library item counts that item as used.
    bool usedLibraryItemsFollowBoundValues() const override { return true; }
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;
    // Clears the provider when the target canvas is or is drawn by it.
    void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                        const std::shared_ptr<DLGroup>& group,
                        const std::vector<std::pair<QString, QString>>& libraryItemNameChanges) override;

    // ---- editing (DLSymbolEditing.cpp)
    platform::Size minimalValidSizeForProposedRect(const platform::Rect& proposed, bool invalidateLimitingGraphics,
                                                   bool ignoreContent) override;
    void drawInterfaceWithTransformer(const DLModelViewTransformer& transformer) override;
    platform::Menu& populatePopUpMenu(platform::Menu& menu) override;
    // Menu action: replaces the symbol by its content, nested symbols
    // included, as one undo step ("Replace Symbol with its Content").
    void replaceSymbolWithContent();
    // Replaces the symbol in its group by a copy of its provider's content
    // with this symbol's values (nested symbols unpacked when `transitively`);
    // nothing without a provider.
    void replaceSymbolWithContentTransitively(bool transitively);

    // ---- archive
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // Files of version 22000 stored "VIRTUAL_<id>__value" and "VIRTUAL_<id>__x".
    void migrateFromVersion(qint64 version) override;
    // The provider's parameters; empty without provider.
    std::vector<std::shared_ptr<DLSymbolParameter>> providerParameters() const;

private:
    void beginInspectorRefresh();
    void endInspectorRefresh();

    bool m_showSymbolInterface = true;
    DLSymbolProviderIDPtr m_symbolProviderID;
    VirtualProperties m_virtualProperties;
};
