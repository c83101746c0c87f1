#pragma once
// A symbol's content as ordinary graphics: a copy of the provider canvas in
// a scratch document of its own (never shown, never autosaved), with the
// symbol's parameter values substituted into the copied library items and
// the symbol frame, the content fitted to the symbol's size, position, scale
// and rotation inside one group (clipped to the provider's area when the
// content sticks out), and, when asked, the symbols nested in the copy
// unpacked in turn. Read the result from canvas() and library(), or paste it
// into another canvas with importToCanvas().
//
// Parameter values map a parameter identifier to: a rectangle for the
// symbol frame's identifier (provider canvas points); a DLColor, DLGradient,
// DLShadow or DLImage for the library item of that identifier (its new
// look); anything else for the variable of that identifier (a number,
// string, boolean, point, rectangle or size by the variable's value type).
//
// Nested unpacking follows each nested symbol's provider in the source
// document. A provider that is already being unpacked further out (only a
// damaged file's providers can draw each other) is not unpacked again: that
// symbol stays a symbol.
//
// By default an unpacked symbol's content is clipped only where its shapes'
// rectangles leave the provider's area, as a user unpacking a symbol
// expects. SymbolClipping::ToProviderArea clips every unpacked symbol (nested ones too)
// to that area, as a symbol draws: strokes, shadows and text reaching over
// the edge are cut there, and a copy meant to look like the drawing needs
// that.

#include "foundation/DLGeometry.h"
#include "platform/Value.h"

#include <QList>

#include <memory>
#include <vector>

class DLCanvas;
class DLDocument;
class DLGraphic;
class DLGroup;
class DLLibrary;
class DLNonAutosavingDocument;
class DLSymbol;

class DLCanvasClone {
public:
    enum class SymbolClipping { WhereContentSticksOut, ToProviderArea };

    static std::unique_ptr<DLCanvasClone> cloneOfCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                        const std::shared_ptr<DLSymbol>& symbol,
                                                        const platform::ValueDictionary& parameters,
                                                        bool replaceNestedSymbols,
                                                        const std::shared_ptr<DLDocument>& sourceDocument,
                                                        SymbolClipping clipping = SymbolClipping::WhereContentSticksOut);
    DLCanvasClone(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLSymbol>& symbol,
                  const platform::ValueDictionary& parameters, bool replaceNestedSymbols,
                  const std::shared_ptr<DLDocument>& sourceDocument,
                  SymbolClipping clipping = SymbolClipping::WhereContentSticksOut);
    ~DLCanvasClone();
    DLCanvasClone(const DLCanvasClone&) = delete;
    DLCanvasClone& operator=(const DLCanvasClone&) = delete;

    const std::shared_ptr<DLNonAutosavingDocument>& document() const { return m_document; }
    const std::shared_ptr<DLCanvas>& canvas() const { return m_canvas; }
    const std::shared_ptr<DLLibrary>& library() const { return m_library; }

    // Pastes copies of the clone canvas's top-level graphics, with the
    // library items they use, into the active group of the single selected
    // canvas of the given canvas's document; answers the pasted graphics.
    std::vector<std::shared_ptr<DLGraphic>> importToCanvas(const std::shared_ptr<DLCanvas>& canvas) const;
    // Replaces a symbol on the clone's canvas by its own content (nothing
    // when its provider is not in the source document).
    void unpackContentOfSymbol(const std::shared_ptr<DLSymbol>& symbol, bool transitively,
                               const std::shared_ptr<DLDocument>& sourceDocument);

    // The union of the graphics' canvas rectangles (empty ones add nothing);
    // the zero rectangle for none.
    static platform::Rect boundingRectOfGraphics(const std::vector<std::shared_ptr<DLGraphic>>& graphics);
    // Removes invisible shapes and groups from the group and, recursively,
    // from its remaining child groups; frames stay.
    static void removeInvisibleGraphicsFromGroup(const std::shared_ptr<DLGroup>& group);

    // Identifier → current value of each parameter of the symbol's provider;
    // a parameter without a value is left out (and logged).
    static platform::ValueDictionary parameterValuesOfSymbol(const DLSymbol& symbol,
                                                             const std::shared_ptr<DLCanvas>& provider);

private:
    void build(const std::shared_ptr<DLCanvas>& provider, const std::shared_ptr<DLSymbol>& symbol,
               const platform::ValueDictionary& parameters, bool replaceNestedSymbols,
               const std::shared_ptr<DLDocument>& sourceDocument);

    std::shared_ptr<DLNonAutosavingDocument> m_document;
    std::shared_ptr<DLCanvas> m_canvas;
    std::shared_ptr<DLLibrary> m_library;
    SymbolClipping m_clipping = SymbolClipping::WhereContentSticksOut;
};
