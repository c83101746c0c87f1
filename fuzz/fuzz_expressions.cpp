// The expression language: scanning (strict and lenient, both decimal
// separators, comments), parsing, the structure and type checks, evaluation
// and the tree walks.
#include "FuzzSupport.h"

#include "expressions/KXNode.h"
#include "expressions/KXParser.h"
#include "expressions/KXScanner.h"

#include <cstring>

// Feeds one text through the expression pipeline: scan, parse, check, evaluate, walk. The seeds
// and the test share a layout of one options byte followed by UTF-8 text. Each stage hands its
// result to the next, and a scan or parse that yields nothing ends the input early. No result is
// compared with an expected one, so what is exercised is that each stage copes with whatever the
// stage before it let through.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // QByteArray(t) measures up to the first NUL, so an options byte of zero would give an empty
    // seed. Bit 1 keeps it nonzero and is not read by the test: "\x03" means decimal comma, "\x05"
    // means comments.
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        // The first byte holds the options.
        const char* texts[] = {
            "\x01" "1 + 2 * (3 - 4) / 5 % 6",
            "\x01" "a > 1 && !(b <= 2) || c == 'text' ? makePoint(1, 2).x : -PI",
            "\x01" "makeRect(0, 0, 10, 20).size.width + stringFromNumber(max(1, 2)).length",
            "\x03" "1,5 + pow(2; 3)",
            "\x05" "// comment\nmakeColor(1, 0.5, 0, 1) /* more */",
            "\x01" "IS_RETINA ? 2 : 1",
            // Long chains of binary operators are read and walked in loops.
            "\x01" "1 * 2 - 1 / 3 + 2 * 2 - 2 / 3 + 3 * 2 - 3 / 3 + 4 * 2 - 4 / 3 + 5 * 2 - 5 / 3 + 6 * 2 - 6 / 3 + 7 * 2 - 7 / 3 + 8 * 2 - 8 / 3 + 9 * 2 - 9 / 3 + 10 * 2 - 10 / 3 + 11 * 2 - 11 / 3 + 12 * 2 - 12 / 3 + 13 * 2 - 13 / 3 + 14 * 2 - 14 / 3 + 15 * 2 - 15 / 3 + 16 * 2 - 16 / 3 + 17 * 2 - 17 / 3 + 18 * 2 - 18 / 3 + 19 * 2 - 19 / 3 + 20 * 2 - 20 / 3 + 21 * 2 - 21 / 3 + 22 * 2 - 22 / 3 + 23 * 2 - 23 / 3 + 24 * 2 - 24 / 3 + 25 * 2 - 25 / 3 + 26 * 2 - 26 / 3 + 27 * 2 - 27 / 3 + 28 * 2 - 28 / 3 + 29 * 2 - 29 / 3 + 30 * 2 - 30 / 3 + 31 * 2 - 31 / 3 + 32 * 2 - 32 / 3 + 33 * 2 - 33 / 3 + 34 * 2 - 34 / 3 + 35 * 2 - 35 / 3 + 36 * 2 - 36 / 3 + 37 * 2 - 37 / 3 + 38 * 2 - 38 / 3 + 39 * 2 - 39 / 3 + 40 * 2 - 40 / 3",
            "\x01" "'a' + 'b' + 'c' + 'd' + 'e' + 'f' + 'g' + 'h' + 'i' + 'j' + 'k' + 'l' + 'm' + 'n' + 'o' + 'p' + 'q' + 'r' + 's' + 't' + 'u' + 'v' + 'w' + 'x' + 'y' + 'z' + 'a' + 'b' + 'c' + 'd' + 'e' + 'f' + 'g' + 'h' + 'i' + 'j' + 'k' + 'l' + 'm' + 'n'",
            "\x01" "((((((((((1 + (2 - (3 * (4 / -(5 % !(6 < 7 ? 8 : 9))))))))))))))",
        };
        // The write stands left of "&& ok" below, so a failed seed does not stop the later ones
        // from being written.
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
    // Without the options byte, data[0] would be out of bounds and size - 1 would wrap.
    if (size == 0)
        return 0;
    const bool decimalComma = data[0] & 2;
    const bool comments = data[0] & 4;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // Run only for its own sake: its tokens are dropped, and the comments option reaches this scan
    // alone. The tokens that are parsed come from the second scan.
    KXScanner::scanCode(text, 1, comments, decimalComma, nullptr);
    KXError error;
    const auto tokens = KXScanner::scanCode(text, 1, false, decimalComma, &error);
    if (!tokens)
        return 0;
    const KXNodePtr node = KXParser::parseTokens(*tokens, &error);
    if (!node)
        return 0;
    // Both checks must return nothing before evaluation. The type check is reached only when the
    // structure check passes, while the walks below run even on a tree that failed.
    if (!node->checkStructureInContext(nullptr) && !node->checkTypesInContext(nullptr))
        node->evaluateInContext(nullptr);
    node->description();
    node->allVariablesAndExternalFunctions();
    QStringList names;
    std::vector<KXTypeSet> types;
    node->inferFreeVariableIdentifiers(&names, &types, nullptr);
    return 0;
}
