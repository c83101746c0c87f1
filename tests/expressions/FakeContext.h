/*
 * Lets expression tests run without a real document. A test fills the maps of FakeContext, and the
 * tree asks that object for types and signatures by name, while FakeFactory turns colours,
 * gradients and shadows into plain text that can be compared. parse takes source text through
 * scanning and parsing; compile adds the structure check and then the type check against a
 * context. The first stage that fails ends the run and supplies the error.
 */
#pragma once
// A small expression context for tests: typed variables, user functions, the
// constants the language leaves to the context, and a record of the lookups.

#include "expressions/KXContextProtocol.h"
#include "expressions/KXError.h"
#include "expressions/KXLibraryItemFactory.h"
#include "expressions/KXNode.h"
#include "expressions/KXParser.h"
#include "expressions/KXScanner.h"

#include <QStringList>

#include <functional>
#include <ostream>
#include <map>
#include <optional>

// Readable QString output in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kxtest {

// A stand-in library item (colour, gradient, shadow) with value equality on
// its description.
class FakeItem : public platform::Object {
public:
    explicit FakeItem(QString text) : m_text(std::move(text)) {}
    QString className() const override { return QStringLiteral("FakeItem"); }
    bool isEqual(const platform::Object& other) const override
    {
        // A pointer cast yields null for another class, so comparing with a foreign object answers
        // false instead of throwing.
        const auto* o = dynamic_cast<const FakeItem*>(&other);
        return o && o->m_text == m_text;
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

class FakeContext : public KXContextProtocol {
public:
    struct Variable {
        int type = 0;
        platform::Value value;
    };
    struct Function {
        std::vector<int> argumentTypes;
        int type = 0;
        std::function<platform::Value(const platform::ValueArray&)> body;
    };

    // Type and value are set independently: an entry such as {KXTypeColor, Value()} has a known
    // type and a null value, which is enough for the checks.
    std::map<QString, Variable> variables;
    std::map<QString, Function> functions;
    std::map<QString, platform::Value> constants;
    // Grows with each valueForVariable call, in call order, repeats and unknown names included.
    // Type and object lookups leave no trace here.
    QStringList askedVariables;
    // Returned for whatever identifier is asked about; left null, the error message carries no
    // suggestion.
    QString closest;

    bool hasVariable(const QString& name) override { return variables.count(name) > 0; }
    int typeForVariable(const QString& name) override
    {
        auto it = variables.find(name);
        return it == variables.end() ? 0 : it->second.type;
    }
    platform::Value valueForVariable(const QString& name) override
    {
        askedVariables.append(name);
        auto it = variables.find(name);
        return it == variables.end() ? platform::Value() : it->second.value;
    }
    platform::ObjectPtr objectReferencedByVariable(const QString& name) override
    {
        auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second.value.toObject();
    }
    QString closestAvailableIdentifierForIdentifier(const QString&) override { return closest; }
    bool hasFunction(const QString& name) override { return functions.count(name) > 0; }
    std::vector<int> argumentTypesForFunction(const QString& name) override
    {
        auto it = functions.find(name);
        return it == functions.end() ? std::vector<int>() : it->second.argumentTypes;
    }
    int typeForFunction(const QString& name) override
    {
        auto it = functions.find(name);
        return it == functions.end() ? 0 : it->second.type;
    }
    platform::Value valueForFunction(const QString& name, const platform::ValueArray& arguments) override
    {
        auto it = functions.find(name);
        // An entry with an empty body can still be type-checked, but calling it here throws
        // std::bad_function_call.
        return it == functions.end() ? platform::Value() : it->second.body(arguments);
    }
    platform::Value valueForConstant(const QString& name) override
    {
        auto it = constants.find(name);
        return it == constants.end() ? platform::Value() : it->second;
    }
};

class FakeFactory : public KXLibraryItemFactory {
public:
    platform::ObjectPtr colorWithName(const QString& name, double r, double g, double b, double a) override
    {
        // Doubles get the short general format, so red with 1, 0, 0.5, 1 becomes 'red color 1 0
        // 0.5 1'.
        return std::make_shared<FakeItem>(QStringLiteral("%1 color %2 %3 %4 %5").arg(name).arg(r).arg(g).arg(b).arg(a));
    }
    platform::ObjectPtr gradientWithName(const QString& name, const std::vector<platform::ObjectPtr>& colors,
                                         const std::vector<double>& locations) override
    {
        QString text = name + QStringLiteral(" gradient");
        // Walks both lists by the length of colors, so locations must be at least as long, and the
        // static cast requires each colour to be a non-null FakeItem.
        for (size_t i = 0; i < colors.size(); ++i)
            text += QStringLiteral(" [%1 @ %2]").arg(static_cast<FakeItem&>(*colors[i]).text()).arg(locations[i]);
        return std::make_shared<FakeItem>(text);
    }
    platform::ObjectPtr shadowWithName(const QString& name, const platform::ObjectPtr& color, double x, double y,
                                       double blur, double opacity) override
    {
        const QString c = color ? static_cast<FakeItem&>(*color).text() : QStringLiteral("none");
        return std::make_shared<FakeItem>(
            QStringLiteral("%1 shadow [%2] %3 %4 %5 %6").arg(name, c).arg(x).arg(y).arg(blur).arg(opacity));
    }
};

// Scan strictly and parse; the tree or the first error.
struct Parsed {
    // Exactly one of the two is set: a tree on success, an error on failure.
    KXNodePtr node;
    std::optional<KXError> error;
};

inline Parsed parse(const QString& text, bool usesDecimalComma = false)
{
    KXError error;
    // The 7 comes back as source() of an error, which the node tests check.
    const auto tokens = KXScanner::scanCode(text, 7, false, usesDecimalComma, &error);
    if (!tokens)
        return {nullptr, error};
    KXNodePtr node = KXParser::parseTokens(*tokens, &error);
    if (!node)
        return {nullptr, error};
    return {node, std::nullopt};
}

// Scan, parse and both checks.
inline Parsed compile(const QString& text, KXContextProtocol* context)
{
    Parsed p = parse(text);
    if (!p.node)
        return p;
    // Structure goes first, so a wrong argument count is reported ahead of a type error elsewhere
    // in the tree.
    if (auto e = p.node->checkStructureInContext(context))
        return {nullptr, e};
    if (auto e = p.node->checkTypesInContext(context))
        return {nullptr, e};
    return p;
}

} // namespace kxtest
