// The entry points of the one fuzzing program: they pass each call on to the
// target named by DRAWLUME_FUZZ_TARGET or, without it, by the name the
// program was started under ("fuzz_svg"). libFuzzer starts its own workers
// under the same name, so every process of a run fuzzes the same target.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define DRAWLUME_FUZZ_TARGET(name)                                                                                    \
    extern "C" int name##_initialize(int* argc, char*** argv);                                                       \
    extern "C" int name##_testOneInput(const uint8_t* data, size_t size);
#include "FuzzTargets.inc"
#undef DRAWLUME_FUZZ_TARGET

namespace {

struct FuzzTarget {
    const char* name;
    int (*initialize)(int*, char***);
    int (*testOneInput)(const uint8_t*, size_t);
};

const FuzzTarget kFuzzTargets[] = {
#define DRAWLUME_FUZZ_TARGET(name) {#name, &name##_initialize, &name##_testOneInput},
#include "FuzzTargets.inc"
#undef DRAWLUME_FUZZ_TARGET
};

const FuzzTarget* chosenFuzzTarget = nullptr;

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const char* wanted = std::getenv("DRAWLUME_FUZZ_TARGET");
    if ((!wanted || !*wanted) && argc && *argc > 0 && argv && *argv && (*argv)[0])
        wanted = baseName((*argv)[0]);
    for (const FuzzTarget& target : kFuzzTargets)
        if (wanted && std::strcmp(wanted, target.name) == 0)
            chosenFuzzTarget = &target;
    if (!chosenFuzzTarget) {
        std::fprintf(stderr, "No fuzz target named \"%s\". Start the program as one of these, or name it in "
                             "DRAWLUME_FUZZ_TARGET:\n", wanted ? wanted : "");
        for (const FuzzTarget& target : kFuzzTargets)
            std::fprintf(stderr, "  %s\n", target.name);
        std::exit(2);
    }
    return chosenFuzzTarget->initialize(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return chosenFuzzTarget->testOneInput(data, size);
}
