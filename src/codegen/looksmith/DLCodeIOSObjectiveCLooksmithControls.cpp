// Control styling of the iOS Objective-C style class: outlet collections,
// the style methods of the control desks and the setters that apply them.

#include "codegen/looksmith/DLCodeIOSObjectiveCLooksmith.h"

#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLShadow.h"

namespace {

// An image statement ("%1" the state canvas's image) and its state canvas.
struct ControlImageLine {
    // Filled by a single arg() call in styleMethodBodyOfDesk, so "%1" is the one marker a format
    // may hold. The text goes through fromLatin1 and must stay within Latin-1.
    const char* format;
    // Compared letter for letter with the keys of the desk's special canvases. A name that differs
    // even in case or spacing finds no canvas, and its statement is then silently left out of the
    // style method.
    const char* state;
};

// The statements that set the state canvases' images, by control kind; the
// titles are written apart.
std::vector<ControlImageLine> controlImageLines(qint64 kind)
{
    // styleMethodBodyOfDesk switches on the same numbers for the titles, so a new kind usually
    // needs a case in both places. The order of the entries is the order of the statements in the
    // generated method.
    switch (kind) {
    case 1:
        return {{"[control setBackgroundImage: %1 forState: UIControlStateNormal];", "Normal"},
                {"[control setBackgroundImage: %1 forState: UIControlStateHighlighted];", "Highlighted"},
                {"[control setBackgroundImage: %1 forState: UIControlStateSelected];", "Selected"}};
    case 3:
        return {{"control.progressImage = %1;", "Progress"}, {"control.trackImage = %1;", "Track"}};
    case 4:
        return {{"control.onImage = %1;", "On"}, {"control.offImage = %1;", "Off"}};
    case 5:
        return {{"[control setMinimumTrackImage: %1 forState: UIControlStateNormal];", "Track Minimum"},
                {"[control setMaximumTrackImage: %1 forState: UIControlStateNormal];", "Track Maximum"},
                {"[control setThumbImage: %1 forState: UIControlStateNormal];", "Thumb Normal"},
                {"[control setThumbImage: %1 forState: UIControlStateHighlighted];", "Thumb Highlighted"}};
    // Divider canvases are named "left / right": "Selected / Normal" is the image between a
    // selected left segment and a normal right one. The seven entries are Normal / Normal and the
    // six ordered pairs of different states. Swapping the halves of a name would put the image on
    // the wrong side of the selection.
    case 6:
        return {{"[control setDividerImage: %1 forLeftSegmentState: UIControlStateSelected rightSegmentState: "
                 "UIControlStateNormal barMetrics: UIBarMetricsDefault];",
                 "Selected / Normal"},
                {"[control setDividerImage: %1 forLeftSegmentState: UIControlStateNormal rightSegmentState: "
                 "UIControlStateNormal barMetrics: UIBarMetricsDefault];",
                 "Normal / Normal"},
                {"[control setDividerImage: %1 forLeftSegmentState: UIControlStateNormal rightSegmentState: "
                 "UIControlStateSelected barMetrics: UIBarMetricsDefault];",
                 "Normal / Selected"},
                {"[control setDividerImage: %1 forLeftSegmentState: UIControlStateSelected rightSegmentState: "
                 "UIControlStateHighlighted barMetrics: UIBarMetricsDefault];",
                 "Selected / Highlighted"},
                {"[control setDividerImage: %1 forLeftSegmentState: UIControlStateNormal rightSegmentState: "
                 "UIControlStateHighlighted barMetrics: UIBarMetricsDefault];",
                 "Normal / Highlighted"},
                {"[control setDividerImage: %1 forLeftSegmentState: UIControlStateHighlighted rightSegmentState: "
                 "UIControlStateSelected barMetrics: UIBarMetricsDefault];",
                 "Highlighted / Selected"},
                {"[control setDividerImage: %1 forLeftSegmentState: UIControlStateHighlighted rightSegmentState: "
                 "UIControlStateNormal barMetrics: UIBarMetricsDefault];",
                 "Highlighted / Normal"},
                {"[control setBackgroundImage: %1 forState: UIControlStateNormal barMetrics: UIBarMetricsDefault];",
                 "Normal"},
                {"[control setBackgroundImage: %1 forState: UIControlStateHighlighted barMetrics: "
                 "UIBarMetricsDefault];",
                 "Highlighted"},
                {"[control setBackgroundImage: %1 forState: UIControlStateSelected barMetrics: UIBarMetricsDefault];",
                 "Selected"}};
    case 7:
        return {{"control.background = %1;", "Normal"}, {"control.disabledBackground = %1;", "Disabled"}};
    case 8:
        return {{"[control setBackgroundImage: %1 forToolbarPosition: UIBarPositionAny barMetrics: "
                 "UIBarMetricsDefault];",
                 "Background"},
                {"[control setShadowImage: %1 forToolbarPosition: UIBarPositionAny];", "Background Shadow"}};
    case 9:
        return {{"control.backgroundImage = %1;", "Background"},
                {"control.shadowImage = %1;", "Background Shadow"},
                {"control.selectionIndicatorImage = %1;", "Selection Indicator"}};
    case 10:
        return {{"[control setBackgroundImage: %1 forBarMetrics: UIBarMetricsDefault];", "Background"},
                {"control.shadowImage = %1;", "Background Shadow"},
                {"control.backIndicatorImage = %1;", "Back Indicator"},
                {"control.backIndicatorTransitionMaskImage = %1;", "Back Indicator Mask"}};
    // The search icon also belongs to this kind but is not in the list. styleMethodBodyOfDesk
    // writes it after the scope button titles.
    case 11:
        return {{"[control setBackgroundImage: %1 forBarPosition: UIBarPositionAny barMetrics: UIBarMetricsDefault];",
                 "Background"},
                {"control.scopeBarBackgroundImage = %1;", "Scope Bar Background"},
                {"[control setSearchFieldBackgroundImage: %1 forState: UIControlStateNormal];",
                 "Search Field Background"},
                {"[control setScopeBarButtonBackgroundImage: %1 forState: UIControlStateNormal];",
                 "Scope Button - Normal"},
                {"[control setScopeBarButtonBackgroundImage: %1 forState: UIControlStateSelected];",
                 "Scope Button - Selected"},
                {"[control setScopeBarButtonDividerImage: %1 forLeftSegmentState: UIControlStateNormal "
                 "rightSegmentState: UIControlStateNormal];",
                 "Normal / Normal"},
                {"[control setScopeBarButtonDividerImage: %1 forLeftSegmentState: UIControlStateNormal "
                 "rightSegmentState: UIControlStateSelected];",
                 "Normal / Selected"},
                {"[control setScopeBarButtonDividerImage: %1 forLeftSegmentState: UIControlStateSelected "
                 "rightSegmentState: UIControlStateNormal];",
                 "Selected / Normal"}};
    // The two kinds share their image statements here and their title statements in
    // styleMethodBodyOfDesk.
    case 12:
    case 13:
        return {{"[control setBackgroundImage: %1 forState: UIControlStateNormal barMetrics: UIBarMetricsDefault];",
                 "Normal"},
                {"[control setBackgroundImage: %1 forState: UIControlStateHighlighted barMetrics: "
                 "UIBarMetricsDefault];",
                 "Highlighted"}};
    // A kind without a case, such as 2, has no title case either, so its style method is generated
    // with an empty body.
    default:
        return {};
    }
}

// Walks the desk's special canvases and returns the first whose key equals the state name. Null is
// an ordinary result, and each caller tests for it before using the canvas.
std::shared_ptr<DLCanvas> stateCanvas(const DLDesk& desk, const char* state)
{
    const QString name = QString::fromLatin1(state);
    for (const auto& [key, canvas] : desk.specialCanvases())
        if (key == name)
            return canvas;
    return nullptr;
}

// The text graphic whose look a state's title takes; none without text.
std::shared_ptr<DLPathGraphic> titleOf(const std::shared_ptr<DLCanvas>& canvas)
{
    // The cast also yields null when the topmost graphic with text is not a path graphic, so
    // callers treat that case like a canvas without text.
    return canvas ? std::dynamic_pointer_cast<DLPathGraphic>(canvas->topmostGraphicWithTextContent()) : nullptr;
}

// The colour as the control's code names it: a shared or system colour
// through its usage, any other by its literal; empty for no colour.
QString controlColorExpression(const std::shared_ptr<DLLibraryItem>& item, DLCodeProcedural& code)
{
    // The cast covers two cases at once: no item at all, and an item that is not a plain colour.
    // Both give an empty string, which callers take as the sign to leave out the whole statement
    // rather than write one with a hole in it.
    const auto color = std::dynamic_pointer_cast<DLColor>(item);
    if (!color)
        return QString();
    auto& visitor = visitorOf<DLCodeProcedural_Color>(*color, code);
    if (color->usage() == DLLibraryItem::UsageStyleClass || color->isSystem())
        return visitor.usageExpressionOfColor(color, nullptr, code);
    return visitor.colorExpressionOfColor(color, code);
}

// Gives the font as an expression that carries the text's own size, already formatted as source
// text. It is empty when the text has no font, and callers then write no font statement.
QString controlFontExpression(const DLPathGraphic& text, DLCodeProcedural& code)
{
    const auto& font = text.font();
    if (!font)
        return QString();
    return visitorOf<DLCodeProcedural_Font>(*font, code)
        .usageExpressionForSizeExpression(code.prettyFloat2(text.fontSize()), *font, code);
}

// The offset of a title shadow: read from a shared shadow's own offset,
// else its values (y negated: UIKit's y axis points down).
std::pair<QString, QString> titleShadowOffset(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code)
{
    // The shadow must not be null; both callers reach this only after a successful cast. The
    // results are strings because a shared shadow's offset is known only when the generated code
    // runs, while the other branch yields literals. Either pair fits the size and UIOffsetMake
    // expressions it is placed in.
    if (shadow->usage() == DLLibraryItem::UsageStyleClass) {
        const QString name =
            visitorOf<DLCodeProcedural_Shadow>(*shadow, code).usageExpressionOfShadow(shadow, nullptr, code);
        return {QStringLiteral("%1.shadowOffset.width").arg(name), QStringLiteral("-%1.shadowOffset.height").arg(name)};
    }
    // The sign is turned before formatting, so a shadow with offsets 2 and -3 gives the
    // expressions for 2 and 3, not a literal with two minus signs.
    return {code.prettyFloat2(shadow->xOffset()), code.prettyFloat2(-shadow->yOffset())};
}

// Names the outlet collection of a desk. The property declaration, the setter with its instance
// variable, and the release in dealloc each derive the name from here, so they stay in agreement
// as long as none of them builds it by another route.
QString plural(const DLDesk& desk) { return foundation::pluralizedString(foundation::identifierString(desk.name())); }

// The part after "applyStyleTo": a desk whose identifier is saveButton gets
// applyStyleToSaveButton. Declaration, definition and call of the style method all use it.
QString methodPart(const DLDesk& desk)
{
    return foundation::stringWithCapitalizedFirstChar(foundation::identifierString(desk.name()));
}

} // namespace

