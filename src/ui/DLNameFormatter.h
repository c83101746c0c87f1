#pragma once
// The formatters of name fields. They never refuse an edit: a name that
// generated code could not use is replaced by the value the field had, and
// an error mark beside the field carries the reason in its tooltip, so the
// bound property keeps what it had.
//
// DLNameFormatter sits on the name fields of graphics (named within their
// canvas), canvases, desks, library items and the document's style-class
// name. DLJavaPackageFormatter sits on the document's Java package field and
// checks each dot-separated component.
//
// Geometry: showing the mark makes the field end where the mark begins;
// hiding it widens the field to 3 points short of the mark's right edge.
// The field's height never changes.

#include "platform/NumberFormatter.h"

#include <QString>

#include <functional>

class DLDocument;
class QWidget;

namespace platform {
class ObjectController;
}

class DLLibraryItem;

class DLNameFormatter : public platform::Formatter {
    DL_OBJECT(DLNameFormatter, platform::Formatter)
public:
    // Outlets (not owned).
    platform::ObjectController* documentController = nullptr;    // content: the document
    platform::ObjectController* namedObjectController = nullptr; // content: the object named
    QWidget* errorLabel = nullptr;                                // the error mark; tooltip = message
    QWidget* textField = nullptr;                                 // the name field

    // Renames a library item to the name typed for it (without surrounding
    // white space; nothing typed keeps the name). A name whose identifier
    // another item or a name of the code already has becomes the first free
    // numbered name, so that no two declarations of the code share one. As
    // when an item is created, a name whose identifier starts with "new",
    // "copy", "alloc" or "mutableCopy" (which the code's memory conventions
    // keep for other methods) gets the item's kind in front: "New Blue"
    // becomes "Color New Blue".
    static void renameLibraryItem(DLLibraryItem& item, const QString& typed);

    static QString reservedMessage();
    static QString invalidMessage();
    static QString emptyMessage();

    // Hides the error mark, widens the field, returns the value's text.
    QString stringForObjectValue(const platform::Value& value) const override;
    // Always succeeds without an error description: the value is the typed
    // name without surrounding spaces, or the object's current name.
    bool getObjectValue(platform::Value* value, const QString& string, QString* errorDescription) const override;

private:
    void showError(const QString& message) const;
    void hideError() const;
};

class DLJavaPackageFormatter : public platform::Formatter {
    DL_OBJECT(DLJavaPackageFormatter, platform::Formatter)
public:
    // Outlets (not owned).
    QWidget* textField = nullptr;
    QWidget* errorView = nullptr;
    platform::ObjectController* documentController = nullptr;
    // Where a field has no document controller (the inspector's package
    // field): the document, asked when an entry is refused.
    std::function<std::shared_ptr<DLDocument>()> documentProvider;

    // hideErrorView, then the value's text.
    QString stringForObjectValue(const platform::Value& value) const override;
    // Always succeeds: the trimmed package name, or the document's current one.
    bool getObjectValue(platform::Value* value, const QString& string, QString* errorDescription) const override;

    // The content of documentController when it is a document.
    std::shared_ptr<DLDocument> document() const;
    // One component: true, or false with the message.
    static bool isValidJavaIdentifier(const QString& component, QString* error);
    // Both do nothing without an error view.
    void showErrorViewWithMessage(const QString& message) const;
    void hideErrorView() const;
};
