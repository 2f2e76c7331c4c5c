// Makes the single-file page, lumavorn.html: the page with its script (its
// modules bundled into one, bundle.mjs), the runtime, the WebAssembly
// (gzipped, then base64) and a bank (base64) inlined,
// so that it plays from file:// and from any host with no other request.
// `lumavorn-bank publish` takes this file as its template and puts another
// bank and title in place of the quiz block.
//   node single_file.mjs PAGE_FOLDER BANK_FOLDER TITLE OUT
import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { bundleModules } from "./bundle.mjs";

const [folder, bankFolder, title, out] = process.argv.slice(2);
const read = (name) => readFileSync(join(folder, name));

// Script text goes into <script> elements as it is: it must not end them.
function scriptText(name, text) {
  if (/<\/script|<!--/i.test(text)) throw new Error(`${name} holds </script or <!--: cannot be inlined`);
  return text;
}

// The quiz block's format is lumavorn-bank publish's (src/tools/bank_publish.cpp):
// JSON with no markup character in it, the bank's three files as base64.
function jsonText(text) {
  return JSON.stringify(text).replace(/[<>&'\u007f-\uffff]/g,
      (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, "0")}`);
}
const bank = ["vorn1.dat", "vorn2.dat", "vorn3.dat"].map(
    (name) => `"${readFileSync(join(bankFolder, name)).toString("base64")}"`);
const quiz = `<script id="lumavorn-quiz" type="application/json">` +
    `{"title":${jsonText(title)},"bank":[${bank.join(",")}]}</script>\n`;
const wasm = `<script id="lumavorn-wasm" type="application/octet-stream" data-encoding="gzip">` +
    `${gzipSync(read("lumavorn.wasm"), { level: 9 }).toString("base64")}</script>\n`;

let page = read("index.html").toString("utf8");
const replaceOnce = (pattern, replacement) => {
  if (!pattern.test(page)) throw new Error(`index.html has no ${pattern}`);
  page = page.replace(pattern, replacement);
};
const escapeHtml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
replaceOnce(/<title>[^<]*<\/title>/, () => `<title>${escapeHtml(title)}</title>`);
// The icon as a data URL; the manifest is the hosted page's only.
replaceOnce(/href="lumavorn-window\.svg"/,
            () => `href="data:image/svg+xml;base64,${read("lumavorn-window.svg").toString("base64")}"`);
replaceOnce(/href="lumavorn-180\.png"/,
            () => `href="data:image/png;base64,${read("lumavorn-180.png").toString("base64")}"`);
page = page.replace(/<link rel="manifest"[^>]*>\n?/, "");
// The runtime and the modules are fetched only by a page that does not carry them.
page = page.replace(/<link rel="preload" href="lumavorn\.js"[^>]*>\n?/, "");
page = page.replace(/<link rel="modulepreload"[^>]*>\n?/g, "");
// The quiz and the WebAssembly, which the page's script looks for as it
// starts, then the runtime, then the page's modules as one script.
replaceOnce(/<script type="module" src="([^"]+)"><\/script>\n?/, (_, entry) =>
    `${quiz}${wasm}<script>\n${scriptText("lumavorn.js", read("lumavorn.js").toString("utf8"))}</script>\n` +
    `<script>\n${scriptText(entry, bundleModules(folder, entry))}</script>\n`);
if (/\s(src|href)="(?!data:)[^"#]/.test(page.replace(/<script>[\s\S]*?<\/script>/g, ""))) {
  throw new Error("index.html refers to a file the single-file page does not carry");
}
writeFileSync(`${out}.new`, page);
renameSync(`${out}.new`, out);
