// The support library of the JavaScript canvas target: the helper functions
// that generated drawing code calls, written in a fixed order, each only when
// its flag is set as its turn comes.
//
// Value conventions shared with the drawing code: a rectangle is {x, y, w, h},
// a point {x, y}, a size {w, h}; a colour is a CSS colour string; a gradient
// is a function that adds its stops to a canvas gradient and returns it; a
// shadow is a function that sets the context's four shadow properties.
// Colour components inside the library run from 0 to 1, hue in turns.

#include "codegen/targets/DLCodeCanvasJavaScript.h"


// Named, not anonymous: unity batches share one anonymous namespace.
namespace canvasjs_library {

// One function's text, four blanks a level, without the generator's
// indentation; an empty line stays empty.
struct Helper {
    // Registered as an ordinary identifier when the function is written, so it has to match the
    // name declared in the text.
    const char* name;
    // The function's parameters and locals, registered one by one through
    // registerHelperIdentifier. An empty string registers none; the parameter names of the helpers
    // with an empty list are registered at the top of infrastructure() instead.
    const char* helperIdentifiers; // separated by blanks
    // Must end with a line feed, because the writer drops whatever follows the last one. It is
    // read as Latin-1, so characters outside that set would come out wrong.
    const char* text;
};

// Fits rect into targetRect and returns the placed rectangle. A 100 x 50 rect in a 200 x 200
// target at the origin has the scales 2 and 4: 'aspectfit' takes 2 and gives 200 x 100 at y = 50,
// 'aspectfill' takes 4 and gives 400 x 200 at x = -100. An undefined resizing stretches, an
// unknown one throws. Negative sizes are made positive first. It calls equalRects, makeRect and
// makeSize, which infrastructure() therefore requests with it.
const Helper kApplyResizingBehavior = {
    "applyResizingBehavior", "resizing rect targetRect scales result undefined",
    R"JS(// Possible arguments for 'resizing' parameter are:
//   'aspectfit': The content is proportionally resized to fit into the target rectangle.
//   'aspectfill': The content is proportionally resized to completely fill the target rectangle.
//   'stretch': The content is stretched to match the entire target rectangle.
//   'center': The content is centered in the target rectangle, but it is NOT resized.
function applyResizingBehavior(resizing, rect, targetRect) {
    if (targetRect === undefined || equalRects(rect, targetRect) || equalRects(targetRect, makeRect(0, 0, 0, 0))) {
        return rect;
    }

    // A side of no extent has no ratio to the target: it takes the other
    // side's, and stays at the target's origin with no size.
    var scales = makeSize(0, 0);
    if (rect.w !== 0) {
        scales.w = Math.abs(targetRect.w / rect.w);
    }
    if (rect.h !== 0) {
        scales.h = Math.abs(targetRect.h / rect.h);
    }
    if (rect.w === 0) {
        scales.w = scales.h;
    }
    if (rect.h === 0) {
        scales.h = scales.w;
    }

    switch (resizing) {
        case 'aspectfit': {
            scales.w = Math.min(scales.w, scales.h);
            scales.h = scales.w;
            break;
        }
        case 'aspectfill': {
            scales.w = Math.max(scales.w, scales.h);
            scales.h = scales.w;
            break;
        }
        case 'stretch':
        case undefined:
            break;
        case 'center': {
            scales.w = 1;
            scales.h = 1;
            break;
        }
        default:
            throw 'Unknown resizing behavior "' + resizing + '". Use "aspectfit", "aspectfill", "stretch" or "center" as resizing behavior.';
    }

    var result = makeRect(Math.min(rect.x, rect.x + rect.w), Math.min(rect.y, rect.y + rect.h), Math.abs(rect.w), Math.abs(rect.h));
    result.w *= scales.w;
    result.h *= scales.h;
    result.x = targetRect.x;
    if (rect.w !== 0) {
        result.x += (targetRect.w - result.w) / 2;
    }
    result.y = targetRect.y;
    if (rect.h !== 0) {
        result.y += (targetRect.h - result.h) / 2;
    }
    return result;
}
)JS"};

// The circle of radius 1 around (1, 1) spans 0 to 2 on both axes, so scaling by half the width and
// height makes it fill the rectangle. The restore comes before the caller fills or strokes: the
// path keeps its shape, while the line width is not stretched by the scale.
const Helper kOval = {"oval", "", R"JS(function oval(context, x, y, w, h) {
    context.save();
    context.beginPath();
    context.translate(x, y);
    context.scale(w/2, h/2);
    context.arc(1, 1, 1, 0, 2*Math.PI, false);
    context.closePath();
    context.restore();
}
)JS"};

