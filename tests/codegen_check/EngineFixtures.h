#pragma once
// The check fixtures the rule engine's generated code is checked over, and
// one engine generation of a fixture's canvas: shared by the engine's
// language checks (each makes its own processor per configuration).
//
// A fixture is supported by a processor when every node of its composed
// and unparsed code is printed by a loaded module; otherwise the generation
// names the node types nobody printed, and the check reports the fixture as
// UNSUPPORTED by name instead of checking (or passing) it. Fixtures whose
// modules do not exist yet are reported that way until those modules land.

#include "CheckFixtures.h"

#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGProcessor.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace enginefixtures {

// The fixtures, in order: from the check's fixtures and its run fixtures.
std::vector<const CheckFixture*> engineFixtures();

// A processor of every registered module that loads for the configuration.
DGProcessorPtr engineProcessor(const DGConfigurationPtr& configuration);

// The configuration of a document for the target and Swift version code
// (30, 40; 0 for none), as the document's settings give it.
DGConfigurationPtr engineConfiguration(quint64 target, qint64 swiftVersion);

struct EngineGeneration {
    // The text of the first source file the generation printed.
    QString text;
    // Node types left unprinted (sorted, each once); empty when the whole
    // generation printed.
    QStringList unprinted;
    bool supported() const { return unprinted.isEmpty(); }
};

// The canvas's drawing code through the processor's phases and printer, as
// a generation of the canvas runs them; the text is printed only when
// every node is printed by some module.
EngineGeneration generateCanvas(const DGProcessorPtr& processor, const std::shared_ptr<DLCanvas>& canvas);

// The declarations of the drawing methods of the canvases the canvas draws
// as symbols, as the style class's interface declares them (each the main
// method's interface, with frame and resizing for a scalable canvas),
// printed by the processor. Code that calls them compiles against these.
QStringList symbolMethodDeclarations(const DGProcessorPtr& processor, const std::shared_ptr<DLCanvas>& canvas);

// A whole style-class generation of the document: every source file the
// generation printed, by name, and the node types left unprinted in any of
// them. Unlike a canvas's, the files are printed even then (a node nobody
// prints leaves nothing), so the skeleton around sections whose modules do
// not exist yet is still checked; the caller reports the unprinted types
// as UNSUPPORTED.
struct DocumentGeneration {
    std::vector<std::pair<QString, QString>> files;
    QStringList unprinted;
    QString text(const QString& name) const;
};
DocumentGeneration generateDocument(const DGProcessorPtr& processor, const std::shared_ptr<DLDocument>& document);
// The same for a document tree made by hand (a Looksmith tree).
DocumentGeneration generateDocumentTree(const DGProcessorPtr& processor, const DGTreeRef& tree);

// The style class of the document for the configuration under the class
// name, meant for documents whose canvases the class does not use (their
// sections leave nothing while no module prints them). While no loaded
// module gives the library module's item forms (type, value, expression,
// declaration), forms of the test's own stand in: a colour is (1, 0.5, 0),
// a gradient runs from red to blue, a shadow is a new one, an image loads
// by its identifier.
DocumentGeneration generateLibraryClass(const DGConfigurationPtr& configuration, const QString& className,
                                        const std::shared_ptr<DLDocument>& document);

// "name (label): unprinted A, B" lines for the report of unsupported fixtures.
QString unsupportedLine(const QString& fixture, const QString& label, const EngineGeneration& generation);

// One attributed string given every attribute (the font, paragraph styles
// with and without spacing, a shadow, underline and strikethrough styles and
// colours, stroke, kerning, baseline offset, superscript, ligature,
// obliqueness, expansion), a shadow added over the whole string, drawn at a
// point and in a rectangle: a row both the Objective-C compile and the Swift
// parse take.
inline constexpr const char* kAttributedTextRow =
    R"x([BuildAttributedText(identifier: "s", text: AttributedString(string: "text", attributes: [
               StringAttribute(name: StringAttributeFont(), location: 0, length: 1, value: "font"),
               StringAttribute(name: StringAttributeParagraphStyle(), location: 0, length: 1, value: ParagraphStyle(alignment: 2, lineHeight: 14, paragraphSpacing: 6)),
               StringAttribute(name: StringAttributeShadow(), location: 0, length: 1, value: "shadow"),
               StringAttribute(name: StringAttributeUnderlineStyle(), location: 0, length: 1, value: 1),
               StringAttribute(name: StringAttributeStrikethroughStyle(), location: 0, length: 1, value: 9),
               StringAttribute(name: StringAttributeStrokeWidth(), location: 0, length: 1, value: "width"),
               StringAttribute(name: StringAttributeColor(), location: 0, length: 1, value: "color"),
               StringAttribute(name: StringAttributeStrokeColor(), location: 0, length: 1, value: BlackColor()),
               StringAttribute(name: StringAttributeBackgroundColor(), location: 0, length: 1, value: "color"),
               StringAttribute(name: StringAttributeUnderlineColor(), location: 0, length: 1, value: "color"),
               StringAttribute(name: StringAttributeStrikethroughColor(), location: 0, length: 1, value: "color"),
               StringAttribute(name: StringAttributeKerning(), location: 0, length: 1, value: 1.5),
               StringAttribute(name: StringAttributeBaselineOffset(), location: 0, length: 1, value: -2),
               StringAttribute(name: StringAttributeSuperscript(), location: 0, length: 1, value: 1),
               StringAttribute(name: StringAttributeLigature(), location: 0, length: 1, value: 2),
               StringAttribute(name: StringAttributeObliqueness(), location: 0, length: 1, value: 0.2),
               StringAttribute(name: StringAttributeExpansion(), location: 0, length: 1, value: 0.1),
               StringAttribute(name: StringAttributeParagraphStyle(), location: 0, length: 1, value: ParagraphStyle(alignment: 0))])),
             AddAttribute(identifier: "s", name: StringAttributeShadow(), value: "shadow"),
             DrawAttributedText(identifier: "s", point: "origin"), DrawAttributedText(identifier: "s", rectangle: "frame")])x";

} // namespace enginefixtures
