/*
 * Keeps a variable's kind and its value provider in step, and turns changes of either into notices
 * for key-value observers, the library and derived items. Value reads and writes are handed to the
 * provider, which reaches back through the delegate methods for undo, name lookup and change
 * notices. Kind and provider are replaced together in installKind(), which registers its own
 * inverse for undo and nests the will and did calls around the swap. The installed provider must
 * have this variable as its delegate. Most methods also accept having no provider, because some
 * kinds have no default one.
 */
#include "model/library/DLVariable.h"

#include "model/providers/DLValueProviderFunction.h"
#include "expressions/KXNode.h"
#include "foundation/ImageAdditions.h"
#include "model/library/DLLibrary.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "platform/TextLayout.h"
#include "platform/UndoManager.h"

#include <algorithm>
#include <array>
#include <cmath>

// The values are key-value codable so that editors bind to them and
// animations step them by key path.
DL_DEFINE_CLASS(DLVariable, [](auto& c) {
    using C = DLVariable;
    // Registered without a setter: a key path can read the kind but not write it, since a new kind
    // also needs a new provider.
    c.property("kind", &C::kind);
    c.property("doubleValue", &C::doubleValue, &C::setDoubleValue);
    c.property("boolValue", &C::boolValue, &C::setBoolValue);
    c.property("stringValue", &C::stringValue, &C::setStringValue);
    c.property("pointValue", &C::pointValue, &C::setPointValue);
    c.property("sizeValue", &C::sizeValue, &C::setSizeValue);
    c.property("rectValue", &C::rectValue, &C::setRectValue);
})

namespace {

// The observable keys a value change touches, in the order they are announced.
// Made once: every value change announces all of them, and a chain of
// expressions announces them once per variable.
const std::array<QString, 13>& valueKeys()
{
    // The will and did notices both walk this list, so a key added here is announced in matched
    // pairs. The array size has to grow with it; a size larger than the list would leave null keys
    // at the end.
    static const std::array<QString, 13> keys = {
        QStringLiteral("thumbnail"),  QStringLiteral("doubleValue"),   QStringLiteral("boolValue"),
        QStringLiteral("stringValue"), QStringLiteral("pointValue"),   QStringLiteral("sizeValue"),
        QStringLiteral("rectValue"),  QStringLiteral("colorValue"),    QStringLiteral("gradientValue"),
        QStringLiteral("shadowValue"), QStringLiteral("imageValue"),   QStringLiteral("value"),
        QStringLiteral("previewValue")};
    return keys;
}

const DLValueProviderFunction* functionProvider(const DLVariable& variable)
{
    // A wrong kind throws, while a function variable whose provider is not a function gives null.
    // Callers must still check for null after the kind has passed.
    if (variable.kind() != DLVariable::KindFunction)
        throw platform::PreconditionFailure(QStringLiteral("This variable is not a function"));
    return dynamic_cast<const DLValueProviderFunction*>(variable.valueProvider().get());
}

bool isExpressionKind(int kind)
{
    return kind == DLVariable::KindExpression || kind == DLVariable::KindFunction;
}

} // namespace

DLVariable::DLVariable() = default;

// The provider's delegate must not outlive the variable. It is cleared only while it still points
// here, so a provider that another owner has taken over keeps its new delegate.
DLVariable::~DLVariable()
{
    // Undo may keep the provider alive longer than its owner.
    if (m_valueProvider && m_valueProvider->delegate() == this)
        m_valueProvider->setDelegate(nullptr);
}

std::shared_ptr<DLVariable> DLVariable::variableWithName(const QString& name, int kind,
                                                         const std::shared_ptr<DLLibrary>& library)
{
    auto variable = std::make_shared<DLVariable>();
    variable->initWithName(name);
    // Set before setKind(), which changes it to local for expressions and functions. In the other
    // order those two would end up as parameters.
    variable->setUsage(UsageParameter);
    variable->m_kind = kind;
    // No provider is held yet, so the conversion inside finds nothing to carry over and installs
    // the kind's default. The default expressions name no library items, so they do not need the
    // library that is linked afterwards.
    variable->setKind(kind);
    variable->setLibrary(library);
    return variable;
}

