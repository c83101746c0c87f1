#pragma once
// What the inspector knows of its sections as data: the ordered table of
// attribute sections (interface file, box title, toggle header, the marker
// protocol every inspected object must want), the interface file of a
// symbol-parameter section by its value type and kind, and the two questions
// the panel asks of any inspected object (graphic, canvas, desk, document).

#include "model/graphics/DLGraphicAttribute.h"

#include <QSet>
#include <QString>

#include <span>
#include <vector>

namespace platform {
class Object;
}

struct DLInspectorSectionSpec {
    const char* nibName;
    const char* sectionName;
    bool collapsibleHeader;
    const char* protocol;
};

// The attribute sections, in the order they are shown.
std::span<const DLInspectorSectionSpec> DLInspectorAttributeSections();
// The row of the image-export toggle: the exporter rows follow it.
inline constexpr size_t kDLInspectorImageExportToggleIndex = 14;

// The interface file of a symbol-parameter section: by the first value type
// and, for numbers, the variable kind.
QString DLInspectorNibNameForAttribute(const std::vector<int>& types, qint64 kind);
// Every symbol-parameter interface file name.
QStringList DLInspectorAttributeNibNames();

// Whether the object wants the section of the marker protocol.
bool DLInspectedObjectWantsInspector(const platform::Object& object, const QString& protocol);
// Of the given marker protocols, those that every object of the selection
// wants (a graphic is asked for its list once, not once per protocol).
QSet<QString> DLProtocolsWantedByAll(const std::vector<std::shared_ptr<platform::Object>>& selection,
                                     const QSet<QString>& protocols);
// The symbol parameters of an inspected object, in its order; empty for
// objects without any.
DLGraphicAttributeList DLInspectedObjectVirtualAttributes(const platform::Object& object);
