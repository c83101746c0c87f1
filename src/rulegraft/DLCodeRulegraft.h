#pragma once
// The entry of the rule engine that writes the Android Java style class.
// The engine itself is installed from outside (setEngine): it reads the
// document's name, metadata and settings itself and answers its files. The
// entry runs it with a configuration that asks for the style class and hands
// back a DLCodeRulegraftLooksmith holding its main file, files and warnings;
// the identifier set stays unset. No engine, no document or no answer: none.

#include "codegen/looksmith/DLCodeLooksmith.h"

#include <functional>
#include <memory>
#include <optional>

class DLDocument;

class DLCodeRulegraftLooksmith : public DLCodeLooksmith {
    DL_OBJECT(DLCodeRulegraftLooksmith, DLCodeLooksmith)
};

class DLCodeRulegraft {
public:
    struct Configuration {
        std::shared_ptr<DLDocument> document;
        // The engine writes the style class of the whole document.
        bool isLooksmithClass = false;
    };
    struct Output {
        QString mainResource;
        platform::ValueDictionary resources;
        DLCodeWarnings warnings;
    };
    using Engine = std::function<std::optional<Output>(const Configuration&)>;

    // Installs the engine (main thread); an empty one removes it.
    static void setEngine(Engine engine);
    static std::shared_ptr<DLCodeRulegraftLooksmith> looksmithForDocument(const std::shared_ptr<DLDocument>& document);
};