// Angles are in degrees and run clockwise on the canvas. They are applied to the unit circle
// before it is scaled, so in a rectangle that is not square 45 degrees is not the geometric angle
// of the point drawn. A closed arc goes through the centre and becomes a pie slice; an open one
// leaves the path unclosed.
const Helper kArc = {"arc", "", R"JS(function arc(context, x, y, w, h, startAngle, endAngle, isClosed) {
    context.save();
    context.beginPath();
    context.translate(x, y);
    context.scale(w/2, h/2);
    context.arc(1, 1, 1, Math.PI/180*startAngle, Math.PI/180*endAngle, false);
    if (isClosed)
    {
        context.lineTo(1, 1);
        context.closePath();
    }
    context.restore();
}
)JS"};

// Draws just the four quarter circles, clockwise from the left side; the straight sides come from
// the canvas, which joins each arc to the end of the one before. The sides meet the corners
// without crossing as long as r is at most half the shorter side.
const Helper kRoundedRect = {"roundedRect", "", R"JS(function roundedRect(context, x, y, w, h, r) {
    context.beginPath();
    context.arc(x+r, y+r, r, Math.PI, 1.5*Math.PI);
    context.arc(x+w-r, y+r, r, 1.5*Math.PI, 2*Math.PI);
    context.arc(x+w-r, y+h-r, r, 0, 0.5*Math.PI);
    context.arc(x+r, y+h-r, r, 0.5*Math.PI, Math.PI);
    context.closePath();
}
)JS"};

// The size shrinks by twice the inset so that the opposite edges move in as well: {10, 10, 100,
// 50} with insets 5 and 10 becomes {15, 20, 90, 30}. An inset above half the side gives a negative
// size, which is returned as it is.
const Helper kInsetRect = {"insetRect", "", R"JS(function insetRect(rect, insetX, insetY) {
    return {x: rect.x + insetX, y: rect.y + insetY, w: rect.w - 2 * insetX, h: rect.h - 2 * insetY};
}
)JS"};

const Helper kMakeRect = {"makeRect", "", R"JS(function makeRect(x, y, w, h) {
    return {x: x, y: y, w: w, h: h};
}
)JS"};

// The three comparison helpers compare exactly, with no tolerance, so values that differ by a
// rounding error count as different.
const Helper kEqualPoints = {"equalPoints", "", R"JS(function equalPoints(p1, p2) {
    return p1.x == p2.x && p1.y == p2.y;
}
)JS"};

// applyResizingBehavior relies on this both to skip work for an unchanged rectangle and to
// recognise a target of four zeros.
const Helper kEqualRects = {"equalRects", "", R"JS(function equalRects(r1, r2) {
    return r1.x == r2.x && r1.y == r2.y && r1.w == r2.w && r1.h == r2.h;
}
)JS"};

const Helper kEqualSizes = {"equalSizes", "", R"JS(function equalSizes(s1, s2) {
    return s1.w == s2.w && s1.h == s2.h;
}
)JS"};

// Returns a function rather than a gradient, so one set of stops can be used with gradients of any
// geometry; the drawing code calls it on a newly created canvas gradient. The two arrays are
// paired by index: locations needs an entry from 0 to 1 for each colour, or addColorStop throws.
const Helper kMakeGradient = {"makeGradient", "colors locations g i",
                              R"JS(function makeGradient(colors, locations) {
    return function(g) {
        for (var i = 0; i < colors.length; i++) {
            g.addColorStop(locations[i], colors[i]);
        }
        return g;
    };
}
)JS"};

// Shadow offsets and blur do not follow the context's scale, so drawing code
// that prepared the canvas for the pixel ratio passes the ratio as a second
// argument; a call with the context alone uses the values as they are.
const Helper kMakeShadow = {"makeShadow", "color offsetX offsetY blurRadius scale factor",
                            R"JS(function makeShadow(color, offsetX, offsetY, blurRadius) {
    return function(context, scale) {
        var factor = scale === undefined ? 1 : scale;
        context.shadowColor = color;
        context.shadowOffsetX = offsetX * factor;
        context.shadowOffsetY = offsetY * factor;
        context.shadowBlur = blurRadius * factor;
    };
}
)JS"};

