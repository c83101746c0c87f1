#pragma once
// Value providers and parsed expressions as rule-engine trees.
//
// A bound attribute hands the rule engine its provider's tree: a constant
// becomes the tree of its value, an expression (or a user function) a
// Provider node holding both the value it has now and its whole syntax tree
// re-expressed as engine nodes (operators, calls, accessors, references to
// library items), so the rule modules can print the expression in the target
// language instead of a frozen number.
//
// The providers convert through DGConvertToTree once DGRegisterModelConverters
// (DGModelConversion.h) has run; the expression functions are called directly
// because an expression needs the context its names are resolved in.

#include "rulegraft/core/DGConversion.h"

#include "expressions/KXNode.h"

#include <QString>

#include <vector>

class DLValueProvider;
class KXContextProtocol;

// The tree of an expression node in the context (null: names resolve to
// nothing), or none for a node of an unknown tag. Left-associative operator
// chains are converted in a loop, so a sum of any length costs no stack per
// term; what truly nests is limited by the parser, and a tree built deeper
// than the calling thread's stack allows is logged and gives none.
DGTreeRef DGConvertExpressionToTree(const KXNode& node, KXContextProtocol* context);

// The node type of a binary operator node ("Plus", "Concatenate" when the
// left operand is a text, …; "Minus" for unary minus and "Not" for logical
// not), or a null string for any other tag.
QString DGBinaryOperatorName(const KXNode& node, KXContextProtocol* context);

// The node type of an accessor tag (70 to 76) applied to a value of the
// type (the rectangle accessors for type 10), or a null string.
QString DGAccessOperatorName(int tag, int subtype);

// The tree of a call of a built-in function with the argument nodes (only the
// first four are read; missing ones are null leaves); the null leaf for any
// other name, user functions included.
DGTreeRef DGConvertSimpleFunctionToTree(const QString& name, const std::vector<KXNodePtr>& arguments,
                                        KXContextProtocol* context);

// The provider's tree: none for the base class; a constant's String node
// (type 3) or its value's tree; an expression's or a function's Provider
// {evaluated, expression}, the expression converted in the context of the
// provider's owner.
DGTreeRef DGConvertValueProviderToTree(const DLValueProvider& provider);

// Registers the value providers' converters; DGRegisterModelConverters calls it.
void DGRegisterExpressionConverters();
