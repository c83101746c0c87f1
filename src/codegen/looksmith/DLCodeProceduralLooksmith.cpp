/*
 * Builds the text of a generated class, a header and an implementation file, from the canvases and
 * library items of a document's desks. generate() drives it: one generator per drawing canvas
 * writes that canvas's method and is kept with it, then the implementation is assembled from the
 * kept texts and the library items, and the header comes last. The last generator kept also writes
 * the shared colours, gradients, shadows and variables, so it must still be alive when the
 * sections are asked for. Along the way the need flags, the identifier set and the generators'
 * warnings are collected in the object. Subclasses replace single hooks, and a hook that returns
 * empty text leaves its section out, title included.
 */
#include "codegen/looksmith/DLCodeProceduralLooksmith.h"

#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "foundation/ProductWebAddress.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "platform/Services.h"

#include <algorithm>

DL_DEFINE_CLASS(DLCodeProceduralLooksmith)

namespace {

// One step of the level given to appendLine; it comes on top of m_indentString, the running
// indentation that indent() and dedent() change.
const QString kLooksmithIndentLevel = QStringLiteral("    ");

bool hasBit(quint64 value, quint64 bit) { return (value & bit) != 0; }

// A vector of derived pointers does not convert to a vector of base pointers, so the list is
// copied element by element; the items themselves are shared, not copied.
template <class Item>
std::vector<std::shared_ptr<DLLibraryItem>> asItems(const std::vector<std::shared_ptr<Item>>& list)
{
    return {list.begin(), list.end()};
}

// The way back from asItems after filtering. Null entries and items of another kind fail the cast
// and drop out silently; the order of the rest is kept.
template <class Item>
std::vector<std::shared_ptr<Item>> asKind(const std::vector<std::shared_ptr<DLLibraryItem>>& list)
{
    std::vector<std::shared_ptr<Item>> out;
    for (const auto& item : list)
        if (auto typed = std::dynamic_pointer_cast<Item>(item))
            out.push_back(typed);
    return out;
}

// The identifier a drawing-method parameter goes by.
QString parameterIdentifier(const platform::ObjectPtr& parameter)
{
    // A parameter can be a graphic or a library item. Anything else, null included, fails both
    // casts and gives an empty name, which callers have to reckon with.
    if (const auto graphic = std::dynamic_pointer_cast<DLGraphic>(parameter))
        return graphic->identifier();
    if (const auto item = std::dynamic_pointer_cast<DLLibraryItem>(parameter))
        return item->identifier();
    return QString();
}

QString comment(const QString& text) { return DLCodeProcedural::singleLineCommentText(text); }

} // namespace

// Starts the object over for a new class: besides taking the inputs it drops the generators, their
// index and the collected identifiers. The resources, the warnings and the sorted identifier list
// are not touched here; generate() replaces them.
void DLCodeProceduralLooksmith::initWithIdentifier(const QString& identifier, const QString& projectName,
                                                   const QString& authorName, const QString& companyName,
                                                   const std::vector<std::shared_ptr<DLDesk>>& desks,
                                                   const std::shared_ptr<DLLibrary>& library, quint64 operatingSystem)
{
    m_operatingSystem = operatingSystem;
    m_identifier = identifier;
    m_projectName = projectName;
    m_authorName = authorName;
    m_companyName = companyName;
    m_desks = desks;
    m_library = library;
    m_indentString.clear();
    m_shouldSupportFlickstage = true;
    m_identifierSet.clear();
    m_mergedIdentifierCounts.clear();
    m_generators.clear();
    m_generatorIndex.clear();
}

// The sorted copy that generate() makes at its end. Identifiers added afterwards are in
// m_identifierSet only and do not show here until the next generate().
QStringList DLCodeProceduralLooksmith::allIdentifiers() const { return m_allIdentifiers; }

void DLCodeProceduralLooksmith::addIdentifiers(const QStringList& identifiers)
{
    for (const QString& identifier : identifiers)
        m_identifierSet.insert(identifier);
}

void DLCodeProceduralLooksmith::addIdentifiersOf(const DLCodeProcedural& code)
{
    // Asked again for each method written from the generator: only a
    // generator that took identifiers since is merged again.
    const std::pair<qsizetype, qsizetype> counts{code.registeredIdentifiers().size(),
                                                 code.registeredHelperIdentifiers().size()};
    // Two sizes stand in for the contents, which holds as long as a generator's sets only grow
    // between calls. With {0, 0} recorded and three identifiers registered since, the pair {3, 0}
    // differs and is merged; a second call finds {3, 0} again and returns. Code that empties a
    // generator's sets should go through takeIdentifiersOf, which resets the recorded pair.
    auto merged = m_mergedIdentifierCounts.find(&code);
    if (merged != m_mergedIdentifierCounts.end() && *merged == counts)
        return;
    m_identifierSet.unite(code.registeredIdentifiers());
    m_identifierSet.unite(code.registeredHelperIdentifiers());
    m_mergedIdentifierCounts.insert(&code, counts);
}

void DLCodeProceduralLooksmith::takeIdentifiersOf(DLCodeProcedural& code)
{
    m_identifierSet.unite(code.registeredIdentifiers());
    m_identifierSet.unite(code.registeredHelperIdentifiers());
    code.clearRegisteredIdentifiers();
    // The old pair must not survive the clearing: if {3, 0} stayed on record and the generator
    // then registered three other identifiers, addIdentifiersOf would see equal counts and miss
    // them.
    m_mergedIdentifierCounts.insert(&code, {0, 0});
}

// Looks the canvas up by key and goes through its position in m_generators. Null means that no
// generator was kept for it, so callers check before use. The generator belongs to the list, and
// the bare pointer should not be held across generateDrawingMethods() or setGenerators(), which
// replace that list.
DLCodeProcedural* DLCodeProceduralLooksmith::codeOfCanvas(const DLCanvas& canvas) const
{
    const auto it = m_generatorIndex.constFind(canvas.key());
    return it == m_generatorIndex.constEnd() ? nullptr : m_generators[*it].second.get();
}

