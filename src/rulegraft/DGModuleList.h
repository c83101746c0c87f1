#pragma once
// The list of rule modules and their text files that the build generates
// (cmake/RulegraftModules.cmake) from the folders under src/rulegraft/modules/.
//
// Every module file declares its class with DG_MODULE(ClassName) (DGModule.h);
// the configure step finds those lines and writes one entry per module, so
// registration needs no static initialiser, which the linker would drop from
// a static library. Every other file beside the modules (rules, templates)
// is embedded byte for byte. Paths are relative to the modules folder, with
// "/" separators ("android/DGAndroidColors.cpp").

#include <cstddef>

struct DGModuleListEntry {
    const char* path;
    const char* className;
    void (*registerModule)();
};

struct DGModuleTextEntry {
    const char* path;
    const unsigned char* bytes; // size bytes, then a zero byte
    std::size_t size;
};

struct DGModuleList {
    const DGModuleListEntry* modules;
    std::size_t moduleCount;
    const DGModuleTextEntry* texts;
    std::size_t textCount;
};

// The application's modules (src/rulegraft/modules/).
const DGModuleList& DGBuiltInModuleList();