// Declares two groups of properties: a collection typed by control class for each control desk,
// and an NSObject collection for each image canvas, whose targets may be of different classes.
// customizationInfrastructureDeclarations writes the matching setters, so both methods have to
// walk the same desks and canvases.
QString DLCodeIOSObjectiveCLooksmith::publicControlsCustomizationOutlets()
{
    // The attribute has to match the memory model of the custom setter: with "retain" the setter
    // retains the new array itself and dealloc releases it.
    const QString ownership = releasesManually() ? QStringLiteral("retain") : QStringLiteral("strong");
    QString out;
    for (const auto& desk : controlDesks()) {
        const QString collection = plural(*desk);
        appendLine(out, QStringLiteral("@property (%1, nonatomic) IBOutletCollection(%2) NSArray* %3;")
                            .arg(ownership, DLDesk::classStringFromControl(desk->control()), collection));
        addIdentifier(collection);
    }
    for (const auto& canvas : cachableCanvasesUsedAsImageGeneratingMethods()) {
        const QString targets = imageTargetsNameOfCanvas(*canvas);
        appendLine(out, QStringLiteral("@property (%1, nonatomic) IBOutletCollection(NSObject) NSArray* %2;")
                            .arg(ownership, targets));
        addIdentifier(targets);
    }
    return out;
}

