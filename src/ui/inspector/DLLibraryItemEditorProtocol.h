#pragma once
// The item editor that pickers, wells and pop-ups hold: it opens the popover
// editor of a library item beside the asking view and closes it again. The
// inspector panel implements it; tests may stand in for it.

#include <memory>

class DLColor;
class DLGradient;
class DLImage;
class DLShadow;
class DLVariable;
class QWidget;

class DLLibraryItemEditorProtocol {
public:
    virtual ~DLLibraryItemEditorProtocol() = default;
    virtual void editColor(const std::shared_ptr<DLColor>& color, QWidget* view) = 0;
    virtual void editGradient(const std::shared_ptr<DLGradient>& gradient, QWidget* view) = 0;
    virtual void editShadow(const std::shared_ptr<DLShadow>& shadow, QWidget* view) = 0;
    virtual void editImage(const std::shared_ptr<DLImage>& image, QWidget* view) = 0;
    virtual void editVariable(const std::shared_ptr<DLVariable>& variable, QWidget* view) = 0;
    // Closes whatever editor is open.
    virtual void stopEditing() = 0;
    // The view the open editor was opened for; none when none is open.
    virtual QWidget* lastViewUsedForEditingItem() const = 0;
};

// A view that keeps a look while the editor it opened is shown: told when
// that editor closes.
class DLEditingStoppedReceiver {
public:
    virtual ~DLEditingStoppedReceiver() = default;
    virtual void editingWasStopped() = 0;
};

class DLDocument;

// Gives the document a control works for.
class DLDocumentProvider {
public:
    virtual ~DLDocumentProvider() = default;
    virtual std::shared_ptr<DLDocument> document() const = 0;
};
