/*
 * Fills the per-canvas graphics maps of a change record and turns a record into text for logs. The
 * map writers keep a key list beside the hash, because a QHash has no dependable order, so a new
 * key must go into both. description() hands the object sets and maps to helpers that print
 * nothing for an empty field, then adds the names of the raised flags. isEmpty() depends on that
 * silence: it compares the text with the bare heading, so a new field counts as content only once
 * description() prints it.
 */
#include "model/document/DLDocumentChanges.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLLibraryItem.h"

DL_DEFINE_CLASS(DLDocumentChanges)

void DLCanvasGraphicsMap::addGraphic(platform::ObjectKey canvasKey, const std::shared_ptr<DLGraphic>& graphic)
{
    // The key joins the list only when its set is created, so it appears once however many
    // graphics follow.
    auto it = m_sets.find(canvasKey);
    if (it == m_sets.end()) {
        m_keys.append(canvasKey);
        it = m_sets.insert(canvasKey, {});
    }
    it.value().insert(graphic);
}

void DLCanvasGraphicsMap::setGraphics(platform::ObjectKey canvasKey, const DLObjectSet<DLGraphic>& graphics)
{
    // A replaced set keeps its place: keys 5, 9 and then 5 again stay 5, 9. An empty set keeps its
    // key too, so a cleared selection still counts as a change.
    if (!m_sets.contains(canvasKey))
        m_keys.append(canvasKey);
    m_sets.insert(canvasKey, graphics);
}

namespace {

QString describe(const platform::Object& object)
{
    // The pointer form of dynamic_cast yields null on a mismatch, so the types are tried in turn
    // and anything else falls back to its class name.
    if (auto canvas = dynamic_cast<const DLCanvas*>(&object))
        return canvas->name();
    if (auto desk = dynamic_cast<const DLDesk*>(&object))
        return desk->name();
    if (auto graphic = dynamic_cast<const DLGraphic*>(&object))
        return graphic->name();
    if (auto item = dynamic_cast<const DLLibraryItem*>(&object))
        return item->name();
    return object.className();
}

template <class T>
void describeSet(QString& text, const char* field, const DLObjectSet<T>& set)
{
    // An empty set must leave no trace, not even its field name, or isEmpty() would report
    // content.
    if (set.isEmpty())
        return;
    text += QString::fromLatin1(field) + QStringLiteral(": ");
    // Each member is dereferenced, so the sets must not hold null. Two canvases A and B under a
    // field print as "field: A, B, " and a line end.
    for (const auto& member : set)
        text += describe(*member) + QStringLiteral(", ");
    text += QLatin1Char('\n');
}

void describeMap(QString& text, const char* field, const DLCanvasGraphicsMap& map)
{
    if (map.isEmpty())
        return;
    text += QString::fromLatin1(field) + QStringLiteral(": ");
    // The map knows its canvases only by key, so numbers are printed here instead of names, and
    // the graphics themselves are left out.
    for (platform::ObjectKey key : map.keys())
        text += QString::number(key) + QStringLiteral(", ");
    text += QLatin1Char('\n');
}

} // namespace

QString DLDocumentChanges::description() const
{
    // isEmpty() repeats this heading literally, including the space before the line end; change
    // both together.
    QString text = QStringLiteral("DLDocumentChanges: \n");
    describeSet(text, "libraryItemsWithChangedName", m_libraryItemsWithChangedName);
    describeSet(text, "libraryItemsWithChangedValue", m_libraryItemsWithChangedValue);
    describeSet(text, "libraryItemsWithChangedUsage", m_libraryItemsWithChangedUsage);
    describeSet(text, "variablesWithChangedKind", m_variablesWithChangedKind);
    // Written out by hand because this field holds strings, while describeSet takes only sets of
    // objects.
    if (!m_libraryClassesWithChangedStructure.isEmpty()) {
        text += QStringLiteral("libraryClassesWithChangedStructure: ");
        for (const QString& name : m_libraryClassesWithChangedStructure.names())
            text += name + QStringLiteral(", ");
        text += QLatin1Char('\n');
    }
    describeSet(text, "canvasesWithChangedInterfaces", m_canvasesWithChangedInterfaces);
    describeSet(text, "canvasesWithChangedContent", m_canvasesWithChangedContent);
    describeSet(text, "canvasesWithChangedEntireContent", m_canvasesWithChangedEntireContent);
    describeSet(text, "canvasesWithChangedBackgroundImage", m_canvasesWithChangedBackgroundImage);
    describeSet(text, "canvasesWithChangedSize", m_canvasesWithChangedSize);
    describeSet(text, "canvasesWithChangedDisplaySize", m_canvasesWithChangedDisplaySize);
    describeSet(text, "canvasesWithChangedStructure", m_canvasesWithChangedStructure);
    describeSet(text, "canvasesWithChangedName", m_canvasesWithChangedName);
    describeSet(text, "canvasesWithChangedUsage", m_canvasesWithChangedUsage);
    describeSet(text, "canvasesWithChangedVariableUsage", m_canvasesWithChangedVariableUsage);
    describeSet(text, "canvasesWithChangedOtherSymbolProviderAttribute",
                m_canvasesWithChangedOtherSymbolProviderAttribute);
    describeSet(text, "canvasesWithInvalidatedSymbolCache", m_canvasesWithInvalidatedSymbolCache);
    describeSet(text, "desksWithChangedSelectedCanvas", m_desksWithChangedSelectedCanvas);
    describeSet(text, "desksWithChangedStructure", m_desksWithChangedStructure);
    describeSet(text, "desksWithChangedName", m_desksWithChangedName);
    describeMap(text, "graphicsWithChangedNameInCanvases", m_graphicsWithChangedNameInCanvases);
    describeMap(text, "graphicsWithChangedAppearanceInCanvases", m_graphicsWithChangedAppearanceInCanvases);
    describeMap(text, "changedSelectionInCanvases", m_changedSelectionInCanvases);
    // Pairs each flag's current value with the name to print; a flag left out of this table would
    // be invisible to isEmpty() as well.
    const std::pair<bool, const char*> flags[] = {
        {m_desksStructureDidChange, "desksStructureDidChange"},
        {m_selectedDeskDidChange, "selectedDeskDidChange"},
        {m_looksmithModeDidChange, "looksmithModeDidChange"},
        {m_libraryChangedUsageStructure, "libraryChangedUsageStructure"},
        {m_libraryChangedColorsHierarchy, "libraryChangedColorsHierarchy"},
        {m_metadataDidChange, "metadataDidChange"},
        {m_codeGenerationAttributeDidChange, "codeGenerationAttributeDidChange"},
        {m_inspectorDidChange, "inspectorDidChange"},
    };
    for (const auto& [set, name] : flags)
        if (set)
            text += QString::fromLatin1(name) + QLatin1Char('\n');
    return text;
}

bool DLDocumentChanges::isEmpty() const
{
    // Builds the whole text on each call, so the cost grows with the size of the record.
    return description() == QStringLiteral("DLDocumentChanges: \n");
}