// These signatures must match the definitions from customizationDeclarations, which takes the name
// and the control class from the same helpers. The method names are registered there, not here.
QString DLCodeIOSObjectiveCLooksmith::publicCustomizationMethods()
{
    QString out;
    for (const auto& desk : controlDesks())
        appendLine(out, QStringLiteral("+ (void)applyStyleTo%1: (%2*)control;")
                            .arg(methodPart(*desk), DLDesk::classStringFromControl(desk->control())));
    return out;
}

// Builds an Objective-C dictionary literal from the text's colour, font and outer shadow. Each
// part is independent, and one without an expression is left out, so the control keeps its own
// default for that attribute.
QString DLCodeIOSObjectiveCLooksmith::textStyleDictionaryForTextGraphic(const DLPathGraphic& text,
                                                                        DLCodeProcedural& code)
{
    QStringList entries;
    if (const QString color = controlColorExpression(text.fontColor(), code); !color.isEmpty())
        entries << QStringLiteral("NSForegroundColorAttributeName: %1,").arg(color);
    if (const QString font = controlFontExpression(text, code); !font.isEmpty())
        entries << QStringLiteral("NSFontAttributeName: %1,").arg(font);
    // No shadow, or an item of another type, skips both shadow entries. With a shadow the offset
    // is always written, but the colour only if it has an expression.
    if (const auto shadow = std::dynamic_pointer_cast<DLShadow>(text.textOuterShadow())) {
        const auto [x, y] = titleShadowOffset(shadow, code);
        entries << QStringLiteral("UITextAttributeTextShadowOffset: [NSValue valueWithUIOffset: UIOffsetMake(%1, %2)],")
                       .arg(x, y);
        if (const QString color = controlColorExpression(shadow->color(), code); !color.isEmpty())
            entries << QStringLiteral("UITextAttributeTextShadowColor: %1,").arg(color);
    }
    // Needed before the closing step below: with no entries the last character would be the
    // opening brace, and overwriting it would give "@}".
    if (entries.isEmpty())
        return QStringLiteral("@{}");
    QString out = QStringLiteral("@{");
    for (const QString& entry : entries)
        out += indentString() + entry + QLatin1Char('\n');
    // Turns the line break after the last entry into the closing brace. The comma before it stays,
    // which Objective-C accepts in a dictionary literal.
    out.back() = QLatin1Char('}');
    return out;
}

