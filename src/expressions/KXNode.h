#pragma once
// A parsed expression is a tree of KXNode objects. The class also carries the
// static knowledge of the language: value types, named constants, the
// signatures of the built-in functions, the static type of every node, the
// structure and type checks, the inference of the types free identifiers
// must have, evaluation, and value literals.

#include "expressions/KXError.h"
#include "expressions/KXValueType.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class KXContextProtocol;

enum KXNodeTag : int {
    KXTagVariable = 0,
    KXTagFunctionCall = 2,
    KXTagConditional = 3,
    KXTagFunctionName = 4,
    KXTagConstant = 5,
    KXTagReal = 10,
    KXTagString = 11,
    KXTagPlus = 30,
    KXTagMinus = 31,
    KXTagMultiply = 32,
    KXTagDivide = 33,
    KXTagRemainder = 34,
    KXTagNegation = 35,
    KXTagEqual = 50,
    KXTagNotEqual = 51,
    KXTagLess = 52,
    KXTagLessOrEqual = 53,
    KXTagGreater = 54,
    KXTagGreaterOrEqual = 55,
    KXTagAnd = 60,
    KXTagOr = 61,
    KXTagNot = 62,
    KXTagOrigin = 70,
    KXTagSize = 71,
    KXTagX = 72,
    KXTagY = 73,
    KXTagWidth = 74,
    KXTagHeight = 75,
    KXTagLength = 76,
};

class KXNode;
using KXNodePtr = std::shared_ptr<KXNode>;
// Free identifier -> the types it may still have.
using KXTypeSetDictionary = std::map<QString, KXTypeSet>;

class KXNode : public platform::Object {
    DL_OBJECT(KXNode, platform::Object)
public:
    // Deepest nesting accepted (see nesting()), by the parser and by the
    // decoder; deeper input is reported as an error instead of exhausting the
    // stack. Long left-associative chains (a + b + c ...) are not nesting:
    // every walk follows them in a loop.
    static constexpr int kMaximumDepth = 256;

    KXNode() = default;
    // Frees long chains without recursing once per level.
    ~KXNode() override;
    explicit KXNode(int tag, platform::Value value = {}, std::vector<KXNodePtr> subnodes = {});
    static KXNodePtr nodeWithTag(int tag, platform::Value value = {}, std::vector<KXNodePtr> subnodes = {});

    int nodeTag() const { return m_tag; }
    void setNodeTag(int tag);
    // Number literal: double; string literal: the string; variable, function
    // name, constant: the name; otherwise null.
    const platform::Value& value() const { return m_value; }
    void setValue(platform::Value value) { m_value = std::move(value); }
    const std::vector<KXNodePtr>& subnodes() const { return m_subnodes; }
    void setSubnodes(std::vector<KXNodePtr> subnodes);
    // Null when out of range.
    KXNodePtr subnodeAtIndex(qsizetype index) const;
    KXSource source() const { return m_source; }
    void setSource(KXSource source) { m_source = source; }
    platform::Range position() const { return m_position; }
    void setPosition(platform::Range position) { m_position = position; }
    // Smallest range covering the position and those of all subnodes.
    platform::Range positionWithSubnodes() const;
    // Levels of the tree below and including this node, as of the last
    // setSubnodes (a leaf is 1).
    int height() const { return m_height; }
    // How deeply walks over this tree recurse, as of the last setSubnodes:
    // a leaf is 0; a binary operator is the larger of its left operand's
    // nesting and one more than its right operand's (the left spine of a
    // chain is followed in a loop); any other node is one more than its
    // deepest subnode.
    int nesting() const { return m_nesting; }
    // The name a variable, function-name or constant node carries.
    QString name() const { return m_value.toString(); }

    // ---- tables ----
    struct FunctionSignature {
        QString name;
        std::vector<int> argumentTypes;
        int returnType = 0;
    };
    struct ConstantInfo {
        QString name;
        int type = 0;
        platform::Value value; // null: asked of the context
    };
    // Built-in functions in table order.
    static const std::vector<FunctionSignature>& functionInfo();
    // Named constants (names are case-sensitive), in table order.
    static const std::vector<ConstantInfo>& constantInfo();
    static const ConstantInfo* constantInfoForName(const QString& name);
    static bool isNamedConstant(const QString& name) { return constantInfoForName(name) != nullptr; }
    static const FunctionSignature* nativeFunctionSignature(const QString& name);
    static QStringList nativeFunctions();
    static bool isNativeFunction(const QString& name) { return nativeFunctionSignature(name) != nullptr; }
    static int arityOfNativeFunction(const QString& name);
    static int returnTypeOfNativeFunction(const QString& name);
    static std::vector<int> argumentTypesOfNativeFunction(const QString& name);

