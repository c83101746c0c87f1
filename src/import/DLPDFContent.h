#pragma once
// Interprets one PDF content stream (a page's, a form's or a tiling
// pattern's) into a tree of layers under its own root group. It does not
// draw: the platform scanner tokenizes the stream and calls the operator
// table (DLPDFOperator.h) for every operator, whose handlers pop their
// operands from here and call the operations below. Forms and patterns are
// scanned as child contents sharing the page and the parent's open groups.
//
// Outside input is bounded per page (DLImportLimits): graphics-state saves
// open at once, operands before an operator, operators read in all, nesting
// of forms and patterns and the depth of the layer tree. A page that passes
// one ends its scan with a page issue, keeping what was built. A form or
// pattern that invokes itself (directly or through others) is refused with a
// page issue. A broken precondition (an unbalanced "Q", painting without a
// path) throws and fails the import.

#include "import/DLImportLimits.h"
#include "import/DLPDFColorSpace.h"
#include "import/DLPDFGraphicsState.h"
#include "import/DLPDFMark.h"

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/Gradient.h"
#include "platform/IndexSet.h"
#include "platform/PDFContentScanner.h"
#include "platform/PDFObject.h"
#include "platform/Shadow.h"
#include "platform/TextLayout.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class DLPDFBezierLayer;
class DLPDFGroupLayer;
class DLPDFImageLayer;
class DLPDFLayer;
class DLPDFPage;
class DLPDFPaint;
class DLPDFStream;
class DLPDFUnicodeMap;

// What a PDF font descriptor asks of a font: its name (no subset tag),
// symbolic traits (platform::FontTrait bits and a family class in the top
// four bits), a weight from −1 (thinnest) over 0 (regular) to 1 (heaviest)
// and a slant from −1 to 1 (positive leaning right).
struct DLPDFFontDescriptor {
    std::optional<QString> name;
    unsigned symbolicTraits = 0;
    double weight = 0;
    double slant = 0;
    // The family classes of the top four bits.
    static constexpr unsigned kClassMask = 0xF0000000u;
    static constexpr unsigned kSerifClasses = 0x10000000u; // up to 7: the serif classes
    static constexpr unsigned kSansSerifClass = 0x80000000u;
    static constexpr unsigned kScriptsClass = 0xA0000000u;
    friend bool operator==(const DLPDFFontDescriptor&, const DLPDFFontDescriptor&) = default;
};

// The kinds of operand `popObjects` can keep.
enum class DLPDFOperandClass { Any, Number, Name, String, Array, Dictionary, Stream };
bool DLPDFOperandIsOfClass(const platform::Value& operand, DLPDFOperandClass kind);

// The number in the "%g" form, negative zero as "0".
QString DLPDFFormatNumber(double number);
// The text between “ and ”; none gives “”.
QString DLPDFQuoted(const std::optional<QString>& text);

class DLPDFContent {
public:
    using Operation = std::function<void(DLPDFContent&)>;

    // The content of the page's own stream. Precondition: a page.
    static std::shared_ptr<DLPDFContent> contentWithPage(DLPDFPage* page);
    // The content of a form or pattern inside `parent`; `resetGraphicsState`
    // starts from the parent's state at the start of its scan (patterns),
    // otherwise from its current state (forms). Preconditions: page, stream, parent.
    static std::shared_ptr<DLPDFContent> contentWithPage(DLPDFPage* page, const std::shared_ptr<DLPDFStream>& stream,
                                                         DLPDFContent* parent, bool resetGraphicsState);
    explicit DLPDFContent(DLPDFPage* page);
    DLPDFContent(DLPDFPage* page, const std::shared_ptr<DLPDFStream>& stream, DLPDFContent* parent,
                 bool resetGraphicsState);
    ~DLPDFContent();
    DLPDFContent(const DLPDFContent&) = delete;
    DLPDFContent& operator=(const DLPDFContent&) = delete;

    // Interprets the whole stream once; `rootGroupLayer` then holds the result.
    void scan();
    // The same with another operator table (its functions get this content
    // as their pointer).
    void scan(const platform::PDFOperatorTable& table);
    // A table of every known operator.
    static platform::PDFOperatorTable newOperatorTable();

