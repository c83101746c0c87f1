#pragma once
// Turns the editing document into the portable document (Quillbox/QBDocument.h)
// that every saved document carries under "quillbox".
//
// Each model class with a portable form has one conversion class, named
// "DLQuillbox_" plus the model class's name without its two-letter prefix
// and found through the class registry (a subclass without its own
// conversion uses its superclass's). The builder memoises every conversion:
// one model object yields one portable object per build, so objects reached
// along several paths (style-class items used by many canvases, canvases
// drawn as symbols by others, the variable behind a symbol parameter) are
// shared in the result and stored once in the archive.
//
// A full build (no change record) converts everything. An incremental build
// holds a change record and a preferred image scale: image data is given only
// to the library images the record touches, canvas background images only to
// canvases whose background image or name changed, and with a preferred scale
// only the stored scale that best serves it gets data.
//
// Cap insets: a portable canvas's capInsets pair with the canvas's scissors
// mode the way the canvas's own cap handling reads it: bit value 1 gives the
// left and right insets, bit value 2 the top and bottom insets; the insets of
// a pair whose bit is clear are 0. Readers of the portable document read the
// insets the same way.

#include "foundation/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

class DLCanvas;
class DLDocumentChanges;
class DLImage;
class DLQuillboxBuilder;
class DLSymbolParameter;
class QBObject;

// The conversion of one model class: stateless, one shared instance each.
class DLQuillboxConversion : public platform::Object {
    DL_OBJECT(DLQuillboxConversion, platform::Object)

public:
    // The portable form of the object (an instance of the conversion's model
    // class), asking the builder for the objects it refers to; none here.
    virtual std::shared_ptr<QBObject> quillboxWithBuilder(const platform::ObjectPtr& object,
                                                          DLQuillboxBuilder& builder) const;
};

class DLQuillboxBuilder {
public:
    // No change record, every image scale.
    static std::unique_ptr<DLQuillboxBuilder> builderForFullDocument();
    static std::unique_ptr<DLQuillboxBuilder> builderWithChanges(const std::shared_ptr<DLDocumentChanges>& changes,
                                                                 double preferredImageScale);
    DLQuillboxBuilder(const std::shared_ptr<DLDocumentChanges>& changes, double preferredImageScale);
    ~DLQuillboxBuilder();
    DLQuillboxBuilder(const DLQuillboxBuilder&) = delete;
    DLQuillboxBuilder& operator=(const DLQuillboxBuilder&) = delete;

    const std::shared_ptr<DLDocumentChanges>& changes() const { return m_changes; }
    // Holds the record and recomputes the changed images (library images with
    // a changed name or value) and the changed canvas backgrounds (canvases
    // with a changed name or background image).
    void setChanges(const std::shared_ptr<DLDocumentChanges>& changes);
    const DLObjectSet<DLImage>& changedImages() const { return m_changedImages; }
    const DLObjectSet<DLCanvas>& changedCanvasBackgrounds() const { return m_changedCanvasBackgrounds; }
    // Greater than 0: images get data only at the scale that serves it best.
    double preferredImageScale() const { return m_preferredImageScale; }

    bool shouldBuildFullQuillbox() const { return !m_changes; }
    bool shouldBuildIncrementalQuillbox() const;
    // Whether the record touches anything the portable document holds:
    // metadata, desks, canvases' programs, names and backgrounds, the
    // library's items, usage and structure.
    static bool shouldBuildQuillboxForChanges(const DLDocumentChanges& changes);

    // The portable form of the object, converted once per builder; none for
    // none, for an object without a conversion (a logged assertion), and for
    // an object met again while it is itself being converted (only a damaged
    // document's symbols can cycle; the cycle is cut there).
    std::shared_ptr<QBObject> quillboxFromObject(const platform::ObjectPtr& object);
    template <class T>
    std::shared_ptr<T> quillboxFromObjectAs(const platform::ObjectPtr& object)
    {
        return std::dynamic_pointer_cast<T>(quillboxFromObject(object));
    }
    // The form of the object the parameter stands for (its variable, frame
    // or library item), so a parameter and its object share one item.
    std::shared_ptr<QBObject> quillboxFromParameter(const DLSymbolParameter& parameter);
    // Each element's form in order; nones left out.
    std::vector<std::shared_ptr<QBObject>> quillboxsFromArray(const std::vector<platform::ObjectPtr>& objects);
    template <class T, class Container>
    std::vector<std::shared_ptr<T>> quillboxsOfClass(const Container& objects)
    {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& object : objects)
            if (auto q = quillboxFromObjectAs<T>(object))
                out.push_back(std::move(q));
        return out;
    }

    // The conversion of a model class (walking up to its superclasses), or none.
    static const DLQuillboxConversion* conversionForClass(const platform::ClassInfo& info);

private:
    std::shared_ptr<DLDocumentChanges> m_changes;
    DLObjectSet<DLImage> m_changedImages;
    DLObjectSet<DLCanvas> m_changedCanvasBackgrounds;
    double m_preferredImageScale = 0;
    QHash<platform::ObjectKey, std::pair<platform::ObjectPtr, std::shared_ptr<QBObject>>> m_objectsTable;
    QSet<platform::ObjectKey> m_inProgress;
};

// Per-class parts of the conversions, also used on their own.
namespace DLQuillbox {
// Encoded data of the image's bitmap of exactly the scale (its stored
// encoding, not re-encoded); none when the builder leaves it out.
QByteArray dataWithScale(const DLImage& image, double scale, const DLQuillboxBuilder& builder);
// By variable kind (0 number … 8 rectangle; any other kind: type 0, none).
qint64 itemTypeForKind(int kind);
platform::Value itemMinimumValueForKind(int kind);
platform::Value itemMaximumValueForKind(int kind);
} // namespace DLQuillbox
