#include "codegen/DLCodeProcedural.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

#include <QStringBuilder>

#include <algorithm>

DL_DEFINE_CLASS(DLCodeProcedural)

namespace {

// Value type of a shadow (library items and variables alike).
constexpr int kShadowType = 7;

// The control kinds whose template has a title the code takes from a text graphic.
bool controlHasTitle(qint64 control)
{
    return control == 1 || control == 6 || control == 7 || control == 12 || control == 13;
}

} // namespace

void DLCodeProcedural::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                      const std::shared_ptr<DLLibrary>& library)
{
    initWithCanvas(canvas, selection, library, QString());
}

void DLCodeProcedural::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                      const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier)
{
    registerProceduralCodeVisitors();
    DLCode::initWithCanvas(canvas, selection, library);

    m_looksmithIdentifier = looksmithIdentifier;
    m_codeGenClassOfModelClass.clear();
    m_colorDeclarationRequests.clear();
    m_shadowDeclarationRequests.clear();
    m_gradientDeclarationRequests.clear();
    m_imageDeclarationRequests.clear();
    m_itemsMadeByExpressions.clear();
    setUsageOfChosenItem(nullptr, QString());

    // What the graphics use, read once: the variables to declare, the
    // resizing scale a shadow asks for and the method's parameters all come
    // from these two sets.
    const DLCanvas::LibraryItemSet variablesUsed = DLCanvas::allVariablesTransitivelyUsedByGraphics(m_graphics);
    const DLCanvas::LibraryItemSet usedItems = canvas ? canvas->usedLibraryItems() : DLCanvas::LibraryItemSet();
    m_variableDeclarationRequests.clear();
    for (const auto& item : variablesUsed)
        m_variableDeclarationRequests.insert(std::static_pointer_cast<DLVariable>(item));

    m_registeredIdentifiers.clear();
    m_registeredHelperIdentifiers.clear();
    m_childrenOfFrame.clear();
    m_frameOfGraphic.clear();
    m_optimizedFrameForFrame.clear();
    m_rootGroup = canvas ? canvas->rootGroup() : nullptr;
    m_graphicsRequestingRect.clear();

    m_resizingIdentifier = QStringLiteral("resizing");
    m_resizingFrameIdentifier = QStringLiteral("targetFrame");
    m_resizedFrameIdentifier = QStringLiteral("resizedFrame");
    m_resizedScaleIdentifier = QStringLiteral("resizedShadowScale");

    updateUsedFrames();

    if (library) {
        bool hasStyleClassColor = false;
        bool hasDerivedColor = false;
        for (const auto& color : library->colors()) {
            if (!color)
                continue;
            hasStyleClassColor = hasStyleClassColor || color->usage() == DLLibraryItem::UsageStyleClass;
            hasDerivedColor = hasDerivedColor || color->isDerived();
        }
        if (hasStyleClassColor && hasDerivedColor)
            m_needsColorCategory = true;
        for (const auto& shadow : library->shadows())
            if (shadow && shadow->usage() == DLLibraryItem::UsageStyleClass)
                m_needsShadowCategory = true;
    }
    // Any shadow among the items or what they use: the first one answers,
    // without gathering the whole closure.
    const auto isShadow = [](const std::shared_ptr<DLLibraryItem>& item) { return item->type() == kShadowType; };
    if (std::any_of(usedItems.begin(), usedItems.end(), isShadow)
        || std::any_of(usedItems.begin(), usedItems.end(), [&isShadow](const std::shared_ptr<DLLibraryItem>& item) {
               // The library's kept set, read in place.
               const auto library = item->library();
               if (!library)
                   return false;
               const auto& inner = library->transitivelyUsedItemsOfItem(*item);
               return std::any_of(inner.begin(), inner.end(), isShadow);
           }))
        m_needsResizingScale = true;
    for (const auto& variable : m_variableDeclarationRequests)
        if (variable->type() == kShadowType)
            m_needsShadowCategory = true;

    m_parameters = canvas ? canvas->parametersForGraphics(framesShouldBeLastParameters(), usedItems, variablesUsed)
                          : Parameters();

    // Each function after the functions it calls: C needs a function
    // declared before its first call.
    m_globalVariableFunctions.clear();
    if (m_library && !m_variableDeclarationRequests.isEmpty())
        for (const auto& variable :
             DLCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(*m_library))
            if (variable->kind() == DLVariable::KindFunction && m_variableDeclarationRequests.contains(variable.get()))
                m_globalVariableFunctions.push_back(variable);

    m_templateTextGraphicForControl = nullptr;
    if (canvas)
        if (const auto desk = canvas->desk(); desk && controlHasTitle(desk->control()))
            m_templateTextGraphicForControl = canvas->topmostGraphicWithTextContent();
}

