#pragma once
// The importer of layered Photoshop documents (version 1, RGB). Set-up reads
// the file; the import walks the layers from the bottom of the stack to the
// top, turns each ordinary layer into one graphic, the section dividers
// around a layer group into a DLGroup, and each run of clipping layers over
// their base into a clipping composition, all on the current canvas. A
// document without layers is imported as a bitmap of its composite image,
// by a bitmap importer run within this import.

#include "import/DLImporter.h"

#include <memory>
#include <vector>

class DLPhotoshopDocument;
class DLPhotoshopLayer;

class DLPSDImporter : public DLImporter {
public:
    using DLImporter::DLImporter;

    static QString mainUTI();
    // Photoshop images and the types that conform to them.
    static bool supportsUTI(const QString& type);

    void setup() override;
    QString damagedFileMessage() const override;
    // The type's description followed by " Document".
    QString typeDescription() const override;
    // Not for a document without layers: the bitmap importer places its
    // composite on the preferred canvas, and a canvas or import group of
    // this import's own would stay empty.
    bool wantsCanvas() const override;
    // The document's size in pixels, used as points.
    platform::Size size() const override;
    // True when every layer was processed, false when cancelled; for a
    // document without layers, the result of the bitmap import.
    bool import() override;

    const std::shared_ptr<DLPhotoshopDocument>& PSD() const { return m_PSD; }

    // Puts the base and its clipped graphics into a group of their own in
    // the base's group: the base, then a group of the clipped graphics that
    // paints only where the base has paint (blend mode 20). Empties the list;
    // without a base nothing is composed and the clipped graphics stay where
    // they were placed.
    static void processClippingLayer(const std::shared_ptr<DLGraphic>& base,
                                     std::vector<std::shared_ptr<DLGraphic>>& clippedGraphics);

private:
    void placeGraphic(const std::shared_ptr<DLGraphic>& graphic, const DLPhotoshopLayer& layer,
                      std::vector<std::shared_ptr<DLGroup>>& openGroups);
    // Names, hides, positions and attaches the innermost open group; a null
    // divider closes it as an unnamed, visible one.
    void closeInnermostGroup(const DLPhotoshopLayer* divider, std::vector<std::shared_ptr<DLGroup>>& openGroups);
    // The composite image of a 16- or 32-bit document without layers as PNG
    // bytes and type; false, with the import failed naming why, when it is
    // past the pixel bound or could not be read.
    bool deepCompositeAsPNG(QByteArray& bytes, QString& type);

    std::shared_ptr<DLPhotoshopDocument> m_PSD;
};