// The last generator kept writes what belongs to no single canvas. It is also the one whose
// drawing state generateDrawingMethods() has not released. Null when there is no generator.
DLCodeProcedural* DLCodeProceduralLooksmith::initializingCode() const
{
    return m_generators.empty() ? nullptr : m_generators.back().second.get();
}

// ---------------------------------------------------------------- selection

DLCodeProceduralLooksmith::CanvasList DLCodeProceduralLooksmith::allCanvases() const
{
    // Null desks and null canvases are dropped here, so the callers can dereference what they get.
    // The order, desk by desk and canvas by canvas, becomes the order of the methods in the
    // generated files.
    CanvasList out;
    for (const auto& desk : m_desks)
        if (desk)
            for (const auto& canvas : desk->canvases())
                if (canvas)
                    out.push_back(canvas);
    return out;
}

// Works in two passes: first the keys of the wanted canvases and of the symbol providers they use,
// then a walk over the document's list. So a provider shared by several canvases appears once, and
// in document order. With canvases A, B and C, where only C is marked and C uses A, the result is
// A, C.
DLCodeProceduralLooksmith::CanvasList DLCodeProceduralLooksmith::canvasesUsedAsDrawingMethods() const
{
    const CanvasList canvases = allCanvases();
    QSet<platform::ObjectKey> chosen;
    for (const auto& canvas : canvases) {
        // Either bit is enough, because an image getter calls the drawing method of its canvas. A
        // usage of 2 therefore still brings in the method, although
        // publicDrawingMethodDeclarations() then leaves it out of the header.
        if (!hasBit(canvas->usage(), 1) && !hasBit(canvas->usage(), 2))
            continue;
        chosen.insert(canvas->key());
        for (const auto& provider : canvas->usedSymbolProviders())
            if (provider)
                chosen.insert(provider->key());
    }
    CanvasList out;
    for (const auto& canvas : canvases)
        if (chosen.contains(canvas->key()))
            out.push_back(canvas);
    return out;
}

DLCodeProceduralLooksmith::CanvasList DLCodeProceduralLooksmith::canvasesUsedAsImageGeneratingMethods() const
{
    CanvasList out;
    for (const auto& canvas : allCanvases())
        if (hasBit(canvas->usage(), 2))
            out.push_back(canvas);
    return out;
}

// One static variable can hold one image, so a canvas whose method takes parameters cannot be
// cached. The parameters are known only to the generator: asked before the generators exist, this
// returns an empty list.
DLCodeProceduralLooksmith::CanvasList DLCodeProceduralLooksmith::cachableCanvasesUsedAsImageGeneratingMethods() const
{
    CanvasList out;
    for (const auto& canvas : canvasesUsedAsImageGeneratingMethods())
        if (const DLCodeProcedural* code = codeOfCanvas(*canvas); code && code->parameters().empty())
            out.push_back(canvas);
    return out;
}

std::vector<std::shared_ptr<DLDesk>> DLCodeProceduralLooksmith::controlDesks() const
{
    std::vector<std::shared_ptr<DLDesk>> out;
    for (const auto& desk : m_desks)
        if (desk && desk->control() != 0)
            out.push_back(desk);
    return out;
}

// Keeps the items marked for the style class, in their order, and drops null ones. The getters
// below build on this, so header, cache and implementation agree on which items exist.
std::vector<std::shared_ptr<DLLibraryItem>> DLCodeProceduralLooksmith::globalLibraryItems(
    const std::vector<std::shared_ptr<DLLibraryItem>>& items) const
{
    std::vector<std::shared_ptr<DLLibraryItem>> out;
    for (const auto& item : items)
        if (item && item->usage() == DLLibraryItem::UsageStyleClass)
            out.push_back(item);
    return out;
}

// Without a library the result is an empty list; decltype(globalColors())() is just a
// default-constructed vector of the return type. The getters for gradients, shadows and images
// work the same way.
std::vector<std::shared_ptr<DLColor>> DLCodeProceduralLooksmith::globalColors() const
{
    return m_library ? asKind<DLColor>(globalLibraryItems(asItems(m_library->colors()))) : decltype(globalColors())();
}

std::vector<std::shared_ptr<DLGradient>> DLCodeProceduralLooksmith::globalGradients() const
{
    return m_library ? asKind<DLGradient>(globalLibraryItems(asItems(m_library->gradients())))
                     : decltype(globalGradients())();
}

std::vector<std::shared_ptr<DLShadow>> DLCodeProceduralLooksmith::globalShadows() const
{
    return m_library ? asKind<DLShadow>(globalLibraryItems(asItems(m_library->shadows())))
                     : decltype(globalShadows())();
}

std::vector<std::shared_ptr<DLImage>> DLCodeProceduralLooksmith::globalImages() const
{
    return m_library ? asKind<DLImage>(globalLibraryItems(asItems(m_library->images()))) : decltype(globalImages())();
}

// Variables of the function kind get neither a declaration nor a getter, since both the header and
// the implementation take their list from here.
std::vector<std::shared_ptr<DLVariable>> DLCodeProceduralLooksmith::globalVariables() const
{
    std::vector<std::shared_ptr<DLVariable>> out;
    if (!m_library)
        return out;
    for (const auto& variable : asKind<DLVariable>(globalLibraryItems(asItems(m_library->variables()))))
        if (variable->kind() != DLVariable::KindFunction)
            out.push_back(variable);
    return out;
}

// Collects the drawing canvases anew on each call, which walks the symbols of the whole document.
// That is fine for a single question; generateDrawingMethods() gathers the providers once instead
// of calling this in its loop.
bool DLCodeProceduralLooksmith::isCanvasReferencedAsSymbol(DLCanvas& canvas) const
{
    if (!canvas.isAvailableAsSymbol())
        return false;
    for (const auto& drawing : canvasesUsedAsDrawingMethods())
        if (drawing->usedSymbolProviders().contains(&canvas))
            return true;
    return false;
}

// A canvas with a symbol frame is ruled out first, whatever its scaling or its use as a symbol.
// generateDrawingMethods() spells out the same rule with its own provider set, so a change here
// has to be made there too.
bool DLCodeProceduralLooksmith::shouldGenerateResizingMethodForCanvas(DLCanvas& canvas) const
{
    if (canvas.hasSymbolFrame())
        return false;
    return isCanvasReferencedAsSymbol(canvas) || canvas.scaling() == 1;
}

