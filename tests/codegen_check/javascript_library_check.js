// Runs the JavaScript canvas target's support library, every function
// written, in Node and checks its values. Input on standard input, JSON:
// {"library": text, "colors": [{"base": "rgba(...)", "operation": 0-5,
// "amount": x, "expected": [r, g, b, a]}]}. Prints one line per fault and
// exits with 1 when there is any.
'use strict';
const vm = require('vm');

let input = '';
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', () => {
    const { library, colors } = JSON.parse(input);
    const faults = [];
    const near = (a, b, tolerance) => Math.abs(a - b) <= tolerance;
    const check = (ok, what) => { if (!ok) faults.push(what); };
    const sameList = (a, b, tolerance) =>
        Array.isArray(a) && a.length === b.length && a.every((x, i) => near(x, b[i], tolerance));

    const sandbox = { window: { devicePixelRatio: 2 }, document: {} };
    vm.createContext(sandbox);
    vm.runInContext(library, sandbox);
    const js = (expression) => vm.runInContext(expression, sandbox);

    // Colours.
    check(js("makeColor(1, 0.5, 0, 0.25)") === 'rgba(255, 128, 0, 0.25)', 'makeColor of 1, 0.5, 0, 0.25');
    const six = js("rgbaComponents('#ff8000')");
    check(sameList(six, [1, 128 / 255, 0, 1], 1e-9), "rgbaComponents('#ff8000') gave " + JSON.stringify(six));
    const pairs = [['#f80', '#ff8800'], ['#abc', '#aabbcc'], ['#000', '#000000']];
    for (const [short, long] of pairs) {
        const a = js(`rgbaComponents('${short}')`);
        const b = js(`rgbaComponents('${long}')`);
        check(sameList(a, b, 0), `${short} and ${long} differ: ${JSON.stringify(a)} ${JSON.stringify(b)}`);
    }
    const readings = [
        ['rgb(255, 0, 0)', [1, 0, 0, 1]],
        ['rgba(0, 51, 255, 0.5)', [0, 0.2, 1, 0.5]],
        ['rgb(100%, 50%, 0%)', [1, 0.5, 0, 1]],
        // CSS hsl() lightness: 50 % with full saturation is the pure hue.
        ['hsl(0, 100%, 50%)', [1, 0, 0, 1]],
        ['hsl(120, 100%, 25%)', [0, 0.5, 0, 1]],
        ['hsla(240, 100%, 75%, 0.5)', [0.5, 0.5, 1, 0.5]],
        ['hsl(0, 0%, 100%)', [1, 1, 1, 1]],
        ['hsl(0, 0%, 0%)', [0, 0, 0, 1]],
    ];
    for (const [text, expected] of readings) {
        const got = js(`rgbaComponents('${text}')`);
        check(sameList(got, expected, 1e-9), `rgbaComponents('${text}') gave ${JSON.stringify(got)}`);
    }
    const helpers = ['colorWithHighlight', 'colorWithShadow', 'colorWithOpacity', 'colorWithSaturation',
        'colorWithHue', 'colorWithBrightness'];
    for (const c of colors) {
        const text = js(`${helpers[c.operation]}('${c.base}', ${c.amount})`);
        const got = js(`rgbaComponents('${text}')`);
        check(sameList(got, c.expected, 1 / 255 + 1e-9),
            `${helpers[c.operation]}('${c.base}', ${c.amount}) gave ${text}, the model ${JSON.stringify(c.expected)}`);
    }
    const blended = js("rgbaComponents(blendedColor('rgba(255, 0, 0, 1)', 'rgba(0, 0, 255, 0)', 0.25))");
    check(sameList(blended, [0.75, 0, 0.25, 0.75], 1 / 255), 'blendedColor gave ' + JSON.stringify(blended));

    // Resizing.
    const resized = (mode, rect, target) => js(`applyResizingBehavior(${mode}, makeRect(${rect}), makeRect(${target}))`);
    const rectCases = [
        ["'aspectfit'", '0, 0, 100, 50', '0, 0, 200, 200', { x: 0, y: 50, w: 200, h: 100 }],
        ["'aspectfill'", '0, 0, 100, 50', '0, 0, 200, 200', { x: -100, y: 0, w: 400, h: 200 }],
        ["'stretch'", '0, 0, 100, 50', '0, 0, 200, 200', { x: 0, y: 0, w: 200, h: 200 }],
        ['undefined', '0, 0, 100, 50', '0, 0, 200, 200', { x: 0, y: 0, w: 200, h: 200 }],
        ["'center'", '0, 0, 100, 50', '0, 0, 200, 200', { x: 50, y: 75, w: 100, h: 50 }],
        // A negative width is standardised first.
        ["'center'", '100, 0, -100, 50', '0, 0, 200, 200', { x: 50, y: 75, w: 100, h: 50 }],
        // An empty target leaves the rectangle as it is.
        ["'aspectfit'", '0, 0, 100, 50', '0, 0, 0, 0', { x: 0, y: 0, w: 100, h: 50 }],
        // A side of no extent takes the other side's scale and stays at the
        // target's origin with no size: nothing is divided by zero.
        ["'aspectfit'", '0, 0, 0, 40', '10, 20, 240, 120', { x: 10, y: 20, w: 0, h: 120 }],
        ["'aspectfill'", '0, 0, 0, 40', '10, 20, 240, 120', { x: 10, y: 20, w: 0, h: 120 }],
        ["'stretch'", '5, 5, 60, 0', '10, 20, 240, 120', { x: 10, y: 20, w: 240, h: 0 }],
        ["'center'", '3, 4, 0, 0', '10, 20, 240, 120', { x: 10, y: 20, w: 0, h: 0 }],
    ];
    for (const [mode, rect, target, expected] of rectCases) {
        const got = resized(mode, rect, target);
        check(JSON.stringify(got) === JSON.stringify(expected),
            `applyResizingBehavior(${mode}, ${rect}, ${target}) gave ${JSON.stringify(got)}`);
    }
    try {
        resized("'fit'", '0, 0, 100, 50', '0, 0, 200, 200');
        check(false, 'an unknown resizing mode was accepted');
    } catch (e) {
        check(e === 'Unknown resizing behavior "fit". Use "aspectfit", "aspectfill", "stretch" or "center" as resizing behavior.',
            'unknown mode threw ' + String(e));
    }

    // The canvas element, prepared once.
    let scales = 0;
    sandbox.element = { width: 100, height: 50, style: {},
        getContext: () => ({ scale: () => { scales += 1; } }) };
    js('initializeCanvas(element); initializeCanvas(element);');
    const element = sandbox.element;
    check(element.width === 200 && element.height === 100 && scales === 1 && element.style.width === '100px' &&
        element.drawlumePixelRatio === 2, 'initializeCanvas twice: ' + JSON.stringify(element) + ', scales ' + scales);

    // Gradients and shadows.
    const stops = js(`(function() {
        var stops = [];
        makeGradient(['red', 'green', 'blue'], [0, 0.5, 1])({ addColorStop: function(l, c) { stops.push([l, c]); } });
        return stops; })()`);
    check(JSON.stringify(stops) === JSON.stringify([[0, 'red'], [0.5, 'green'], [1, 'blue']]),
        'makeGradient stops ' + JSON.stringify(stops));
    const shadow = (call) => js(`(function() { var c = {}; makeShadow('red', 2, 3, 4)${call}; return c; })()`);
    const plain = shadow('(c)');
    check(plain.shadowColor === 'red' && plain.shadowOffsetX === 2 && plain.shadowOffsetY === 3 &&
        plain.shadowBlur === 4, 'makeShadow with the context alone: ' + JSON.stringify(plain));
    const doubled = shadow('(c, 2)');
    check(doubled.shadowOffsetX === 4 && doubled.shadowOffsetY === 6 && doubled.shadowBlur === 8,
        'makeShadow at pixel ratio 2: ' + JSON.stringify(doubled));

    // Geometry helpers.
    check(JSON.stringify(js('insetRect(makeRect(0, 0, 10, 20), 1, 2)')) === '{"x":1,"y":2,"w":8,"h":16}', 'insetRect');
    check(js('equalRects(makeRect(1, 2, 3, 4), makeRect(1, 2, 3, 4)) && !equalRects(makeRect(1, 2, 3, 4), makeRect(1, 2, 3, 5))'),
        'equalRects');
    check(js('equalPoints(makePoint(1, 2), makePoint(1, 2)) && equalSizes(makeSize(1, 2), makeSize(1, 2))'),
        'equalPoints and equalSizes');

    for (const fault of faults)
        console.log(fault);
    process.exit(faults.length ? 1 : 0);
});
