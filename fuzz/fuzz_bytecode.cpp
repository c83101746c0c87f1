// Drawing programs: they arrive in documents and from live-preview peers, so
// the interpreter checks every operand against the bytes left and the stack,
// bounds identifiers, counts, string lengths, layer nesting and the work of
// a run, and draws nothing that is not finite. The seeds include the
// programs the tests craft to cost far more than their size.
#include "FuzzSupport.h"

#include "../tests/Quillbox/QBXCraftedPrograms.h"

#include "Quillbox/QBX/QBXBytecode.h"
#include "Quillbox/QBX/QBXInstruction.h"
#include "Quillbox/QBX/QBXInterpret.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

namespace {

QByteArray program(const std::function<void(QBXBytecode&)>& build)
{
    auto p = QBXBytecode::bytecode();
    build(*p);
    p->appendInstruction(QBXInstructionHalt);
    return p->data();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::acceptSoftAssertionsAsRefusals();
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        const QByteArray seeds[] = {
            // Arithmetic and a variable inside a scope.
            program([](QBXBytecode& p) {
                p.appendInstruction(QBXInstructionBegin);
                p.appendOptimalNumber(1.5);
                p.appendOptimalNumber(327.68);
                p.appendInstruction(QBXInstructionAdd);
                p.appendInstruction(QBXInstructionSet);
                p.appendCount(0);
                p.appendInstruction(QBXInstructionId);
                p.appendCount(0);
                p.appendInstruction(QBXInstructionMakeStringFromNum);
                p.appendInstruction(QBXInstructionEnd);
            }),
            // A rectangle and a colour, as drawing code starts.
            program([](QBXBytecode& p) {
                for (double v : {0.0, 0.0, 8.0, 8.0})
                    p.appendOptimalNumber(v);
                p.appendInstruction(QBXInstructionMakeRect);
                for (double v : {1.0, 0.5, 0.0, 1.0})
                    p.appendOptimalNumber(v);
                p.appendInstruction(QBXInstructionMakeColor);
            }),
        };
        bool ok = true;
        int n = 0;
        for (const QByteArray& seed : seeds)
            ok = write(QStringLiteral("seed%1").arg(++n), seed) && ok;
        for (const auto& [name, crafted] : qbxcrafted::all())
            ok = write(name, crafted) && ok;
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto context = platform::Context::bitmapContext(platform::Bitmap(8, 8), 1);
    const platform::ValueDictionary parameters;
    QBXInterpret(fuzzsupport::bytes(data, size), *context, platform::ColorSpace::SRGB, parameters, 1, false, nullptr,
                 false);
    return 0;
}