// Declarations and calls both take the name from here, so they match: a canvas "icon" gives
// "drawIcon".
QString DLCodeProceduralLooksmith::drawingMethodNameOfCanvas(const DLCanvas& canvas)
{
    return QStringLiteral("draw") + foundation::stringWithCapitalizedFirstChar(canvas.identifier());
}

// Names the public image method and, with an underscore in front, its cache variable: "icon" gives
// "imageOfIcon" and "_imageOfIcon".
QString DLCodeProceduralLooksmith::imageMethodNameOfCanvas(const DLCanvas& canvas)
{
    return QStringLiteral("imageOf") + foundation::stringWithCapitalizedFirstChar(canvas.identifier());
}

QString DLCodeProceduralLooksmith::identifierOfParameter(const platform::ObjectPtr& parameter)
{
    return parameterIdentifier(parameter);
}

// Takes a ready list in place of generateDrawingMethods(). The index stores positions in the list,
// so it is rebuilt with it, and the merged counts go because they are keyed by the addresses of
// the old generators. An entry without a canvas is kept but cannot be found by canvas; if it is
// last, initializingCode() still returns it.
void DLCodeProceduralLooksmith::setGenerators(Generators generators)
{
    m_generators = std::move(generators);
    m_generatorIndex.clear();
    m_mergedIdentifierCounts.clear();
    for (size_t i = 0; i < m_generators.size(); ++i)
        if (m_generators[i].first)
            m_generatorIndex.insert(m_generators[i].first->key(), i);
}

QString DLCodeProceduralLooksmith::imageTargetsNameOfCanvas(const DLCanvas& canvas)
{
    return canvas.identifier() + QStringLiteral("Targets");
}

QString DLCodeProceduralLooksmith::imageCustomizationSelectorOfCanvas(const DLCanvas& canvas)
{
    // A value without a case gives text that is not valid Objective-C, so it shows up when the
    // generated class is compiled instead of silently calling the wrong setter.
    switch (canvas.imageCustomizationSelector()) {
    case 0: return QStringLiteral("setImage:");
    case 1: return QStringLiteral("setSelectedImage:");
    default: return QStringLiteral("!BadSetterCodeGenError!");
    }
}

// ---------------------------------------------------------------- generation

void DLCodeProceduralLooksmith::generateDrawingMethods()
{
    m_generators.clear();
    m_generatorIndex.clear();
    // A new generator may take the address of one just dropped.
    m_mergedIdentifierCounts.clear();
    const auto keep = [this](const std::shared_ptr<DLCanvas>& canvas, const DLCodeProceduralPtr& code) {
        // The index entry comes before the append: the size of the list at this moment is the
        // position the new generator is about to take. Swapped, each entry would point one past
        // its generator.
        m_generatorIndex.insert(canvas->key(), m_generators.size());
        m_generators.emplace_back(canvas, code);
    };
    // The providers drawn by drawing canvases, collected once: asking each
    // canvas in turn would walk every canvas's symbols again.
    const CanvasList drawing = canvasesUsedAsDrawingMethods();
    QSet<platform::ObjectKey> providers;
    for (const auto& canvas : drawing)
        for (const auto& provider : canvas->usedSymbolProviders())
            if (provider)
                providers.insert(provider->key());
    for (const auto& canvas : drawing) {
        // A canvas without a generator is skipped here, not treated as an error. Later code finds
        // null from codeOfCanvas() and leaves that canvas out as well.
        const DLCodeProceduralPtr code = codeForCanvas(canvas);
        if (!code)
            continue;
        // The settings and the indentation have to be in place before generate(), because that
        // call writes the method's text, which is later copied into the class as it stands.
        code->setIsPartOfLooksmith(true);
        const bool referenced = canvas->isAvailableAsSymbol() && providers.contains(canvas->key());
        // The rule of shouldGenerateResizingMethodForCanvas(), answered from the set collected
        // above. A canvas without a symbol frame and with scaling 1 gets the method even if
        // nothing refers to it; one with a symbol frame does not, however often it is used.
        code->setShouldGenerateResizingMethod(!canvas->hasSymbolFrame() && (referenced || canvas->scaling() == 1));
        code->setShouldSupportFlickstage(m_shouldSupportFlickstage);
        for (int i = 0; i < defaultMethodIndent(); ++i)
            code->indent();
        code->generate();
        // A generator is kept until the files are assembled, but most of
        // what it holds served its drawing only: with a new one written,
        // the one before is no longer the last (the shared items' writer)
        // and gives back its graphics and frame tables, and each gives its
        // identifiers to the class at once. The memory goes while it is
        // still warm instead of all at once with the class, and the
        // generators kept stay small. A control desk's too: the controls
        // code takes each title from its canvas and writes only the title's
        // colours, fonts and shadows through the generator, which reads none
        // of this state.
        if (!m_generators.empty() && m_generators.back().second)
            m_generators.back().second->releaseDrawingState();
        keep(canvas, code);
        takeIdentifiersOf(*code);
        // The flags are only ever raised in this loop: one canvas that needs a piece of support
        // code is enough for the whole class to carry it.
        if (code->needsShadowCategory())
            m_needsShadowCategory = true;
        if (code->needsColorCategory())
            m_needsColorCategory = true;
        if (code->needsColorBlendCategory())
            m_needsColorBlendCategory = true;
        if (code->needsResizingInfrastructure())
            m_needsResizingInfrastructure = true;
    }
    if (!m_generators.empty())
        return;
    // No drawing method: a generator of the first canvas only writes the
    // shared items. A first desk without canvases (a stepper's control desk)
    // must not leave the items without a writer.
    const CanvasList canvases = allCanvases();
    // With no canvas at all the generator list stays empty and initializingCode() returns null,
    // which the code that asks for it checks.
    if (canvases.empty())
        return;
    // generate() is not called on this one: it is kept so that initializingCode() has something to
    // return, and it draws nothing.
    if (const DLCodeProceduralPtr code = codeForCanvas(canvases.front())) {
        code->setIsPartOfLooksmith(true);
        keep(canvases.front(), code);
    }
}

