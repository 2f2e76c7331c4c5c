// The single-file page's script: the page's ES modules bundled into one
// classic script (../bundle.mjs). Run in a bare context, the bundle runs each
// module once, what it imports first, with the names it imports (renamed
// ones too); a form of import or export the bundle cannot keep the meaning
// of is refused with the module's name, and so are a cycle and a missing file.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { runInNewContext } from "node:vm";
import { bundleModules } from "../bundle.mjs";

let work;
before(async () => {
  work = await mkdtemp(join(tmpdir(), "lumavorn-bundle-"));
});
after(async () => {
  if (work) await rm(work, { recursive: true, force: true });
});

// A folder of modules (name: text); resolves to its path.
async function modules(name, files) {
  const folder = join(work, name);
  for (const [file, text] of Object.entries(files)) {
    await mkdir(dirname(join(folder, file)), { recursive: true });
    await writeFile(join(folder, file), text);
  }
  return folder;
}

// What the bundle of folder's entry logged when run.
function run(folder, entry) {
  const log = [];
  runInNewContext(bundleModules(folder, entry), { log: (line) => log.push(line) });
  return log;
}

describe("a bundle runs as the modules do", () => {
  test("each module once, its imports first, in the order they are imported", async () => {
    const folder = await modules("order", {
      "m/start.js": 'import { b } from "./b.js";\nimport { a } from "./a.js";\nlog(`start ${a} ${b}`);\n',
      "m/a.js": 'import { shared } from "./shared.js";\nexport const a = `a+${shared}`;\nlog("a");\n',
      "m/b.js": 'import { shared } from "./shared.js";\nexport const b = `b+${shared}`;\nlog("b");\n',
      "m/shared.js": 'export const shared = "s";\nlog("shared");\n',
    });
    assert.deepEqual(run(folder, "m/start.js"), ["shared", "b", "a", "start a+s b+s"]);
  });

  test("every export form, renamed imports, and a folder above", async () => {
    const folder = await modules("forms", {
      "page/modules/start.js": [
        'import { twice as double, Counter, later, kLimit } from "./kit.js";',
        'import {',
        '  kName,',
        '} from "../../common/name.js";',
        "const counter = new Counter();",
        "counter.add(double(kLimit));",
        "later().then((value) => log(`${kName} ${counter.total} ${value}`));",
        "",
      ].join("\n"),
      "page/modules/kit.js": [
        "export function twice(n) { return 2 * n; }",
        "export async function later() { return twice(5); }",
        "export class Counter { total = 0; add(n) { this.total += n; } }",
        "export const kLimit = 21;",
        "function hidden() {}",
        "",
      ].join("\n"),
      "common/name.js": 'export const kName = "bundle";\n',
    });
    const log = [];
    runInNewContext(bundleModules(folder, "page/modules/start.js"), { log: (line) => log.push(line) });
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(log, ["bundle 42 10"]);
    assert.doesNotMatch(bundleModules(folder, "page/modules/start.js"), /\bexport\b|\bimport\b/);
  });

  test("a module's names stay its own", async () => {
    const folder = await modules("scopes", {
      "start.js": 'import { value } from "./other.js";\nconst own = 1;\nlog(`${own} ${value}`);\n',
      "other.js": "const own = 2;\nexport const value = own;\n",
    });
    assert.deepEqual(run(folder, "start.js"), ["1 2"]);
  });
});

describe("what a bundle cannot keep is refused", () => {
  const refused = [
    ["export default", { "start.js": "export default 1;\n" }, /start\.js: cannot bundle an export/],
    ["export let", { "start.js": "export let changing = 1;\n" }, /start\.js: cannot bundle an export/],
    ["export of a list", { "start.js": "const a = 1;\nexport { a };\n" }, /start\.js: cannot bundle an export/],
    ["a default import", { "start.js": 'import a from "./a.js";\n', "a.js": "" },
     /start\.js: cannot bundle an import/],
    ["a namespace import", { "start.js": 'import * as a from "./a.js";\n', "a.js": "" },
     /start\.js: cannot bundle an import/],
    ["an import for effect alone", { "start.js": 'import "./a.js";\n', "a.js": "" },
     /start\.js: cannot bundle an import/],
    ["a dynamic import", { "start.js": 'const a = import("./a.js");\n' }, /start\.js: cannot bundle a dynamic import/],
    ["import.meta", { "start.js": "const here = import.meta.url;\n" }, /start\.js: cannot bundle import\.meta/],
    ["an import of a package", { "start.js": 'import { a } from "kit";\n' }, /start\.js: cannot bundle an import/],
    ["two modules that import each other",
     { "start.js": 'import { a } from "./a.js";\n', "a.js": 'import { b } from "./b.js";\nexport const a = 1;\n',
       "b.js": 'import { a } from "./a.js";\nexport const b = 2;\n' },
     /b\.js and a\.js import each other/],
    ["a module that is not there", { "start.js": 'import { a } from "./gone.js";\n' },
     /start\.js imports gone\.js, which is not there/],
  ];
  for (const [what, files, message] of refused) {
    test(what, async () => {
      const folder = await modules(what.replace(/\W+/g, "-"), files);
      assert.throws(() => bundleModules(folder, "start.js"), message);
    });
  }
});