const Helper kMakePoint = {"makePoint", "", R"JS(function makePoint(x, y) {
    return {x: x, y: y};
}
)JS"};

const Helper kMakeSize = {"makeSize", "", R"JS(function makeSize(w, h) {
    return {w: w, h: h};
}
)JS"};

// With a ratio of 2 a 300 x 150 canvas keeps its 300 x 150 CSS size but gets 600 x 300 pixels, and
// the context is scaled by 2 so that drawing code still works in points. The order matters: the
// CSS size is taken before the pixel size grows, and the scale comes last because setting a
// canvas's width or height resets its context. The stored drawlumePixelRatio marks the canvas as
// prepared, so a second call does not enlarge it again.
const Helper kInitializeCanvas = {"initializeCanvas", "", R"JS(function initializeCanvas(canvas) {
    if ('drawlumePixelRatio' in canvas) return canvas;
    // This function should only be called once on each canvas.
    var context = canvas.getContext('2d');

    var devicePixelRatio = window.devicePixelRatio || 1;
    var backingStorePixelRatio = context.webkitBackingStorePixelRatio
        || context.mozBackingStorePixelRatio
        || context.msBackingStorePixelRatio
        || context.oBackingStorePixelRatio
        || context.backingStorePixelRatio
        || 1;

    var pixelRatio = devicePixelRatio / backingStorePixelRatio;

    canvas.style.width = canvas.width + 'px';
    canvas.style.height = canvas.height + 'px';
    canvas.width *= pixelRatio;
    canvas.height *= pixelRatio;
    canvas.drawlumePixelRatio = pixelRatio;

    context.scale(pixelRatio, pixelRatio);
    return canvas;
}
)JS"};

// Replaces the alpha instead of multiplying it: a colour of alpha 0.5 given 0.2 ends at 0.2.
const Helper kColorWithOpacity = {"colorWithOpacity", "color newAlpha rgba",
                                  R"JS(function colorWithOpacity(color, newAlpha) {
    var rgba = rgbaComponents(color);
    return makeColor(rgba[0], rgba[1], rgba[2], newAlpha);
}
)JS"};

// Takes the colour apart into HSV, swaps one component and puts it together again; saturation,
// value and alpha are kept. On a grey the saturation is 0, so a new hue changes nothing visible.
const Helper kColorWithHue = {"colorWithHue", "color newHue hsva", R"JS(function colorWithHue(color, newHue) {
    var hsva = HSVAFromRGBA.apply(null, rgbaComponents(color));
    return makeHSVAColor(newHue, hsva[1], hsva[2], hsva[3]);
}
)JS"};

// A grey comes back from HSVAFromRGBA with hue 0, so raising its saturation turns it towards red.
const Helper kColorWithSaturation = {"colorWithSaturation", "color newSaturation hsva",
                                     R"JS(function colorWithSaturation(color, newSaturation) {
    var hsva = HSVAFromRGBA.apply(null, rgbaComponents(color));
    return makeHSVAColor(hsva[0], newSaturation, hsva[2], hsva[3]);
}
)JS"};

// Brightness here is the HSV value, not the HSL lightness: 0 gives black for any hue, and 1 gives
// the full colour rather than white.
const Helper kColorWithBrightness = {"colorWithBrightness", "color newBrightness hsva",
                                     R"JS(function colorWithBrightness(color, newBrightness) {
    var hsva = HSVAFromRGBA.apply(null, rgbaComponents(color));
    return makeHSVAColor(hsva[0], hsva[1], newBrightness, hsva[3]);
}
)JS"};

const Helper kColorWithHighlight = {"colorWithHighlight", "color amount rgba",
                                    R"JS(function colorWithHighlight(color, amount) {
    var rgba = rgbaComponents(color);
    return makeColor(rgba[0] * (1 - amount) + amount, rgba[1] * (1 - amount) + amount, rgba[2] * (1 - amount) + amount, rgba[3] * (1 - amount) + amount);
}
)JS"};

// Mixes the colour with opaque black: with an amount of 0.25 a component of 0.8 falls to 0.6,
// while an alpha of 0.4 rises to 0.4 * 0.75 + 0.25 = 0.55.
const Helper kColorWithShadow = {"colorWithShadow", "color amount rgba",
                                 R"JS(function colorWithShadow(color, amount) {
    var rgba = rgbaComponents(color);
    return makeColor(rgba[0] * (1 - amount), rgba[1] * (1 - amount), rgba[2] * (1 - amount), rgba[3] * (1 - amount) + amount);
}
)JS"};

