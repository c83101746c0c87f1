// Runs a generated canvas.js in Node against recording stand-ins of the
// canvas element and its 2D context, and prints what was drawn as JSON.
// Input on standard input, JSON: {"script": text, "call": "drawX"}.
// Output: {"contexts": [{"id": n, "calls": [[name, args...], ...]}], "error": text}.
// Context 0 is the page's canvas; every canvas the script creates gets the
// next number, and a canvas passed to drawImage is written as "canvas <n>".
'use strict';
const vm = require('vm');

let input = '';
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', () => {
    const { script, call } = JSON.parse(input);
    const contexts = [];

    const describe = (value) => {
        if (value && value.isRecordingCanvas)
            return 'canvas ' + value.id;
        return value;
    };
    const makeCanvas = (width, height) => {
        const canvas = { isRecordingCanvas: true, id: contexts.length, width, height, style: {} };
        const calls = [];
        contexts.push({ id: canvas.id, calls });
        const state = {};
        const context = new Proxy(state, {
            get(target, name) {
                if (name in target)
                    return target[name];
                if (name === 'canvas')
                    return canvas;
                return (...args) => { calls.push([String(name), ...args.map(describe)]); };
            },
            set(target, name, value) {
                target[name] = value;
                calls.push(['set ' + String(name), describe(value)]);
                return true;
            },
        });
        canvas.getContext = () => context;
        return canvas;
    };

    const page = makeCanvas(240, 120);
    const sandbox = {
        window: { devicePixelRatio: 1 },
        document: {
            createElement: () => makeCanvas(0, 0),
            getElementById: () => page,
        },
        Looksmith: new Proxy({}, {
            get(target, name) {
                return (canvas, ...args) => {
                    canvas.getContext('2d')['symbol ' + String(name)](...args);
                };
            },
        }),
    };
    vm.createContext(sandbox);
    let error = '';
    try {
        vm.runInContext(script, sandbox);
        sandbox.page = page;
        vm.runInContext(call + '(page);', sandbox);
    } catch (e) {
        error = String(e && e.stack || e);
    }
    process.stdout.write(JSON.stringify({ contexts, error }));
});