// The order matters throughout. The generators must exist before the sources are assembled from
// them, and assembling the sources still adds identifiers, so the identifier list is made last.
void DLCodeProceduralLooksmith::generate()
{
    generateDrawingMethods();
    addIdentifier(m_identifier);
    // The image getters' calls use a variable of this name, see imageDrawingArgumentsOfCanvas(),
    // so it is registered like the other names in the class.
    addIdentifier(QStringLiteral("imageSize"));
    m_mainResource = implementationFileName();

    platform::ValueDictionary images;
    for (const auto& [canvas, code] : m_generators) {
        addIdentifiersOf(*code);
        // Only binary contents are taken over as resources of their own. A generator's text, its
        // drawing method, goes into the class body instead.
        for (const auto& [name, contents] : code->resources().entries())
            if (contents.type() == platform::Value::Type::Data)
                images.insert(name, contents);
    }
    const bool web = (m_operatingSystem & (8 | 16 | 32)) != 0;
    // Each bitmap of a library image becomes its own resource, under a name built from the image,
    // the bitmap's scale and the flag above.
    for (const auto& image : globalImages())
        for (const auto& bitmap : image->imageResources())
            if (bitmap)
                images.insert(urlForImage(*image, bitmap->scale(), web), platform::Value(bitmap->data()));

    // The source files go in first and the images are added to the same dictionary, so the result
    // holds everything to be written, keyed by file name.
    platform::ValueDictionary resources = sourceCodeResources();
    for (const auto& [name, contents] : images.entries())
        resources.insert(name, contents);
    m_resources = resources;

    // Read after the sources are assembled, so that whatever the last generator reports while
    // writing the shared items is included. The clearing keeps a second generate() from repeating
    // the warnings of the first.
    m_warnings.clear();
    for (const auto& [canvas, code] : m_generators)
        m_warnings.insert(m_warnings.end(), code->warnings().begin(), code->warnings().end());
    // A QSet has no fixed order and can iterate differently from run to run; sorting gives the
    // same list for the same document.
    QStringList identifiers(m_identifierSet.begin(), m_identifierSet.end());
    identifiers.sort();
    m_allIdentifiers = identifiers;
}

platform::ValueDictionary DLCodeProceduralLooksmith::sourceCodeResources()
{
    // The implementation first: the needs it raises decide the header.
    const QString implementation = implementationCode();
    const QString header = headerCode();
    platform::ValueDictionary resources;
    resources.insert(headerFileName(), header);
    resources.insert(implementationFileName(), implementation);
    return resources;
}

// ---------------------------------------------------------------- text

void DLCodeProceduralLooksmith::appendLine(QString& out, const QString& text) const
{
    // Empty text writes nothing at all, neither indentation nor line break. Callers rely on this
    // to pass on hooks that may have nothing to say, and add wanted empty lines directly to the
    // string. In text of several lines only the first gets the indentation.
    if (text.isEmpty())
        return;
    out += m_indentString + text + QLatin1Char('\n');
}

// The level counts from the running indentation: level 2 puts eight spaces after m_indentString.
// Empty text is skipped here too, so an empty entry in a line table does not make an empty line.
void DLCodeProceduralLooksmith::appendLine(QString& out, int level, const QString& text)
{
    if (text.isEmpty())
        return;
    out += m_indentString + kLooksmithIndentLevel.repeated(level) + text + QLatin1Char('\n');
}

void DLCodeProceduralLooksmith::appendLines(QString& out, std::initializer_list<IndentedLine> lines)
{
    // The table's texts are read as Latin-1, so characters outside it must not be put there; a
    // UTF-8 literal would come out as several wrong characters.
    for (const IndentedLine& line : lines)
        appendLine(out, line.level, QString::fromLatin1(line.text));
}

// Text ending in one line break gets a second, which makes the empty line between sections; text
// that already ends in an empty line is left alone, so the gaps do not add up.
void DLCodeProceduralLooksmith::endSection(QString& out)
{
    if (!out.endsWith(QStringLiteral("\n\n")))
        out += QLatin1Char('\n');
}

// Local time from the platform's clock, written in the short format of m_locale, so the same day
// can read differently under another locale.
QString DLCodeProceduralLooksmith::currentDate() const
{
    const QDate today = platform::currentClock().now().toLocalTime().date();
    return m_locale.toString(today, QLocale::ShortFormat);
}

QString DLCodeProceduralLooksmith::currentYear() const
{
    return platform::currentClock().now().toLocalTime().date().toString(QStringLiteral("yyyy"));
}

QString DLCodeProceduralLooksmith::licenseHeaderForFile(const QString& fileName) const
{
    // Names go into one-line comments: a line break in one must not start code.
    const QString by = m_authorName.isEmpty() ? QString() : QStringLiteral("by %1 ").arg(comment(m_authorName));
    QString out;
    appendLine(out, QStringLiteral("//"));
    appendLine(out, QStringLiteral("//  ") + comment(fileName));
    appendLine(out, QStringLiteral("//  ") + comment(m_projectName));
    appendLine(out, QStringLiteral("//"));
    // The author part brings its own trailing space, so the line reads "Created by ... on" with an
    // author and "Created on" without. Both values are passed in a single arg() call, which fills
    // the markers in one pass; in chained calls a name containing "%2" would be taken for a
    // marker.
    appendLine(out, QStringLiteral("//  Created %1on %2.").arg(by, currentDate()));
    appendLine(out, QStringLiteral("//  Copyright © %1 %2. All rights reserved.").arg(currentYear(), comment(m_companyName)));
    appendLine(out, QStringLiteral("//"));
    appendLine(out, QStringLiteral("//  Generated by Drawlume"));
    appendLine(out, QStringLiteral("//  ") + DLProductWebAddress());
    appendLine(out, QStringLiteral("//"));
    return out;
}

// ---------------------------------------------------------------- hooks

QString DLCodeProceduralLooksmith::headerFileName() const { return m_identifier + QStringLiteral(".h"); }

QString DLCodeProceduralLooksmith::implementationFileName() const { return m_identifier + QStringLiteral(".m"); }

// A subclass has to override this: with null for each canvas no generator is kept, and the class
// is written without drawing methods.
DLCodeProceduralPtr DLCodeProceduralLooksmith::codeForCanvas(const std::shared_ptr<DLCanvas>&) { return nullptr; }

