#include "model/library/DLLibraryItem.h"

#include "expressions/DLValueProviderFunction.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/UndoManager.h"

DL_DEFINE_CLASS(DLLibraryItem)
DL_DEFINE_CLASS(DLVariable)
DL_DEFINE_CLASS(DLNullItem)

std::shared_ptr<DLNullItem> DLNullItem::nullItem()
{
    static const std::shared_ptr<DLNullItem> item = std::make_shared<DLNullItem>();
    return item;
}

DLLibraryItem::DLLibraryItem() = default;
DLLibraryItem::~DLLibraryItem() = default;

void DLLibraryItem::setName(const QString& name)
{
    auto library = m_library.lock();
    DLLibraryObserver* observer = library ? library->observer() : nullptr;
    auto self = std::static_pointer_cast<DLLibraryItem>(shared_from_this());
    const QString oldIdentifier = m_identifier;
    if (observer)
        observer->libraryWillChangeNameOfItem(*library, self);
    m_name = name;
    m_identifier = foundation::identifierString(name);
    if (observer)
        observer->libraryDidChangeNameOfItem(*library, self);
    if (library && oldIdentifier != m_identifier)
        library->libraryItemDidChangeOldIdentifier(oldIdentifier, m_identifier);
}


// ================================================================ variable

namespace {

const char* const kValueKeys[] = {"thumbnail",  "doubleValue",   "boolValue",     "stringValue", "pointValue",
                                  "sizeValue",  "rectValue",     "colorValue",    "gradientValue", "shadowValue",
                                  "imageValue", "value",         "previewValue"};

DLValueProviderFunction* functionProvider(const DLVariable& variable)
{
    if (variable.kind() != DLVariable::KindFunction)
        throw platform::PreconditionFailure(QStringLiteral("This variable is not a function"));
    return dynamic_cast<DLValueProviderFunction*>(variable.valueProvider().get());
}

} // namespace

DLVariable::DLVariable() = default;

DLVariable::~DLVariable()
{
    // Undo may keep the provider alive longer than its owner.
    if (m_valueProvider && m_valueProvider->delegate() == this)
        m_valueProvider->setDelegate(nullptr);
}

std::shared_ptr<DLVariable> DLVariable::variableWithName(const QString& name, int kind)
{
    auto variable = std::make_shared<DLVariable>();
    variable->setName(name);
    variable->m_kind = kind;
    variable->m_valueProvider = defaultValueProviderOfKind(kind, variable.get());
    return variable;
}

std::shared_ptr<DLValueProvider> DLVariable::defaultValueProviderOfKind(int kind, DLValueProviderDelegate* delegate)
{
    using C = DLValueProviderConstant;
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
        const auto arguments = DLValueProviderFunction::argumentsWithIdentifiers(
            {QStringLiteral("arg1"), QStringLiteral("arg2")}, {KXTypeNumber, KXTypeNumber});
        return DLValueProviderFunction::providerWithFunctionArguments(arguments, QStringLiteral("arg1 + arg2"), delegate,
                                                                      &error);
    }
    default: return nullptr;
    }
}

void DLVariable::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLLibraryItem::encodeWithCoder(coder);
    coder.encodeInteger(m_kind, QStringLiteral("kind"));
    coder.encodeObject(m_valueProvider, QStringLiteral("valueProvider"));
}

void DLVariable::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLLibraryItem::initWithCoder(coder);
    m_kind = coder.decodeInt32(QStringLiteral("kind"));
    m_valueProvider = coder.decodeObjectOfClass<DLValueProvider>(QStringLiteral("valueProvider"));
    if (m_valueProvider)
        m_valueProvider->setDelegate(this);
}