    // The resources of a nested stream: the parent's, with each category the
    // stream has as a dictionary laid over the parent's (the stream wins).
    static platform::ValueDictionary mergedResources(const platform::Value& streamResources,
                                                     const platform::ValueDictionary& parentResources);
    // [x1 y1 x2 y2] as origin (x1, y1) and size (x2 − x1, y2 − y1); missing
    // or non-numeric elements read as 0.
    static platform::Rect rectFromArray(const platform::Value& array);
    // [a b c d e f] in that order; anything but an array is the identity.
    static platform::AffineTransform transformFromArray(const platform::Value& array);

    // ---- Operand stack --------------------------------------------------------
    // Operands pushed here come first, last pushed first; then the
    // scanner's, bridged to plain values. None when both are empty.
    std::optional<platform::Value> popObject();
    void pushObject(const platform::Value& operand);
    // Pops exactly `count` operands and keeps those of the kind, in stream order.
    platform::ValueArray popObjects(int count, DLPDFOperandClass kind = DLPDFOperandClass::Any);
    // A number's value; 0 for anything else (consumed either way).
    double popNumber();
    std::optional<QString> popName();
    std::optional<QByteArray> popString();
    platform::AffineTransform popTransform();
    platform::Point popPoint();
    platform::Size popSize();
    platform::Rect popRect();
    std::optional<DLPDFColor> popColorWithColorSpace(const std::optional<DLPDFColorSpace>& space);
    std::optional<DLPDFColor> popColorToPaint(DLPDFPaint& paint);

    // ---- Invoking operators by token ------------------------------------------
    // Their descriptions joined by ", ".
    QString invokeOperators(std::initializer_list<const char*> tokens);
    QString pushOperandsAndInvokeOperator(const platform::ValueArray& operands, const char* token);

    // ---- Deferred operations --------------------------------------------------
    void addOperation(Operation operation);
    // Runs the queue until it is empty; operations may queue more.
    void executePendingOperations();

    // ---- Resources ------------------------------------------------------------
    std::optional<platform::ValueDictionary> fontDictionaryForName(const std::optional<QString>& name) const;
    platform::Value XObjectForName(const std::optional<QString>& name) const;
    std::optional<platform::ValueDictionary> externalGraphicsStateForName(const std::optional<QString>& name) const;
    std::optional<platform::ValueDictionary> propertiesForName(const std::optional<QString>& name) const;
    std::optional<platform::ValueDictionary> shadingForName(const std::optional<QString>& name) const;
    // Colour spaces by device or resource name, and from specifications
    // (DLPDFColorSpaceResolver over this content's resources, reporting to the page).
    std::optional<DLPDFColorSpace> colorSpaceForName(const std::optional<QString>& name) const;
    std::optional<DLPDFColorSpace> colorSpaceFromObject(const platform::Value& object) const;
    static std::optional<DLPDFColorSpace> deviceColorSpaceForName(const QString& name);
    static std::optional<DLPDFColorSpace> CIEBasedColorSpaceForName(const QString& family);
    std::optional<DLPDFColorSpace> ICCBasedColorSpaceWithStream(const DLPDFStream& stream) const;
    DLPDFColorSpaceResolver colorSpaceResolver() const;

    // ---- Graphics state -------------------------------------------------------
    void pushGraphicsState();
    // Restores the parent. Preconditions: its group exists, is open and is
    // not below this content's root.
    void popGraphicsState();
    // Applies an external graphics state; the description of what it set.
    QString loadExternalGraphicsState(const std::optional<platform::ValueDictionary>& dictionary);

    // ---- Current path ---------------------------------------------------------
    bool isCurrentPathDefined() const { return m_currentPath.has_value(); }
    // Made empty first when none is defined.
    platform::BezierPath& currentPath();
    // The path in page space with the state's stroke settings; none when
    // empty. Precondition: a current path.
    std::optional<platform::BezierPath> finalizeCurrentPathAndDiscard(bool discard);

    // ---- Layers and groups ----------------------------------------------------
    const std::shared_ptr<DLPDFGroupLayer>& topGroupLayer() const;
    void addLayer(const std::shared_ptr<DLPDFLayer>& layer);
    void addLayers(const std::vector<std::shared_ptr<DLPDFLayer>>& layers);
    void updateTopGroupWhileNesting(bool nesting);
    // `clip` is a path or text layer.
    void beginGroupWithClip(const std::shared_ptr<DLPDFLayer>& clip);
    void beginGroupWithMask(const std::shared_ptr<DLPDFGroupLayer>& mask);
    void applyMaskXObject(const platform::Value& object);