DLCodeProceduralPtr DLCodeProceduralLooksmith::styleClassCodeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                                       quint64 target, qint64 memoryManagement,
                                                                       qint64 iosVersion, qint64 osxVersion,
                                                                       qint64 swiftVersion) const
{
    // The canvas's non-hidden graphics, filtered straight into the set,
    // which grows once.
    const DLCanvas::GraphicList all = canvas->allGraphics();
    // The number of all graphics is the upper limit of what can pass the filter, so the reserved
    // room suffices even when nothing is hidden.
    DLCode::Selection selection;
    selection.reserve(all.size());
    for (const auto& graphic : all)
        if (graphic->isTransitivelyNonHidden())
            selection.insert(graphic);
    // The cast gives null when the generator is not a procedural one, and generateDrawingMethods()
    // then skips the canvas.
    return std::dynamic_pointer_cast<DLCodeProcedural>(DLCode::codeForCanvas(
        canvas, selection, m_library, target, memoryManagement, iosVersion, osxVersion, swiftVersion, 1, m_identifier));
}

// The pointer star is part of the type text, because the same text goes into method signatures and
// into the static cache variables.
QString DLCodeProceduralLooksmith::colorType() const
{
    return m_operatingSystem == 2 ? QStringLiteral("UIColor*") : QStringLiteral("NSColor*");
}

// CGGradientRef is a pointer type already and takes no star; NSGradient is an Objective-C class
// and does.
QString DLCodeProceduralLooksmith::gradientType() const
{
    return m_operatingSystem == 2 ? QStringLiteral("CGGradientRef") : QStringLiteral("NSGradient*");
}

// NSShadow has the same name in UIKit and AppKit, so there is no choice to make by system.
QString DLCodeProceduralLooksmith::shadowType() const { return QStringLiteral("NSShadow*"); }

QString DLCodeProceduralLooksmith::imageType() const
{
    return m_operatingSystem == 2 ? QStringLiteral("UIImage*") : QStringLiteral("NSImage*");
}

// Writes one class-method line per item, such as "+ (NSColor*)brand;", and registers its name. One
// type serves the whole list, which is why variables, whose types differ, are declared by code of
// their own.
template <class Item>
QString DLCodeProceduralLooksmith::classGetterDeclarations(const std::vector<std::shared_ptr<Item>>& items,
                                                           const QString& type)
{
    QString out;
    for (const auto& item : items) {
        appendLine(out, QStringLiteral("+ (%1)%2;").arg(type, item->identifier()));
        addIdentifier(item->identifier());
    }
    return out;
}

QString DLCodeProceduralLooksmith::publicColorDeclarations()
{
    return classGetterDeclarations(globalColors(), colorType());
}

QString DLCodeProceduralLooksmith::publicGradientDeclarations()
{
    return classGetterDeclarations(globalGradients(), gradientType());
}

QString DLCodeProceduralLooksmith::publicShadowDeclarations()
{
    return classGetterDeclarations(globalShadows(), shadowType());
}

QString DLCodeProceduralLooksmith::publicImageDeclarations()
{
    return classGetterDeclarations(globalImages(), imageType());
}

// Asks for the type of each variable separately, through the shared generator; without one there
// is nobody to ask and the section stays empty. The type is trimmed so that no stray space ends up
// inside the parentheses.
QString DLCodeProceduralLooksmith::publicVariableDeclarations()
{
    DLCodeProcedural* code = initializingCode();
    QString out;
    if (!code)
        return out;
    for (const auto& variable : globalVariables()) {
        auto& visitor = visitorOf<DLCodeProcedural_Variable>(*variable, *code);
        const QString type = visitor.typeExpressionOfVariable(*variable, *code).trimmed();
        appendLine(out, QStringLiteral("+ (%1)%2;").arg(type, variable->identifier()));
        addIdentifier(variable->identifier());
    }
    return out;
}

QString DLCodeProceduralLooksmith::publicDrawingMethodDeclarations()
{
    QString out;
    for (const auto& canvas : canvasesUsedAsDrawingMethods()) {
        DLCodeProcedural* code = codeOfCanvas(*canvas);
        // The list also holds canvases that are there only for their image or as another canvas's
        // symbol. Their methods are in the implementation, but without bit 1 they are not declared
        // in the header.
        if (!code || !hasBit(canvas->usage(), 1))
            continue;
        out += code->drawingMethodHeaderWithPrefix(drawingMethodNameOfCanvas(*canvas), QStringLiteral("void"), true,
                                                   headerMethodDeclarationSuffix(), false);
    }
    return out;
}

QString DLCodeProceduralLooksmith::publicImageGeneratingMethodDeclarations()
{
    QString out;
    for (const auto& canvas : canvasesUsedAsImageGeneratingMethods()) {
        const auto desk = canvas->desk();
        // Canvases of a control desk get no public image method here, although
        // generatedImagesDeclarations() asks for their getters like the others.
        if (desk && desk->control() != 0)
            continue;
        if (DLCodeProcedural* code = codeOfCanvas(*canvas))
            out += code->drawingMethodHeaderWithPrefix(imageMethodNameOfCanvas(*canvas), imageType(), true,
                                                       headerMethodDeclarationSuffix(), true);
    }
    return out;
}