std::shared_ptr<DLValueProvider> DLVariable::defaultValueProviderOfKind(int kind, DLValueProviderDelegate* delegate)
{
    using C = DLValueProviderConstant;
    // The first four kinds all get a plain number constant. Only the variable's kind tells them
    // apart, and each number is in the kind's own scale: a half is 50 as a percent and 0.5 as a
    // fraction.
    switch (kind) {
    case KindNumber: return C::providerWithNumber(123, delegate);
    case KindPercent: return C::providerWithNumber(50, delegate);
    case KindFraction: return C::providerWithNumber(0.5, delegate);
    case KindAngle: return C::providerWithNumber(90, delegate);
    case KindText: return C::providerWithString(QStringLiteral("Hello, World!"), delegate);
    case KindCondition: return C::providerWithBool(true, delegate);
    case KindPoint: return C::providerWithPoint(platform::Point{10, 20}, delegate);
    case KindSize: return C::providerWithSize(platform::Size{30, 40}, delegate);
    case KindRectangle: return C::providerWithRect(platform::Rect(10, 20, 30, 40), delegate);
    case KindExpression: {
        KXError error;
        return DLValueProviderExpression::providerWithExpression(QStringLiteral("1 + 2"), delegate, &error);
    }
    case KindFunction: {
        KXError error;
        // The two names must match those used in the expression text, and each needs its type at
        // the same position in the second list.
        const auto arguments = DLValueProviderFunction::argumentsWithIdentifiers(
            {QStringLiteral("arg1"), QStringLiteral("arg2")}, {KXTypeNumber, KXTypeNumber});
        return DLValueProviderFunction::providerWithFunctionArguments(arguments, QStringLiteral("arg1 + arg2"), delegate,
                                                                      &error);
    }
    default: return nullptr;
    }
}

// The result is a bare pointer that does not keep the variable alive, so the caller needs
// something else that does.
const DLVariable* DLVariable::singlePointVariableOfProviders(const DLValueProvider& x, const DLValueProvider& y)
{
    const DLLibraryItemSet xItems = x.usedLibraryItems();
    const DLLibraryItemSet yItems = y.usedLibraryItems();
    // With equal sizes, checking one direction is enough to prove the sets equal. If x uses {p}
    // and y uses {p, n}, the sizes differ and the answer is none.
    if (xItems.size() != yItems.size())
        return nullptr;
    for (const auto& item : xItems)
        if (!yItems.contains(item.get()))
            return nullptr;
    for (const auto& item : xItems)
        if (const auto* variable = dynamic_cast<const DLVariable*>(item.get()); variable && variable->type() == KXTypePoint)
            return variable;
    return nullptr;
}

int DLVariable::typeFromKind(int kind)
{
    // Four kinds share the number type, so the way back through kindFromType() loses the
    // distinction: an angle maps to the number type, which maps to the number kind. Expressions
    // and functions have no fixed type and fall to unknown.
    switch (kind) {
    case KindNumber:
    case KindPercent:
    case KindFraction:
    case KindAngle: return KXTypeNumber;
    case KindText: return KXTypeString;
    case KindCondition: return KXTypeBoolean;
    case KindPoint: return KXTypePoint;
    case KindSize: return KXTypeSize;
    case KindRectangle: return KXTypeRect;
    default: return KXTypeUnknown;
    }
}

QString DLVariable::defaultNameFromKind(int kind)
{
    switch (kind) {
    case KindNumber: return QStringLiteral("number");
    case KindPercent: return QStringLiteral("percent");
    case KindFraction: return QStringLiteral("fraction");
    case KindAngle: return QStringLiteral("angle");
    case KindText: return QStringLiteral("text");
    case KindCondition: return QStringLiteral("condition");
    case KindPoint: return QStringLiteral("point");
    case KindSize: return QStringLiteral("size");
    case KindRectangle: return QStringLiteral("rectangle");
    case KindExpression: return QStringLiteral("expression");
    case KindFunction: return QStringLiteral("func");
    default: return QStringLiteral("errorVariable");
    }
}

int DLVariable::kindFromType(int type)
{
    switch (type) {
    case KXTypeString: return KindText;
    case KXTypeBoolean: return KindCondition;
    case KXTypePoint: return KindPoint;
    case KXTypeRect: return KindRectangle;
    case KXTypeSize: return KindSize;
    default: return KindNumber;
    }
}

void DLVariable::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLLibraryItem::encodeWithCoder(coder);
    // The kind is stored as its number, so the values of the enumeration are part of the document
    // format. Renumbering them would make existing archives load as other kinds.
    coder.encodeInteger(m_kind, QStringLiteral("kind"));
    coder.encodeObject(m_valueProvider, QStringLiteral("valueProvider"));
}

