#pragma once
// The record of everything that changed inside one outermost change bracket
// of a document. It keeps identities only (objects, class names, identity
// keys of canvases), never copies of model state. Delivered under the
// user-info key "changes" of "DLDocumentDidChangeNotification".
//
// Every field has a read accessor named like the field and a write accessor
// named set plus the field's name. The sets keep insertion order and hold a
// member once; the document's recorders add to them in place (mutable*()).

#include "foundation/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class DLCanvas;
class DLDesk;
class DLGraphic;
class DLLibraryItem;

// An insertion-ordered map from a canvas's identity key to a set of graphics.
class DLCanvasGraphicsMap {
public:
    // Adds the graphic to the set under the key, creating the set first.
    void addGraphic(platform::ObjectKey canvasKey, const std::shared_ptr<DLGraphic>& graphic);
    // Replaces the set under the key.
    void setGraphics(platform::ObjectKey canvasKey, const DLObjectSet<DLGraphic>& graphics);
    bool contains(platform::ObjectKey canvasKey) const { return m_sets.contains(canvasKey); }
    // The set under the key (empty when absent).
    DLObjectSet<DLGraphic> value(platform::ObjectKey canvasKey) const { return m_sets.value(canvasKey); }
    const QList<platform::ObjectKey>& keys() const { return m_keys; }
    bool isEmpty() const { return m_keys.isEmpty(); }
    qsizetype count() const { return m_keys.size(); }

private:
    QList<platform::ObjectKey> m_keys;
    QHash<platform::ObjectKey, DLObjectSet<DLGraphic>> m_sets;
};

// An insertion-ordered set of class names.
class DLClassNameSet {
public:
    bool insert(const QString& name)
    {
        if (m_names.contains(name))
            return false;
        m_names.append(name);
        return true;
    }
    bool contains(const QString& name) const { return m_names.contains(name); }
    bool isEmpty() const { return m_names.isEmpty(); }
    qsizetype count() const { return m_names.size(); }
    const QStringList& names() const { return m_names; }

private:
    QStringList m_names;
};

#define DL_CHANGES_FLAG(name, Name)                       \
public:                                                   \
    bool name() const { return m_##name; }                \
    void set##Name(bool value) { m_##name = value; }      \
                                                          \
private:                                                  \
    bool m_##name = false;

#define DL_CHANGES_FIELD(Type, name, Name)                \
public:                                                   \
    const Type& name() const { return m_##name; }         \
    void set##Name(const Type& value) { m_##name = value; } \
    Type& mutable##Name() { return m_##name; }            \
                                                          \
private:                                                  \
    Type m_##name;

class DLDocumentChanges : public platform::Object {
    DL_OBJECT(DLDocumentChanges, platform::Object)

public:
    static std::shared_ptr<DLDocumentChanges> documentChanges() { return std::make_shared<DLDocumentChanges>(); }

    // A text for logs: the non-empty sets with their members, the non-empty
    // dictionaries with their keys, then the names of the flags that are set.
    QString description() const;
    // True when no field holds anything.
    bool isEmpty() const;

    DL_CHANGES_FLAG(desksStructureDidChange, DesksStructureDidChange)
    DL_CHANGES_FLAG(selectedDeskDidChange, SelectedDeskDidChange)
    DL_CHANGES_FLAG(looksmithModeDidChange, LooksmithModeDidChange)
    DL_CHANGES_FLAG(libraryChangedUsageStructure, LibraryChangedUsageStructure)
    DL_CHANGES_FLAG(libraryChangedColorsHierarchy, LibraryChangedColorsHierarchy)
    DL_CHANGES_FLAG(metadataDidChange, MetadataDidChange)
    DL_CHANGES_FLAG(codeGenerationAttributeDidChange, CodeGenerationAttributeDidChange)
    DL_CHANGES_FLAG(inspectorDidChange, InspectorDidChange)

    DL_CHANGES_FIELD(DLObjectSet<DLLibraryItem>, libraryItemsWithChangedName, LibraryItemsWithChangedName)
    DL_CHANGES_FIELD(DLObjectSet<DLLibraryItem>, libraryItemsWithChangedValue, LibraryItemsWithChangedValue)
    DL_CHANGES_FIELD(DLObjectSet<DLLibraryItem>, libraryItemsWithChangedUsage, LibraryItemsWithChangedUsage)
    DL_CHANGES_FIELD(DLObjectSet<DLLibraryItem>, variablesWithChangedKind, VariablesWithChangedKind)
    DL_CHANGES_FIELD(DLClassNameSet, libraryClassesWithChangedStructure, LibraryClassesWithChangedStructure)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedInterfaces, CanvasesWithChangedInterfaces)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedContent, CanvasesWithChangedContent)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedEntireContent, CanvasesWithChangedEntireContent)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedBackgroundImage, CanvasesWithChangedBackgroundImage)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedSize, CanvasesWithChangedSize)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedDisplaySize, CanvasesWithChangedDisplaySize)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedStructure, CanvasesWithChangedStructure)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedName, CanvasesWithChangedName)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedUsage, CanvasesWithChangedUsage)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedVariableUsage, CanvasesWithChangedVariableUsage)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithChangedOtherSymbolProviderAttribute,
                     CanvasesWithChangedOtherSymbolProviderAttribute)
    DL_CHANGES_FIELD(DLObjectSet<DLCanvas>, canvasesWithInvalidatedSymbolCache, CanvasesWithInvalidatedSymbolCache)
    DL_CHANGES_FIELD(DLCanvasGraphicsMap, graphicsWithChangedNameInCanvases, GraphicsWithChangedNameInCanvases)
    DL_CHANGES_FIELD(DLCanvasGraphicsMap, graphicsWithChangedAppearanceInCanvases,
                     GraphicsWithChangedAppearanceInCanvases)
    DL_CHANGES_FIELD(DLCanvasGraphicsMap, changedSelectionInCanvases, ChangedSelectionInCanvases)
    DL_CHANGES_FIELD(DLObjectSet<DLDesk>, desksWithChangedSelectedCanvas, DesksWithChangedSelectedCanvas)
    DL_CHANGES_FIELD(DLObjectSet<DLDesk>, desksWithChangedStructure, DesksWithChangedStructure)
    DL_CHANGES_FIELD(DLObjectSet<DLDesk>, desksWithChangedName, DesksWithChangedName)
};

#undef DL_CHANGES_FLAG
#undef DL_CHANGES_FIELD

using DLDocumentChangesPtr = std::shared_ptr<DLDocumentChanges>;
