/*
 * Works out which names are taken in a document, in three forms: a full set, a set of compact
 * entries, and a query object that leaves library names to the library. All three follow one rule:
 * some names are reserved alone, while others are bases that also reserve themselves with each
 * generator suffix appended. The full and compact sets share one walk over the library, desks,
 * canvases and graphics. The query object repeats that walk in its own code, so a change to what
 * is reserved, or how, has to be made in both.
 */
#include "model/document/DLIdentifiers.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLVariable.h"

namespace {
// The 53 keywords and literals of Java.
const char* const dlJavaKeywordList =
    "abstract continue for new switch assert default goto package synchronized boolean do if private "
    "this break double implements protected throw byte else import public throws case enum instanceof "
    "return transient catch extends int short try char final interface static void class finally long "
    "strictfp volatile const float native super while false true null";

// The keys of the objects given (none for a null one).
QSet<platform::ObjectKey> objectKeys(const std::vector<platform::ObjectPtr>& objects)
{
    // A set, because the walk looks up the key of each object it meets.
    QSet<platform::ObjectKey> keys;
    for (const auto& object : objects)
        if (object)
            keys.insert(object->objectKey());
    return keys;
}

} // namespace

const QSet<QString>& DLIdentifiers::javaKeywords()
{
    static const QSet<QString> keywords = [] {
        QSet<QString> set;
        for (const QString& word : QString::fromLatin1(dlJavaKeywordList).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            set.insert(word);
        return set;
    }();
    return keywords;
}

const QSet<QString>& DLIdentifiers::allKeywords()
{
    static const QSet<QString> keywords = [] {
        // Each array element is one list, made of adjacent literals that the compiler joins. A
        // literal followed by another in the same list must end in a space, or the words on either
        // side of the break would merge into one. The lists overlap, as with "class" and "break",
        // and the set keeps each word once.
        const char* const lists[] = {
            "function var _",
            // Swift
            "associatedtype class deinit enum extension func import init inout internal let operator private "
            "protocol public static struct subscript typealias var break case continue default defer do else "
            "fallthrough for guard if in repeat return switch where while as catch dynamicType false is nil "
            "rethrows super self Self throw throws true try __COLUMN__ __FILE__ __FUNCTION__ __LINE__ "
            "associativity convenience dynamic didSet final get infix indirect lazy left mutating none "
            "nonmutating optional override postfix precedence prefix Protocol required right set Type unowned "
            "weak willSet",
            // Objective-C
            "load nullable nonnull YES NO BOOL nil id in out inout bycopy byref oneway self super @class "
            "@implementation @interface @protocol",
            // C
            "auto break case char const continue default do double else enum extern float for goto if inline "
            "int long register restrict return short signed sizeof static struct switch typedef union unsigned "
            "void volatile while _Bool _Complex _Imaginary",
            // C#
            "abstract event new struct as explicit null switch base extern object this bool false operator "
            "throw break finally out true byte fixed override try case float params typeof catch for private "
            "uint char foreach protected ulong checked goto public unchecked class if readonly unsafe const "
            "implicit ref ushort continue in return using decimal int sbyte virtual default interface sealed "
            "volatile delegate internal short void do is sizeof while double lock stackalloc else long static "
            "enum namespace string nfloat",
            dlJavaKeywordList,
        };
        QSet<QString> set;
        for (const char* list : lists)
            for (const QString& word : QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                set.insert(word);
        return set;
    }();
    return keywords;
}

QStringList DLIdentifiers::allKeywordIdentifiers()
{
    // These names are reserved alone: "canvas" is taken, but this list does not take "canvasRect".
    return {QStringLiteral("colorSpace"),     QStringLiteral("isRetina"),
            QStringLiteral("context"),        QStringLiteral("affineTransform"),
            QStringLiteral("userSpaceOffset"), QStringLiteral("canvas"),
            QStringLiteral("devicePixelRatio"), QStringLiteral("backingStorePixelRatio"),
            QStringLiteral("pixelRatio"),     QStringLiteral("textContent"),
            QStringLiteral("imageSize"),      QStringLiteral("fastFloor"),
            QStringLiteral("resizing"),       QStringLiteral("resizedFrame"),
            QStringLiteral("targetFrame"),    QStringLiteral("resizedShadowScale"),
            // The stand-ins for missing items are declared under fixed names,
            // so an item of the document must never take one of them.
            QStringLiteral("missingColor"),   QStringLiteral("missingGradient"),
            QStringLiteral("missingShadow"),  QStringLiteral("missingImage")};
}

const QStringList& DLIdentifiers::allIdentifierSuffixes()
{
    // The union over the generators, each suffix once, in the order the
    // declaring visitors are listed.
    static const QStringList suffixes = {
        QStringLiteral("RGBA"),        QStringLiteral("HSBA"),          QStringLiteral("Colors"),
        QStringLiteral("Locations"),   QStringLiteral("Offset"),        QStringLiteral("BlurRadius"),
        QStringLiteral("WithOffset"),  QStringLiteral("Rect"),          QStringLiteral("OpaqueTextShadow"),
        QStringLiteral("OpaqueShadow"), QStringLiteral("Font"),         QStringLiteral("Inset"),
        QStringLiteral("RotatedPath"), QStringLiteral("Transformation"), QStringLiteral("Transform"),
        QStringLiteral("ResizeRatio"), QStringLiteral("Bounds"),        QStringLiteral("Style"),
        QStringLiteral("FontAttributes"), QStringLiteral("Path"),       QStringLiteral("Pattern"),
        QStringLiteral("InnerRect"),   QStringLiteral("CanvasLayer"),   QStringLiteral("RectInset"),
        QStringLiteral("TotalHeight"), QStringLiteral("Targets"),
        // Words the Apple targets' visitors append besides their sets.
        QStringLiteral("TextHeight"),  QStringLiteral("TextRect"),      QStringLiteral("TextContent"),
        QStringLiteral("CornerRadius"), QStringLiteral("ShadowFontAttributes"),
        QStringLiteral("InnerShadowFontAttributes"), QStringLiteral("RedComponent"),
        QStringLiteral("GreenComponent"), QStringLiteral("BlueComponent"), QStringLiteral("HueComponent"),
        QStringLiteral("SaturationComponent"), QStringLiteral("BrightnessComponent"),
    };
    return suffixes;
}

QStringList DLIdentifiers::allIdentifiersReservedByIdentifier(const QString& identifier)
{
    // For "Logo" the result is "Logo", "LogoRGBA", "LogoHSBA" and so on, one entry more than there
    // are suffixes. An empty identifier yields an empty string and the bare suffixes.
    QStringList identifiers;
    identifiers.reserve(allIdentifierSuffixes().size() + 1);
    identifiers.append(identifier);
    for (const QString& suffix : allIdentifierSuffixes())
        identifiers.append(identifier + suffix);
    return identifiers;
}

QSet<QString> DLIdentifiers::allReservedIdentifiersForCanvas(const DLCanvas* canvas, const DLDocument& document,
                                                             const std::vector<platform::ObjectPtr>& exceptForObjects)
{
    return allReservedIdentifiersForCanvas(canvas, document, objectKeys(exceptForObjects));
}

namespace {

// Walks what allReservedIdentifiersForCanvas reserves: identifiers reserved
// alone, and bases reserved together with every suffix.
template <class Alone, class WithSuffixes>
void gatherReservedIdentifiers(const DLCanvas* canvas, const DLDocument& document,
                               const QSet<platform::ObjectKey>& excepted, bool withKeywords, Alone alone,
                               WithSuffixes withSuffixes)
{
    // Objects are matched by key, and each is excepted only for itself: leaving out a canvas frees
    // the canvas's own name but not the names of its graphics.
    auto isExcepted = [&](const platform::Object& object) { return excepted.contains(object.objectKey()); };

    if (const auto& library = document.library()) {
        // The user's items and the system colours.
        std::vector<std::shared_ptr<DLLibraryItem>> items = library->allItems();
        // The system colours are appended to a local vector, so the library's own list of items
        // stays as it was.
        items.insert(items.end(), library->systemColors().begin(), library->systemColors().end());
        for (const auto& item : items) {
            if (isExcepted(*item))
                continue;
            // A variable takes only its exact names: "speed" blocks "speed" but leaves "speedRect"
            // free. Any other item is a base, so a colour "Sky" also blocks "SkyRGBA".
            if (auto variable = std::dynamic_pointer_cast<DLVariable>(item)) {
                alone(variable->identifier());
                for (const QString& id : variable->additionalIdentifiers())
                    alone(id);
            } else {
                withSuffixes(item->identifier());
            }
        }
    }
    for (const auto& desk : document.desks())
        if (!isExcepted(*desk))
            withSuffixes(desk->identifier());
    const auto canvases = document.allCanvases();
    for (const auto& c : canvases) {
        if (isExcepted(*c))
            continue;
        withSuffixes(c->identifier());
        // The lower-case spelling is a base of its own: a canvas "Icon" blocks "Icon", "IconRect",
        // "icon" and "iconRect".
        withSuffixes(c->identifier().toLower());
    }
    auto reserveGraphics = [&](const DLCanvas& c) {
        for (const auto& graphic : c.allGraphics())
            if (!isExcepted(*graphic))
                withSuffixes(graphic->identifier());
    };
    // With a canvas given, only its graphics count, so graphics on different canvases may share a
    // name. Without one, the graphics of every canvas are taken together.
    if (canvas) {
        reserveGraphics(*canvas);
    } else {
        for (const auto& c : canvases)
            reserveGraphics(*c);
    }
    // The compact form stops here, since its lookup tests the keywords separately; the full set
    // needs them included.
    if (!withKeywords)
        return;
    for (const QString& id : DLIdentifiers::allKeywordIdentifiers())
        alone(id);
    for (const QString& keyword : DLIdentifiers::allKeywords())
        alone(keyword);
}

const QSet<QString>& keywordIdentifierSet()
{
    // The list is built anew on each call, so it is turned into a set once for the repeated
    // lookups.
    static const QSet<QString> set = [] {
        const QStringList list = DLIdentifiers::allKeywordIdentifiers();
        return QSet<QString>(list.begin(), list.end());
    }();
    return set;
}

// The compact entries: "=" and an identifier reserved alone, "+" and a base
// reserved with every suffix (no identifier is taken for another).
QString reservedAloneEntry(const QString& identifier)
{
    // The leading sign keeps the two kinds apart in one set: a variable "speed" is stored as
    // "=speed", so testing "speedRect", which looks for "+speed", does not find it.
    return QLatin1Char('=') + identifier;
}

QString reservedBaseEntry(const QString& base)
{
    return QLatin1Char('+') + base;
}

} // namespace

QSet<QString> DLIdentifiers::allReservedIdentifiersForCanvas(const DLCanvas* canvas, const DLDocument& document,
                                                             const QSet<platform::ObjectKey>& excepted)
{
    QSet<QString> reserved;
    // Bases are spelt out in full here, so a plain contains() on the result is enough, with no
    // suffix handling by the caller.
    gatherReservedIdentifiers(
        canvas, document, excepted, true, [&](const QString& identifier) { reserved.insert(identifier); },
        [&](const QString& identifier) {
            for (const QString& id : allIdentifiersReservedByIdentifier(identifier))
                reserved.insert(id);
        });
    return reserved;
}

QSet<QString> DLIdentifiers::reservedIdentifierEntriesForCanvas(const DLCanvas* canvas, const DLDocument& document,
                                                                const std::vector<platform::ObjectPtr>& exceptForObjects)
{
    const QSet<platform::ObjectKey> excepted = objectKeys(exceptForObjects);
    QSet<QString> entries;
    // The keywords, the same for every document, are asked of their own sets.
    gatherReservedIdentifiers(
        canvas, document, excepted, false,
        [&](const QString& identifier) { entries.insert(reservedAloneEntry(identifier)); },
        [&](const QString& identifier) { entries.insert(reservedBaseEntry(identifier)); });
    return entries;
}

bool DLIdentifiers::reservedEntriesContain(const QSet<QString>& entries, const QString& identifier)
{
    // Whole names come first: a name is taken if it is a keyword, is reserved alone, or is itself
    // a base.
    if (allKeywords().contains(identifier) || keywordIdentifierSet().contains(identifier)
        || entries.contains(reservedAloneEntry(identifier)) || entries.contains(reservedBaseEntry(identifier)))
        return true;
    // Every suffix is tried, because one can end in another. "TitleTextRect" ends in both "Rect"
    // and "TextRect", so it is taken if either "TitleText" or "Title" is a base; stopping at the
    // first matching suffix would miss the second.
    for (const QString& suffix : allIdentifierSuffixes()) {
        // Equal lengths are allowed: the name "Rect" leaves an empty base, which matches only if
        // some object has an empty identifier, just as in the full set.
        if (identifier.size() >= suffix.size() && identifier.endsWith(suffix)
            && entries.contains(reservedBaseEntry(identifier.first(identifier.size() - suffix.size()))))
            return true;
    }
    return false;
}

bool DLIdentifiers::hasReservedPrefix(const QString& identifier, const DLCanvas* canvas)
{
    // Inside a canvas's namespace no prefix is refused; the test applies only when there is no
    // canvas.
    if (canvas)
        return false;
    return identifier.startsWith(QLatin1String("alloc")) || identifier.startsWith(QLatin1String("copy"))
        || identifier.startsWith(QLatin1String("mutableCopy")) || identifier.startsWith(QLatin1String("new"));
}

// Desk, canvas and graphic names are copied now, while the library is held by shared pointer and
// asked at each call. A rename after this point would therefore leave the copied names stale.
// Neither the document nor the canvas is kept.
DLReservedIdentifierQuery::DLReservedIdentifierQuery(const DLCanvas* canvas, const DLDocument& document)
    : m_library(document.library())
{
    for (const auto& desk : document.desks())
        m_bases.insert(desk->identifier());
    const auto canvases = document.allCanvases();
    for (const auto& c : canvases) {
        m_bases.insert(c->identifier());
        // Must match the lower-case base that the full walk reserves, or the two would disagree
        // about names such as "iconRect".
        m_bases.insert(c->identifier().toLower());
    }
    auto addGraphics = [&](const DLCanvas& c) {
        for (const auto& graphic : c.allGraphics())
            m_bases.insert(graphic->identifier());
    };
    // The same choice of namespace as in the full walk: one canvas's graphics, or those of all
    // canvases.
    if (canvas) {
        addGraphics(*canvas);
    } else {
        for (const auto& c : canvases)
            addGraphics(*c);
    }
}

bool DLReservedIdentifierQuery::reservesWithSuffixes(const QString& base) const
{
    // The library may be null, in which case only the copied names count.
    return m_bases.contains(base) || (m_library && m_library->hasOtherItemWithIdentifier(base));
}

bool DLReservedIdentifierQuery::contains(const QString& identifier) const
{
    static const QSet<QString> keywordIdentifiers = [] {
        const QStringList list = DLIdentifiers::allKeywordIdentifiers();
        return QSet<QString>(list.begin(), list.end());
    }();
    // The keyword tests need neither the library nor the copied names, so they settle such a name
    // first.
    if (DLIdentifiers::allKeywords().contains(identifier) || keywordIdentifiers.contains(identifier))
        return true;
    // A variable reserves its identifier alone, a function its arguments'.
    if (m_library &&
        (m_library->hasVariableWithIdentifier(identifier) || m_library->hasFunctionArgumentNamed(identifier)))
        return true;
    // The name itself as a base, with no suffix removed; the loop below covers only names that end
    // in one.
    if (reservesWithSuffixes(identifier))
        return true;
    // Undoes the suffixing instead of listing every combination. With a canvas "Icon", "iconRGBA"
    // is not a base, but removing "RGBA" leaves "icon", which was added in lower case, so the name
    // is taken. The loop goes on after a suffix whose base is free, since a longer or shorter
    // suffix may still leave a reserved one.
    for (const QString& suffix : DLIdentifiers::allIdentifierSuffixes())
        if (identifier.endsWith(suffix) && reservesWithSuffixes(identifier.chopped(suffix.size())))
            return true;
    return false;
}
