#pragma once
// The style class of the macOS Swift target (code 64): one "<Id>.swift" for
// Cocoa. An image canvas's getter draws with a drawing handler of NSImage;
// a library image is loaded by name, in Swift 4 through NSImage.Name.

#include "codegen/looksmith/DLCodeSwiftLooksmith.h"

class DLCodeOSXSwiftLooksmith : public DLCodeSwiftLooksmith {
    DL_OBJECT(DLCodeOSXSwiftLooksmith, DLCodeSwiftLooksmith)

public:
    // A new generator, not yet run.
    static std::shared_ptr<DLCodeOSXSwiftLooksmith> looksmithCodeWithIdentifier(
        const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
        const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
        qint64 osxVersion, qint64 swiftVersion);

    // 10.x as x * 10; handed to the drawing code only.
    qint64 osxVersion() const { return m_osxVersion; }
    void setOsxVersion(qint64 value) { m_osxVersion = value; }

    DLCodeProceduralPtr codeForCanvas(const std::shared_ptr<DLCanvas>& canvas) override;
    QString declarationOfGeneratedImageGetter(DLCanvas& canvas) override;

protected:
    const Words& words() const override;
    QString imageLoadingStatement(const DLImage& image) const override;
    QStringList extraCacheMembers() override;

private:
    qint64 m_osxVersion = 0;
};
