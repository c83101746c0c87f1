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

    QString pointFromExpressionX(const QString& x, const QString& y) const override;
    QString sizeFromExpressionX(const QString& x, const QString& y) const override;
    QString rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                 const QString& height) const override;
    QString boundsFromExpression(const QString& expression) const override;
    QString minXFromExpression(const QString& expression) const override;
    QString minYFromExpression(const QString& expression) const override;
    QString maxXFromExpression(const QString& expression) const override;
    QString maxYFromExpression(const QString& expression) const override;
    QString midXFromExpression(const QString& expression) const override;
    QString midYFromExpression(const QString& expression) const override;
    QString rectType() const override { return QStringLiteral("CGRect"); }
    QString fontType() const override { return pointerTypeFromType(QStringLiteral("UIFont")); }
    QString pointType() const override { return QStringLiteral("CGPoint"); }
    QString sizeType() const override { return QStringLiteral("CGSize"); }
    QString colorType() const override { return pointerTypeFromType(QStringLiteral("UIColor")); }
    QString gradientType() const override { return QStringLiteral("CGGradientRef"); }
    QString imageType() const override { return pointerTypeFromType(QStringLiteral("UIImage")); }
    QString declarationOfCGContext() const override;
    QString declarationOfUserSpaceOffset() const override;
    QString declarationOfMissingColor() const override;
    // Under automatic reference counting the array is bridged to the
    // gradient function.
    QString declarationOfMissingGradient() const override;
    QString declarationOfMissingShadow() const override;
    QString declarationOfMissingImage() const override;
    QString declarationOfIsRetinaConstant() const override;
    // A Core Graphics gradient is released whatever the memory management.
    QString cleanUpOfMissingGradient() const override;
    QString cleanUpOfMissingShadow() const override { return QString(); }
    QString declarationOfCGColorSpace() const override;
    QString CGColorSpaceCleanup() const override;
    QString saveGraphicsState() const override;
    QString restoreGraphicsState() const override;
    QString codeForDrawingImage(const QString& image, const QString& rect) const override;

protected:
    QString headerRectType() const override { return QStringLiteral("CGRect"); }
    QString headerSizeType() const override { return QStringLiteral("CGSize"); }

private:
    qint64 m_iosVersion = 0;
};