// Writes the statements between the braces of a style method: first the images from the table,
// then the title look, which depends on the kind. It opens no indentation level itself;
// customizationDeclarations does that around the call.
QString DLCodeIOSObjectiveCLooksmith::styleMethodBodyOfDesk(const DLDesk& desk)
{
    const qint64 kind = desk.control();
    QString out;
    // UIKit ignores a text field's background image while its border style is the rounded
    // rectangle, so the border is switched off before the images are set.
    if (kind == 7) {
        appendLine(out, QStringLiteral("// Extra Customization"));
        appendLine(out, QStringLiteral("control.borderStyle = UITextBorderStyleNone;"));
    }
    for (const ControlImageLine& line : controlImageLines(kind)) {
        // A document that lost a state canvas gets no line for it.
        const auto canvas = stateCanvas(desk, line.state);
        if (!canvas)
            continue;
        // The image is named through the style class. With the identifier MyKit and the image
        // method imageOfNormal, the first statement of kind 1 becomes "[control
        // setBackgroundImage: MyKit.imageOfNormal forState: UIControlStateNormal];".
        appendLine(out, QString::fromLatin1(line.format).arg(identifier() + QLatin1Char('.') +
                                                             imageMethodNameOfCanvas(*canvas)));
    }

    // Titles: the look of the text drawn on the state canvases, written by
    // the generator of the canvas the kind reads its title from.
    const auto generatorOf = [&](const char* state) -> DLCodeProcedural* {
        // Null when the desk has no such canvas or the canvas has no generator. The code below
        // tests the result before dereferencing it.
        const auto canvas = stateCanvas(desk, state);
        return canvas ? codeOfCanvas(*canvas) : nullptr;
    };
    const auto title = [&](const char* state) { return titleOf(stateCanvas(desk, state)); };
    // Writes nothing unless there is both a text and a generator, so a state canvas drawn without
    // text leaves the control's title attributes for that state untouched.
    const auto attributes = [&](const char* state, DLCodeProcedural* code, const char* format) {
        const auto text = title(state);
        if (text && code)
            appendLine(out, QString::fromLatin1(format).arg(textStyleDictionaryForTextGraphic(*text, *code)));
    };
    switch (kind) {
    case 1: {
        // The generator of the Normal canvas writes the expressions for all three states. Without
        // it no title statement is written, not even for Selected or Highlighted.
        DLCodeProcedural* code = generatorOf("Normal");
        if (!code)
            break;
        const auto normal = title("Normal");
        // The Normal canvas can exist without text. The font, the shadow offset and the normal
        // colours are then skipped, and the loop below writes the other states in full because
        // there is nothing to compare them with.
        if (normal) {
            out += QLatin1Char('\n');
            appendLine(out, QStringLiteral("// Extra Customization"));
            // Font and shadow offset belong to the button's single title label, not to a state, so
            // they are taken from the normal title alone. Only the colours are set for each state.
            if (const QString font = controlFontExpression(*normal, *code); !font.isEmpty())
                appendLine(out, QStringLiteral("control.titleLabel.font = %1;").arg(font));
            if (const auto shadow = std::dynamic_pointer_cast<DLShadow>(normal->textOuterShadow())) {
                const auto [x, y] = titleShadowOffset(shadow, *code);
                appendLine(out, QStringLiteral("control.titleLabel.shadowOffset = %1;").arg(code->sizeFromExpressionX(x, y)));
                if (const QString color = controlColorExpression(shadow->color(), *code); !color.isEmpty())
                    appendLine(out,
                               QStringLiteral("[control setTitleShadowColor: %1 forState: UIControlStateNormal];").arg(color));
            }
            if (const QString color = controlColorExpression(normal->fontColor(), *code); !color.isEmpty())
                appendLine(out, QStringLiteral("[control setTitleColor: %1 forState: UIControlStateNormal];").arg(color));
        }
        // Other states repeat only what differs from the normal title.
        for (const char* state : {"Selected", "Highlighted"}) {
            const auto text = title(state);
            if (!text)
                continue;
            // The state name serves twice, as canvas name and as the ending of the UIKit constant:
            // "Selected" gives UIControlStateSelected. A name added to the loop must be valid in
            // both roles.
            const QString controlState = QStringLiteral("UIControlState") + QString::fromLatin1(state);
            const auto shadow = std::dynamic_pointer_cast<DLShadow>(text->textOuterShadow());
            if (shadow && (!normal || text->textOuterShadow() != normal->textOuterShadow()))
                if (const QString color = controlColorExpression(shadow->color(), *code); !color.isEmpty())
                    appendLine(out,
                               QStringLiteral("[control setTitleShadowColor: %1 forState: %2];").arg(color, controlState));
            if (!normal || text->fontColor() != normal->fontColor())
                if (const QString color = controlColorExpression(text->fontColor(), *code); !color.isEmpty())
                    appendLine(out, QStringLiteral("[control setTitleColor: %1 forState: %2];").arg(color, controlState));
        }
        break;
    }
    case 6: {
        // One generator writes all three dictionaries, so a desk without a Normal canvas gets no
        // title attributes for the other two states either.
        DLCodeProcedural* code = generatorOf("Normal");
        attributes("Normal", code, "[control setTitleTextAttributes: %1 forState: UIControlStateNormal];");
        attributes("Selected", code, "[control setTitleTextAttributes: %1 forState: UIControlStateSelected];");
        attributes("Highlighted", code, "[control setTitleTextAttributes: %1 forState: UIControlStateHighlighted];");
        break;
    }
    case 7: {
        DLCodeProcedural* code = generatorOf("Normal");
        // Font and text colour come from the Normal canvas only, as the text field takes one of
        // each. The Disabled canvas adds just its background image.
        const auto text = title("Normal");
        if (!text || !code)
            break;
        out += QLatin1Char('\n');
        appendLine(out, QStringLiteral("// Extra Customization"));
        if (const QString font = controlFontExpression(*text, *code); !font.isEmpty())
            appendLine(out, QStringLiteral("control.font = %1;").arg(font));
        if (const QString color = controlColorExpression(text->fontColor(), *code); !color.isEmpty())
            appendLine(out, QStringLiteral("control.textColor = %1;").arg(color));
        break;
    }
    case 10:
        attributes("Background", generatorOf("Background"), "control.titleTextAttributes = %1;");
        break;
    case 11: {
        // As with kind 6, the generator of the normal state also writes the selected title, so the
        // selected attributes depend on the normal canvas being there.
        DLCodeProcedural* code = generatorOf("Scope Button - Normal");
        attributes("Scope Button - Normal", code,
                   "[control setScopeBarButtonTitleTextAttributes: %1 forState: UIControlStateNormal];");
        attributes("Scope Button - Selected", code,
                   "[control setScopeBarButtonTitleTextAttributes: %1 forState: UIControlStateSelected];");
        // Depends only on the icon canvas: it needs neither a text nor a generator and is written
        // even when the scope buttons have no titles.
        if (const auto icon = stateCanvas(desk, "Search Icon - Normal"))
            appendLine(out, QStringLiteral("[control setImage: %1 forSearchBarIcon: UISearchBarIconSearch state: "
                                           "UIControlStateNormal];")
                                .arg(identifier() + QLatin1Char('.') + imageMethodNameOfCanvas(*icon)));
        break;
    }
    // Each state uses the generator of its own canvas here, so the highlighted title is still
    // written when the Normal canvas is absent.
    case 12:
    case 13:
        attributes("Normal", generatorOf("Normal"),
                   "[control setTitleTextAttributes: %1 forState: UIControlStateNormal];");
        attributes("Highlighted", generatorOf("Highlighted"),
                   "[control setTitleTextAttributes: %1 forState: UIControlStateHighlighted];");
        break;
    // Kinds 3, 4, 5, 8 and 9 end up here: they have images but no title to style.
    default:
        break;
    }
    return out;
}

