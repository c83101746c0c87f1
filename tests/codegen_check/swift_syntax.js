// Parses generated Swift texts with tree-sitter and prints one JSON line per
// syntax problem: {"unit": <index>, "line": <line in the unit>, "message": ...}.
// Input on stdin: a JSON array of {"name", "text"}. Argument: the folder of
// the npm packages (node_modules of the repository).
'use strict';
const path = require('path');
const modules = process.argv[2];
const Parser = require(path.join(modules, 'tree-sitter'));
const Swift = require(path.join(modules, 'tree-sitter-swift'));

// A text whose unindented lines declare functions is a set of methods: it is
// parsed inside a class. Anything else parses as top-level code, as in a
// "main.swift".
const methodLine = /^((@objc(\([^)]*\))?|public|private|internal|fileprivate|open|dynamic|static|class|final|override)\s+)*func\s/m;

function problems(tree, offset) {
  const found = [];
  const visit = (node) => {
    if (node.isMissing) {
      found.push({ line: node.startPosition.row + 1 - offset, message: `missing "${node.type}"` });
      return;
    }
    if (node.type === 'ERROR') {
      const text = node.text.split('\n')[0].slice(0, 60);
      found.push({ line: node.startPosition.row + 1 - offset, message: `syntax error at "${text}"` });
      return;
    }
    if (!node.hasError) return;
    for (let i = 0; i < node.childCount; ++i) visit(node.child(i));
  };
  visit(tree.rootNode);
  return found;
}

let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', () => {
  const units = JSON.parse(input);
  const parser = new Parser();
  parser.setLanguage(Swift);
  units.forEach((unit, index) => {
    const wrapped = methodLine.test(unit.text);
    const source = wrapped ? `class DLCheckWrapper {\n${unit.text}\n}\n` : unit.text;
    // Large texts go through the callback form: the string form has a size limit.
    const tree = parser.parse((at) => source.slice(at, at + 16384));
    for (const p of problems(tree, wrapped ? 1 : 0))
      process.stdout.write(JSON.stringify({ unit: index, line: Math.max(p.line, 0), message: p.message }) + '\n');
  });
});