// A ratio of 0 gives color1 and 1 gives color2. The four components are interpolated separately,
// without weighting the colours by their alpha.
const Helper kBlendedColor = {"blendedColor", "color1 color2 ratio rgba1 rgba2",
                              R"JS(function blendedColor(color1, color2, ratio) {
    var rgba1 = rgbaComponents(color1);
    var rgba2 = rgbaComponents(color2);
    return makeColor(rgba1[0] * (1 - ratio) + rgba2[0] * ratio,
        rgba1[1] * (1 - ratio) + rgba2[1] * ratio,
        rgba1[2] * (1 - ratio) + rgba2[2] * ratio,
        rgba1[3] * (1 - ratio) + rgba2[3] * ratio);
}
)JS"};

// RGBAFromHSVA returns an array of four, which apply spreads over makeColor's parameters.
const Helper kMakeHSVAColor = {"makeHSVAColor", "h s v a", R"JS(function makeHSVAColor(h, s, v, a) {
    return makeColor.apply(null, RGBAFromHSVA(h, s, v, a));
}
)JS"};

// Components are scaled to bytes and rounded, so 0.5 becomes 128; alpha is written unrounded, as
// CSS expects it from 0 to 1. The result is a string that rgbaComponents can read again, which
// lets the colour functions be nested.
const Helper kMakeColor = {"makeColor", "r g b a", R"JS(function makeColor(r, g, b, a) {
    return 'rgba(' + Math.round(255*r) + ', ' + Math.round(255*g) + ', ' + Math.round(255*b) + ', ' + a + ')';
}
)JS"};

// CSS hsl() gives lightness, while the conversion to red, green and blue
// works on HSV value, so an hsl string is converted from HSL to HSV first.
const Helper kRGBAComponents = {"rgbaComponents", "color bytes normHex rgba hsla s v i",
                                R"JS(function rgbaComponents(color) {
    if (color.indexOf('hsl') == 0) {
        var hsla = hslaComponents(color);
        var v = hsla[2] + hsla[1] * Math.min(hsla[2], 1 - hsla[2]);
        var s = v == 0 ? 0 : 2 * (1 - hsla[2] / v);
        return RGBAFromHSVA(hsla[0], s, v, hsla[3]);
    }
    if (color.indexOf('#') == 0) {
        var normHex = color.length == 4 ? '#' + color[1] + color[1] + color[2] + color[2] + color[3] + color[3] : color;
        var bytes = parseInt(normHex.substr(1), 16);
        return [((bytes >> 16) & 255) / 255, ((bytes >> 8) & 255) / 255, (bytes & 255) / 255, 1];
    }
    var rgba = color.replace(/[^0-9,\.]/g, '').split(',').map(Number);
    if (rgba.length == 3) {
        rgba.push(1);
    }
    for (var i = 0; i < 3; i++) {
        rgba[i] /= color.indexOf('%') >= 0 ? 100 : 255;
    }
    return rgba;
}
)JS"};

// An hsl string has all but digits, commas and points removed, so its components must be separated
// by commas. Degrees are divided by 360 and percentages by 100, and a missing alpha becomes 1:
// 'hsl(120, 50%, 25%)' gives about [0.333, 0.5, 0.25, 1].
const Helper kHSLAComponents = {"hslaComponents", "color hsla", R"JS(function hslaComponents(color) {
    if (color.indexOf('#') == 0 || color.indexOf('rgb') == 0) {
        return HSVAFromRGBA.apply(null, rgbaComponents(color));
    }
    var hsla = color.replace(/[^0-9,\.]/g, '').split(',').map(Number);
    if (hsla.length < 4) {
        hsla.push(1);
    }
    return [hsla[0] / 360, hsla[1] / 100, hsla[2] / 100, hsla[3]];
}
)JS"};

