/*
 * Supplies the UIKit and Core Graphics spellings for Objective-C drawing code. A generator is
 * created, initialised and then given its options; initialisation registers the visitor family
 * before the inherited set-up runs. The declaration methods write local variables under fixed
 * names such as context and colorSpace, which the clean-up methods and the syntax table repeat
 * literally, so a rename has to be made in all of them.
 */
#include "codegen/targets/DLCodeIOSObjectiveC.h"

#include "codegen/targets/DLCodeObjectiveCVisitors.h"

DL_DEFINE_CLASS(DLCodeIOSObjectiveC)

std::shared_ptr<DLCodeIOSObjectiveC> DLCodeIOSObjectiveC::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                                        const Selection& selection,
                                                                        const std::shared_ptr<DLLibrary>& library,
                                                                        qint64 memoryManagement, qint64 iosVersion,
                                                                        const QString& looksmithIdentifier)
{
    auto code = std::make_shared<DLCodeIOSObjectiveC>();
    code->initWithCanvas(canvas, selection, library, looksmithIdentifier);
    // Set after initialisation, so code run by initWithCanvas still sees an iOS version of 0.
    code->setMemoryManagement(memoryManagement);
    code->setIosVersion(iosVersion);
    return code;
}

void DLCodeIOSObjectiveC::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                         const std::shared_ptr<DLLibrary>& library,
                                         const QString& looksmithIdentifier)
{
    registerCodeVisitorsOfDLCodeIOSObjectiveC();
    DLCodeObjectiveC::initWithCanvas(canvas, selection, library, looksmithIdentifier);
}

QSet<QString> DLCodeIOSObjectiveC::allIdentifierSuffixes()
{
    // A static call can come before any generator exists, so it registers the family itself.
    // Registration therefore has to tolerate repeats.
    registerCodeVisitorsOfDLCodeIOSObjectiveC();
    QSet<QString> suffixes = {QStringLiteral("Targets")};
    return suffixes.unite(identifierSuffixesOfFamily(staticClassInfo().name()));
}

QString DLCodeIOSObjectiveC::declarationOfCGContext() const
{
    // The function returns a context the caller does not own, so no release is written for it.
    return declare(QStringLiteral("context"), QStringLiteral("CGContextRef"), QStringLiteral("UIGraphicsGetCurrentContext()"));
}

QString DLCodeIOSObjectiveC::declarationOfMissingGradient() const
{
    // ARC rejects a plain cast from an Objective-C array to CFArrayRef. The result is "(__bridge
    // CFArrayRef)" with ARC and "(CFArrayRef)" without; the bridge transfers no ownership.
    const QString bridge = usesAutomaticReferenceCounting() ? QStringLiteral("__bridge ") : QString();
    // NULL locations spread the colours evenly: black at 0, red at 1.
    return declare(QStringLiteral("missingGradient"), gradientType(),
                   QStringLiteral("CGGradientCreateWithColors(NULL, (%1CFArrayRef)@[(id)UIColor.blackColor.CGColor, "
                                  "(id)UIColor.redColor.CGColor], NULL)")
                       .arg(bridge));
}

QString DLCodeIOSObjectiveC::declarationOfMissingShadow() const
{
    // The constructor is the shadow category's: a style class holding this
    // drawing declares the category too.
    mutableSelf().requestNSShadowCategory();
    // Asking for this text changes the generator, so the category must be written out afterwards.
    mutableSelf().setNeedsShadowCategory(true);
    return declare(QStringLiteral("missingShadow"), shadowType(),
                   QStringLiteral("[NSShadow shadowWithColor: UIColor.redColor offset: %1 blurRadius: 10]")
                       .arg(sizeFromExpressionX(QStringLiteral("5"), QStringLiteral("5"))));
}

QString DLCodeIOSObjectiveC::cleanUpOfMissingGradient() const
{
    return QStringLiteral("CGGradientRelease(missingGradient);\n");
}

QString DLCodeIOSObjectiveC::declarationOfCGColorSpace() const
{
    // A Create function returns an owned object that ARC does not manage; CGColorSpaceCleanup
    // writes the matching release.
    return declare(QStringLiteral("colorSpace"), QStringLiteral("CGColorSpaceRef"),
                   QStringLiteral("CGColorSpaceCreateDeviceRGB()"));
}

QString DLCodeIOSObjectiveC::CGColorSpaceCleanup() const
{
    return indentString() + QStringLiteral("CGColorSpaceRelease(colorSpace);\n");
}

const DLCodeObjectiveC::PlatformSyntax& DLCodeIOSObjectiveC::platformSyntax() const
{
    // Entries are matched to fields by position, so swapping two strings still compiles. The
    // rectangle entry with 0, 0, 40, 20 becomes "CGRectMake(0, 0, 40, 20)".
    static const PlatformSyntax syntax = {
        "CGPointMake(%1, %2)", "CGSizeMake(%1, %2)", "CGRectMake(%1, %2, %3, %4)", "CGPathGetPathBoundingBox(%1.CGPath)",
        "CGRectGetMinX(%1)", "CGRectGetMinY(%1)", "CGRectGetMaxX(%1)", "CGRectGetMaxY(%1)", "CGRectGetMidX(%1)",
        "CGRectGetMidY(%1)", "CGRect", "CGPoint", "CGSize", "UIFont", "UIColor", "UIImage", "CGPointZero",
        "UIScreen.mainScreen.scale > 1", "CGContextDrawImage(context, %1, %2.CGImage);",
        "CGContextSaveGState(context);", "CGContextRestoreGState(context);",
        // The Core Graphics calls use the context variable.
        true,
    };
    return syntax;
}