    // ---- typing and checks (the context may be null) ----
    int typeInContext(KXContextProtocol* context) const;
    // Call nodes only; anything else is a broken precondition.
    void getReturnType(int* returnType, int* arity, std::vector<int>* argumentTypes,
                       KXContextProtocol* context) const;
    // A built-in name to suggest for an unknown one, or a null string.
    static QString bestAlternativeFunctionIdentifierForIdentifier(const QString& identifier,
                                                                  KXContextProtocol* context);
    // Run after parsing, in this order; each answers the first problem.
    std::optional<KXError> checkStructureInContext(KXContextProtocol* context) const;
    std::optional<KXError> checkTypesInContext(KXContextProtocol* context) const;

    // ---- inference of the types of free identifiers ----
    KXTypeSet typeSetInContext(KXContextProtocol* context, const KXTypeSetDictionary& argumentTypeSetDict) const;
    void inferFreeVariableIdentifiers(QStringList* identifiers, std::vector<KXTypeSet>* types,
                                      KXContextProtocol* context, const KXTypeSetDictionary& argumentTypeSetDict,
                                      const KXTypeSet& forNodeTypes) const;
    // One entry per occurrence of a free identifier, in walk order, with the
    // types it may have once the sets no longer shrink.
    void inferFreeVariableIdentifiers(QStringList* identifiers, std::vector<KXTypeSet>* types,
                                      KXContextProtocol* context) const;

    // ---- trees ----
    // Free names (variables and non-built-in function names), each once, in
    // order of first appearance.
    QStringList allVariablesAndExternalFunctions() const;
    QStringList allConstants() const;
    // Same tags, equal values and equivalent subnodes; positions and sources ignored.
    bool isEquivalentTo(const KXNode& other) const;
    // Pre-order; the first node the predicate accepts, or null.
    KXNodePtr depthFirstNodeWithPredicate(const std::function<bool(const KXNode&)>& predicate);
    void applyToEach(const std::function<void(KXNode&)>& block);
    QString description() const;

    // ---- archiving ----
    // "nodeTag", "value", "subnodes", "position" and "source" (the owner of
    // the text, a live object, written as a reference to it). A tree taller
    // than kMaximumDepth cannot be written nested (readers refuse archives
    // that deep), so a binary operator at the top of such a tree writes its
    // left spine flat: "subnodes" holds the leftmost operand and then every
    // right operand, bottom up, and "chainTags" and "chainPositions" the
    // operators between the bottom and this node. A tree nested deeper than
    // kMaximumDepth is refused.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // ---- evaluation ----
    // The value of a tree that passed both checks; null when nothing can be computed.
    platform::Value evaluateInContext(KXContextProtocol* context) const;
    // Expression text that evaluates to the value (items of types 5 to 8 as
    // the MISSING_ constants); a null string for types 0, 1 and 12 or more.
    static QString expressionForType(int type, const platform::Value& value);
    // Decimal text, at most `maxFractionDigits` fraction digits (half to even
    // on the shortest decimal form), trailing zeros dropped, "." separator,
    // no grouping, never an exponent; "inf", "-inf", "nan" for non-finite values.
    static QString stringFromFloat(double value, int maxFractionDigits);

    // Tags of the binary operators (+ - * / %, comparisons, && and ||).
    static bool isBinaryOperatorTag(int tag);
    // A binary operator with both operands: walks follow the left operand of
    // such nodes in a loop.
    bool isChainLink() const;

private:
    std::optional<KXError> errorAt(const KXNode& node, QString message) const;
    // The checks of this node alone; `typeOf` answers the type of a subnode.
    std::optional<KXError> checkOwnTypes(KXContextProtocol* context,
                                         const std::function<int(const KXNode&)>& typeOf) const;
    // The subnode a Plus or conditional node takes its type from (null when
    // missing); `*passes` tells whether this node's type is that subnode's.
    const KXNode* typeSource(bool* passes) const;
    // The type of a node whose type is not that of a subnode.
    int ownType(KXContextProtocol* context) const;
    void updateMeasures();
    platform::Value evaluateCall(KXContextProtocol* context) const;
    platform::Value evaluateChain(KXContextProtocol* context) const;

    int m_tag = 0;
    platform::Value m_value;
    std::vector<KXNodePtr> m_subnodes;
    KXSource m_source = 0;
    platform::Range m_position;
    int m_height = 1;
    int m_nesting = 0;
    // Decoding only: set while this node's subnodes are decoded, and once it
    // became another decoded node's subnode.
    bool m_decoding = false;
    bool m_adopted = false;
};