void DLVariable::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLLibraryItem::initWithCoder(coder);
    const int kind = coder.decodeInt32(QStringLiteral("kind"));
    auto provider = coder.decodeObjectOfClass<DLValueProvider>(QStringLiteral("valueProvider"));
    if (!provider) {
        // A variable is never without a provider: a damaged entry gets the kind's default.
        m_kind = kind;
        // The fields are set directly, so this path registers no undo and sends no notices. A kind
        // without a default gives null here, hence the check before the delegate is set.
        m_valueProvider = defaultValueProviderOfKind(kind, nullptr);
        if (m_valueProvider)
            m_valueProvider->setDelegate(this);
        return;
    }
    provider->setDelegate(this);
    // Passing false leaves out the "kind" notices only. The provider is still updated and its
    // value keys are still announced.
    setKind(kind, provider, false);
}

// ---------------------------------------------------------------- kind and provider

void DLVariable::setValueProvider(const std::shared_ptr<DLValueProvider>& provider)
{
    // The "kind" notices go out although the kind stays the same, so observers of that key also
    // hear of a swapped provider.
    setKind(m_kind, provider, true);
}

void DLVariable::setKind(int kind, const std::shared_ptr<DLValueProvider>& provider, bool changeNotify)
{
    // Null is refused at this public entry. setKind(int) and undo call installKind() directly,
    // because for them having no provider can be legitimate.
    if (!provider) {
        platform::softAssertionFailed(QStringLiteral("A variable cannot be bound to no value provider"));
        return;
    }
    installKind(kind, provider, changeNotify);
}

void DLVariable::installKind(int kind, const std::shared_ptr<DLValueProvider>& provider, bool changeNotify)
{
    // Held locally so that the will and did calls below reach the same library, even if a callback
    // unlinks the variable in between.
    auto library = this->library();
    auto item = std::static_pointer_cast<DLVariable>(self());
    if (platform::UndoManager* um = undoManager()) {
        // Runs before the swap, while the members still hold the old state. The action keeps the
        // variable and the old provider alive, and running it calls installKind() again, which
        // registers the step in the other direction. It sends the "kind" notices even if the
        // original change did not.
        um->registerUndo(*this,
                         [item, oldKind = m_kind, old = m_valueProvider] { item->installKind(oldKind, old, true); });
        um->setActionName(QStringLiteral("Change Variable Kind"));
    }
    // The notices nest: used items outermost, then the "kind" key, then the library's kind change,
    // and they close in reverse order after the swap. The will calls must come before the members
    // change, so that their receivers can still read the old kind and provider.
    if (library)
        library->libraryItemWillChangeUsedItems(item);
    if (changeNotify)
        willChangeValueForKey(QStringLiteral("kind"));
    if (library)
        library->variableWillChangeKind(item);
    const auto old = m_valueProvider;
    m_kind = kind;
    m_valueProvider = provider;
    if (provider)
        provider->setDelegate(this);
    // If the same provider is installed again, clearing its delegate would cut off the one in use.
    // The delegate test spares an old provider that already belongs to someone else.
    if (old && old != provider && old->delegate() == this)
        old->setDelegate(nullptr);
    if (library)
        library->variableDidChangeKind(item);
    if (changeNotify)
        didChangeValueForKey(QStringLiteral("kind"));
    if (library)
        library->libraryItemDidChangeUsedItems(item);
    // Reached with null for a kind without a default, or when undo returns to a state before the
    // first provider.
    if (!provider)
        return;
    // A provider made apart from the library is evaluated in it now.
    provider->update();
    // The new provider is already in place, so a read during the first call finds the new value
    // too. The pair is needed for its effects: it drops the cached thumbnail, announces the value
    // keys and updates derived items.
    willChangeValueOfProvider(*provider);
    didChangeValueOfProvider(*provider);
}

