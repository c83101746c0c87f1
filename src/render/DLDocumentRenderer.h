#pragma once
// The interpreter context in which a document's canvases are drawn: an
// immutable snapshot of the library's platform values (colours, gradients,
// shadows, image resources, by item identifier) and of the programs of the
// canvases used as symbols (by symbol-provider key), made on the main thread
// and answered from any thread without locks. The document caches one and
// replaces it at every outermost change, so a renderer never outlives the
// state it was made for; image export makes its own with the canvases it
// exports.
//
// A damaged document may hold a symbol that draws itself, directly or
// through others: the keys being drawn are tracked per thread along the
// nesting of one run, and a key already being drawn draws nothing.

#include "Quillbox/QBX/QBXInterpreterContext.h"

#include "foundation/ObjectSet.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Object.h"
#include "platform/Shadow.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class DLCanvas;
class DLDocument;
class DLImageResource;

class DLDocumentRenderer : public platform::Object, public QBXInterpreterContext {
    DL_OBJECT(DLDocumentRenderer, platform::Object)

public:
    using Resources = std::vector<std::shared_ptr<DLImageResource>>;

    static std::shared_ptr<DLDocumentRenderer> rendererWithDocument(const std::shared_ptr<DLDocument>& document);
    // `canvases` also get their programs even when no symbol uses them.
    static std::shared_ptr<DLDocumentRenderer> rendererWithDocument(const std::shared_ptr<DLDocument>& document,
                                                                    const DLObjectSet<DLCanvas>* canvases);
    // The programs of every canvas used as a symbol in the document, then
    // of the given canvases not yet among them, by symbol-provider key.
    static QHash<QString, QByteArray> canvasBytecodesForDocument(const DLDocument& document,
                                                                 const DLObjectSet<DLCanvas>* canvases);

    const QHash<QString, platform::Color>& nsColors() const { return m_nsColors; }
    const QHash<QString, std::shared_ptr<const platform::Gradient>>& nsGradients() const { return m_nsGradients; }
    const QHash<QString, platform::Shadow>& nsShadows() const { return m_nsShadows; }
    const QHash<QString, Resources>& imageResources() const { return m_imageResources; }
    const QHash<QString, QByteArray>& canvasBytecodes() const { return m_canvasBytecodes; }
    bool isIOS7() const { return m_isIOS7; }

    // ---- interpreter context
    std::shared_ptr<const platform::Color> colorWithName(const QString& name) override;
    std::shared_ptr<const platform::Gradient> gradientWithName(const QString& name) override;
    // "color", "offset" and "blurRadius"; an unknown name answers a map
    // without colour, offset zero and blur zero.
    platform::Value shadowWithName(const QString& name) override;
    double pixelDensityOfImageWithName(const QString& name, double displayScale) override;
    // The flag and the colour space take no part.
    platform::Bitmap imageWithName(const QString& name, platform::Context& context, bool flipped,
                                   double displayScale, platform::ColorSpace colorSpace) override;
    // Runs the key's program in the caller's context with a copy of the
    // parameters; 0 and nothing drawn without a program or while the key is
    // already being drawn further out.
    quint64 drawSymbolWithIdentifier(const QString& identifier, platform::Context& context,
                                     platform::ColorSpace colorSpace, const platform::ValueDictionary& parameters,
                                     double displayScale, bool flipped) override;

    // Marks a symbol-provider key as being drawn on this thread while it
    // lives; `entered()` is false when it already was (nothing should draw).
    class DrawingSymbolScope {
    public:
        explicit DrawingSymbolScope(const QString& key);
        ~DrawingSymbolScope();
        DrawingSymbolScope(const DrawingSymbolScope&) = delete;
        DrawingSymbolScope& operator=(const DrawingSymbolScope&) = delete;
        bool entered() const { return m_entered; }

    private:
        bool m_entered = false;
    };

    // Answers of the shared helpers, also used by the document's own answers.
    static platform::Value shadowMap(const platform::Shadow* shadow);
    static platform::Bitmap bitmapOfImage(const Resources& resources, double displayScale);
    static double pixelDensityOfImage(const Resources& resources, double displayScale);

private:
    QHash<QString, platform::Color> m_nsColors;
    QHash<QString, std::shared_ptr<const platform::Gradient>> m_nsGradients;
    QHash<QString, platform::Shadow> m_nsShadows;
    QHash<QString, Resources> m_imageResources;
    QHash<QString, QByteArray> m_canvasBytecodes;
    bool m_isIOS7 = false;
};