// Writes the static variables behind the getters, one block per kind, such as "static NSColor*
// _brand = nil;". The underscore is a contract with the getter texts further down, which return
// the same name. It is the first section of the class body, so the variables are declared before
// code that uses them.
QString DLCodeProceduralLooksmith::cacheDeclarations()
{
    QString out;
    const auto group = [&](const QString& type, const QStringList& names, const QString& empty) {
        if (names.isEmpty())
            return;
        for (const QString& name : names) {
            const QString variable = QLatin1Char('_') + name;
            appendLine(out, QStringLiteral("static %1 %2 = %3;").arg(type, variable, empty));
            addIdentifier(variable);
        }
        out += QLatin1Char('\n');
    };
    const auto identifiers = [](const auto& items) {
        QStringList names;
        for (const auto& item : items)
            names << item->identifier();
        return names;
    };
    group(colorType(), identifiers(globalColors()), QStringLiteral("nil"));
    // NULL instead of nil because the gradient type may be CGGradientRef, a Core Foundation style
    // reference and not an object; NULL suits both types.
    group(gradientType(), identifiers(globalGradients()), QStringLiteral("NULL"));
    const auto shadows = globalShadows();
    // A single class-level shadow is enough to need the category, even if no drawing method asked
    // for it. The flag is raised here, in the first section, before anything later reads it.
    if (!shadows.empty())
        m_needsShadowCategory = true;
    group(shadowType(), identifiers(shadows), QStringLiteral("nil"));
    group(imageType(), identifiers(globalImages()), QStringLiteral("nil"));
    // Only images without parameters have a variable. A getter in a subclass that returns a cached
    // image should test the same list, or it would name a variable that was not declared.
    QStringList cachedImages;
    for (const auto& canvas : cachableCanvasesUsedAsImageGeneratingMethods())
        cachedImages << imageMethodNameOfCanvas(*canvas);
    group(imageType(), cachedImages, QStringLiteral("nil"));
    return out;
}

// Leaves one level of indentation open, which initializationMethodSuffix() closes; an override of
// one must stay in balance with the other. The Objective-C runtime sends +initialize before the
// first other message to the class, so the cache is filled before a getter can read it.
QString DLCodeProceduralLooksmith::initializationMethodPrefix()
{
    QString out;
    appendLine(out, QStringLiteral("+ (void)initialize"));
    appendLine(out, QStringLiteral("{"));
    indent();
    return out;
}

QString DLCodeProceduralLooksmith::initializationMethodSuffix()
{
    dedent();
    QString out;
    appendLine(out, QStringLiteral("}"));
    return out;
}

// Builds the parts in the reverse of the order they are printed in. Shadows and gradients are
// written first and colours last, so that requests for colour components made on the way are known
// when the colours are written. In the file colours come first, then gradients, then shadows,
// since the generated statements run from top to bottom.
QString DLCodeProceduralLooksmith::initializationDeclarations()
{
    QString shadows;
    QString gradients;
    QString colors;
    DLCodeProcedural* code = initializingCode();
    if (code && m_library) {
        auto& libraryVisitor = visitorOf<DLCodeProcedural_Library>(*m_library, *code);
        const auto ordered = libraryVisitor.colorsOptimallyOrderedForDeclarationsFromLibrary(*m_library);
        // Tells the generator that it writes the class's cache and not a drawing. The generator is
        // used again afterwards, for the variables, so the flag and the indentation are both put
        // back below.
        code->setIsGeneratingLooksmithCache(true);
        code->indent();
        for (const auto& shadow : globalShadows())
            shadows += visitorOf<DLCodeProcedural_Shadow>(*shadow, *code).declarationsOfShadow(shadow, *code);
        for (const auto& gradient : globalGradients())
            gradients += visitorOf<DLCodeProcedural_Gradient>(*gradient, *code).declarationsOfGradient(gradient, *code);
        // Backwards: a derived colour registers the components of its base
        // colour, which comes earlier and so is declared after it here.
        QStringList colorTexts;
        // With the order base, derived, the loop writes derived first, which registers its request
        // on base; base is then written with that request known. Prepending turns the texts round
        // again, so base is still declared before derived.
        for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
            const auto& color = *it;
            if (!color || color->isSystem() || color->usage() != DLLibraryItem::UsageStyleClass)
                continue;
            // The components other items asked for while being written; 0 when nobody asked for
            // this colour's.
            const qint64 components = code->colorDeclarationRequests().value(color->key(), 0);
            colorTexts.prepend(
                visitorOf<DLCodeProcedural_Color>(*color, *code).declarationOfColor(color, *code, components));
        }
        colors = colorTexts.join(QString());
        code->dedent();
        code->setIsGeneratingLooksmithCache(false);
        // The declarations were written after generateDrawingMethods() took this generator's
        // identifiers, so the new ones are merged here.
        addIdentifiersOf(*code);
    }

    QString out;
    // The parts are worked out before this test on purpose of order, not of output: without the
    // method their text is dropped, but the identifiers and needs they raised still count.
    if (wantsInitializationMethod()) {
        addIdentifier(QStringLiteral("initialize"));
        out += initializationMethodPrefix();
        out += localInitializationDeclarationsHasGradients(!gradients.isEmpty());
        const std::pair<QString, const QString*> parts[] = {
            {QStringLiteral("// Colors Initialization"), &colors},
            {QStringLiteral("// Gradients Initialization"), &gradients},
            {QStringLiteral("// Shadows Initialization"), &shadows},
        };
        for (const auto& [title, text] : parts) {
            if (text->isEmpty())
                continue;
            appendLine(out, title);
            out += *text;
            endSection(out);
        }
        out += initializationMethodSuffix();
    }
    // The generator's needs were first read right after its drawing; writing the shared items may
    // have raised more, so they are read again before the support code depends on them.
    if (code) {
        if (code->needsShadowCategory())
            m_needsShadowCategory = true;
        if (code->needsColorCategory())
            m_needsColorCategory = true;
        if (code->needsColorBlendCategory())
            m_needsColorBlendCategory = true;
    }
    return out;
}

// Returns the static variable that cacheDeclarations() declares, for example "+ (NSColor*)brand {
// return _brand; }". The gradient and shadow getters follow the same pattern.
QString DLCodeProceduralLooksmith::declarationOfColorGetter(const DLColor& color)
{
    return QStringLiteral("+ (%1)%2 { return _%2; }").arg(colorType(), color.identifier());
}

QString DLCodeProceduralLooksmith::declarationOfGradientGetter(const DLGradient& gradient)
{
    return QStringLiteral("+ (%1)%2 { return _%2; }").arg(gradientType(), gradient.identifier());
}

QString DLCodeProceduralLooksmith::declarationOfShadowGetter(const DLShadow& shadow)
{
    return QStringLiteral("+ (%1)%2 { return _%2; }").arg(shadowType(), shadow.identifier());
}

// Stands for a hook a subclass must supply when the library has class-level images. The text is
// not valid Objective-C, so a forgotten override stops the generated file from compiling.
QString DLCodeProceduralLooksmith::declarationOfImageGetter(const DLImage&)
{
    return QStringLiteral("!declarationOfImageGetterCodeGenError!");
}