std::shared_ptr<DLValueProvider> DLVariable::convertedProviderForKind(int kind)
{
    // Called while the old kind and provider are still installed, as both decide the conversion.
    // The providers made here have no delegate; installKind() sets it.
    const int currentType = type();
    // The expression's result type must fit the new kind. An expression yielding text that is
    // turned into a number is not converted and gets the default 123.
    if (m_kind == KindExpression && m_valueProvider && currentType == typeFromKind(kind)) {
        const platform::Value current = m_valueProvider->value();
        // Brings the result into the range of the new kind, counting a non-number as 0. "1 + 2"
        // gives 3, which stays 3 as a percent but becomes 1 as a fraction; a result of 400 becomes
        // 360 as an angle.
        auto clamped = [&](double low, double high) {
            const double number = current.isNumber() ? current.toDouble() : 0;
            return DLValueProviderConstant::providerWithType(currentType, platform::Value(std::clamp(number, low, high)),
                                                             nullptr);
        };
        switch (kind) {
        case KindAngle: return clamped(0, 360);
        case KindFraction: return clamped(0, 1);
        case KindPercent: return clamped(0, 100);
        case KindNumber:
        case KindText:
        case KindCondition:
        case KindPoint:
        case KindSize:
        case KindRectangle: return DLValueProviderConstant::providerWithType(currentType, current, nullptr);
        default: break;
        }
    } else if (m_kind >= KindNumber && m_kind <= KindRectangle && kind == KindExpression && m_valueProvider) {
        // The constant is printed as expression source and parsed again, so the new expression
        // starts out with the old value.
        const QString text = KXNode::expressionForType(currentType, m_valueProvider->value());
        KXError error;
        if (auto provider = DLValueProviderExpression::providerWithExpression(text, nullptr, &error))
            return provider;
        // The printed value should always read back; if it does not, the
        // variable gets the default expression rather than losing its provider.
        platform::logLine(QStringLiteral("Error when setting variable: '%1' does not parse (%2)")
                              .arg(text, error.message()));
    }
    // A change from one constant kind to another ends here as well, so its value is not carried
    // over: a percent of 20 made an angle becomes 90. Changes to or from a function also get the
    // default.
    return defaultValueProviderOfKind(kind, nullptr);
}

void DLVariable::setKind(int kind)
{
    willChangeValue();
    // Closes the willChangeValue() above on every way out, exceptions included, and only after the
    // new provider is installed.
    platform::ScopeGuard done([this] { didChangeValue(); });
    // This has to precede installKind(), because the second test needs the old kind. A change
    // between two constant kinds leaves the usage as it was.
    if (isExpressionKind(kind))
        setUsage(UsageLocal);
    else if (m_kind == KindExpression)
        setUsage(UsageParameter);
    // Kinds without a default provider hold none (they answer empty values).
    // Observers of "kind" hear this change as they hear its undo.
    installKind(kind, convertedProviderForKind(kind), true);
}

// ---------------------------------------------------------------- values

int DLVariable::type() const
{
    return m_valueProvider ? m_valueProvider->type() : 0;
}

platform::Value DLVariable::value() const
{
    // Without a provider this and the getters below answer a neutral value, such as 0, false or an
    // empty string, so callers need no check of their own.
    return m_valueProvider ? m_valueProvider->value() : platform::Value();
}

double DLVariable::doubleValue() const
{
    return m_valueProvider ? m_valueProvider->doubleValue() : 0;
}

bool DLVariable::boolValue() const
{
    return m_valueProvider && m_valueProvider->boolValue();
}

QString DLVariable::stringValue() const
{
    return m_valueProvider ? m_valueProvider->stringValue() : QString();
}

platform::Point DLVariable::pointValue() const
{
    return m_valueProvider ? m_valueProvider->pointValue() : platform::Point();
}

platform::Size DLVariable::sizeValue() const
{
    return m_valueProvider ? m_valueProvider->sizeValue() : platform::Size();
}

platform::Rect DLVariable::rectValue() const
{
    return m_valueProvider ? m_valueProvider->rectValue() : platform::Rect();
}

void DLVariable::setDoubleValue(double value)
{
    // Like the setters below, this sends no notice and registers no undo itself; that is left to
    // the provider, which has this variable as its delegate. Without a provider the value is
    // dropped silently.
    if (m_valueProvider)
        m_valueProvider->setDoubleValue(value);
}

void DLVariable::setBoolValue(bool value)
{
    if (m_valueProvider)
        m_valueProvider->setBoolValue(value);
}

void DLVariable::setStringValue(const QString& value)
{
    if (m_valueProvider)
        m_valueProvider->setStringValue(value);
}

void DLVariable::setPointValue(platform::Point value)
{
    if (m_valueProvider)
        m_valueProvider->setPointValue(value);
}

void DLVariable::setSizeValue(platform::Size value)
{
    if (m_valueProvider)
        m_valueProvider->setSizeValue(value);
}

void DLVariable::setRectValue(const platform::Rect& value)
{
    if (m_valueProvider)
        m_valueProvider->setRectValue(value);
}

platform::Value DLVariable::previewValue() const
{
    const platform::Value current = value();
    if (auto item = current.objectAs<DLLibraryItem>())
        return platform::Value(std::make_shared<platform::ImageObject>(item->thumbnail()));
    return current;
}

