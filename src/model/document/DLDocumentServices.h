#pragma once
// What the document model asks of the floors above it. Drawing, drawing
// programs, generated code, importing and turning a symbol back into graphics
// live above the model and read it; the model reaches them only through this
// interface, so it never includes them. The program installs the
// implementation before it makes a document (src/app/DLAppDocumentServices),
// and so does every test, benchmark and fuzz program that links the core
// library (its installer is compiled into each of them).

#include "foundation/ObjectSet.h"
#include "platform/Bitmap.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class DLCanvas;
class DLCode;
class DLCodeWarning;
class DLDocument;
class DLDocumentRenderer;
class DLGraphic;
class DLImportProgressController;
class DLSymbol;
class QBXBytecode;

namespace platform {
class Context;
class Pasteboard;
} // namespace platform

// Generated code as the document shows and copies it.
struct DLGeneratedCode {
    std::shared_ptr<DLCode> code;  // the generator, kept for later questions
    platform::ValueDictionary resources;
    QString mainResource;
    QString resourceForCopy;
    QStringList allIdentifiers;
    std::vector<std::shared_ptr<DLCodeWarning>> warnings;
};

class DLDocumentServices {
public:
    virtual ~DLDocumentServices() = default;

    // The installed services; a precondition failure when none is installed.
    static DLDocumentServices& shared();
    static void install(DLDocumentServices* services);
    static bool isInstalled();

    // ---- drawing ----
    // The interpreter context that supplies the document's named items and
    // draws nested symbols.
    virtual std::shared_ptr<DLDocumentRenderer> rendererWithDocument(const std::shared_ptr<DLDocument>& document) = 0;

    // ---- drawing programs ----
    // The canvas's program as a symbol: the given graphics, with the library
    // and style-class name of its document.
    virtual std::shared_ptr<QBXBytecode> symbolBytecodeOfCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                                const DLObjectSet<DLGraphic>& graphics) = 0;
    // Runs the program into the context; the interpreter's result code.
    virtual quint64 drawSymbolBytecode(DLCanvas& provider, const QBXBytecode& program,
                                       const platform::ValueDictionary& values, platform::Context& context,
                                       double displayScale, bool flipped) = 0;
    // The portable document with every canvas's program, stored in the archive.
    virtual platform::ObjectPtr portableDocumentOfDocument(const std::shared_ptr<DLDocument>& document) = 0;

    // ---- generated code ----
    // Code for the graphics of a canvas in the document's settings; none when
    // the target has no generator.
    virtual std::optional<DLGeneratedCode> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                         const DLObjectSet<DLGraphic>& graphics,
                                                         const DLDocument& document) = 0;
    // The document's style class; none when the target has none.
    virtual std::optional<DLGeneratedCode> looksmithCodeOfDocument(const DLDocument& document) = 0;
    // What the document as a whole is warned about, whatever canvas is shown
    // (graphics in visibility modes no longer supported, fonts not installed).
    virtual std::vector<std::shared_ptr<DLCodeWarning>> documentWarnings(const DLDocument& document) = 0;

    // ---- importing ----
    virtual std::shared_ptr<DLImportProgressController>
    importProgressControllerForDocument(const std::shared_ptr<DLDocument>& document) = 0;
    virtual bool isImportableType(const QString& type) = 0;
    // Imports another program's file into the document; false when nothing was.
    virtual bool importData(const QByteArray& data, const QString& type, const std::shared_ptr<DLDocument>& document,
                            DLImportProgressController* progress) = 0;
    // Imports what the pasteboard holds into the canvas; false when nothing was.
    virtual bool importPasteboard(const platform::Pasteboard& pasteboard, const std::shared_ptr<DLDocument>& document,
                                  const std::shared_ptr<DLCanvas>& canvas, DLImportProgressController* progress) = 0;

    // ---- symbols ----
    // The provider's content as graphics on the symbol's canvas (its
    // parameters applied, nested symbols too when transitively), added there.
    virtual std::vector<std::shared_ptr<DLGraphic>> importContentOfSymbol(const std::shared_ptr<DLSymbol>& symbol,
                                                                          const std::shared_ptr<DLCanvas>& provider,
                                                                          const std::shared_ptr<DLCanvas>& canvas,
                                                                          bool transitively) = 0;

    // ---- export ----
    // The canvas drawn as a bitmap of the export kind at the scale (empty
    // suffix, size type 0) with the document's renderer and no parameter
    // values; a null bitmap when it cannot be drawn.
    virtual platform::Bitmap bitmapOfCanvasAtScale(DLCanvas& canvas, double scale) = 0;
};