// A variable has no cache entry: its value expression sits in the getter and is worked out on each
// call. Writing that expression can register identifiers with the generator, hence the merge
// before returning.
QString DLCodeProceduralLooksmith::declarationOfVariableGetter(const DLVariable& variable)
{
    DLCodeProcedural* code = initializingCode();
    if (!code)
        return QString();
    auto& visitor = visitorOf<DLCodeProcedural_Variable>(variable, *code);
    const QString type = visitor.typeExpressionOfVariable(variable, *code).trimmed();
    const QString value = visitor.valueExpressionOfVariable(variable, *code);
    addIdentifiersOf(*code);
    return QStringLiteral("+ (%1)%2 { return %3; }").arg(type, variable.identifier(), value);
}

QString DLCodeProceduralLooksmith::colorsDeclarations()
{
    QString out;
    for (const auto& color : globalColors())
        appendLine(out, declarationOfColorGetter(*color));
    return out;
}

QString DLCodeProceduralLooksmith::gradientsDeclarations()
{
    QString out;
    for (const auto& gradient : globalGradients())
        appendLine(out, declarationOfGradientGetter(*gradient));
    return out;
}

QString DLCodeProceduralLooksmith::shadowsDeclarations()
{
    QString out;
    for (const auto& shadow : globalShadows())
        appendLine(out, declarationOfShadowGetter(*shadow));
    return out;
}

QString DLCodeProceduralLooksmith::imagesDeclarations()
{
    QString out;
    for (const auto& image : globalImages())
        appendLine(out, declarationOfImageGetter(*image));
    return out;
}

// Without a generator each getter text is empty and appendLine drops it, so the section disappears
// as a whole.
QString DLCodeProceduralLooksmith::variablesDeclarations()
{
    QString out;
    for (const auto& variable : globalVariables())
        appendLine(out, declarationOfVariableGetter(*variable));
    return out;
}

// Gives the methods as a string of their own. appendClassBodySections() does not go through here
// but appends to the file directly.
QString DLCodeProceduralLooksmith::drawingMethodsDeclarations()
{
    QString out;
    // The methods' texts are long: the text grows once for all of them
    // (the class body sizes its whole file for them the same way).
    out.reserve(drawingMethodsSize());
    appendDrawingMethodsDeclarations(out);
    return out;
}

// Counts each generator's text plus the line break written after it. The short resizing methods
// are not included; the size only guides reserve(), and a string that needs more simply grows.
qsizetype DLCodeProceduralLooksmith::drawingMethodsSize() const
{
    qsizetype size = 0;
    for (const auto& [canvas, code] : m_generators)
        size += code->resources().value(code->mainResource()).toString().size() + 1;
    return size;
}

void DLCodeProceduralLooksmith::appendDrawingMethodsDeclarations(QString& out)
{
    for (const auto& canvas : canvasesUsedAsDrawingMethods()) {
        DLCodeProcedural* code = codeOfCanvas(*canvas);
        if (!code)
            continue;
        // The short method comes just before the full one it calls. A platform without short forms
        // returns empty text, and then no line break is written either.
        if (code->shouldGenerateResizingMethod()) {
            const QString shortForm = declarationOfSimplifiedResizingDrawingMethodOfCanvas(*canvas);
            if (!shortForm.isEmpty())
                out += shortForm + QLatin1Char('\n');
        }
        // The text was finished in generateDrawingMethods(), indentation included, so it is copied
        // as it is and nothing is drawn again.
        out += code->resources().value(code->mainResource()).toString();
        out += QLatin1Char('\n');
    }
}

// Writes the call an image getter makes to the drawing method, sent to the class by its own name.
// The result is empty when the canvas has no generator.
QString DLCodeProceduralLooksmith::codeForCallingDrawingMethodOfCanvas(DLCanvas& canvas)
{
    DLCodeProcedural* code = codeOfCanvas(canvas);
    if (!code)
        return QString();
    QStringList names;
    QStringList expressions;
    imageDrawingArgumentsOfCanvas(canvas, *code, &names, &expressions);
    return code->codeForCallingMethodOnTarget(m_identifier, drawingMethodNameOfCanvas(canvas), names, expressions);
}

// Fills two lists that run in parallel, one name and one expression per parameter and in the order
// of the method's parameters; the caller passes them on together. A parameter is normally passed
// under its own name, and only the symbol frame gets a rectangle made up from the image size.
void DLCodeProceduralLooksmith::imageDrawingArgumentsOfCanvas(DLCanvas& canvas, DLCodeProcedural& generator,
                                                              QStringList* names, QStringList* expressions)
{
    DLCodeProcedural* code = &generator;
    const auto symbolFrame = canvas.symbolFrameParameter();
    const QString symbolFrameIdentifier = symbolFrame ? symbolFrame->identifier() : QString();
    const platform::Point origin = canvas.originConsideringFlipness();
    for (const auto& parameter : code->parameters()) {
        const QString identifier = parameterIdentifier(parameter);
        *names << identifier;
        // The frame is recognised by its identifier. The test for an empty one matters: without a
        // symbol frame the identifier is empty and would otherwise match any parameter that has no
        // name. With a canvas origin of (10, 20) the rectangle starts at -10, -20 and takes its
        // width and height from imageSize.
        if (!symbolFrameIdentifier.isEmpty() && identifier == symbolFrameIdentifier)
            *expressions << code->rectFromExpressionsX(code->prettyFloat2(-origin.x), code->prettyFloat2(-origin.y),
                                                       code->widthFromExpression(QStringLiteral("imageSize")),
                                                       code->heightFromExpression(QStringLiteral("imageSize")));
        else
            *expressions << identifier;
    }
}

// Like the library image getter, a text that cannot compile; a subclass that supports image
// canvases replaces it.
QString DLCodeProceduralLooksmith::declarationOfGeneratedImageGetter(DLCanvas&)
{
    return QStringLiteral("!ImageGetterCodeGenError!");
}

QString DLCodeProceduralLooksmith::generatedImagesDeclarations()
{
    QString out;
    for (const auto& canvas : canvasesUsedAsImageGeneratingMethods())
        out += declarationOfGeneratedImageGetter(*canvas);
    return out;
}

