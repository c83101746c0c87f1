#pragma once
// The toolbar commands of the document window that pop up a small menu of
// the document's under the button that sent them: the shapes, the boolean
// combinations, the alignments and the symbol providers. Choosing an item
// runs its command on the document; the pop-up returns when the menu closes.
//
// addShape, doAlign and addSymbol act only for a toolbar button
// (DLToolbarButton); doCombine acts for any view, so a plain button or a
// menu item's view may send it too. A sender of another kind changes nothing.

#include "platform/Geometry.h"

#include <QPoint>

#include <memory>

class DLDocument;
class QObject;
namespace platform {
class Menu;
}
namespace platform::ui {
class View;
}

namespace DLToolbarCommandPopUps {

// Horizontal offsets of the menus from the sender's left edge, in points.
constexpr double kShapesOffset = -3;
constexpr double kCombineOffset = -2;
constexpr double kAlignOffset = -3;
constexpr double kSymbolOffset = 0;
// How far below the sender's bottom edge the menu opens: below the label
// that the toolbar shows under each button.
constexpr double kDropBelowSender = 25;

// Where the menu opens, in the sender's widget pixels: the offset from its
// left edge, kDropBelowSender below its bottom edge.
QPoint popUpLocation(const platform::ui::View& sender, double offset);
// Shows the menu there in the light appearance and runs until it closes.
void popUpMenuUnderSender(const std::shared_ptr<platform::Menu>& menu, platform::ui::View& sender, double offset);

void addShape(DLDocument& document, QObject* sender);
void doCombine(DLDocument& document, QObject* sender);
void doAlign(DLDocument& document, QObject* sender);
// The button shows on while the canvas view has a symbol armed.
void addSymbol(DLDocument& document, QObject* sender);

} // namespace DLToolbarCommandPopUps