void DLVariable::setKind(int kind, const std::shared_ptr<DLValueProvider>& provider)
{
    if (!provider) {
        platform::softAssertionFailed(QStringLiteral("A variable cannot be bound to no value provider"));
        return;
    }
    auto library = this->library();
    DLLibraryObserver* observer = library ? library->observer() : nullptr;
    auto self = std::static_pointer_cast<DLVariable>(shared_from_this());
    if (platform::UndoManager* um = undoManager()) {
        um->registerUndo(*this, [self, oldKind = m_kind, old = m_valueProvider] { self->setKind(oldKind, old); });
        um->setActionName(QStringLiteral("Change Variable Kind"));
    }
    if (library)
        library->libraryItemWillChangeUsedItems(self);
    if (observer)
        observer->libraryWillChangeKindOfVariable(*library, self);
    const auto old = m_valueProvider;
    m_kind = kind;
    m_valueProvider = provider;
    provider->setDelegate(this);
    if (old && old != provider && old->delegate() == this)
        old->setDelegate(nullptr);
    if (observer)
        observer->libraryDidChangeKindOfVariable(*library, self);
    if (library)
        library->libraryItemDidChangeUsedItems(self);
    willChangeValueOfProvider(*provider);
    didChangeValueOfProvider(*provider);
}

int DLVariable::type() const
{
    return m_valueProvider ? m_valueProvider->type() : 0;
}

platform::Value DLVariable::value() const
{
    return m_valueProvider ? m_valueProvider->value() : platform::Value();
}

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
    const auto* o = dynamic_cast<const DLVariable*>(&other);
    return o && &o->classInfo() == &classInfo() && o->m_kind == m_kind && m_valueProvider && o->m_valueProvider
        && m_valueProvider->isEquivalentTo(*o->m_valueProvider);
}

platform::Value DLVariable::valueForArguments(const platform::ValueArray& values) const
{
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
    return m_kind == KindFunction && function ? function->argumentNames() : QStringList();
}

bool DLVariable::isBeingUsed() const
{
    auto library = this->library();
    return library && !library->derivedItems(*this).empty();
}

platform::UndoManager* DLVariable::undoManager()
{
    auto library = this->library();
    return library ? library->undoManager() : nullptr;
}

KXContextProtocol* DLVariable::context()
{
    return library().get();
}

std::shared_ptr<DLLibraryItem> DLVariable::variableWithIdentifier(const QString& identifier)
{
    auto library = this->library();
    return library ? library->itemWithIdentifier(identifier) : nullptr;
}

void DLVariable::willChangeValueOfProvider(DLValueProvider&)
{
    auto library = this->library();
    if (DLLibraryObserver* observer = library ? library->observer() : nullptr)
        observer->libraryWillChangeValueOfItem(*library, std::static_pointer_cast<DLLibraryItem>(shared_from_this()));
    for (const char* key : kValueKeys)
        willChangeValueForKey(QString::fromLatin1(key));
}

void DLVariable::didChangeValueOfProvider(DLValueProvider&)
{
    for (const char* key : kValueKeys)
        didChangeValueForKey(QString::fromLatin1(key));
    auto library = this->library();
    if (library && !m_isPropagating) {
        m_isPropagating = true;
        platform::ScopeGuard done([this] { m_isPropagating = false; });
        for (const auto& derived : library->derivedItems(*this))
            derived->update();
    }
    if (DLLibraryObserver* observer = library ? library->observer() : nullptr)
        observer->libraryDidChangeValueOfItem(*library, std::static_pointer_cast<DLLibraryItem>(shared_from_this()));
}

void DLVariable::willChangeUsedItemsOfProvider(DLValueProvider&)
{
    if (auto library = this->library())
        library->libraryItemWillChangeUsedItems(std::static_pointer_cast<DLLibraryItem>(shared_from_this()));
}

void DLVariable::didChangeUsedItemsOfProvider(DLValueProvider&)
{
    if (auto library = this->library())
        library->libraryItemDidChangeUsedItems(std::static_pointer_cast<DLLibraryItem>(shared_from_this()));
}

bool DLVariable::canProvider(DLValueProvider&, const DLLibraryItemSet& variables,
                             std::shared_ptr<DLLibraryItem>* badVariable)
{
    auto library = this->library();
    const DLLibraryItemSet derived = library ? library->allTransitivelyDerivedItems(*this) : DLLibraryItemSet();
    for (const auto& item : variables) {
        if (item.get() == this || derived.contains(item)) {
            if (badVariable)
                *badVariable = item;
            return false;
        }
    }
    return true;
}

bool DLVariable::shouldMaintainTypeOfProvider(DLValueProvider&)
{
    return isBeingUsed();
}