// Each largest component owns two sixths of the colour circle: red starts at 0, green at 2, blue
// at 4. For (0.2, 0.4, 0.8) delta is 0.6, saturation 0.75, hue (4 - 0.333) / 6 = 0.611 and value
// 0.8. A spread of at most 0.00001 counts as grey with hue and saturation 0, which also avoids
// dividing by almost nothing. Reds that lean to blue give a negative hue, moved up by one turn.
const Helper kHSVAFromRGBA = {"HSVAFromRGBA", "a r g b max min delta h s v",
                              R"JS(function HSVAFromRGBA(r, g, b, a) {
    var max = Math.max(r, g, b);
    var min = Math.min(r, g, b);
    var delta = max - min;
    var h = 0;
    var s = 0;
    var v = max;
    if (max > 0 && delta > 0.00001) {
        s = delta / max;
        if (r == max) {
            h = (g - b) / delta;
        } else if (g == max) {
            h = 2 + (b - r) / delta;
        } else {
            h = 4 + (r - g) / delta;
        }
        h /= 6;
        if (h < 0) {
            h += 1;
        }
    }
    return [h, s, v, a];
}
)JS"};

// The hue picks one of six sectors and f is the position inside it; p is the lowest component, q
// one that falls and t one that rises across the sector. The double remainder keeps hues outside 0
// to 1 valid, since % keeps the sign in JavaScript: -0.1 gives i = -1 and sector 5, and 1 gives i
// = 6 and sector 0, red again.
const Helper kRGBAFromHSVA = {"RGBAFromHSVA", "h s v a r g b i f p q t",
                              R"JS(function RGBAFromHSVA(h, s, v, a) {
    var i = Math.floor(h * 6);
    var f = h * 6 - i;
    var p = v * (1 - s);
    var q = v * (1 - f * s);
    var t = v * (1 - (1 - f) * s);
    var r = 0;
    var g = 0;
    var b = 0;
    switch (((i % 6) + 6) % 6) {
        case 0: {
            r = v;
            g = t;
            b = p;
            break;
        }
        case 1: {
            r = q;
            g = v;
            b = p;
            break;
        }
        case 2: {
            r = p;
            g = v;
            b = t;
            break;
        }
        case 3: {
            r = p;
            g = q;
            b = v;
            break;
        }
        case 4: {
            r = t;
            g = p;
            b = v;
            break;
        }
        case 5: {
            r = v;
            g = p;
            b = q;
            break;
        }
    }
    return [r, g, b, a];
}
)JS"};

} // namespace canvasjs_library

