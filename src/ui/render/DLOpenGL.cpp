/*
 * Gets OpenGL contexts for the tile cache and the views, uploads bitmaps as textures and draws
 * them as quads. The texture store owns an offscreen surface and a context sharing objects with
 * the given or global context, so a texture name it makes can be drawn in a view's context.
 * Uploads make the store's context current first; the quad renderer instead draws in whatever
 * context is current. When the store gets no context, control passes to an alert that offers
 * edited documents for saving and then ends the process. Whether drawing is accelerated is probed
 * once, with the environment and device nodes looked at before a context is tried.
 */
#include "ui/render/DLOpenGL.h"

#include "model/document/DLDocument.h"
#include "model/document/DLDocumentArchive.h"
#include "platform/Services.h"
#include "platform/ui/Sheets.h"
#include "render/DLRegionManager.h"
#include "ui/DLDocumentController.h"

#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <iterator>

// Qt Gui's setter of the context QOpenGLContext::globalShareContext answers
// (exported for Qt's own modules; the application attribute
// AA_ShareOpenGLContexts has Qt call it as the application starts).
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// Read by DLEnsureGlobalShareContext and the store's constructor; the hardware probe does not look
// at it.
bool g_contextCreationFails = false;
// Empty means std::exit is called directly.
std::function<void(int)> g_exit;

const QString kFailureMessage = QStringLiteral("Drawlume failed to create OpenGL context and needs to quit.");
const QString kFailureInformation = QStringLiteral(
    "If you are running Drawlume in a virtual machine, make sure it properly supports OpenGL. If you are not "
    "using virtual machine, please contact the Norvane support.");

// Callers dereference the answer, so they ask after makeCurrent has succeeded, which proves the
// context is there.
QOpenGLFunctions* functions(QOpenGLContext* context) { return context ? context->functions() : nullptr; }

