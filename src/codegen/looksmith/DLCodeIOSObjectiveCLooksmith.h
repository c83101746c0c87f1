#pragma once
// The style class of the iOS Objective-C target (code 2): "<Id>.h" and
// "<Id>.m" for UIKit. Image canvases render into an image context (with cap
// insets and a rendering mode when the canvas asks); short drawing methods
// pass the stretch behaviour; the colour-blending category joins when the
// drawing code blends colours.
//
// Control desks become control styling: per desk a class method that gives
// a control of its kind the images of the desk's state canvases and the
// font, colours and shadow of their titles, and an outlet collection whose
// setter styles every control put into it; every parameterless image canvas
// gets a collection of objects that are handed its image
// (DLCodeIOSObjectiveCLooksmithControls.cpp). Under manual retain and
// release the setters retain their arrays and "dealloc" releases them.

#include "codegen/looksmith/DLCodeObjectiveCLooksmith.h"

class DLPathGraphic;

class DLCodeIOSObjectiveCLooksmith : public DLCodeObjectiveCLooksmith {
    DL_OBJECT(DLCodeIOSObjectiveCLooksmith, DLCodeObjectiveCLooksmith)

public:
    // A new generator, not yet run.
    static std::shared_ptr<DLCodeIOSObjectiveCLooksmith> looksmithCodeWithIdentifier(
        const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
        const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
        qint64 memoryManagement, qint64 iosVersion);

    // Major x 10 + minor; handed to the drawing code only.
    qint64 iosVersion() const { return m_iosVersion; }
    void setIosVersion(qint64 value) { m_iosVersion = value; }

    DLCodeProceduralPtr codeForCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString declarationOfGeneratedImageGetter(DLCanvas& canvas) override;
    QString colorBlendCategoryCode() override;

    // ---- control styling
    QString publicControlsCustomizationOutlets() override;
    QString publicCustomizationMethods() override;
    QString customizationDeclarations() override;
    QString customizationInfrastructureDeclarations() override;
    QString initializationDeclarations() override;
    // The title-attribute dictionary literal of a text graphic, its values
    // written by the generator.
    QString textStyleDictionaryForTextGraphic(const DLPathGraphic& text, DLCodeProcedural& code);

protected:
    const Words& words() const override;

private:
    // The body of the desk's style method, at the current indentation.
    QString styleMethodBodyOfDesk(const DLDesk& desk);

    qint64 m_iosVersion = 0;
};
