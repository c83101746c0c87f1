// The expression language: scanning (strict and lenient, both decimal
// separators, comments), parsing, the structure and type checks, evaluation
// and the tree walks.
#include "FuzzSupport.h"

#include "expressions/KXNode.h"
#include "expressions/KXParser.h"
#include "expressions/KXScanner.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        // The first byte holds the options.
        const char* texts[] = {
            "\x01" "1 + 2 * (3 - 4) / 5 % 6",
            "\x01" "a > 1 && !(b <= 2) || c == 'text' ? makePoint(1, 2).x : -PI",
            "\x01" "makeRect(0, 0, 10, 20).size.width + stringFromNumber(max(1, 2)).length",
            "\x03" "1,5 + pow(2; 3)",
            "\x05" "// comment\nmakeColor(1, 0.5, 0, 1) /* more */",
            "\x01" "IS_RETINA ? 2 : 1",
        };
        bool ok = true;
        int n = 0;
        for (const char* t : texts)
            ok = write(QStringLiteral("seed%1").arg(++n), QByteArray(t)) && ok;
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool decimalComma = data[0] & 2;
    const bool comments = data[0] & 4;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    KXScanner::scanCode(text, 1, comments, decimalComma, nullptr);
    KXError error;
    const auto tokens = KXScanner::scanCode(text, 1, false, decimalComma, &error);
    if (!tokens)
        return 0;
    const KXNodePtr node = KXParser::parseTokens(*tokens, &error);
    if (!node)
        return 0;
    if (!node->checkStructureInContext(nullptr) && !node->checkTypesInContext(nullptr))
        node->evaluateInContext(nullptr);
    node->description();
    node->allVariablesAndExternalFunctions();
    QStringList names;
    std::vector<KXTypeSet> types;
    node->inferFreeVariableIdentifiers(&names, &types, nullptr);
    return 0;
}