// Rows of a bitmap as OpenGL unpacks them: the row length in pixels from the
// bitmap's stride, so any width (not only multiples of four) uploads.
void setUnpackRows(QOpenGLFunctions& gl, const platform::Bitmap& bitmap)
{
    // Four bytes make a pixel: a stride of 16 bytes gives a row length of 4, so a bitmap 3 pixels
    // wide has its padding pixel skipped.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, bitmap.bytesPerRow() / 4);
    // The row length already counts the padding, so OpenGL must not round rows up itself.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Puts back OpenGL's initial values, where 0 means rows as wide as the image. These settings
// belong to the context and would otherwise skew the next upload made in it.
void resetUnpackRows(QOpenGLFunctions& gl)
{
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

} // namespace

bool DLOpenGLRendererIsSoftware(const QString& renderer)
{
    // Mesa's names ("llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
    // "Software Rasterizer") and the swrast/SWR drivers.
    static const char* const kSoftware[] = {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swr "};
    // The added space lets the entry "swr " match a name that ends in it: "SWR" becomes "swr ". An
    // empty name becomes a single space and matches nothing.
    const QString name = renderer.toLower() + QLatin1Char(' ');
    return std::any_of(std::begin(kSoftware), std::end(kSoftware),
                       [&name](const char* word) { return name.contains(QLatin1String(word)); });
}

namespace {

bool environmentAsksForSoftware()
{
    // Unset, empty, "0" and "false" in any case count as no; another value, such as "1", counts as
    // yes.
    const QByteArray always = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    if (!always.isEmpty() && always != "0" && always.toLower() != "false")
        return true;
    // Compared as a whole name, unlike the renderer string, which is searched for parts.
    const QByteArray driver = qgetenv("GALLIUM_DRIVER").toLower();
    return driver == "llvmpipe" || driver == "softpipe" || driver == "swr";
}

// A graphics device the OpenGL drivers could draw on: a DRM node (Mesa's
// hardware drivers, virtual GPUs) or the NVIDIA driver's.
bool hasGraphicsDevice()
{
    // Device nodes are not regular files, so without QDir::System they would be left out of the
    // list. A missing directory lists as empty and the NVIDIA nodes are tried next.
    if (!QDir(QStringLiteral("/dev/dri")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        return true;
    return QFileInfo::exists(QStringLiteral("/dev/nvidiactl")) || QFileInfo::exists(QStringLiteral("/dev/nvidia0"));
}

bool probeHardwareAcceleration()
{
    // Answers without creating a context when the environment or the missing devices already
    // settle it.
    if (!DLOpenGLMayBeHardwareAccelerated())
        return false;
    // Declared before the context, so it is destroyed after it.
    QOffscreenSurface surface;
    surface.setFormat(DLOpenGLPixelFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(DLOpenGLPixelFormat());
    // No context: the views' own creation shows the fatal alert as before.
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return true;
    // glGetString needs the context current, and the string is read before doneCurrent. A missing
    // name counts as software.
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const bool software = !name || DLOpenGLRendererIsSoftware(QString::fromLatin1(name));
    context.doneCurrent();
    return !software;
}

} // namespace

bool DLOpenGLMayBeHardwareAccelerated() { return !environmentAsksForSoftware() && hasGraphicsDevice(); }

bool DLEnsureGlobalShareContext()
{
    // A context made earlier, by Qt or by a former call, is kept: replacing it would split the
    // objects already shared through it.
    if (QOpenGLContext::globalShareContext())
        return true;
    // Kept for the rest of the process, as the one Qt makes would be.
    auto* context = new QOpenGLContext;
    // The format has to be set before create(), which fixes it.
    context->setFormat(DLOpenGLPixelFormat());
    if (g_contextCreationFails || !context->create()) {
        // The global context stays unset after a failure, so a later call tries again.
        delete context;
        return false;
    }
    qt_gl_set_global_share_context(context);
    return true;
}

bool DLOpenGLIsHardwareAccelerated()
{
    // Initialised on the first call only; later changes to the environment or the devices are not
    // noticed.
    static const bool accelerated = probeHardwareAcceleration();
    return accelerated;
}

QSurfaceFormat DLOpenGLPixelFormat()
{
    QSurfaceFormat format;
    // Asks for desktop OpenGL rather than OpenGL ES; GL_BGRA uploads into GL_RGBA8 textures are
    // standard there.
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    return format;
}

// ---- failure ------------------------------------------------------------------------------------

int DLRunOpenGLFailureAlert()
{
    const QUrl support(QStringLiteral("mailto:") + kDLSupportAddress);
    // Logged before the modal alert, so the text is out while the alert still waits for an answer.
    qWarning("%s %s %s", qPrintable(kFailureMessage), qPrintable(kFailureInformation),
             qPrintable(support.toString()));
    platform::ui::Alert alert;
    alert.setAlertStyle(platform::ui::Alert::Style::Critical);
    alert.setMessageText(kFailureMessage);
    alert.setInformativeText(kFailureInformation);
    alert.addButtonWithTitle(QStringLiteral("Quit"));
    alert.addButtonWithTitle(QStringLiteral("Support"));
    // Support opens the mail address and then goes on as Quit does: the save questions and the
    // status are the same for both.
    if (alert.runModal() == platform::ui::ModalResponseCode::AlertSecondButton)
        platform::currentUrlOpener().openUrl(support);
    // The program cannot go on, but unsaved work must not be lost: each
    // edited document is offered for saving, as a normal quit does (there is
    // no Cancel: staying is not possible).
    if (auto* controller = DLDocumentController::sharedDocumentController()) {
        // A copy of the list: each question and save runs while the loop is under way, and the
        // loop must not depend on the controller's own list staying unchanged.
        const auto documents = controller->documents();
        for (const auto& document : documents) {
            if (!document || !controller->isDocumentEdited(*document))
                continue;
            platform::ui::Alert question;
            question.setMessageText(QStringLiteral("Do you want to save the changes made to the document “%1”?")
                                        .arg(controller->displayName(*document)));
            question.setInformativeText(QStringLiteral("Drawlume needs to quit. Your changes will be lost if you "
                                                       "don't save them."));
            question.addButtonWithTitle(QStringLiteral("Save"));
            question.addButtonWithTitle(QStringLiteral("Don't Save"));
            // Save is the first button added, so it answers AlertFirstButton; another answer moves
            // on to the next document.
            if (question.runModal() == platform::ui::ModalResponseCode::AlertFirstButton)
                controller->saveDocument(document);
        }
    }
    return kDLOpenGLFailureExitStatus;
}

// Passing an empty function brings back std::exit.
void DLSetOpenGLFailureExit(std::function<void(int)> exitFunction) { g_exit = std::move(exitFunction); }

// An installed function that returns is followed by std::exit, since this function may not return.
// One that wants to keep the process alive has to leave another way, for instance by throwing.
void DLShowOpenGLFailureAlertAndQuit()
{
    const int status = DLRunOpenGLFailureAlert();
    if (g_exit)
        g_exit(status);
    std::exit(status);
}

// ---- texture store ----------------------------------------------------------------------------

void DLOpenGLTextureStore::setContextCreationFails(bool fails) { g_contextCreationFails = fails; }

DLOpenGLTextureStore::DLOpenGLTextureStore(QOpenGLContext* shareContext)
{
    // A context can be made current only on a surface, and the store has no window of its own to
    // offer.
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(DLOpenGLPixelFormat());
    m_surface->create();
    // Must come before globalShareContext() is read below, which then answers the context made
    // here.
    if (!shareContext)
        DLEnsureGlobalShareContext();
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(DLOpenGLPixelFormat());
    // Sharing is settled in create(), so the share context has to be set first.
    m_context->setShareContext(shareContext ? shareContext : QOpenGLContext::globalShareContext());
    if (g_contextCreationFails || !m_surface->isValid() || !m_context->create()) {
        // Dropped before the alert, so context() answers null and makeCurrent() false from here
        // on.
        m_context.reset();
        DLShowOpenGLFailureAlertAndQuit();
    }
}

// Defined here because the header only declares the Qt classes. The context goes before its
// surface, as members are destroyed in reverse order.
DLOpenGLTextureStore::~DLOpenGLTextureStore() = default;

// The context stays current after the call and the store's methods do not put the former one back,
// so code drawing in another context has to make that one current again.
bool DLOpenGLTextureStore::makeCurrent() { return m_context && m_context->makeCurrent(m_surface.get()); }

// Answers 0, the name OpenGL keeps for no texture, when the context cannot be made current;
// destroyTexture ignores that name. The filter samples mipmaps, so the texture is not complete
// until uploadTileTexture has filled its levels.
quint32 DLOpenGLTextureStore::createTileTexture()
{
    if (!makeCurrent())
        return 0;
    // Storage hints of other systems have no counterpart here.
    return DLNewClampedTexture(*functions(m_context.get()), GL_LINEAR_MIPMAP_LINEAR);
}

// Allocates no image. It leaves the 2D binding of the active texture unit at 0, not at what was
// bound before.
quint32 DLNewClampedTexture(QOpenGLFunctions& gl, int minFilter)
{
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

void DLOpenGLTextureStore::uploadTileTexture(quint32 texture, const platform::Bitmap& bitmap)
{
    // A null bitmap leaves the texture's present image as it is.
    if (bitmap.isNull() || !makeCurrent())
        return;
    QOpenGLFunctions& gl = *functions(m_context.get());
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    setUnpackRows(gl, bitmap);
    const int side = DLRegion::pixelSize();
    // Being short in one direction is enough to take this branch.
    if (bitmap.width() < side || bitmap.height() < side) {
        // A tile's part (its first row some way down the square): a whole
        // transparent square first, then the part in its lower-left corner.
        static const std::unique_ptr<const quint8[]> transparent(new quint8[size_t(side) * side * 4]());
        // The transparent square has no padding, so its rows are `side` long whatever the bitmap's
        // stride. It is allocated once, zeroed, and reused, which relies on DLRegion::pixelSize()
        // staying the same.
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, side);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_BGRA, GL_UNSIGNED_BYTE, transparent.get());
        // Back to the bitmap's own row length before its pixels are read.
        setUnpackRows(gl, bitmap);
        // The other direction may still be too large and is cut: were the side 256, a bitmap of
        // 300 by 100 would give 256 by 100.
        const int width = std::min(bitmap.width(), side), height = std::min(bitmap.height(), side);
        // Row 0 is the top, so the lower-left corner starts at side - height: with a side of 256
        // and a height of 60, rows 196 to 255 are filled.
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, side - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                           bitmap.constBits());
    } else {
        // At least a tile both ways: the texture takes the bitmap's own size.
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bitmap.width(), bitmap.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                        bitmap.constBits());
    }
    // Has to follow the image upload: the smaller levels are made from level 0 and would otherwise
    // still show the former tile.
    gl.glGenerateMipmap(GL_TEXTURE_2D);
    resetUnpackRows(gl);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
}

// Name 0 is skipped before the context is touched.
void DLOpenGLTextureStore::destroyTexture(quint32 texture)
{
    if (!texture || !makeCurrent())
        return;
    const GLuint name = texture;
    functions(m_context.get())->glDeleteTextures(1, &name);
}

// Blocks until the commands given to this context are complete, so a sharing context can then draw
// the uploaded tiles.
void DLOpenGLTextureStore::finish()
{
    if (makeCurrent())
        functions(m_context.get())->glFinish();
}

// Each call makes a manager with a store and context of its own; a null context means Qt's global
// one.
std::unique_ptr<DLRegionManager> DLRegionManagerWithSharedOpenGLContext(QOpenGLContext* context)
{
    return std::make_unique<DLRegionManager>(std::make_shared<DLOpenGLTextureStore>(context));
}

// ---- overlay texture ------------------------------------------------------------------------

DLOpenGLTexture::DLOpenGLTexture(std::shared_ptr<DLOpenGLTextureStore> store) : m_store(std::move(store))
{
    // The alert does not return, so the other methods may use m_store unchecked.
    if (!m_store || !m_store->context())
        DLShowOpenGLFailureAlertAndQuit();
    createTexture();
}

DLOpenGLTexture::~DLOpenGLTexture() { destroyTexture(); }

void DLOpenGLTexture::createTexture()
{
    if (!m_store->makeCurrent())
        DLShowOpenGLFailureAlertAndQuit();
    QOpenGLFunctions& gl = *functions(m_store->context());
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    // The minification filter is left to updateTextureWithCurrentBitmap. OpenGL's default one
    // wants mipmaps, so the texture cannot be sampled before a bitmap is set.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    m_texture = name;
}

void DLOpenGLTexture::setBitmap(const platform::Bitmap& bitmap)
{
    // Kept so that updateTextureWithCurrentBitmap can repeat the upload. A null bitmap is kept too
    // but uploads nothing, so the texture retains its last image.
    m_bitmap = bitmap;
    updateTextureWithCurrentBitmap();
}

void DLOpenGLTexture::updateTextureWithCurrentBitmap()
{
    if (m_bitmap.isNull() || !m_store->makeCurrent())
        return;
    QOpenGLFunctions& gl = *functions(m_store->context());
    gl.glBindTexture(GL_TEXTURE_2D, m_texture);
    setUnpackRows(gl, m_bitmap);
    // A filter without mipmaps makes the single level uploaded here a complete texture.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_bitmap.width(), m_bitmap.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                    m_bitmap.constBits());
    resetUnpackRows(gl);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
}

void DLOpenGLTexture::destroyTexture()
{
    // Clearing m_texture below makes a second call do nothing. The shared store keeps the context
    // alive until this has run.
    if (!m_texture || !m_store || !m_store->makeCurrent())
        return;
    const GLuint name = m_texture;
    functions(m_store->context())->glDeleteTextures(1, &name);
    m_texture = 0;
}

// ---- quads ------------------------------------------------------------------------------------

DLOpenGLQuadRenderer::DLOpenGLQuadRenderer() : m_program(std::make_unique<QOpenGLShaderProgram>())
{
    // Compiling needs a current context. The shader maps pixels to clip space: in a viewport 800
    // wide, x = 200 becomes 200 / 800 * 2 - 1 = -0.5, and y = 0 lands at the bottom.
    m_program->addShaderFromSourceCode(QOpenGLShader::Vertex,
                                       "attribute vec2 position;\n"
                                       "attribute vec2 texCoord;\n"
                                       "uniform vec2 viewport;\n"
                                       "varying vec2 uv;\n"
                                       "void main() {\n"
                                       "    uv = texCoord;\n"
                                       "    gl_Position = vec4(position / viewport * 2.0 - 1.0, 0.0, 1.0);\n"
                                       "}\n");
    m_program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                       "uniform sampler2D tile;\n"
                                       "varying vec2 uv;\n"
                                       "void main() { gl_FragColor = texture2D(tile, uv); }\n");
    // Locations take effect at link time, so they are bound before it; drawTexture relies on the
    // numbers 0 and 1.
    m_program->bindAttributeLocation("position", 0);
    m_program->bindAttributeLocation("texCoord", 1);
    // A failed link is logged here and turns drawTexture into a call that does nothing.
    if (!m_program->link())
        qWarning("DLOpenGLQuadRenderer: %s", qPrintable(m_program->log()));
}

DLOpenGLQuadRenderer::~DLOpenGLQuadRenderer() = default;

void DLOpenGLQuadRenderer::drawTexture(quint32 texture, const platform::Rect& rect, platform::Size viewport,
                                       bool linear, bool blend)
{
    // The caller makes the context current; it must share the texture and be one the program was
    // made for.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !m_program->isLinked())
        return;
    QOpenGLFunctions& gl = *context->functions();
    const float minX = float(rect.minX()), maxX = float(rect.maxX());
    const float minY = float(rect.minY()), maxY = float(rect.maxY());
    // Texture row 0 (the bitmap's first row) at the top edge.
    const GLfloat positions[] = {minX, maxY, maxX, maxY, maxX, minY, minX, minY};
    // Paired with the corners above: top left, top right, bottom right, bottom left.
    const GLfloat coordinates[] = {0, 0, 1, 0, 1, 1, 0, 1};
    m_program->bind();
    m_program->setUniformValue("viewport", float(viewport.width), float(viewport.height));
    m_program->setUniformValue("tile", 0);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    // The filter is stored in the texture, not in the context, so it is set for each draw and
    // replaces the one given at creation.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    if (blend) {
        gl.glEnable(GL_BLEND);
        // Premultiplied colours are already scaled by alpha, hence GL_ONE: a source of 0.5 with
        // alpha 0.5 over 0.4 gives 0.5 + 0.4 * 0.5 = 0.7.
        gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        gl.glDisable(GL_BLEND);
    }
    // With a buffer bound, the pointers below would be read as offsets into it instead of
    // addresses of the local arrays.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glEnableVertexAttribArray(0);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    gl.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    gl.glDisableVertexAttribArray(0);
    gl.glDisableVertexAttribArray(1);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    // Blending ends switched off, whatever it was before the call.
    if (blend)
        gl.glDisable(GL_BLEND);
    m_program->release();
}
