#pragma once
// The style class of the iOS Swift target (code 128): one "<Id>.swift" for
// UIKit. An image canvas's getter renders into an image context (resizable
// and with a rendering mode as the canvas asks); every parameterless image
// canvas also gets a collection of targets, set from the interface files,
// that are handed its image. The colour extension joins when the drawing
// code derives or blends colours.

#include "codegen/looksmith/DLCodeSwiftLooksmith.h"

class DLCodeIOSSwiftLooksmith : public DLCodeSwiftLooksmith {
    DL_OBJECT(DLCodeIOSSwiftLooksmith, DLCodeSwiftLooksmith)

public:
    // A new generator, not yet run.
    static std::shared_ptr<DLCodeIOSSwiftLooksmith> looksmithCodeWithIdentifier(
        const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
        const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
        qint64 iosVersion, qint64 swiftVersion);

    // Major x 10 + minor; handed to the drawing code only.
    qint64 iosVersion() const { return m_iosVersion; }
    void setIosVersion(qint64 value) { m_iosVersion = value; }

    DLCodeProceduralPtr codeForCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString declarationOfGeneratedImageGetter(DLCanvas& canvas) override;
    QString customizationInfrastructureDeclarations() override;
    QString colorCategoryCode() override;

protected:
    const Words& words() const override;
    QString imageLoadingStatement(const DLImage& image) const override;
    QStringList extraCacheMembers() override;

private:
    qint64 m_iosVersion = 0;
};