QString DLVariable::displayName() const
{
    if (m_kind != KindFunction)
        return name();
    // A function without arguments shows empty parentheses, as in "scale ()".
    return QStringLiteral("%1 (%2)").arg(name(), additionalIdentifiers().join(QStringLiteral(", ")));
}

platform::Value DLVariable::valueForArguments(const platform::ValueArray& values) const
{
    // Throws for any other kind. Null is left for a function variable holding another sort of
    // provider, and the answer is then an empty value.
    const DLValueProviderFunction* function = functionProvider(*this);
    return function ? function->valueForArgumentValues(values) : platform::Value();
}

std::vector<int> DLVariable::argumentTypes() const
{
    const DLValueProviderFunction* function = functionProvider(*this);
    return function ? function->argumentTypes() : std::vector<int>();
}

QStringList DLVariable::additionalIdentifiers() const
{
    const auto* function = dynamic_cast<const DLValueProviderFunction*>(m_valueProvider.get());
    // Unlike argumentTypes(), this can be asked of a variable of any kind: it answers an empty
    // list instead of throwing.
    return m_kind == KindFunction && function ? function->argumentNames() : QStringList();
}

QStringList DLVariable::usedConstants() const
{
    const auto* expression = dynamic_cast<const DLValueProviderExpression*>(m_valueProvider.get());
    // An expression provider may have no node, so both are checked before the constants are read.
    return expression && expression->expressionNode() ? expression->expressionNode()->allConstants() : QStringList();
}

// ---------------------------------------------------------------- library item

void DLVariable::update()
{
    if (m_valueProvider)
        m_valueProvider->update();
}

DLLibraryItemSet DLVariable::usedLibraryItems() const
{
    return m_valueProvider ? m_valueProvider->usedLibraryItems() : DLLibraryItemSet();
}

void DLVariable::boundVariableDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier)
{
    if (auto* expression = dynamic_cast<DLValueProviderExpression*>(m_valueProvider.get()))
        expression->renameVariable(oldIdentifier, newIdentifier);
}

void DLVariable::replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                   const std::shared_ptr<DLLibraryItem>& replacement)
{
    if (auto* expression = dynamic_cast<DLValueProviderExpression*>(m_valueProvider.get()))
        expression->replaceVariable(item, replacement);
}

bool DLVariable::isEquivalentTo(const DLLibraryItem& other) const
{
    if (!DLLibraryItem::isEquivalentTo(other))
        return false;
    // The cast relies on the base test having turned away items of other classes, so that test
    // must stay first.
    const auto& o = static_cast<const DLVariable&>(other);
    // Two variables without providers do not count as equivalent, even when their kinds agree.
    return o.m_kind == m_kind && m_valueProvider && o.m_valueProvider
        && m_valueProvider->isEquivalentTo(*o.m_valueProvider);
}

std::shared_ptr<platform::Image> DLVariable::thumbnail() const
{
    // An item's thumbnail is asked for each time and not cached here, so this variable cannot hold
    // on to an outdated picture of it.
    if (auto item = value().objectAs<DLLibraryItem>())
        return item->thumbnail();
    // Filled on first use and dropped by didChangeValueOfProvider().
    if (!cachedThumbnail())
        setCachedThumbnail(defaultThumbnail());
    return cachedThumbnail();
}

