/*
 * Chooses and runs the generator that writes a document's style class for one target. The entry
 * point fixes the system version where a target demands it, packs its arguments into a Request,
 * finds the factory by target code, and calls generate() on what the factory returns. Android Java
 * leaves this path early and goes to the rule engine. Two registries back the look-up: a constant
 * one with the built-in factories and a working copy that can be changed.
 */
#include "codegen/looksmith/DLCodeLooksmith.h"

#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "rulegraft/DLCodeRulegraft.h"

DL_DEFINE_CLASS(DLCodeLooksmith)

namespace {

// Kept constant so that registerGeneratorForTarget() can still find a built-in factory after its
// entry in the working registry was replaced.
const DLGeneratorRegistry<DLCodeLooksmith::Factory>& builtInGenerators()
{
    static const DLGeneratorRegistry<DLCodeLooksmith::Factory> registry = [] {
        DLGeneratorRegistry<DLCodeLooksmith::Factory> installed;
        installObjectiveCLooksmithGenerators(installed);
        installSwiftLooksmithGenerators(installed);
        installIOSMonoTouchLooksmithGenerator(installed);
        installCanvasJavaScriptLooksmithGenerator(installed);
        return installed;
    }();
    return registry;
}

DLGeneratorRegistry<DLCodeLooksmith::Factory>& generators()
{
    // The built-in generators are installed before the first look-up; a
    // test's replacement comes later.
    static DLGeneratorRegistry<DLCodeLooksmith::Factory> registry = builtInGenerators();
    return registry;
}

} // namespace

std::shared_ptr<DLCode> DLCodeLooksmith::looksmithCodeWithIdentifier(
    const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
    const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
    quint64 operatingSystem, qint64 memoryManagement, qint64 iosVersion, qint64 osxVersion, qint64 swiftVersion,
    qint64 resolutionBehavior)
{
    switch (operatingSystem) {
    case DLDocument::TargetAndroidJava: {
        // The rule engine reads name, metadata and settings from the
        // document itself.
        std::shared_ptr<DLDocument> document;
        // With no desks, or a null first desk, the rule engine is handed a null document.
        if (!desks.empty() && desks.front())
            document = desks.front()->document();
        return DLCodeRulegraft::looksmithForDocument(document);
    }
    case DLDocument::TargetOSXSwift:
        // The Swift code is written for one fixed version of each system.
        osxVersion = 120;
        break;
    case DLDocument::TargetIOSSwift:
        iosVersion = 100;
        break;
    default:
        break;
    }
    const Factory* factory = generators().find(operatingSystem);
    // Checked before the request is built, so an unknown target costs no copying of desks and ends
    // in null.
    if (!factory)
        return nullptr;
    // Built after the switch so that the settings carry the fixed versions: a caller asking for
    // macOS 110 with the Swift target gets 120 here.
    Request request{identifier,
                    projectName,
                    authorName,
                    companyName,
                    desks,
                    library,
                    {operatingSystem, memoryManagement, iosVersion, osxVersion, swiftVersion, resolutionBehavior,
                     identifier}};
    // A factory may return null, which is passed on. Otherwise the generator comes back not yet
    // run, and generate() fills it before the caller sees it.
    auto code = (*factory)(request);
    if (code)
        code->generate();
    return code;
}

void DLCodeLooksmith::registerGeneratorForTarget(quint64 target, Factory factory)
{
    // Where the target has no built-in factory either, the empty factory reaches set(), which
    // clears the entry.
    if (!factory)
        if (const Factory* builtIn = builtInGenerators().find(target))
            factory = *builtIn;
    generators().set(target, std::move(factory));
}