    // ---- Images ---------------------------------------------------------------
    // Makes an image layer from image data and its dictionary (keys and
    // values in full, not abbreviated). The image decoding installs itself
    // here; until it does, images give no layer.
    using ImageMaker = std::function<std::shared_ptr<DLPDFImageLayer>(DLPDFContent& content, const QByteArray& data,
                                                                      const platform::ValueDictionary& dictionary)>;
    static void setImageMaker(ImageMaker maker);
    static const ImageMaker& imageMaker();
    std::shared_ptr<DLPDFImageLayer> imageLayerFromData(const QByteArray& data,
                                                        const platform::ValueDictionary& dictionary);

    // Image decoding (DLPDFContentImages.cpp). Dictionaries use full keys and
    // values. A picture that cannot be made (no colour space, bad geometry,
    // short data, an undecodable JPEG) gives none; one past the import limits
    // (pixels, sides) gives none and a limited-support issue on the page, and
    // so do CCITT fax and JBIG2 data (the issue "Images").
    // Precondition: an image XObject.
    std::shared_ptr<platform::Image> imageFromImageXObject(const DLPDFStream& stream);
    // `data` decoded already (or the JPEG / JPEG 2000 file of a JPEG filter).
    std::shared_ptr<platform::Image> imageFromData(const QByteArray& data, const platform::ValueDictionary& dictionary);
    // The picture, with its "SMask", "Mask" stream or colour-key "Mask"
    // applied; `mask` decodes it as a mask (black, its samples as alpha).
    std::optional<platform::Bitmap> newBitmapFromData(const QByteArray& data,
                                                      const platform::ValueDictionary& dictionary, bool mask);
    // The colour space an image dictionary names (a name of the resources
    // or a space itself); none when it names none that can be read.
    std::optional<DLPDFColorSpace> imageColorSpace(const platform::ValueDictionary& dictionary);
    // A four-component JPEG decoded from its stored samples through the
    // image's Decode array and colour space.
    std::optional<platform::Bitmap> bitmapFromCMYKJPEG(const QByteArray& data,
                                                       const platform::ValueDictionary& dictionary,
                                                       const std::vector<double>& decode);
    // "DCTDecode" or "JPXDecode", alone or as the last filter of a chain.
    static bool isJPEGFilter(const platform::Value& filter);
    // A JPEG filter, no "SMask", no "Mask" and no image mask: the data is a
    // complete JPEG file of the image as painted.
    static bool isJPEGDataAssociatedWithImageDictionary(const platform::ValueDictionary& dictionary);
    // A layer for the image, placed by the state's transform with the image's
    // pixels mapped onto the unit square; the content's shadow, the fill's opacity.
    std::shared_ptr<DLPDFImageLayer> layerWithImage(const std::shared_ptr<platform::Image>& image);
    // The layer of an image XObject (`JPEGData` set when it is a JPEG file).
    std::shared_ptr<DLPDFImageLayer> imageLayerFromImageXObject(const DLPDFStream& stream);
    // The layer of an inline image with its expanded dictionary; an
    // installed image maker gets the stored bytes instead.
    std::shared_ptr<DLPDFImageLayer> imageLayerFromInlineImage(const DLPDFStream& stream,
                                                               const platform::ValueDictionary& dictionary);

    // ---- Forms and tiling patterns --------------------------------------------
    static bool isFormXObject(const DLPDFStream& stream);
    static bool isImageXObject(const DLPDFStream& stream);
    // Queues the form's scan; the handler receives the form's root group and
    // whether the form is an ordinary one (not a transparency group).
    // Precondition: a form.
    void loadFormXObject(const std::shared_ptr<DLPDFStream>& form,
                         std::function<void(const std::shared_ptr<DLPDFGroupLayer>&, bool)> handler);
    std::shared_ptr<DLPDFStream> tilingPatternForName(const std::optional<QString>& name, bool* colored);
    // Queues the pattern's scan into the paint (which must outlive the queue:
    // a paint of a graphics state of this content).
    void loadTilingPattern(const std::shared_ptr<DLPDFStream>& pattern, const std::optional<platform::Color>& color,
                           DLPDFPaint* paint);

    // ---- Shadings and gradient functions ---------------------------------------
    // Axial and radial shadings become gradient paints; the gradient's stops
    // come from the shading's function (exponential, stitched or sampled; a
    // sampled table is analysed for where its colour stops changing linearly,
    // so hundreds of samples give a handful of stops). Anything else, and a
    // bound of DLImportLimits, gives no gradient and the page's limited
    // support issue "Gradient Types".

