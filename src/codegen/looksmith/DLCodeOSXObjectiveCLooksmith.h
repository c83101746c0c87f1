#pragma once
// The style class of the macOS Objective-C target (code 1): "<Id>.h" and
// "<Id>.m" for AppKit. Image canvases draw through an image drawing handler;
// short drawing methods pass the aspect-fit behaviour.

#include "codegen/looksmith/DLCodeObjectiveCLooksmith.h"

class DLCodeOSXObjectiveCLooksmith : public DLCodeObjectiveCLooksmith {
    DL_OBJECT(DLCodeOSXObjectiveCLooksmith, DLCodeObjectiveCLooksmith)

public:
    // A new generator, not yet run.
    static std::shared_ptr<DLCodeOSXObjectiveCLooksmith> looksmithCodeWithIdentifier(
        const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
        const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
        qint64 memoryManagement, qint64 osxVersion);

    // Ten times the minor number of 10.x; handed to the drawing code only.
    qint64 osxVersion() const { return m_osxVersion; }
    void setOsxVersion(qint64 value) { m_osxVersion = value; }

    DLCodeProceduralPtr codeForCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString declarationOfGeneratedImageGetter(DLCanvas& canvas) override;

protected:
    const Words& words() const override;

private:
    qint64 m_osxVersion = 0;
};
