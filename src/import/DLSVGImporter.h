#pragma once
// SVG files imported as graphics: the SVG reader turns the file into its
// object list (colour table, gradient table, group markers, clips and
// drawables, all in the file's output coordinates, y down); this importer
// walks the list once and builds library colours and gradients, groups with
// their clips, rectangles, ovals, Béziers, labels and images on its canvas,
// settling the y axis on the way (SVG's points down, the canvas's up).

#include "import/DLImporter.h"
#include "import/SVGImporter.h"
#include "platform/Color.h"
#include "platform/Value.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class DLPathGraphic;

class DLSVGImporter : public DLImporter {
public:
    using DLImporter::DLImporter;

    static QString mainUTI() { return QStringLiteral("public.svg-image"); }
    static bool supportsUTI(const QString& type) { return type == mainUTI(); }
    static DLImporterClass importerClass();

    QString typeDescription() const override;
    // Reads the file into the object list; unreadable XML is the fatal
    // "Could not parse SVG file.", a file past the reader's bounds on the
    // graphics drawn or the path segments read fails naming the bound.
    void setup() override;
    QString title() const override;
    platform::Size size() const override;
    bool hasOriginAtTop() const override { return true; }
    // Builds the list in one "Objects" phase, stopping between entries when
    // cancelled. Always true: the base decides what a cancellation means.
    bool import() override;

    const std::optional<platform::ValueArray>& objects() const { return m_objects; }
    const std::shared_ptr<DLGroup>& currentGroup() const { return m_currentGroup; }

    // ---- building from one entry of the object list ----
    QHash<QString, platform::Color> createNSColorsFromDictionary(const platform::ValueDictionary& dictionary) const;
    QHash<QString, std::shared_ptr<DLLibraryItem>> createGradientsFromDictionary(
        const platform::ValueDictionary& dictionary);
    std::shared_ptr<DLGraphic> createPathGraphicFromDictionary(const platform::ValueDictionary& dictionary);
    std::shared_ptr<DLGraphic> createOvalFromDictionary(const platform::ValueDictionary& dictionary);
    std::shared_ptr<DLGraphic> createRectangleFromDictionary(const platform::ValueDictionary& dictionary);
    void handleGroupDictionary(const platform::ValueDictionary& dictionary);
    void reportUnsupportedDictionary(const platform::ValueDictionary& dictionary);

    static platform::Rect boundsFromDictionary(const platform::ValueDictionary& dictionary);
    static platform::Point pointFromDictionary(const platform::ValueDictionary& dictionary, const QString& key);
    static platform::Point pointFromDictionary(const platform::ValueDictionary& dictionary, const QString& keyX,
                                               const QString& keyY);
    static platform::LineCapStyle lineCapStyleFromDictionary(const platform::ValueDictionary& dictionary);
    static platform::LineJoinStyle lineJoinStyleFromDictionary(const platform::ValueDictionary& dictionary);

private:
    void setupPathGraphic(const std::shared_ptr<DLGraphic>& graphic, const platform::ValueDictionary& dictionary);
    void nameGraphic(const std::shared_ptr<DLGraphic>& graphic, const platform::ValueDictionary& dictionary);
    static void applyBlendingOn(const std::shared_ptr<DLGraphic>& graphic, const platform::ValueDictionary& dictionary);
    void applyTextOn(const std::shared_ptr<DLPathGraphic>& graphic, const platform::ValueDictionary& dictionary);
    void applyStrokeOn(const std::shared_ptr<DLPathGraphic>& graphic, const platform::ValueDictionary& dictionary);
    void applyFillOn(const std::shared_ptr<DLPathGraphic>& graphic, const platform::ValueDictionary& dictionary);
    void addToCurrentGroup(const std::shared_ptr<DLGraphic>& graphic);
    void closeCurrentGroup();
    // The colour a table identifier names, none for an unknown one.
    std::optional<platform::Color> colorNamed(const platform::Value& identifier) const;

    std::unique_ptr<SVGImporter> m_svg;
    std::optional<platform::ValueArray> m_objects;
    QHash<QString, platform::Color> m_nsColorsByID;
    QHash<QString, std::shared_ptr<DLLibraryItem>> m_gradientsByID;
    std::shared_ptr<DLGroup> m_currentGroup;
    // The members of each open group join it as runs of additions (a content
    // change per run, not per member: a clip or a switch of undo ends a run);
    // innermost last.
    std::vector<std::shared_ptr<DLGroupAdditions>> m_openGroupAdditions;
};