    // Fills the paint's colour space, background, frame, ends and gradient
    // from a shading dictionary, mapped by the graphics state's transform;
    // without a "BBox" the frame is the clip's bounds (the zero rectangle
    // without a clip).
    void loadShading(const std::optional<platform::ValueDictionary>& shading, DLPDFPaint& paint);
    // The same with the transform from shading space to the page and the
    // frame used when the shading has no "BBox" (shading patterns).
    void loadShading(const std::optional<platform::ValueDictionary>& shading, DLPDFPaint& paint,
                     const platform::AffineTransform& transform, const platform::Rect& frameWithoutBox);
    // A shading pattern (pattern type 2 with a shading) of the resources'
    // "Pattern" category; none for any other pattern and for none.
    std::optional<platform::ValueDictionary> shadingPatternForName(const std::optional<QString>& name) const;
    // Loads a shading pattern into the paint (its "Matrix" maps it to the
    // space the content started in). A paint whose shading gives no gradient
    // is left as it was.
    void loadShadingPattern(const platform::ValueDictionary& pattern, DLPDFPaint& paint);

    // The gradient a function of one input (dictionary, stream, or an array
    // of per-component functions, which is not supported) gives over the
    // space's colours; none when it is outside the supported subset (logged).
    std::optional<platform::Gradient> gradientFromFunction(const platform::Value& function,
                                                           const std::optional<DLPDFColorSpace>& space) const;
    // Whether a function dictionary can become a gradient of `components`
    // colour components; a refusal is logged.
    static bool isFunctionValidForGradient(const std::optional<platform::ValueDictionary>& function, int components);
    // [0 1 0 1 …] with `count` pairs.
    static platform::ValueArray arrayOfZeroToOneRanges(int count);
    // The values of a sampled function's table (8, 16 or 32 bits, most
    // significant byte first) as 0…1, clipped to its "Range", interleaved by
    // component; at most "Size"[0] samples per component are read. None for
    // other sample sizes and for a table whose data does not load.
    static std::optional<std::vector<float>> samplesFromFunction(const DLPDFStream& function, int components);
    // Clips component c's values to ["Range"[2c], "Range"[2c + 1]].
    static void clampSamples(std::vector<float>& samples, int components, const platform::ValueArray& range);
    // The sample indexes where each component's ramp bends, one set per
    // component, with both ends; a table of fewer than window + 1 samples
    // per component gives empty sets.
    static std::vector<platform::IndexSet> findGradientBreaksInSamples(const std::vector<float>& samples,
                                                                       int components, int window);
    // The breaks of one component from its deltas d[k] = s[k] − s[k + window]
    // over `sampleCount` samples (the deltas are sampleCount − window long).
    static platform::IndexSet findGradientBreaksInDeltas(const float* deltas, qsizetype sampleCount, int window);
    // The components' breaks merged: breaks within a window collapse to
    // their mean, breaks within half a window of the ends go.
    static platform::IndexSet gradientBreaksFromComponentBreaks(const std::vector<platform::IndexSet>& breaks,
                                                                int window);
    // The sample's colour with its components rounded to multiples of 0.04.
    static std::optional<DLPDFColor> colorAtIndex(qsizetype index, const DLPDFColorSpace& space,
                                                  const std::vector<float>& samples);

    // ---- Marked content -------------------------------------------------------
    std::shared_ptr<const DLPDFMark> mark(const QString& tag, const std::optional<platform::ValueDictionary>& properties);
    std::shared_ptr<const DLPDFMark> beginMark(const QString& tag,
                                               const std::optional<platform::ValueDictionary>& properties);
    std::shared_ptr<const DLPDFMark> endMark();
    std::vector<std::shared_ptr<const DLPDFMark>>& mutableMarks() { return m_marks; }
    bool isShadowMark(const DLPDFMark* mark) const;
    static bool isShadowPlaceholderMark(const DLPDFMark* mark);
    std::optional<platform::Shadow> shadowFromMark(const DLPDFMark* mark) const;
    platform::Shadow shadowFromAppleStyle(const platform::ValueDictionary& style) const;
    static platform::Shadow shadowWithColor(const std::optional<platform::Color>& color, platform::Size offset,
                                            double radius);

