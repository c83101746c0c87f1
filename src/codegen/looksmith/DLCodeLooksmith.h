#pragma once
// The style class of a whole document: one class per target that bundles
// the shared colours, gradients, shadows and images and one drawing method
// per drawing canvas. A DLCodeLooksmith is the result of one style-class
// generation (files, file shown first, identifiers, warnings); the
// style-class generators derive from it and fill it while they run.
//
// The entry picks the generator by target code from a registry: the built-in
// Objective-C and Swift style classes install themselves, tests may replace
// an entry.
// The desktop Swift target always gets macOS version 120 and the iOS Swift
// target iOS version 100, whatever the document says. The Android Java
// target hands the whole document to the rule engine (DLCodeRulegraft);
// a target without a generator (512 and unknown codes) gets none (null).

#include "codegen/DLCode.h"

#include <QSet>

#include <memory>
#include <vector>

class DLDesk;

class DLCodeLooksmith : public DLCode {
    DL_OBJECT(DLCodeLooksmith, DLCode)

public:
    struct Request {
        QString identifier;
        QString projectName;
        QString authorName;
        QString companyName;
        std::vector<std::shared_ptr<DLDesk>> desks;
        std::shared_ptr<DLLibrary> library;
        DLCodeSettings settings;
    };
    // A generator of the target, not yet run (or none).
    using Factory = std::function<std::shared_ptr<DLCode>(const Request&)>;

    // The generated style class (already run) for the target; null when the
    // target has no style-class generator.
    static std::shared_ptr<DLCode> looksmithCodeWithIdentifier(
        const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
        const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
        quint64 operatingSystem, qint64 memoryManagement, qint64 iosVersion, qint64 osxVersion, qint64 swiftVersion,
        qint64 resolutionBehavior);
    // Replaces the target's generator; an empty factory puts the built-in
    // one back (or removes it where there is none).
    static void registerGeneratorForTarget(quint64 target, Factory factory);

    // ---- the result, set whole
    void setResources(const platform::ValueDictionary& resources) { m_resources = resources; }
    void setMainResource(const QString& name) { m_mainResource = name; }
    void setWarnings(const DLCodeWarnings& warnings) { m_warnings = warnings; }
    void setAllIdentifiers(const QStringList& identifiers) { m_allIdentifiers = identifiers; }
    // The file a copy takes is the file shown first.
    QString resourceForCopy() const override { return mainResource(); }
};

// Installs the built-in style-class generators of the Objective-C targets.
void installObjectiveCLooksmithGenerators(DLGeneratorRegistry<DLCodeLooksmith::Factory>& registry);
// Installs the built-in style-class generators of the Swift targets.
void installSwiftLooksmithGenerators(DLGeneratorRegistry<DLCodeLooksmith::Factory>& registry);
// Target 4 (DLCodeIOSMonoTouchLooksmith.cpp).
void installIOSMonoTouchLooksmithGenerator(DLGeneratorRegistry<DLCodeLooksmith::Factory>& registry);
// Target 8 (DLCodeCanvasJavaScriptLooksmith.cpp).
void installCanvasJavaScriptLooksmithGenerator(DLGeneratorRegistry<DLCodeLooksmith::Factory>& registry);
