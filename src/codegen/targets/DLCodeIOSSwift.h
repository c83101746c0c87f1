#pragma once
// The iOS Swift target (target code 128): drawing code for UIKit in
// "main.swift", in Swift 3 or Swift 4. Visitors: the DLCodeIOSSwift_<Kind>
// family.

#include "codegen/targets/DLCodeSwift.h"

#include <QSet>

class DLCodeIOSSwift : public DLCodeSwift {
    DL_OBJECT(DLCodeIOSSwift, DLCodeSwift)

public:
    // A new generator, not yet run.
    static std::shared_ptr<DLCodeIOSSwift> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                         const Selection& selection,
                                                         const std::shared_ptr<DLLibrary>& library,
                                                         const QString& looksmithIdentifier, qint64 iosVersion,
                                                         qint64 swiftVersion);
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier) override;
    using DLCodeSwift::initWithCanvas;

    // The lowest iOS version, major × 10 + minor; no hook of the generator
    // reads it, the font visitors do.
    qint64 iosVersion() const { return m_iosVersion; }
    void setIosVersion(qint64 value) { m_iosVersion = value; }

    // The union of the family's suffixes and "Targets".
    static QSet<QString> allIdentifierSuffixes();

    // "%1.2f" and "%1.3f" without the suffix the base adds; the other
    // number formats are the base's, which add none.
    QString alwaysFloat2(double value) const override;
    QString alwaysFloat3(double value) const override;

    QString declarationOfCGContext() const override;
    QString declarationOfCGColorSpace() const override;
    QString declarationOfMissingColor() const override;
    QString declarationOfMissingGradient() const override;
    QString declarationOfMissingShadow() const override;
    QString declarationOfMissingImage() const override;
    QString declarationOfIsRetinaConstant() const override;

protected:
    const PlatformSyntax& platformSyntax() const override;

private:
    qint64 m_iosVersion = 0;
};
