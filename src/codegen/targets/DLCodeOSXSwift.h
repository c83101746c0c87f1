#pragma once
// The macOS Swift target (target code 64): drawing code for AppKit in
// "main.swift", in Swift 3 or Swift 4. Visitors: the DLCodeOSXSwift_<Kind>
// family.

#include "codegen/targets/DLCodeSwift.h"

#include <QSet>

class DLCodeOSXSwift : public DLCodeSwift {
    DL_OBJECT(DLCodeOSXSwift, DLCodeSwift)

public:
    // A new generator, not yet run.
    static std::shared_ptr<DLCodeOSXSwift> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                         const Selection& selection,
                                                         const std::shared_ptr<DLLibrary>& library,
                                                         const QString& looksmithIdentifier, qint64 osxVersion,
                                                         qint64 swiftVersion);
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier) override;
    using DLCodeSwift::initWithCanvas;

    // The lowest macOS version, ten times the minor number of 10.x; no hook
    // of the generator reads it, the font visitors do.
    qint64 osxVersion() const { return m_osxVersion; }
    void setOsxVersion(qint64 value) { m_osxVersion = value; }

    // The union of the family's suffixes.
    static QSet<QString> allIdentifierSuffixes();

    QString declarationOfCGContext() const override;
    QString declarationOfMissingColor() const override;
    QString declarationOfMissingGradient() const override;
    QString declarationOfMissingShadow() const override;
    QString declarationOfMissingImage() const override;
    QString declarationOfIsRetinaConstant() const override;

protected:
    const PlatformSyntax& platformSyntax() const override;

private:
    qint64 m_osxVersion = 0;
};

// Installs the two Swift generators in DLCode's target registry.
struct DLCodeTargetFactories;
void installSwiftTargetFactories(DLCodeTargetFactories& factories);