// Defines the class methods that publicCustomizationMethods declares, one for each control desk.
// They can be called directly on a control, and the collection setters call them for every member.
QString DLCodeIOSObjectiveCLooksmith::customizationDeclarations()
{
    QString out;
    for (const auto& desk : controlDesks()) {
        const QString method = QStringLiteral("applyStyleTo") + methodPart(*desk);
        addIdentifier(method);
        out += QLatin1Char('\n');
        appendLine(out, QStringLiteral("+ (void)%1: (%2*)control")
                            .arg(method, DLDesk::classStringFromControl(desk->control())));
        appendLine(out, QStringLiteral("{"));
        // The level must be raised before the body is built, because the statements and the
        // dictionary entries are indented while they are written. Without the matching dedent the
        // closing brace and all later methods would shift to the right.
        indent();
        out += styleMethodBodyOfDesk(*desk);
        dedent();
        appendLine(out, QStringLiteral("}"));
        out += QLatin1Char('\n');
    }
    return out;
}

// Writes the setters of the outlet collections, which take the place of the synthesized ones:
// assigning a collection stores it and styles its members at once. Control collections go through
// the style methods; image targets receive the generated image through a selector.
QString DLCodeIOSObjectiveCLooksmith::customizationInfrastructureDeclarations()
{
    QString out;
    // Under manual counting a setter owns the array it keeps.
    const auto store = [&](const QString& name) {
        // The old array is autoreleased rather than released because the caller may pass in the
        // very array already held. An immediate release could free it before the retain on the
        // next line.
        if (releasesManually()) {
            appendLine(out, 1, QStringLiteral("[_%1 autorelease];").arg(name));
            appendLine(out, 1, QStringLiteral("_%1 = [%1 retain];").arg(name));
        } else {
            appendLine(out, 1, QStringLiteral("_%1 = %1;").arg(name));
        }
    };
    const auto reserve = [&](std::initializer_list<QString> names) {
        for (const QString& name : names)
            addIdentifier(name);
    };
    for (const auto& desk : controlDesks()) {
        const QString collection = plural(*desk);
        const QString setter = QStringLiteral("set") + foundation::stringWithCapitalizedFirstChar(collection);
        const QString method = QStringLiteral("applyStyleTo") + methodPart(*desk);
        // Registers the names that the setter's text uses. For the collection saveButtons these
        // include setSaveButtons and the instance variable _saveButtons, beside the loop variable
        // "control".
        reserve({QStringLiteral("control"), collection, setter, QLatin1Char('_') + collection, method});
        appendLine(out, QStringLiteral("- (void)%1: (NSArray*)%2").arg(setter, collection));
        appendLine(out, QStringLiteral("{"));
        store(collection);
        // The loop reads the property, not the argument, so the array has to be stored first;
        // otherwise the previous collection would be styled.
        appendLine(out, 1, QStringLiteral("for (%1* control in self.%2)")
                               .arg(DLDesk::classStringFromControl(desk->control()), collection));
        appendLine(out, 2, QStringLiteral("[%1 %2: control];").arg(identifier(), method));
        appendLine(out, QStringLiteral("}"));
        out += QLatin1Char('\n');
    }
    for (const auto& canvas : cachableCanvasesUsedAsImageGeneratingMethods()) {
        const QString targets = imageTargetsNameOfCanvas(*canvas);
        const QString setter = QStringLiteral("set") + foundation::stringWithCapitalizedFirstChar(targets);
        reserve({QStringLiteral("target"), targets, setter, QLatin1Char('_') + targets});
        appendLine(out, QStringLiteral("- (void)%1: (NSArray*)%2").arg(setter, targets));
        appendLine(out, QStringLiteral("{"));
        store(targets);
        out += QLatin1Char('\n');
        appendLine(out, 1, QStringLiteral("for (id target in %1)").arg(targets));
        // The targets are untyped, so the image is handed over by selector. The selector must name
        // a method that takes one object, since the image is its only argument.
        appendLine(out, 2, QStringLiteral("[target performSelector: @selector(%1) withObject: %2.%3];")
                               .arg(imageCustomizationSelectorOfCanvas(*canvas), identifier(),
                                    imageMethodNameOfCanvas(*canvas)));
        appendLine(out, QStringLiteral("}"));
        out += QLatin1Char('\n');
    }
    return out;
}

