#pragma once
// The iOS Objective-C target (target code 2): drawing code for UIKit in
// "main.m". Visitors: the DLCodeIOSObjectiveC_<Kind> family.

#include "codegen/targets/DLCodeObjectiveC.h"

class DLCodeIOSObjectiveC : public DLCodeObjectiveC {
    DL_OBJECT(DLCodeIOSObjectiveC, DLCodeObjectiveC)

public:
    // A new generator, not yet run, with the document's options.
    static std::shared_ptr<DLCodeIOSObjectiveC> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                              const Selection& selection,
                                                              const std::shared_ptr<DLLibrary>& library,
                                                              qint64 memoryManagement, qint64 iosVersion,
                                                              const QString& looksmithIdentifier);
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier) override;
    using DLCodeObjectiveC::initWithCanvas;

    // The lowest iOS version, major x 10 + minor (90 is 9.0). Not validated.
    qint64 iosVersion() const { return m_iosVersion; }
    void setIosVersion(qint64 value) { m_iosVersion = value; }

    // The union of the family's suffixes and "Targets".
    static QSet<QString> allIdentifierSuffixes();

    QString gradientType() const override { return QStringLiteral("CGGradientRef"); }
    QString declarationOfCGContext() const override;
    // Under automatic reference counting the array is bridged to the
    // gradient function.
    QString declarationOfMissingGradient() const override;
    QString declarationOfMissingShadow() const override;
    // A Core Graphics gradient is released whatever the memory management.
    QString cleanUpOfMissingGradient() const override;
    QString cleanUpOfMissingShadow() const override { return QString(); }
    QString declarationOfCGColorSpace() const override;
    QString CGColorSpaceCleanup() const override;

protected:
    const PlatformSyntax& platformSyntax() const override;

private:
    qint64 m_iosVersion = 0;
};
