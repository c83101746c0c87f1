#pragma once
// Library items as rule-engine trees.
//
// Colours, gradients, shadows, images and variables each become one node
// (LibraryColor or SystemColor, LibraryGradient, LibraryShadow, LibraryImage,
// LibraryVariable); an item refers to another through a LibraryItemReference
// {item} node holding the other item's tree. An item converts through the
// conversion cache, so within one conversion every place that holds the same
// item holds the very same tree; the null item converts to none (the null
// leaf where it is held) and never touches the cache.
//
// DGOrderedColorDeclarations gives the order in which generated code declares
// colours: every derived colour after its parent, with the component
// declarations its derivation needs right after the parent.

#include "rulegraft/core/DGConversion.h"

#include <memory>
#include <vector>

class DLColor;
class DLImage;
class DLImageResource;
class DLLibraryItem;
class DLVariable;

// The item's tree: through the conversion cache while a conversion runs,
// computed afresh otherwise; none for the null item.
DGTreeRef DGConvertLibraryItemToTree(const DLLibraryItem& item);
// The item's tree computed afresh (what the cache keeps); none for the null
// item and for an item of no known kind.
DGTreeRef DGConvertLibraryItemToTreeUncached(const DLLibraryItem& item);

// LibraryItemReference {item: the object's tree (the null leaf for none)}.
DGTreeRef DGLibraryItemReferenceTree(const platform::Object* item);

// ---- colours ----------------------------------------------------------------------

// The colour's `value` child: its ColorRGB components when it is basic, else
// the node of its derivation {parent: reference to the parent, amount}.
DGTreeRef DGColorValueTree(const DLColor& color);
// ColorRGB {red, green, blue, alpha} of the colour's effective colour in sRGB.
DGTreeRef DGColorComponentsTree(const DLColor& color);
// The component declaration a style-class colour's derivation needs
// ({color: reference to the parent}), or the null leaf.
DGTreeRef DGColorDerivationComponentsTree(const DLColor& color);
// An empty node of the derivation's type (ColorDerivationHighlight …
// ColorDerivationCopy), or none for an unknown operation.
DGTreeRef DGColorDerivationNode(int operation);
// Whether generated code must declare the parent's red, green, blue and
// alpha (respectively hue, saturation, brightness and alpha) for the
// operation.
bool DGColorOperationNeedsRGBComponents(int operation);
bool DGColorOperationNeedsHSBComponents(int operation);
// The colours of the list whose parent is `parent`, in the list's order.
std::vector<std::shared_ptr<DLColor>> DGDirectDerivationsFromColors(const DLColor& parent,
                                                                    const std::vector<std::shared_ptr<DLColor>>& colors);
// The declarations of the colours, in order: colour trees and
// DeclareRGBComponents / DeclareHSBComponents {color: the parent's tree}
// nodes. Every colour follows its parent; a parent's RGB, then HSB
// declaration stand right after the parent's tree (for a parent outside the
// list, which is never listed itself, right before its first derived
// colour), each at most once.
std::vector<DGTreeRef> DGOrderedColorDeclarations(const std::vector<std::shared_ptr<DLColor>>& colors);

// ---- images and variables ------------------------------------------------------

// ImageResource {identifier: the owner's, extension, UTI, size, scale, data}.
DGTreeRef DGImageResourceTree(const DLImageResource& resource, const DLImage& owner);
// A reference to the given tree, inside UserLiteralScope {UserLiteral {…}}
// for a percent, fraction or expression variable.
DGTreeRef DGVariableValueTree(const DLVariable& variable, DGTreeRef tree);

// Registers the library items' converters; DGRegisterModelConverters calls it.
void DGRegisterLibraryItemConverters();