// Goes through the helpers once, from those that call others to those that are called. A block
// requests what its function calls before the later test for that function, so moving a block
// below the test of something it requests would leave a call without its function. JavaScript
// itself does not mind the order, as function declarations are hoisted.
QString DLCodeCanvasJavaScript::infrastructure()
{
    using namespace canvasjs_library;
    // Parameter names of the helpers whose own list is empty. They are registered on every call,
    // whether or not those helpers are written.
    for (const char* name : {"rect", "insetX", "insetY", "x", "y", "w", "h", "r", "g", "b", "a", "p1", "p2", "s1",
                             "s2", "r1", "r2", "startAngle", "endAngle", "isClosed", "clearCanvas", "canvas"})
        registerIdentifier(QString::fromLatin1(name));

    QString text;
    // Every line at the generator's indentation, then the empty line that
    // follows each function.
    const auto write = [this, &text](const Helper& helper) {
        registerIdentifier(QString::fromLatin1(helper.name));
        // Splitting an empty string yields one empty part; skipping empty parts keeps an empty
        // name from being registered.
        for (const QString& identifier :
             QString::fromLatin1(helper.helperIdentifiers).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            registerHelperIdentifier(identifier);
        const QStringList lines = QString::fromLatin1(helper.text).split(QLatin1Char('\n'));
        // The split leaves an empty piece after the final line feed, which the bound i + 1 leaves
        // out. Empty lines get no indentation, so no trailing blanks are written.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) // the text ends with a line feed
            text += lines[i].isEmpty() ? QStringLiteral("\n") : indentString() + lines[i] + QLatin1Char('\n');
        text += QLatin1Char('\n');
    };

    // Written here rather than from a table: the canvas line depends on the
    // resolution.
    const QString clearCanvasText =
        QStringLiteral("function clearCanvas(canvas) {\n    %1\n    canvas.getContext('2d').clearRect(0, 0, "
                       "canvas.width, canvas.height);\n}\n")
            .arg(canvasResolutionStatement());
    // Helper holds only a pointer to its text, so these bytes have to stay alive until write has
    // copied them.
    const QByteArray clearCanvasBytes = clearCanvasText.toLatin1();
    // The one function written without a test of a flag, and the first in the text.
    write(Helper{"clearCanvas", "", clearCanvasBytes.constData()});

    // applyResizingBehavior calls these three functions, whose own tests come further down.
    if (needsResizingInfrastructure()) {
        requestEqualRectsFunction();
        requestMakeSizeFunction();
        requestMakeRectFunction();
        write(kApplyResizingBehavior);
    }
    if (m_needsOvalFunction)
        write(kOval);
    if (m_needsArcFunction)
        write(kArc);
    if (m_needsRoundedRectFunction)
        write(kRoundedRect);
    if (m_needsInsetFunction)
        write(kInsetRect);
    if (m_needsMakeRectFunction)
        write(kMakeRect);
    if (m_needsEqualPointsFunction)
        write(kEqualPoints);
    if (m_needsEqualRectsFunction)
        write(kEqualRects);
    if (m_needsEqualSizesFunction)
        write(kEqualSizes);
    if (m_needsMakeGradientFunction)
        write(kMakeGradient);
    if (m_needsMakeShadowFunction)
        write(kMakeShadow);
    if (m_needsMakePointFunction)
        write(kMakePoint);
    if (m_needsMakeSizeFunction)
        write(kMakeSize);
    if (m_isResolutionIndependent) {
        // initializeCanvas has an empty list of its own, so the page globals and the ratio names
        // are registered here, and only in this mode.
        for (const char* name : {"window", "document", "devicePixelRatio", "backingStorePixelRatio", "pixelRatio"})
            registerIdentifier(QString::fromLatin1(name));
        write(kInitializeCanvas);
    }

    // For the modifiers that work on red, green and blue: they read the colour with rgbaComponents
    // and write it with makeColor, both tested below.
    const auto requestsOfComponentsAndColor = [this] {
        requestRGBAComponentsFunction();
        requestMakeColorFunction();
    };
    // For the modifiers that change one HSV component. What makeHSVAColor calls in turn is
    // requested in its own block, so it is not repeated here.
    const auto requestsOfHSVAChange = [this] {
        requestRGBAComponentsFunction();
        requestMakeHSVAColorFunction();
        requestHSVAFromRGBAFunction();
    };
    if (m_needsColorWithOpacityFunction) {
        requestsOfComponentsAndColor();
        write(kColorWithOpacity);
    }
    if (m_needsColorWithHueFunction) {
        requestsOfHSVAChange();
        write(kColorWithHue);
    }
    if (m_needsColorWithSaturationFunction) {
        requestsOfHSVAChange();
        write(kColorWithSaturation);
    }
    if (m_needsColorWithBrightnessFunction) {
        requestsOfHSVAChange();
        write(kColorWithBrightness);
    }
    if (m_needsColorWithHighlightFunction) {
        requestsOfComponentsAndColor();
        write(kColorWithHighlight);
    }
    if (m_needsColorWithShadowFunction) {
        requestsOfComponentsAndColor();
        write(kColorWithShadow);
    }
    if (m_needsBlendedColorFunction) {
        requestsOfComponentsAndColor();
        write(kBlendedColor);
    }
    // Has to stay after the hue, saturation and brightness blocks, which request it, and before
    // the makeColor test, since it requests makeColor.
    if (m_needsMakeHSVAColorFunction) {
        requestRGBAFromHSVAFunction();
        requestMakeColorFunction();
        write(kMakeHSVAColor);
    }
    // The functions that call makeColor are all handled above, so its flag is final here.
    if (m_needsMakeColorFunction)
        write(kMakeColor);
    // The two readers call each other, so either brings both.
    const bool components = m_needsRGBAComponentsFunction || m_needsHSLAComponentsFunction;
    if (components) {
        requestRGBAFromHSVAFunction();
        // An hsl string is turned into HSV: 'hsl(120, 50%, 25%)' has v = 0.25 + 0.5 * 0.25 = 0.375
        // and s = 2 * (1 - 0.25 / 0.375) = 0.667, which gives (0.125, 0.375, 0.125). '#abc' is
        // read as '#aabbcc'. The mutual calls end after one step, as this function passes on only
        // hsl strings and hslaComponents only '#' and 'rgb' ones.
        write(kRGBAComponents);
        requestHSVAFromRGBAFunction();
        write(kHSLAComponents);
    }
    // The two conversions call no other helper, so they can come last, after the blocks that
    // request them.
    if (m_needsHSVAFromRGBAFunction)
        write(kHSVAFromRGBA);
    if (m_needsRGBAFromHSVAFunction)
        write(kRGBAFromHSVA);
    return text;
}
