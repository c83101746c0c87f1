#pragma once
// The inspector boxes a user closed on purpose, remembered across documents.
// The document's visible boxes cannot tell a box closed on purpose from one
// never touched, and they are also set when a document is made, opened or
// reverted; only the user's own toggles (a box's header, its isBoxVisible_
// key) change what is remembered here.

#include <QSet>
#include <QString>

class DLDocument;

// The user opened (`visible`) or closed the box named `box`: shown or hidden
// in `document`, and remembered for later documents.
void DLSetInspectorBoxChosenByUser(DLDocument& document, const QString& box, bool visible);

// The boxes the user closed and has not opened since.
QSet<QString> DLInspectorBoxesClosedByUser();
