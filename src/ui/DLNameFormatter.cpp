/*
 * Checks the text typed into name and package fields and keeps an error mark beside the field in
 * step with the result. Displaying a value runs through stringForObjectValue, which clears the
 * mark. Committing text runs through getObjectValue, which hands back either the accepted text or
 * the model's present name, with the mark and its message shown in the second case. The outlets
 * are the only state both directions share. renameLibraryItem takes another path: it settles a
 * clash by numbering, writes to the item directly and touches no widget.
 */
#include "ui/DLNameFormatter.h"

#include "model/document/DLDocument.h"
#include "model/document/DLIdentifiers.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/ClassRegistry.h"
#include "platform/ObjectController.h"

#include <QWidget>

using platform::Value;

DL_DEFINE_CLASS(DLNameFormatter)
DL_DEFINE_CLASS(DLJavaPackageFormatter)

namespace {

// Field and mark: the field ends at the mark's left edge.
void dlFieldEndsAtMark(QWidget* field, QWidget* mark)
{
    // Both x values are relative to the parent, so the two widgets must share one. A field at 10
    // with a mark at 200 becomes 190 wide.
    if (field && mark)
        field->resize(mark->x() - field->x(), field->height());
}

// Field and mark: the field reaches 3 points short of the mark's right edge.
void dlFieldReachesOverMark(QWidget* field, QWidget* mark)
{
    // With the field at 10 and a mark at 200 that is 16 wide, the width becomes 200 + 16 - 10 - 3
    // = 203.
    if (field && mark)
        field->resize(mark->x() + mark->width() - field->x() - 3, field->height());
}

// Spaces only (not tabs or line breaks) at both ends.
QString dlTrimSpaces(const QString& s)
{
    qsizetype start = 0, end = s.size();
    while (start < end && s[start] == u' ')
        ++start;
    // Bounding by start rather than 0 keeps a string of nothing but spaces from going negative:
    // for three spaces both indexes stand at 3 and the result is empty.
    while (end > start && s[end - 1] == u' ')
        --end;
    return s.mid(start, end - start);
}

// The object's `name`, or the document's style-class name.
Value dlCurrentName(const platform::ObjectPtr& object)
{
    if (!object)
        return Value();
    if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(object))
        return Value(item->name());
    // Asking the class for the property first means valueForKey is called only where the key
    // exists. A document gets to the style-class name below only when its class has no such
    // property.
    if (object->classInfo().property(QStringLiteral("name")))
        return object->valueForKey(QStringLiteral("name"));
    if (auto document = std::dynamic_pointer_cast<DLDocument>(object))
        return Value(document->looksmithName());
    return Value();
}

} // namespace

void DLNameFormatter::renameLibraryItem(DLLibraryItem& item, const QString& typed)
{
    QString name = typed.trimmed();
    if (name.isEmpty() || name == item.name())
        return;
    const auto library = item.library();
    // An item without a library, or whose library is observed by something other than a document,
    // has no names to clash with here, so the typed name is taken as it is.
    auto* document = library ? dynamic_cast<DLDocument*>(library->observer()) : nullptr;
    const QString identifier = foundation::identifierString(name);
    if (document && identifier != item.identifier() && document->isReservedIdentifier(identifier, &item, nullptr)) {
        // The item's own name is free to it: numbering past it would rename
        // "Sky 2" typed as "Sky" (taken by another colour) to "Sky 3".
        document->beginMultipleNamesAdditionToNamespace(nullptr, {item.shared_from_this()});
        // The guard closes the bracket when this block ends, on every way out, and so before
        // setName runs below.
        platform::ScopeGuard endNames([document] { document->endMultipleNamesAddition(); });
        // Numbered as the library numbers a new item of its kind.
        name = document->firstAvailableNameForProposedName(name, item.defaultName(),
                                                           !dynamic_cast<const DLVariable*>(&item), nullptr);
    }
    // Numbering can lead back to the present name: "Sky 2" typed as "Sky", with "Sky" taken,
    // yields "Sky 2" again, and the setter is then not called.
    if (name != item.name())
        item.setName(name);
}

QString DLNameFormatter::reservedMessage()
{
    return QStringLiteral("Please choose a different name. This one is already reserved for code generation.");
}

QString DLNameFormatter::invalidMessage()
{
    return QStringLiteral("Please, use only letters, numbers, spaces and underscores. The name must start with a "
                          "letter or underscore. Please don't use multiple underscores next to each other.");
}

QString DLNameFormatter::emptyMessage()
{
    return QStringLiteral("Please enter a name.");
}