    // ---- Fields ---------------------------------------------------------------
    bool isBuildingShadowPlaceholder() const { return m_isBuildingShadowPlaceholder; }
    void setIsBuildingShadowPlaceholder(bool building) { m_isBuildingShadowPlaceholder = building; }
    DLPDFPage* page() const { return m_page; }
    const platform::ValueDictionary& resources() const { return m_resources; }
    const std::shared_ptr<DLPDFGraphicsState>& originalGraphicsState() const { return m_originalGraphicsState; }
    const std::shared_ptr<DLPDFGraphicsState>& graphicsState() const { return m_graphicsState; }
    const std::vector<std::shared_ptr<const DLPDFMark>>& marks() const { return m_marks; }
    const std::optional<platform::Shadow>& shadow() const { return m_shadow; }
    void setShadow(const std::optional<platform::Shadow>& shadow) { m_shadow = shadow; }
    const std::shared_ptr<DLPDFGroupLayer>& rootGroupLayer() const { return m_rootGroupLayer; }
    const std::shared_ptr<DLPDFLayer>& lastLayer() const { return m_lastLayer; }
    const std::vector<std::shared_ptr<DLPDFGroupLayer>>& nestedGroups() const { return m_nestedGroups; }
    const platform::Rect& rect() const { return m_rect; }
    // Present while `scan` runs.
    platform::PDFContentScanner* scanner() const { return m_scanner; }

    // Whether the page's scan was ended by a bound (or a refused cycle).
    bool isStopped() const;
    // Ends the page's scan (this content's and every one around it) with a
    // limited-support issue naming the reason.
    void stopScanWithIssue(const QString& label);
    // Used by the operator dispatch to check it was given a content.
    bool isContent() const { return m_tag == kTag; }

    // ---- Fonts (DLPDFContentText.cpp) ---------------------------------------------
    // The system font at size 1.
    static platform::Font defaultFont();
    // The platform font at size 1 for a font dictionary: by its PostScript
    // name (subset tag removed), then its first descendant font, then its
    // descriptor's traits; the default font when none serves.
    platform::Font fontFromFontDictionary(const platform::ValueDictionary& dictionary);
    // "ABCDEF+Name" → "Name"; any other name unchanged.
    static QString fontNameByRemovingSubsetTag(const QString& name);
    static std::optional<DLPDFFontDescriptor> fontDescriptorFromDictionary(
        const std::optional<platform::ValueDictionary>& descriptor);
    // The PostScript name of the first installed face matching the name (none:
    // any) and the traits (none: any), or none.
    static std::optional<QString> fontDescriptorForName(const std::optional<QString>& name,
                                                        const std::optional<DLPDFFontDescriptor>& traits);
    static unsigned fontSymbolicTraitsForFontStretch(const QString& stretch);
    static unsigned fontSymbolicTraitsForFlags(std::uint64_t flags);
    // "FontWeight" (100…900) as a weight trait; 400 gives 0.
    static double fontWeightTraitForWeight(double weight);
    // The string encoding of a font dictionary's "Encoding", reporting what
    // is read only in part ("Text Encodings").
    std::uint32_t encodingFromFontDictionary(const platform::ValueDictionary& dictionary);
    std::uint32_t encodingForName(const std::optional<QString>& name);
    std::shared_ptr<const DLPDFUnicodeMap> unicodeMapFromFontDictionary(const platform::ValueDictionary& dictionary);
    // Makes the dictionary's font (none: the default font) current at |size|;
    // a description of the font.
    QString useFontDictionary(const std::optional<platform::ValueDictionary>& dictionary, double size);

    // ---- Text runs ------------------------------------------------------------------
    // The bytes through the current font's map.
    std::optional<QString> decodeString(const std::optional<QByteArray>& data) const;
    void beginText();
    // Ends the run: a text layer inserted (painted text) and/or clipping the
    // content that follows (clipping text); nothing for a run of white space.
    void endText();
    void appendString(const std::optional<QString>& text);
    // Moves what follows by `displacement` (page units) along the baseline.
    void appendSpace(double displacement);
    void appendNewLine();
    void setLeading(double leading, double indent);
    // The run being built; none outside a text object.
    const std::optional<platform::AttributedString>& text() const { return m_text; }
    void setMutableText(const std::optional<platform::AttributedString>& text) { m_text = text; }
    const std::optional<platform::ParagraphStyle>& paragraphStyle() const { return m_paragraphStyle; }