std::shared_ptr<platform::Image> DLVariable::defaultThumbnail()
{
    return drawThumbnail(foundation::defaultRetinaFactor(), [](platform::Context& context) {
        // Without the font asked for, a null font would draw in the default
        // font at 12 points, far too big for the picture.
        platform::ParagraphStyle style;
        style.alignment = platform::TextAlignment::Left;
        const platform::Size box{16, 15};
        const QString sum = QStringLiteral("a+"), term = QStringLiteral("b");
        const double sumX = 1.5, termX = 11.5;
        platform::Font font = platform::Font::fontWithName(QStringLiteral("AvenirNext-Medium"), 8);
        if (font.isNull()) {
            font = platform::Font::systemFontWithWeight(8, platform::SystemFontWeight::Medium);
            // The font asked for leaves "a+" 10 points and "b" the 4.5 up to
            // the edge; a wider one standing in for it would run the "+" into
            // the "b" and cut the "b" at the edge, so the stand-in is made
            // just small enough to fit. The font asked for is drawn as it is.
            auto widthOf = [&](const QString& text) {
                // The width of 100 is far more than either text needs, so neither wraps and the
                // natural width is measured.
                return platform::TextLayout(text, font, platform::Color::blackColor(), style, 100).usedRect().size.width;
            };
            const double sumWidth = widthOf(sum), termWidth = widthOf(term);
            // The "a+" may take 11.5 - 1.5 - 0.5 = 9.5 points and the "b" 16 - 11.5 - 0.5 = 4, the
            // half point being a gap. If they measure 11.875 and 4, the ratios are 0.8 and 1, and
            // the smaller one gives a font of 6.4 points. An empty measurement counts as fitting,
            // which avoids a division by zero.
            const double room = std::min(sumWidth > 0 ? (termX - sumX - 0.5) / sumWidth : 1,
                                         termWidth > 0 ? (box.width - termX - 0.5) / termWidth : 1);
            if (room < 1)
                font = font.withSize(8 * room);
        }
        for (const auto& [text, x] : {std::pair{sum, sumX}, std::pair{term, termX}}) {
            const platform::TextLayout layout(text, font, platform::Color::blackColor(), style, box.width);
            const double h = std::min(layout.usedRect().size.height, box.height);
            // Centres the text in a band 15 points high starting at 5.5. A height of 11 leaves 2
            // points on either side, so the rectangle runs from 7.5 to 18.5 and the text hangs
            // from 15.5.
            const platform::Rect textRect(x, 5.5 + (box.height - h) / 2, box.width, h);
            // Each text has its own clip. Without the restore, the first clip would still limit
            // the second text.
            context.saveGState();
            context.clipToRect(platform::Rect(x, 5.5, box.width, box.height));
            // Hanging from the top edge of the rectangle moved 3 points down.
            context.drawText(layout, platform::Point{textRect.minX(), textRect.maxY() - 3}, false);
            context.restoreGState();
        }
    });
}

// ---------------------------------------------------------------- value-provider delegate

platform::UndoManager* DLVariable::undoManager()
{
    // The qualified name is essential: a plain undoManager() would call this override again
    // without end.
    return DLLibraryItem::undoManager();
}

KXContextProtocol* DLVariable::context()
{
    // A borrowed pointer, null until the variable is linked to a library.
    return library().get();
}

std::shared_ptr<DLLibraryItem> DLVariable::variableWithIdentifier(const QString& identifier)
{
    auto library = this->library();
    return library ? library->itemWithIdentifier(identifier) : nullptr;
}

void DLVariable::willChangeValueOfProvider(DLValueProvider&)
{
    // Opens the general change before the single keys. didChangeValueOfProvider() closes it last,
    // so every call here needs its counterpart there.
    willChangeValue();
    for (const QString& key : valueKeys())
        willChangeValueForKey(key);
}

void DLVariable::didChangeValueOfProvider(DLValueProvider&)
{
    // Dropped before the keys are announced, because an observer of "thumbnail" may ask for the
    // picture at once and would get the old one.
    setCachedThumbnail(nullptr);
    for (const QString& key : valueKeys())
        didChangeValueForKey(key);
    // Derived items are updated after this variable's keys are announced but before its change is
    // closed.
    updateDerivedItems();
    didChangeValue();
}

void DLVariable::willChangeUsedItemsOfProvider(DLValueProvider&)
{
    // installKind() sends this pair itself when the provider is swapped; these two methods serve
    // changes within the installed provider. Without a library there is no one to tell.
    if (auto library = this->library())
        library->libraryItemWillChangeUsedItems(self());
}

void DLVariable::didChangeUsedItemsOfProvider(DLValueProvider&)
{
    if (auto library = this->library())
        library->libraryItemDidChangeUsedItems(self());
}

bool DLVariable::canProvider(DLValueProvider&, const DLLibraryItemSet& variables,
                             std::shared_ptr<DLLibraryItem>* badVariable)
{
    // If b is "a + 1" and c is "b * 2", both derive from a. Offering {c} to a's provider is
    // refused, since a would then depend on itself through b and c.
    const DLLibraryItemSet derived = allTransitivelyDerivedItems();
    for (const auto& item : variables) {
        if (derived.contains(item)) {
            // The caller may pass null if it does not need the culprit. Otherwise it gets the
            // first one found, and the variable it passed stays untouched when the answer is true.
            if (badVariable)
                *badVariable = item;
            return false;
        }
    }
    return true;
}

bool DLVariable::shouldMaintainTypeOfProvider(DLValueProvider&)
{
    // The type is held only while something uses the variable; an unused one may change type with
    // its provider.
    return isBeingUsed();
}
