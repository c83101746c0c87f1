#include "codegen/targets/DLCodeSwiftVisitors.h"

DL_DEFINE_CODE_TARGET_VISITORS(DLCodeOSXSwift)
DL_DEFINE_CODE_TARGET_VISITORS(DLCodeIOSSwift)

QString codegen::swiftTypeExpressionForVariableType(int type, SwiftPlatform platform)
{
    const bool ios = platform == SwiftPlatform::iOS;
    switch (type) {
    case 2: return QStringLiteral("CGFloat");
    case 3: return QStringLiteral("String");
    case 4: return QStringLiteral("Bool");
    case 5: return ios ? QStringLiteral("UIColor") : QStringLiteral("NSColor");
    case 6: return ios ? QStringLiteral("CGGradient") : QStringLiteral("NSGradient");
    case 7: return QStringLiteral("NSShadow");
    case 8: return ios ? QStringLiteral("UIImage") : QStringLiteral("NSImage");
    case 9: return ios ? QStringLiteral("CGPoint") : QStringLiteral("NSPoint");
    case 10: return ios ? QStringLiteral("CGRect") : QStringLiteral("NSRect");
    case 11: return ios ? QStringLiteral("CGSize") : QStringLiteral("NSSize");
    default:
        return ios ? marker("typeExpressionSwiftIOSCodeGenError") : marker("typeExpressionSwiftOSXCodeGenError");
    }
}
