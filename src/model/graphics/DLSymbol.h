#pragma once
// A graphic that draws another canvas (its symbol provider).

#include "model/graphics/DLRectangularGraphic.h"

class DLSymbol : public DLRectangularGraphic {
    DL_OBJECT(DLSymbol, DLRectangularGraphic)

public:
    QString defaultName() const override { return QStringLiteral("Symbol"); }
    const platform::ClassInfo& rendererClass() const override;
    // The canvas drawn; not owned.
    std::shared_ptr<DLCanvas> symbolProvider() const { return m_symbolProvider.lock(); }
    void setSymbolProvider(const std::shared_ptr<DLCanvas>& canvas) { m_symbolProvider = canvas; }

private:
    std::weak_ptr<DLCanvas> m_symbolProvider;
};
