#pragma once
// Checks generated source text with real tools, without comparing it with
// stored output: Objective-C is compiled (syntax and declarations only) by
// clang against GNUstep's headers and a prelude of stand-ins for what GNUstep
// lacks; Swift is parsed by tree-sitter in one Node.js run. Besides, markers
// ("!Name!") the fixture did not ask for and retain/release sends in code for
// automatic reference counting are reported by line.
//
// Texts are checked in batches: one translation unit per batch (a target and
// its setting), each text behind `#line 1 "<unit>.m"` so a diagnostic names
// the unit and its line; a batch that fails is checked again unit by unit so
// one unit's error cannot be blamed on the next.

#include <QString>
#include <QStringList>

#include <vector>

namespace codecheck {

// How a Java unit is compiled: as a whole file; as members, put in a class;
// as statements, put in a method of that class.
enum class JavaForm { File, Members, Statements };

// One generated text.
struct Unit {
    QString name;   // the fixture and its variant ("emptyCanvas-flipped")
    QString text;
    // The style class the text belongs to; empty for a stand-alone drawing.
    QString styleClass;
    // Getter declarations the style class would have for the fixture's
    // shared items ("+ (NSColor*)fill;").
    QStringList styleClassDeclarations;
    // Marker names the fixture asks for ("MissingColor" for "!MissingColor!").
    QStringList allowedMarkers;
    // Compiled in a translation unit of its own: its text defines global
    // functions, which the other variants of its fixture define again.
    bool ownTranslationUnit = false;
    // Java only.
    JavaForm javaForm = JavaForm::Statements;
    // Imported by the wrapper of members and statements after the Android
    // packages ("java.util.Stack").
    QStringList javaImports;
};

// The units generated for one target and setting.
struct Batch {
    QString label;  // "target 1, memory management 0, macOS 100"
    std::vector<Unit> units;
};

struct Diagnostic {
    QString batch;
    QString unit;
    int line = 0;  // in the unit's text, from 1; 0 for a fault outside any unit
    QString message;
    QString sourceLine;  // the unit's text at that line
    QString toString() const;
};
using Diagnostics = std::vector<Diagnostic>;
QString describe(const Diagnostics& diagnostics);

enum class Platform { MacOS, IOS };

// Whether Objective-C is compiled with modules (-fmodules), so that the
// rule engine's "@import UIKit;" finds the stand-in headers' module map,
// and with blocks, which the engine's code declares.
enum class ObjectiveCModules { Off, On };

// What is missing to run each check ("clang", "gnustep-config", "the
// tree-sitter packages (npm ci --ignore-scripts)"); empty when nothing is.
QString objectiveCToolsMissing();
QString swiftToolsMissing();

// Compiles every batch of the platform; the prelude is precompiled once per
// platform and process. Errors only: warnings pass.
Diagnostics checkObjectiveC(Platform platform, const std::vector<Batch>& batches,
                            ObjectiveCModules modules = ObjectiveCModules::Off);

// Parses every unit of every batch in one Node.js run; reports ERROR and
// MISSING nodes.
Diagnostics checkSwift(const std::vector<Batch>& batches);

// What is missing to compile C# ("mcs"); empty when nothing is.
QString csharpToolsMissing();

// Compiles every batch of iOS C# with the Mono compiler against an assembly
// of stand-ins for the iOS bindings (prelude/CSharpIOS.cs, built once per
// process). Each unit goes into a namespace of its own, inside the style
// class (the default one for stand-alone drawing code) with the members the
// style class would give it; statements go into a method. A failing batch is
// compiled again unit by unit. Errors only: warnings pass.
Diagnostics checkCSharp(const std::vector<Batch>& batches);

// What is missing to run C# ("mcs", "mono"); empty when nothing is.
QString csharpRunToolsMissing();

// Compiles the style-class units of each batch with a runner into a program
// and runs it under Mono: every public drawing method is called at three
// frame sizes against the stand-ins' recording graphics context. A run that
// throws, restores a state or ends a layer it did not open, or returns with
// either still open, is reported by unit, method and frame size.
Diagnostics runCSharp(const std::vector<Batch>& batches);

// Compiles a whole C# program against the stand-ins and runs it under Mono;
// its output lines. Empty when it ran and exited with 0, else what failed.
QString runCSharpProgram(const QString& name, const QString& source, QStringList* outputLines);

// What is missing to compile Java ("javac"); empty when nothing is.
QString javaToolsMissing();

// Compiles each batch of Java in one javac run against the stand-ins for
// the Android classes (the sources under tests/codegen_check/android/,
// compiled once per process). Each unit is a source file of its own: a
// file unit as it stands, named after its public class; members in a class
// of a package of the unit's own, statements in a method of it, both with
// the Android packages and the unit's own imports imported. A failing batch is compiled again unit by
// unit. Errors only: warnings pass.
Diagnostics checkJava(const std::vector<Batch>& batches);

// What is missing to run Java ("javac", "java"); empty when nothing is.
QString javaRunToolsMissing();

// Compiles a whole Java program (its public class is the main class)
// against the stand-ins and runs it in one virtual machine; its output
// lines. Empty when it ran and exited with 0, else what failed.
QString runJavaProgram(const QString& name, const QString& source, QStringList* outputLines);

// The same for a program of several files (paths under the source folder,
// "pkg/Name.java", with their texts) and the main class's qualified name,
// compiled in one javac run; the folder the program runs in (its working
// directory, where it may write) in `folder` when given. `dataFiles` (paths
// under that folder, with their bytes) are written there before it runs.
QString runJavaFiles(const QString& name, const std::vector<std::pair<QString, QString>>& files, const QString& mainClass,
                     QStringList* outputLines, QString* folder = nullptr,
                     const std::vector<std::pair<QString, QByteArray>>& dataFiles = {});

// Markers ("!Name!") other than those the unit allows.
Diagnostics markerDiagnostics(const Batch& batch);
// The number literal "-0", which a writer of the code would spell "0".
Diagnostics negativeZeroDiagnostics(const Batch& batch);
// Messages retain, release or autorelease sent in Objective-C text.
Diagnostics referenceCountingDiagnostics(const Batch& batch);

// Whole generated style classes: each unit is one class's header followed
// by its implementation (without the import of the header), compiled alone
// against the platform's prelude without the stand-in style classes.
Diagnostics checkObjectiveCStyleClasses(Platform platform, const std::vector<Batch>& batches,
                                        ObjectiveCModules modules = ObjectiveCModules::Off);
// The same in one compiler run: every unit of every batch is a file of its
// own (a translation unit), all of them given to one clang process.
Diagnostics checkObjectiveCStyleClassesInOneRun(Platform platform, const std::vector<Batch>& batches,
                                                ObjectiveCModules modules = ObjectiveCModules::Off);

} // namespace codecheck
