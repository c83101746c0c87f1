#pragma once
// A problem found while generating code: a message for the user and the
// model objects it concerns. Warnings with equal messages coalesce into one
// that concerns all their objects.

#include "foundation/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QString>

#include <memory>
#include <vector>

class DLCanvas;

class DLCodeWarning : public platform::Object {
    DL_OBJECT(DLCodeWarning, platform::Object)

public:
    using Objects = DLObjectSet<platform::Object>;

    DLCodeWarning() = default;
    static std::shared_ptr<DLCodeWarning> warningWithMessage(const QString& message, const Objects& affectedObjects);

    const QString& message() const { return m_message; }
    const Objects& affectedObjects() const { return m_affectedObjects; }

    // When the list holds a warning with an equal message, that warning gains
    // the new one's objects and the list is returned as it is; otherwise a
    // list with the warning appended.
    static std::vector<std::shared_ptr<DLCodeWarning>> coalesceWarning(
        const std::shared_ptr<DLCodeWarning>& warning, std::vector<std::shared_ptr<DLCodeWarning>> warnings);

    // What the document as a whole is warned about, canvas by canvas: first
    // each graphic whose visibility mode (2 or 3) is no longer supported and
    // not bound to a variable, then each text graphic whose font is not
    // installed here, one warning per font for all the graphics using it.
    static std::vector<std::shared_ptr<DLCodeWarning>>
    documentWarningsOfCanvases(const std::vector<std::shared_ptr<DLCanvas>>& canvases);

private:
    QString m_message;
    Objects m_affectedObjects;
};

using DLCodeWarnings = std::vector<std::shared_ptr<DLCodeWarning>>;
