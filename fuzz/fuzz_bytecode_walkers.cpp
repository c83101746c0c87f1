// The walkers that read parameters, resource names, the canvas name and a
// listing out of a drawing program without running it: none may read past
// the program or its own stacks.
#include "FuzzSupport.h"

#include "Quillbox/QBX/QBXBytecode.h"
#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXWalkers.h"

namespace {

// Frames the built instructions between a header naming the canvas and a halt, so the seeds start
// out as whole programs and mutations do the damage.
QByteArray program(const std::function<void(QBXBytecode&)>& build)
{
    auto p = QBXBytecodeHeader(QStringLiteral("Canvas"));
    build(*p);
    p->appendInstruction(QBXInstructionHalt);
    return p->data();
}

// Writes the name, its lower-case form and the identifier instruction with its slot: "Width",
// "width", 0. The caller must add the values and the parameter instruction of the right kind after
// it.
void declare(QBXBytecode& p, const QString& name, quint32 slot)
{
    p.appendInstructionWithString(QBXInstructionMakeString, name);
    p.appendInstructionWithString(QBXInstructionMakeString, name.toLower());
    p.appendInstruction(QBXInstructionIdentifier);
    p.appendCount(slot);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // No soft assertion is accepted for this target, so a walker that logs one stops the run.
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        const QByteArray seeds[] = {
            // A parameter block of several kinds, then a statement.
            program([](QBXBytecode& p) {
                declare(p, QStringLiteral("Width"), 0);
                for (double v : {0.0, 100.0, 50.0})
                    p.appendOptimalNumber(v);
                p.appendInstruction(QBXInstructionParameterNumber);
                declare(p, QStringLiteral("Fill"), 1);
                // Unlike the three numbers above, these four are first made into one colour, and
                // the parameter instruction follows that.
                for (double v : {1.0, 0.5, 0.0, 1.0})
                    p.appendOptimalNumber(v);
                p.appendInstruction(QBXInstructionMakeColor);
                p.appendInstruction(QBXInstructionParameterColor);
                declare(p, QStringLiteral("Logo"), 2);
                p.appendInstructionWithString(QBXInstructionMakeString, QStringLiteral("logo"));
                p.appendInstruction(QBXInstructionMakeImage);
                p.appendInstruction(QBXInstructionParameterImage);
                // The statement after the block sets slot 3 to 1.5 × 2, the first slot the three
                // declarations leave free.
                p.appendInstruction(QBXInstructionBegin);
                p.appendOptimalNumber(1.5);
                p.appendOptimalNumber(2);
                p.appendInstruction(QBXInstructionMul);
                p.appendInstruction(QBXInstructionSet);
                p.appendCount(3);
                p.appendInstruction(QBXInstructionEnd);
            }),
            // Named lookups and a symbol.
            program([](QBXBytecode& p) {
                p.appendInstructionWithString(QBXInstructionMakeString, QStringLiteral("Brand"));
                p.appendInstruction(QBXInstructionColorWithName);
                p.appendInstruction(QBXInstructionNo);
                p.appendOptimalNumber(1);
                p.appendInstructionWithString(QBXInstructionMakeString, QStringLiteral(".Badge"));
                p.appendInstruction(QBXInstructionSymbolDraw);
                // The count is an operand and follows its instruction, while the values a symbol
                // draws with are pushed before it.
                p.appendCount(0);
            }),
        };
        // write() stands before ok in the loop, so a failed seed does not keep the later ones from
        // being written, yet the result stays false.
        bool ok = true;
        int n = 0;
        for (const QByteArray& seed : seeds)
            ok = write(QStringLiteral("seed%1").arg(++n), seed) && ok;
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray program = fuzzsupport::bytes(data, size);
    // These match slots 0 and 1 of the first seed. Its slots 2 and 3 have no name here, so the
    // listing also meets slots beyond the end of the list.
    const QStringList names{QStringLiteral("width"), QStringLiteral("fill")};
    (void)QBXParameters(program, platform::ColorSpace::SRGB);
    (void)QBXExternalResourceIdentifiers(program);
    (void)QBXCanvasName(program);
    (void)QBXPrettyPrint(program, &names);
    QBXDisassembleInstruction(program, nullptr);
    return 0;
}