void DLCodeProcedural::clearRegisteredIdentifiers()
{
    // clear() frees a Qt set's table, so the sets hold no memory until an
    // identifier is registered again.
    m_registeredIdentifiers.clear();
    m_registeredHelperIdentifiers.clear();
}

void DLCodeProcedural::releaseDrawingState()
{
    // The lists and object sets are assigned empty rather than cleared: a
    // vector keeps its storage through clear(), and the point is to give the
    // memory back while it is warm. The Qt hashes and sets free their tables
    // on clear().
    m_selection = Selection();
    m_graphics = GraphicList();
    m_shapes = GraphicList();
    m_frames = GraphicList();
    m_rootFrames = GraphicList();
    m_childrenOfFrame.clear();
    m_frameOfGraphic.clear();
    m_optimizedFrameForFrame.clear();
    m_groupsOptimizedAway.clear();
    m_optimizedUsedFrames = Selection();
    m_graphicsRequestingRect = Selection();
}

DLCodeVisitor* codeGenVisitorOfObject(const platform::Object& object, DLCodeProcedural& code)
{
    return code.codeGenClassOfObject(object);
}

DLCodeVisitor* DLCodeProcedural::codeGenClassOfObject(const platform::Object& object)
{
    const platform::ClassInfo* modelClass = &object.classInfo();
    for (const auto& [known, visitor] : m_codeGenClassOfModelClass)
        if (known == modelClass)
            return visitor;
    // A miss is not kept: the visitor class may be defined later.
    DLCodeVisitor* visitor = codeGenClassOfModelClassNamed(modelClass->name());
    if (visitor)
        m_codeGenClassOfModelClass.emplace_back(modelClass, visitor);
    return visitor;
}

DLCodeVisitor* DLCodeProcedural::codeGenClassOfModelClassNamed(const QString& modelClass) const
{
    const QString name = className() + QLatin1Char('_') + modelClass.mid(2);
    const platform::ClassInfo* info = platform::ClassRegistry::shared().classNamed(name);
    if (!info || !info->isSubclassOf(DLCodeVisitor::staticClassInfo()))
        return nullptr;
    // The registry hands out each visitor class's one shared instance, which
    // lives for the run, so callers keep a plain pointer.
    const auto visitor = std::dynamic_pointer_cast<DLCodeVisitor>(info->createInstance());
    return visitor.get();
}

QString DLCodeProcedural::filledPattern(const char* pattern, std::initializer_list<const QString*> expressions)
{
    const auto isPlaceholder = [&expressions](const char* at) {
        return at[0] == '%' && at[1] >= '1' && at[1] <= '9' && size_t(at[1] - '1') < expressions.size();
    };
    qsizetype size = 0;
    for (const char* at = pattern; *at; ++at) {
        if (isPlaceholder(at)) {
            size += expressions.begin()[at[1] - '1']->size();
            ++at;
        } else {
            ++size;
        }
    }
    // Written straight into a text of the final size: every rectangle,
    // point and size of every drawing is filled in here.
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (const char* at = pattern; *at; ++at) {
        if (isPlaceholder(at)) {
            const QString& expression = *expressions.begin()[at[1] - '1'];
            std::copy(expression.cbegin(), expression.cend(), out);
            out += expression.size();
            ++at;
        } else {
            *out++ = QLatin1Char(*at);
        }
    }
    return text;
}

QString DLCodeProcedural::singleLineCommentText(const QString& text)
{
    const auto breaksLine = [](QChar c) {
        // Printable ASCII, nearly every character of a name, is no control
        // character nor a line or paragraph separator: asked without the
        // Unicode tables.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            return false;
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
    };
    // Nearly every name is one line already: it is handed back unchanged,
    // without a copy.
    if (std::none_of(text.cbegin(), text.cend(), breaksLine))
        return text;
    QString result = text;
    for (QChar& c : result)
        if (breaksLine(c))
            c = QLatin1Char(' ');
    return result;
}

// ---- requests

void DLCodeProcedural::requestCGAffineTransform()
{
    requestCGContext();
    m_needsCGAffineTransform = true;
}

void DLCodeProcedural::requestUserSpaceOffset()
{
    requestCGContext();
    m_needsUserSpaceOffset = true;
}

