#pragma once
// Symbols and canvas parameters as rule-engine trees.
//
// A symbol becomes Symbol {identifier, name, isVisible, transform, opacity,
// blendMode, rectangle, autoresizing, canvas: ReferencedCanvas {identifier,
// name, arguments: [MethodArgument {identifier, value}], isDownwards,
// isScalable, isResizable, hasTextOrImage, origin, size}}; HiddenShape when
// hidden, BrokenSymbol {name, identifier, canvas} when the drawn canvas is
// missing (generation goes on). A symbol keeps each argument under virtual
// property names ("VIRTUAL__<id>", "VIRTUAL__<id>__<component>") that can be
// bound like any property: every argument component is a StaticMath of one.
//
// A canvas's own parameters become CanvasParameter nodes {identifier, type,
// value, isRootFrame} for the canvas's `arguments`.

#include "rulegraft/core/DGConversion.h"

#include <QString>

class DLSymbol;
class DLSymbolParameter;

// Symbol, BrokenSymbol or HiddenShape, computed afresh.
DGTreeRef DGConvertSymbolToTree(const DLSymbol& symbol);
// The argument the symbol passes for a parameter of its drawn canvas.
DGTreeRef DGSymbolArgumentTree(const DLSymbol& symbol, const DLSymbolParameter& parameter);
// StaticMath of the virtual property of the parameter identifier (and the
// component, when not empty): the bound provider's tree, else the stored
// value's (a text as String {content}).
DGTreeRef DGSymbolArgumentValueTree(const DLSymbol& symbol, const QString& identifier,
                                    const QString& component = QString());

// CanvasParameter {identifier, type: Type {identifier}, value, isRootFrame}.
DGTreeRef DGConvertSymbolParameterToTree(const DLSymbolParameter& parameter);
// The parameter's value: a frame's numeric Rectangle where code places it,
// else the tree of the parameter's object (a variable's LibraryVariable).
DGTreeRef DGSymbolParameterValueTree(const DLSymbolParameter& parameter);

// Registers the symbols' converter; DGRegisterModelConverters calls it.
void DGRegisterSymbolConverters();
