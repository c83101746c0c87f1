/*
 * Maps instruction codes to a printable name and an operand count for the compiler's bytecode. One
 * 256-entry table, filled at compile time and read-only afterwards, holds the facts; the two
 * public lookups at the end index into it. A code without a name in the table counts as no
 * instruction, so both lookups agree on which codes exist.
 */
#include "Quillbox/QBX/QBXInstruction.h"

#include <array>

namespace {

// The defaults describe an unassigned code. The arity default is -1 because 0 is a real count, as
// for Begin.
struct Entry {
    const char* name = nullptr;
    int arity = -1;
};

// The number in each index is the instruction's code, so renumbering a line changes which
// instruction that code names. A second assignment to the same index would silently replace the
// first. Gaps such as 0, 14 to 19 and 49 are left unassigned on purpose of the lookup: they report
// as unknown.
constexpr std::array<Entry, 256> makeTable()
{
    // The empty braces apply Entry's defaults to all 256 slots, which is what leaves the gaps with
    // a null name.
    std::array<Entry, 256> t{};
    t[1] = {"Begin", 0};
    t[2] = {"End", 0};
    t[3] = {"Halt", 0};
    t[4] = {"Identifier", 0};
    t[5] = {"Id", 0};
    // Arity counts only operands computed by preceding fragments. In Set N(v) that is v alone; the
    // identifier index N travels with the instruction, which is also why Id has arity 0.
    t[6] = {"Set", 1};
    t[7] = {"Jump", 0};
    t[8] = {"JumpIfNo", 1};
    t[9] = {"IdenticalObjects", 2};
    t[10] = {"Comment", 0};
    t[11] = {"Warning", 0};
    // The slashes are inside the string and belong to the name; they don't comment anything out.
    t[12] = {"// Version", 3};
    t[13] = {"SymbolDraw", 3};
    t[20] = {"Num", 0};
    t[21] = {"NumFloat", 0};
    t[22] = {"NumInt16", 0};
    t[23] = {"NumInt8", 0};
    t[24] = {"EqualNums", 2};
    t[25] = {"Add", 2};
    t[26] = {"Sub", 2};
    t[27] = {"Mul", 2};
    t[28] = {"Div", 2};
    t[29] = {"Mod", 2};
    t[30] = {"UnaryMinus", 1};
    t[31] = {"Min", 2};
    t[32] = {"Max", 2};
    t[33] = {"Floor", 1};
    t[34] = {"Ceil", 1};
    t[35] = {"Round", 1};
    t[36] = {"Frac", 1};
    t[37] = {"Sin", 1};
    t[38] = {"Cos", 1};
    t[39] = {"Tan", 1};
    t[40] = {"Sqrt", 1};
    t[41] = {"Asin", 1};
    t[42] = {"Acos", 1};
    t[43] = {"Atan2", 2};
    t[44] = {"Abs", 1};
    t[45] = {"Log", 1};
    t[46] = {"Log2", 1};
    t[47] = {"Log10", 1};
    t[48] = {"Pow", 2};
    t[50] = {"Yes", 0};
    t[51] = {"No", 0};
    t[52] = {"EqualBools", 2};
    t[53] = {"Not", 1};
    t[54] = {"Or", 2};
    t[55] = {"And", 2};
    t[56] = {"Less", 2};
    t[57] = {"LessOrEq", 2};
    t[58] = {"More", 2};
    t[59] = {"MoreOrEq", 2};
    t[60] = {"MakeString", 0};
    t[61] = {"MakeStringFromNum", 1};
    t[62] = {"EqualStrings", 2};
    t[63] = {"Concat", 2};
    t[64] = {"StringDraw", 5};
    t[65] = {"StringBoundingRect", 4};
    t[66] = {"StringAccessLength", 1};
    t[70] = {"EnumBlendMode", 0};
    t[71] = {"EnumHorizontalTextAlignment", 0};
    t[72] = {"EnumCorners", 0};
    t[73] = {"EnumLineJoin", 0};
    t[74] = {"EnumLineCap", 0};
    t[80] = {"MakePoint", 2};
    t[81] = {"EqualPoints", 2};
    t[82] = {"PointAccessX", 1};
    t[83] = {"PointAccessY", 1};
    t[90] = {"MakeSize", 2};
    t[91] = {"EqualSizes", 2};
    t[92] = {"SizeAccessWidth", 1};
    t[93] = {"SizeAccessHeight", 1};
    t[100] = {"MakeRect", 4};
    t[101] = {"EqualRects", 2};
    t[102] = {"RectInset", 3};
    t[103] = {"RectOffset", 3};
    t[104] = {"RectAccessWidth", 1};
    t[105] = {"RectAccessHeight", 1};
    t[106] = {"RectAccessX", 1};
    t[107] = {"RectAccessY", 1};
    t[108] = {"RectAccessOrigin", 1};
    t[109] = {"RectAccessSize", 1};
    t[110] = {"RectGetWidth", 1};
    t[111] = {"RectGetHeight", 1};
    t[112] = {"RectGetMinX", 1};
    t[113] = {"RectGetMinY", 1};
    t[114] = {"RectGetMidX", 1};
    t[115] = {"RectGetMidY", 1};
    t[116] = {"RectGetMaxX", 1};
    t[117] = {"RectGetMaxY", 1};
    t[118] = {"RectIntersectsRect", 2};
    t[120] = {"MakeColor", 4};
    t[121] = {"MakePatternColor", 1};
    t[122] = {"ColorWithName", 1};
    t[123] = {"ColorWithHighlight", 2};
    t[124] = {"ColorWithShadow", 2};
    t[125] = {"ColorWithAlpha", 2};
    t[126] = {"ColorWithSaturation", 2};
    t[127] = {"ColorWithHue", 2};
    t[128] = {"ColorWithBrightness", 2};
    t[129] = {"ColorAccessAlpha", 1};
    t[130] = {"ColorBlend", 3};
    // The arity is 0 although colours and locations are emitted before this instruction: their
    // number varies with the colour count it is given, so a fixed arity can't express it. Code
    // that works out operands from the arity has to treat it separately.
    t[135] = {"MakeGradient", 0};
    t[136] = {"GradientWithName", 1};
    t[137] = {"GradientDrawTwoPoint", 5};
    t[138] = {"GradientDrawRadial", 7};
    t[139] = {"GradientDrawAngle", 2};
    // The four operands are colour, x offset, y offset and blur radius, in that order.
    t[140] = {"MakeShadow", 4};
    t[141] = {"ShadowWithName", 1};
    t[142] = {"ShadowAccessColor", 1};
    t[143] = {"ShadowAccessOffsetX", 1};
    t[144] = {"ShadowAccessOffsetY", 1};
    t[145] = {"ShadowAccessBlurRadius", 1};
    t[150] = {"MakeImage", 1};
    t[151] = {"ImageWithName", 1};
    t[152] = {"ImageAccessSize", 1};
    t[153] = {"ImageDrawTiled", 5};
    t[154] = {"ImageDrawSingle", 5};
    t[160] = {"MakeFont", 2};
    t[170] = {"MakePathRect", 1};
    t[171] = {"MakePathRoundedRect", 2};
    t[172] = {"MakePathRoundedRectCorners", 3};
    t[173] = {"MakePathOval", 1};
    t[174] = {"MakePathArc", 5};
    t[175] = {"MakePath", 0};
    t[176] = {"MakePathByTransformingPath", 2};
    t[177] = {"PathMoveTo", 2};
    t[178] = {"PathAddLineTo", 2};
    t[179] = {"PathAddCurveTo", 6};
    t[180] = {"PathClose", 0};
    t[181] = {"PathDrawFill", 1};
    t[182] = {"PathDrawFillEvenOdd", 1};
    t[183] = {"PathDrawStroke", 1};
    t[184] = {"PathGetPathBoundingBox", 1};
    t[185] = {"PathGetBoundingBox", 1};
    t[189] = {"MakeTransform", 6};
    t[190] = {"MakeTransformIdentity", 0};
    t[191] = {"TransformTranslate", 3};
    t[192] = {"TransformRotate", 2};
    t[193] = {"TransformScale", 3};
    t[194] = {"ContextBeginTransparencyLayer", 0};
    t[195] = {"ContextBeginTransparencyLayerWithRect", 1};
    t[196] = {"ContextEndTransparencyLayer", 0};
    t[197] = {"ContextSetMiterLimit", 1};
    t[198] = {"ContextSetLineCap", 1};
    t[199] = {"ContextSetLineJoin", 1};
    t[200] = {"ContextSetLineWidth", 1};
    t[201] = {"ContextSetLineDash", 3};
    t[202] = {"ContextSetBlendMode", 1};
    t[203] = {"ContextSetPatternPhase", 2};
    t[204] = {"ContextSetAlpha", 1};
    t[205] = {"ContextClip", 0};
    t[206] = {"ContextClipEvenOdd", 0};
    t[207] = {"ContextScale", 2};
    t[208] = {"ContextTranslate", 2};
    t[209] = {"ContextRotate", 1};
    t[210] = {"ContextConcatTransform", 1};
    t[211] = {"ContextSave", 0};
    t[212] = {"ContextRestore", 0};
    t[213] = {"ContextSetShadow", 1};
    t[214] = {"ContextUnsetShadow", 0};
    t[215] = {"ContextClipRect", 1};
    t[216] = {"ContextAccessScaleRatio", 0};
    t[220] = {"ParameterNumber", 6};
    t[221] = {"ParameterAngle", 6};
    t[222] = {"ParameterBool", 4};
    t[223] = {"ParameterString", 4};
    t[224] = {"ParameterFrame", 6};
    t[225] = {"ParameterRect", 6};
    t[226] = {"ParameterPoint", 6};
    t[227] = {"ParameterSize", 6};
    t[228] = {"ParameterColor", 4};
    t[229] = {"ParameterGradient", 4};
    t[230] = {"ParameterShadow", 4};
    t[231] = {"ParameterImage", 4};
    return t;
}

// Being constexpr, the table is ready before any dynamic initialisation runs, so static
// initialisers elsewhere can use the lookups.
constexpr std::array<Entry, 256> kTable = makeTable();

} // namespace

// Answers for any value: 25 gives "Add" with arity 2, while 14 (a gap) and 300 (past the table)
// both give the unknown name with arity -1.
QBXInstructionInfo QBXInstructionName(unsigned code)
{
    // The range test must come first, since it keeps the index inside the table. A negative number
    // passed in converts to a large unsigned value and is caught here too.
    if (code > 255 || !kTable[code].name)
        return {QStringLiteral("UNKNOWN INSTRUCTION"), -1};
    return {QString::fromLatin1(kTable[code].name), kTable[code].arity};
}

// Tests the table directly because QBXInstructionName returns a non-empty name even for unknown
// codes.
bool QBXIsInstruction(unsigned code) { return code <= 255 && kTable[code].name; }