    // Helpers over attributed text.
    static void addWordSpacing(platform::AttributedString& text, double spacing);
    static void expandSpace(platform::AttributedString& text, double displacement, qsizetype index);
    static void expandFirstHeadIndent(platform::AttributedString& text, double indent);
    static void applyLastParagraph(platform::AttributedString& text, const platform::ParagraphStyle& style);
    // Kerns that repeat the font's own pair kerning (within tolerance × point
    // size) are removed; pairs the font kerns but the PDF placed plainly get 0.
    static void removeDefaultKerning(platform::AttributedString& text, double tolerance);
    static void addShadow(platform::AttributedString& text, const std::optional<platform::Shadow>& shadow);
    static void trimWhitespace(platform::AttributedString& text, bool includingNewLines);
    static platform::ParagraphStyle paragraphStyleWithLeading(double lineHeightMultiple, double headIndent);
    // The kerning our text layout applies to a pair of characters in the font
    // (width with the font's kerning minus without); cached per font, size
    // and pair. Precondition: two characters.
    static double kerningOfString(const QString& pair, const std::optional<platform::Font>& font);
    static double kerningOfPair(QChar first, QChar second, const std::optional<platform::Font>& font,
                                const QString& fontKey);
    static QString kerningFontKey(const std::optional<platform::Font>& font);
    // The width our text layout gives one character set alone in the font;
    // cached per font, size and character. None where the layout might not
    // set the character as plain left-to-right text (see
    // platform::advanceOfCharacterWithoutLayout).
    static std::optional<double> advanceOfCharacter(QChar character, const platform::Font& font,
                                                    const QString& fontKey);

private:
    // What a page's content and the contents of its forms and patterns share
    // while the page is scanned: the bounds' counts and the chain of streams.
    struct Session {
        DLImportLimits limits = DLImportLimits::current();
        // Operators of the scans that have finished.
        std::int64_t finishedOperators = 0;
        // The scanners running now, outermost first, and the streams they read.
        std::vector<platform::PDFContentScanner*> scanners;
        std::vector<std::uint64_t> streams;
        bool stopped = false;
        // Sample values and stops the page's shading functions have cost.
        std::int64_t functionWork = 0;
        // The fonts' CMaps read so far, by stream and encoding.
        QHash<QString, std::shared_ptr<const DLPDFUnicodeMap>> unicodeMaps;

        std::int64_t operatorCount() const
        {
            std::int64_t count = finishedOperators;
            for (const platform::PDFContentScanner* scanner : scanners)
                count += scanner->operatorCount();
            return count;
        }
    };
    static constexpr quint32 kTag = 0x50444643;

    void initialiseCommon();
    void openGroup(const std::shared_ptr<DLPDFGroupLayer>& group);
    bool checkNesting();
    // Makes sure the top group may take a new clip or mask; false when the
    // depth bound refused a new group (the page's scan then ends).
    bool prepareTopGroup(bool nesting);
    // Whether a form or pattern may be scanned inside this content; reports
    // the refusal on the page.
    bool mayScanChild(const DLPDFStream& stream);

    quint32 m_tag = kTag;
    bool m_isBuildingShadowPlaceholder = false;
    std::optional<platform::BezierPath> m_currentPath;
    DLPDFPage* m_page = nullptr;
    // What is scanned: the decoded bytes, and the object whose document parses them.
    platform::PDFObject m_underlyingOwner;
    QByteArray m_underlyingBytes;
    std::uint64_t m_streamIdentity = 0;
    platform::ValueDictionary m_resources;
    std::shared_ptr<DLPDFGraphicsState> m_originalGraphicsState;
    std::shared_ptr<DLPDFGraphicsState> m_graphicsState;
    std::vector<std::shared_ptr<const DLPDFMark>> m_marks;
    std::optional<platform::Shadow> m_shadow;
    std::shared_ptr<DLPDFGroupLayer> m_rootGroupLayer;
    std::shared_ptr<DLPDFLayer> m_lastLayer;
    platform::PDFContentScanner* m_scanner = nullptr;
    std::optional<platform::ValueArray> m_additionalOperands;
    std::vector<std::shared_ptr<DLPDFGroupLayer>> m_nestedGroups;
    // The index of this content's own root group on the stack.
    size_t m_rootIndex = 0;
    std::vector<Operation> m_pendingOperations;
    platform::Rect m_rect;
    std::shared_ptr<Session> m_session;
    int m_nestingLevel = 0;
    // The text run and the paragraph style of its current line.
    std::optional<platform::AttributedString> m_text;
    std::optional<platform::ParagraphStyle> m_paragraphStyle;
};