void DLNameFormatter::showError(const QString& message) const
{
    if (!errorLabel)
        return;
    errorLabel->setToolTip(message);
    errorLabel->setVisible(true);
    dlFieldEndsAtMark(textField, errorLabel);
}

void DLNameFormatter::hideError() const
{
    if (!errorLabel)
        return;
    errorLabel->setVisible(false);
    dlFieldReachesOverMark(textField, errorLabel);
}

QString DLNameFormatter::stringForObjectValue(const Value& value) const
{
    hideError();
    return value.toString();
}

bool DLNameFormatter::getObjectValue(Value* value, const QString& string, QString*) const
{
    const platform::ObjectPtr named = namedObjectController ? namedObjectController->content().toObject() : nullptr;
    // With no object to name, the edit counts as handled but the caller's value is left unwritten.
    if (!named)
        return true;
    const QString trimmed = dlTrimSpaces(string);
    const QString identifier = foundation::identifierString(trimmed);
    const auto document = documentController ? documentController->content().objectAs<DLDocument>() : nullptr;
    // Only graphics are checked within a canvas; for other objects the namespace stays null.
    std::shared_ptr<DLCanvas> nameSpace;
    if (auto graphic = std::dynamic_pointer_cast<DLGraphic>(named))
        nameSpace = graphic->canvas();
    const bool reserved = document && document->isReservedIdentifier(identifier, named.get(), nameSpace.get());
    // The rules apply to the identifier derived from the text, not to the text itself, which is
    // why a name may contain spaces.
    const bool invalid = !foundation::isValidIdentifier(identifier) || identifier.contains(QStringLiteral("__"));
    if (reserved || invalid || string.isEmpty()) {
        // When several reasons hold, the reserved message wins, and an empty field is told to
        // enter a name rather than which characters are allowed.
        showError(reserved ? reservedMessage() : !string.isEmpty() ? invalidMessage() : emptyMessage());
        if (value)
            *value = dlCurrentName(named);
        return true;
    }
    hideError();
    if (value)
        *value = Value(trimmed);
    return true;
}

// MARK: package names

QString DLJavaPackageFormatter::stringForObjectValue(const Value& value) const
{
    hideErrorView();
    return value.toString();
}

std::shared_ptr<DLDocument> DLJavaPackageFormatter::document() const
{
    // A controller takes precedence even when its content is not a document: the result is then
    // null and the provider is not asked.
    if (documentController)
        return documentController->content().objectAs<DLDocument>();
    return documentProvider ? documentProvider() : nullptr;
}

bool DLJavaPackageFormatter::isValidJavaIdentifier(const QString& component, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (component.isEmpty())
        return fail(QStringLiteral("Cannot contain an empty component."));
    if (DLIdentifiers::javaKeywords().contains(component))
        return fail(QStringLiteral("\u201C%1\u201D is a reserved Java identifier. Suffix it with an underscore.")
                        .arg(component));
    // The lower-cased copy serves this test alone; the package name keeps the capitals that were
    // typed.
    if (!foundation::isValidIdentifier(component.toLower()))
        return fail(QStringLiteral("Please, use only letters (a-z or A-Z), numbers (0-9), and underscores. The name "
                                   "must start with a letter or an underscore."));
    if (component.contains(QStringLiteral("__")))
        return fail(QStringLiteral("Please don\u2019t use multiple underscores next to each other."));
    return true;
}

void DLJavaPackageFormatter::showErrorViewWithMessage(const QString& message) const
{
    if (!errorView)
        return;
    errorView->setVisible(true);
    errorView->setToolTip(message);
    dlFieldEndsAtMark(textField, errorView);
}

void DLJavaPackageFormatter::hideErrorView() const
{
    if (!errorView)
        return;
    errorView->setVisible(false);
    errorView->setToolTip(QString());
    dlFieldReachesOverMark(textField, errorView);
}

bool DLJavaPackageFormatter::getObjectValue(Value* value, const QString& string, QString*) const
{
    const QString trimmed = string.trimmed();
    // The split keeps empty parts, so "com..app" gives "com", "" and "app" and is refused at the
    // second, and an empty field gives one empty component and is refused too. The first bad
    // component ends the loop, so its message is the one shown.
    for (const QString& component : trimmed.split(QLatin1Char('.'))) {
        QString message;
        if (!isValidJavaIdentifier(component, &message)) {
            showErrorViewWithMessage(message);
            if (value) {
                // The document is looked up only on refusal; without one the field falls back to
                // an empty package name.
                const auto doc = document();
                *value = Value(doc ? doc->packageName() : QString());
            }
            return true;
        }
    }
    hideErrorView();
    if (value)
        *value = Value(trimmed);
    return true;
}
