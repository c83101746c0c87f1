#pragma once
// How an item attribute (fill, stroke or font colour, a shadow) is bound, as
// generated code and drawing programs both write it: through a variable when
// its expression is that variable alone, else through the item its
// expression made (a colour, gradient or shadow that belongs to no library),
// written where that item is used. Both writers ask here, so they decide
// alike.

#include <QString>

#include <memory>

class DLGraphic;
class DLLibraryItem;
class DLValueProvider;
class DLVariable;
class KXNode;

struct DLBoundItem {
    // The variable the attribute is bound to, when its expression is a lone variable.
    const DLVariable* variable = nullptr;
    // Otherwise the item the expression made, with the provider that made it.
    std::shared_ptr<DLLibraryItem> madeItem;
    std::shared_ptr<DLValueProvider> provider;
    // Or the library item an expression other than a lone name chose (a
    // condition between two colours): the expression stands for it in this
    // attribute's use alone, as the item is used elsewhere too.
    std::shared_ptr<DLLibraryItem> chosenItem;
    // True when the made item's expression is one call, which needs no
    // parentheses where members are read of it.
    bool isCall = false;
};

// Nothing when the attribute is not bound, or holds a library item or none.
DLBoundItem DLBoundItemOfProperty(const DLGraphic& graphic, const QString& property);
