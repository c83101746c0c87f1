#pragma once
// The macOS Objective-C target (target code 1): drawing code for AppKit in
// "main.m". Visitors: the DLCodeOSXObjectiveC_<Kind> family.

#include "codegen/targets/DLCodeObjectiveC.h"

class DLCodeOSXObjectiveC : public DLCodeObjectiveC {
    DL_OBJECT(DLCodeOSXObjectiveC, DLCodeObjectiveC)

public:
    // A new generator, not yet run, with the document's options.
    static std::shared_ptr<DLCodeOSXObjectiveC> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                              const Selection& selection,
                                                              const std::shared_ptr<DLLibrary>& library,
                                                              qint64 memoryManagement, qint64 osxVersion,
                                                              const QString& looksmithIdentifier);
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier) override;
    using DLCodeObjectiveC::initWithCanvas;

    // The lowest macOS version, ten times the minor number of 10.x (100 is
    // 10.10). Not validated: below 100 means a version before 10.10.
    qint64 osxVersion() const { return m_osxVersion; }
    void setOsxVersion(qint64 value) { m_osxVersion = value; }

    // The union of the family's suffixes.
    static QSet<QString> allIdentifierSuffixes();

    QString gradientType() const override { return pointerTypeFromType(QStringLiteral("NSGradient")); }
    QString declarationOfCGContext() const override;
    QString declarationOfMissingGradient() const override;
    QString declarationOfMissingShadow() const override;
    // Without automatic reference counting, the substitutes are released.
    QString cleanUpOfMissingGradient() const override;
    QString cleanUpOfMissingShadow() const override;

protected:
    const PlatformSyntax& platformSyntax() const override;

private:
    qint64 m_osxVersion = 0;
};

// Installs the two Objective-C generators in DLCode's target registry.
struct DLCodeTargetFactories;
void installObjectiveCTargetFactories(DLCodeTargetFactories& factories);