// Adds a dealloc to what the base class writes, and only under manual counting: ARC rejects
// explicit release messages and a call to [super dealloc].
QString DLCodeIOSObjectiveCLooksmith::initializationDeclarations()
{
    QString out = DLCodeObjectiveCLooksmith::initializationDeclarations();
    if (!releasesManually())
        return out;
    // Gathers the names from the same two sources as the outlet properties. A collection left out
    // here would be retained by its setter and never released.
    QStringList owned;
    for (const auto& desk : controlDesks())
        owned << plural(*desk);
    for (const auto& canvas : cachableCanvasesUsedAsImageGeneratingMethods())
        owned << imageTargetsNameOfCanvas(*canvas);
    // With no collections there is nothing to release, so the inherited dealloc is enough.
    if (owned.isEmpty())
        return out;
    addIdentifier(QStringLiteral("dealloc"));
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("- (void)dealloc"));
    appendLine(out, QStringLiteral("{"));
    for (const QString& name : owned)
        appendLine(out, 1, QStringLiteral("[_%1 release];").arg(name));
    // Has to be the last statement, since the object's instance variables must not be touched once
    // its memory is given back.
    appendLine(out, 1, QStringLiteral("[super dealloc];"));
    appendLine(out, QStringLiteral("}"));
    return out;
}
