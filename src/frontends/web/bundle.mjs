// The page's ES modules as one classic script, for the single-file page: a
// page opened from a file loads no module scripts, and one file holds them
// all. Each module becomes a function that returns its exports, run once,
// in the order the browser runs modules (what a module imports first).
// Only the forms the page's modules are written in are taken, and anything
// else is refused, so the bundle never means something the modules do not:
//   import { a, b as c } from "./name.js";
//   export function f / export async function f / export const k / export class C
// (`export let` is refused: a copy of the binding would miss a later assignment).
import { readFileSync } from "node:fs";
import { dirname, join, normalize, relative } from "node:path";

const kImport = /^import\s*\{([^}]*)\}\s*from\s*"(\.{1,2}\/[^"]+)";?[ \t]*$/gm;
const kExport = /^export\s+((?:async\s+)?function\s*\*?\s*|const\s+|class\s+)([A-Za-z_$][\w$]*)/gm;
const kUnknown = [
  [/^\s*import\b(?!\.meta)/m, "an import of another form"],
  [/\bimport\s*\(/, "a dynamic import"],
  [/\bimport\.meta\b/, "import.meta"],
  [/^\s*export\b/m, "an export of another form"],
];

// `a, b as c` as a destructuring pattern: `a, b: c`.
function bindings(list, where) {
  return list.split(",").map((item) => item.trim()).filter((item) => item !== "").map((item) => {
    const names = item.split(/\s+as\s+/);
    if (names.length > 2 || names.some((name) => !/^[A-Za-z_$][\w$]*$/.test(name))) {
      throw new Error(`${where}: cannot bundle the import of "${item}"`);
    }
    return names.join(": ");
  }).join(", ");
}

// One module's text with its imports and exports rewritten; the modules it imports.
function rewrite(text, name, folder) {
  const imports = [];
  let body = text.replace(kImport, (_, list, from) => {
    const path = relative(folder, normalize(join(folder, dirname(name), from)));
    imports.push(path);
    return `const { ${bindings(list, name)} } = modules[${JSON.stringify(path)}];`;
  });
  const exported = [];
  body = body.replace(kExport, (_, kind, id) => {
    exported.push(id);
    return `${kind}${id}`;
  });
  for (const [pattern, what] of kUnknown) {
    if (pattern.test(body)) throw new Error(`${name}: cannot bundle ${what}`);
  }
  return { imports, body, exported };
}

// The script that runs entry (a path below folder) and what it imports.
export function bundleModules(folder, entry) {
  const parts = [];
  const state = new Map();  // name: "visiting" or "done"
  const visit = (name, from) => {
    if (state.get(name) === "done") return;
    if (state.get(name) === "visiting") throw new Error(`${from} and ${name} import each other`);
    state.set(name, "visiting");
    let text;
    try {
      text = readFileSync(join(folder, name), "utf8");
    } catch {
      throw new Error(`${from ?? "the page"} imports ${name}, which is not there`);
    }
    const { imports, body, exported } = rewrite(text, name, folder);
    for (const path of imports) visit(path, name);
    parts.push(`modules[${JSON.stringify(name)}] = (() => {\n${body.trimEnd()}\n` +
               `return { ${exported.join(", ")} };\n})();\n`);
    state.set(name, "done");
  };
  visit(normalize(entry));
  return `(() => {\n"use strict";\nconst modules = {};\n${parts.join("")}})();\n`;
}
