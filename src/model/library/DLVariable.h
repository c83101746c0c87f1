#pragma once
// A named value of the library that attributes, symbol parameters and other
// variables bind to. Its kind says what the user meant; its value comes from
// exactly one value provider (a constant, an expression or a user function),
// whose delegate the variable is.

#include "model/providers/DLValueProviderDelegate.h"
#include "model/library/DLLibraryItem.h"

#include <QStringList>

class DLValueProvider;
namespace platform {
class Color;
class Gradient;
class Shadow;
}

class DLVariable : public DLLibraryItem, public DLValueProviderDelegate {
    DL_OBJECT(DLVariable, DLLibraryItem)

public:
    enum Kind : int {
        KindNumber = 0,
        KindPercent = 1,
        KindFraction = 2,
        KindAngle = 3,
        KindText = 4,
        KindCondition = 5,
        KindPoint = 6,
        KindSize = 7,
        KindRectangle = 8,
        KindExpression = 13,
        KindFunction = 14,
    };

    DLVariable();
    ~DLVariable() override;

    // A variable of the kind with the kind's default provider: usage 1
    // (parameter), 0 for expressions and functions. Linked to the library
    // last, so making it registers no undo and sends no notice.
    static std::shared_ptr<DLVariable> variableWithName(const QString& name, int kind,
                                                        const std::shared_ptr<DLLibrary>& library = nullptr);
    // Number 123, percent 50, fraction 0.5, angle 90, text "Hello, World!",
    // condition true, point (10, 20), size (30, 40), rectangle (10, 20, 30,
    // 40), expression "1 + 2", function "arg1 + arg2" of two numbers; null
    // for kinds without one.
    static std::shared_ptr<DLValueProvider> defaultValueProviderOfKind(int kind, DLValueProviderDelegate* delegate);
    // The value type of a kind (0 for expressions, functions and unknown kinds).
    static int typeFromKind(int kind);
    // "number", "percent", … "func"; "errorVariable" for unknown kinds.
    static QString defaultNameFromKind(int kind);
    // The kind holding values of a type (number for unknown types).
    static int kindFromType(int type);
    // The point variable that both providers use and nothing else (the two
    // coordinates of one bound point), or none.
    static const DLVariable* singlePointVariableOfProviders(const DLValueProvider& x, const DLValueProvider& y);

    QString defaultName() const override { return QStringLiteral("var"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    int kind() const { return m_kind; }
    const std::shared_ptr<DLValueProvider>& valueProvider() const { return m_valueProvider; }
    // Changes the kind and converts the value: an expression's value carries
    // over to a constant of a matching kind (clamped for angle, fraction and
    // percent), a constant becomes an expression printing its value, anything
    // else gets the new kind's default. Always installs a new provider.
    void setKind(int kind);
    // The current kind with another provider (the caller makes the variable
    // its delegate).
    void setValueProvider(const std::shared_ptr<DLValueProvider>& provider);
    // The one mutator of kind and provider, undoable as "Change Variable
    // Kind". A null provider is refused (a variable is never bound to none).
    void setKind(int kind, const std::shared_ptr<DLValueProvider>& provider, bool changeNotify = true);

    // The provider's value type and value (0 and null without a provider).
    int type() const override;
    // The live-preview form (src/app/DLLibraryItemFlickstage.cpp).
    platform::ValueDictionary flickstageDictionary() const override;
    platform::Value value() const;
    double doubleValue() const;
    bool boolValue() const;
    QString stringValue() const;
    platform::Point pointValue() const;
    platform::Size sizeValue() const;
    platform::Rect rectValue() const;
    // Changes only a constant provider of the matching type (undoable);
    // others log the refusal.
    void setDoubleValue(double value);
    void setBoolValue(bool value);
    void setStringValue(const QString& value);
    void setPointValue(platform::Point value);
    void setSizeValue(platform::Size value);
    void setRectValue(const platform::Rect& value);
    // The value, or a library item's thumbnail when the value is an item.
    platform::Value previewValue() const;

    // The function's name with its arguments: "scale (a, b)".
    QString displayName() const;
    // A function variable's result for the argument values and its argument
    // types; any other kind is a broken precondition.
    platform::Value valueForArguments(const platform::ValueArray& values) const;
    std::vector<int> argumentTypes() const;
    // The argument names of a function (reserved while it exists).
    QStringList additionalIdentifiers() const;
    // The constants its expression names.
    QStringList usedConstants() const;

    void update() override;
    DLLibraryItemSet usedLibraryItems() const override;
    void boundVariableDidChangeOldIdentifier(const QString& oldIdentifier, const QString& newIdentifier) override;
    void replaceLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                            const std::shared_ptr<DLLibraryItem>& replacement) override;
    // The base test, the same kind and equivalent providers.
    bool isEquivalentTo(const DLLibraryItem& other) const override;
    // An item value's own thumbnail; otherwise the default picture ("a+b").
    std::shared_ptr<platform::Image> thumbnail() const override;
    static std::shared_ptr<platform::Image> defaultThumbnail();

    // ---- value-provider delegate ----
    platform::UndoManager* undoManager() override;
    KXContextProtocol* context() override;
    std::shared_ptr<DLLibraryItem> variableWithIdentifier(const QString& identifier) override;
    void willChangeValueOfProvider(DLValueProvider& provider) override;
    void didChangeValueOfProvider(DLValueProvider& provider) override;
    void willChangeUsedItemsOfProvider(DLValueProvider& provider) override;
    void didChangeUsedItemsOfProvider(DLValueProvider& provider) override;
    // Refuses this variable and every item derived from it, so no cycle forms.
    bool canProvider(DLValueProvider& provider, const DLLibraryItemSet& variables,
                     std::shared_ptr<DLLibraryItem>* badVariable) override;
    bool shouldMaintainTypeOfProvider(DLValueProvider& provider) override;

private:
    std::shared_ptr<DLValueProvider> convertedProviderForKind(int kind);
    // The mutator behind setKind; a null provider only for kinds without one.
    void installKind(int kind, const std::shared_ptr<DLValueProvider>& provider, bool changeNotify);

    int m_kind = KindNumber;
    std::shared_ptr<DLValueProvider> m_valueProvider;
};