QString DLCodeProceduralLooksmith::headerCode()
{
    QString out = licenseHeaderForFile(headerFileName());
    out += QLatin1Char('\n');
    appendLine(out, frameworkImport());
    out += QStringLiteral("\n\n");
    out += classHeaderCode();
    appendLine(out, QStringLiteral("@interface %1 : NSObject").arg(m_identifier));
    out += QLatin1Char('\n');
    // Each section's text is asked for once.
    const std::pair<QString, QString (DLCodeProceduralLooksmith::*)()> sections[] = {
        {QStringLiteral("// iOS Controls Customization Outlets"),
         &DLCodeProceduralLooksmith::publicControlsCustomizationOutlets},
        {QStringLiteral("// Colors"), &DLCodeProceduralLooksmith::publicColorDeclarations},
        {QStringLiteral("// Gradients"), &DLCodeProceduralLooksmith::publicGradientDeclarations},
        {QStringLiteral("// Shadows"), &DLCodeProceduralLooksmith::publicShadowDeclarations},
        {QStringLiteral("// Images"), &DLCodeProceduralLooksmith::publicImageDeclarations},
        {QStringLiteral("// Variables"), &DLCodeProceduralLooksmith::publicVariableDeclarations},
        {QStringLiteral("// Drawing Methods"), &DLCodeProceduralLooksmith::publicDrawingMethodDeclarations},
        {QStringLiteral("// Generated Images"), &DLCodeProceduralLooksmith::publicImageGeneratingMethodDeclarations},
        {QStringLiteral("// Customization Methods"), &DLCodeProceduralLooksmith::publicCustomizationMethods},
    };
    // The hooks are called through member pointers, which still reach a subclass's override of a
    // virtual method.
    for (const auto& [title, hook] : sections) {
        const QString text = (this->*hook)();
        if (text.isEmpty())
            continue;
        // A section's text usually ends in a line break and appendLine adds another, so the empty
        // line is there already. Only text without its own final break gets one here. The first
        // section follows the empty line written after the interface line.
        if (!out.endsWith(QStringLiteral("\n\n")))
            out += QLatin1Char('\n');
        appendLine(out, title);
        appendLine(out, text);
    }
    appendLine(out, QStringLiteral("@end"));
    return out;
}

// Ends by asking for the customization infrastructure, after all the sections, so that it can
// depend on what they raised. Subclasses that add support code after the class can extend the
// returned text.
QString DLCodeProceduralLooksmith::implementationCode()
{
    QString out = licenseHeaderForFile(implementationFileName());
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("#import \"%1\"").arg(headerFileName()));
    out += QStringLiteral("\n\n");
    appendLine(out, QStringLiteral("@implementation %1").arg(m_identifier));
    out += QLatin1Char('\n');
    appendClassBodySections(out, QStringLiteral("#pragma mark "));
    const QString infrastructure = customizationInfrastructureDeclarations();
    if (!infrastructure.isEmpty()) {
        endSection(out);
        // The title carries a line break of its own, which together with the one from appendLine
        // leaves an empty line below it.
        appendLine(out, QStringLiteral("#pragma mark Customization Infrastructure\n"));
        appendLine(out, infrastructure);
    }
    appendLine(out, QStringLiteral("@end"));
    return out;
}

void DLCodeProceduralLooksmith::appendClassBodySections(QString& out, const QString& mark)
{
    // Each section's text is asked for once, in this order: the earlier
    // sections raise the needs the later ones and the support code read.
    // The drawing methods, megabytes for a large document, are written
    // straight into the file (no section of their own to copy), and the file
    // is sized for them first.
    static const std::pair<QLatin1String, QString (DLCodeProceduralLooksmith::*)()> sections[] = {
        {QLatin1String("Cache\n"), &DLCodeProceduralLooksmith::cacheDeclarations},
        {QLatin1String("Initialization\n"), &DLCodeProceduralLooksmith::initializationDeclarations},
        {QLatin1String("Colors\n"), &DLCodeProceduralLooksmith::colorsDeclarations},
        {QLatin1String("Gradients\n"), &DLCodeProceduralLooksmith::gradientsDeclarations},
        {QLatin1String("Shadows\n"), &DLCodeProceduralLooksmith::shadowsDeclarations},
        {QLatin1String("Images\n"), &DLCodeProceduralLooksmith::imagesDeclarations},
        {QLatin1String("Variables\n"), &DLCodeProceduralLooksmith::variablesDeclarations},
        {QLatin1String("Drawing Methods\n"), nullptr},
        {QLatin1String("Generated Images\n"), &DLCodeProceduralLooksmith::generatedImagesDeclarations},
        {QLatin1String("Control Customization Methods"), &DLCodeProceduralLooksmith::customizationDeclarations},
    };
    // 65536 characters of room for everything but the drawing methods. It is an estimate: too
    // little costs one more reallocation, nothing else.
    out.reserve(out.size() + drawingMethodsSize() + 65536);
    for (const auto& [title, hook] : sections) {
        // A null hook marks the place of the drawing methods, which are appended directly instead
        // of being returned as text.
        if (!hook) {
            // The title goes first and is taken back when no method follows.
            const qsizetype before = out.size();
            appendLine(out, mark + title);
            const qsizetype titled = out.size();
            appendDrawingMethodsDeclarations(out);
            if (out.size() == titled)
                out.truncate(before);
            else
                endSection(out);
            continue;
        }
        // The hook is asked before the title is written, so an empty section leaves no title
        // behind. Its text already has indentation and line breaks and is added without
        // appendLine, which would indent its first line twice.
        const QString text = (this->*hook)();
        if (text.isEmpty())
            continue;
        appendLine(out, mark + title);
        out += text;
        endSection(out);
    }
}

void DLCodeProceduralLooksmith::appendSlashedClassBodySections(QString& out)
{
    appendClassBodySections(out, QStringLiteral("//// "));
    const QString infrastructure = customizationInfrastructureDeclarations();
    if (!infrastructure.isEmpty()) {
        appendLine(out, QStringLiteral("//// Customization Infrastructure\n"));
        out += infrastructure;
        endSection(out);
    }
}