void DLCodeProcedural::setColorNeedsDeclaration(const DLColor& color)
{
    if (m_itemsMadeByExpressions.contains(color.key()))
        return;
    if (!m_colorDeclarationRequests.contains(color.key()))
        m_colorDeclarationRequests.insert(color.key(), 0);
}

void DLCodeProcedural::setColorNeedsComponentDeclaration(const DLColor& color, qint64 components)
{
    m_colorDeclarationRequests.insert(color.key(), m_colorDeclarationRequests.value(color.key(), 0) | components);
}

bool DLCodeProcedural::colorNeedsDeclarationOfSomeComponents(const DLColor& color) const
{
    return m_colorDeclarationRequests.value(color.key(), 0) != 0;
}

void DLCodeProcedural::setShadowNeedsDeclaration(const std::shared_ptr<DLShadow>& shadow)
{
    if (shadow && m_itemsMadeByExpressions.contains(shadow->key()))
        return;
    m_shadowDeclarationRequests.insert(shadow);
}

void DLCodeProcedural::setGradientNeedsDeclaration(const std::shared_ptr<DLGradient>& gradient)
{
    if (gradient && m_itemsMadeByExpressions.contains(gradient->key()))
        return;
    m_gradientDeclarationRequests.insert(gradient);
}

void DLCodeProcedural::setUsageOfItemMadeByExpression(const DLLibraryItem& item, const QString& usage)
{
    m_itemsMadeByExpressions.insert(item.key(), usage);
    // A made shadow is resized like a library one.
    if (item.type() == kShadowType)
        m_needsResizingScale = true;
}

QString DLCodeProcedural::usageOfItemMadeByExpression(const DLLibraryItem& item) const
{
    if (m_chosenItem == &item)
        return m_chosenItemUsage;
    return m_itemsMadeByExpressions.value(item.key());
}

void DLCodeProcedural::setUsageOfChosenItem(const DLLibraryItem* item, const QString& usage)
{
    m_chosenItem = item;
    m_chosenItemUsage = item ? usage : QString();
    if (item && item->type() == kShadowType)
        m_needsResizingScale = true;
}

void DLCodeProcedural::setImageNeedsDeclaration(const std::shared_ptr<DLImage>& image)
{
    addToResourcesImage(image);
    m_imageDeclarationRequests.insert(image);
}

void DLCodeProcedural::requestRectForGraphic(const GraphicPtr& graphic)
{
    m_graphicsRequestingRect.insert(graphic);
}

bool DLCodeProcedural::didGraphicRequestRect(const DLGraphic& graphic) const
{
    return m_graphicsRequestingRect.contains(&graphic);
}

// ---- declarations

QString DLCodeProcedural::declarationOfVariableWithIdentifier(const QString& identifier, const QString& type,
                                                              const QString& arraySuffix,
                                                              const QString& valueExpression, bool helper)
{
    if (helper)
        registerHelperIdentifier(identifier);
    else
        registerIdentifier(identifier);
    // Built in one allocation: every declared variable passes here.
    const QLatin1String space(type.endsWith(QLatin1Char('*')) || type.endsWith(QLatin1Char(' ')) ? "" : " ");
    if (valueExpression.isEmpty())
        return type % space % identifier % arraySuffix % QLatin1Char(';');
    return type % space % identifier % arraySuffix % QLatin1String(" = ") % valueExpression % QLatin1Char(';');
}

QString DLCodeProcedural::declarationOfVariableWithIdentifier(const QString& identifier, const QString& type,
                                                              const QString& valueExpression)
{
    return declarationOfVariableWithIdentifier(identifier, type, QString(), valueExpression, false);
}

QString DLCodeProcedural::declarationOfHelperVariableWithIdentifier(const QString& identifier, const QString& type,
                                                                    const QString& valueExpression)
{
    return declarationOfVariableWithIdentifier(identifier, type, QString(), valueExpression, true);
}

QString DLCodeProcedural::declarationOfArrayVariableWithIdentifier(const QString& identifier, const QString& type,
                                                                   qint64 count, const QString& valueExpression)
{
    return declarationOfVariableWithIdentifier(identifier, type, QStringLiteral("[%1]").arg(count), valueExpression,
                                               false);
}

QString DLCodeProcedural::declarationOfOpenArrayVariableWithIdentifier(const QString& identifier,
                                                                       const QString& type,
                                                                       const QString& valueExpression)
{
    return declarationOfVariableWithIdentifier(identifier, type, QStringLiteral("[]"), valueExpression, false);
}
