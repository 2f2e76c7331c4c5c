// Figures of the single-file page beside the hosted one: its size raw and
// gzipped, and the time from navigation to the game's first frame, opened
// from disk and from a server, against the hosted page's folder.
//   node single_file_figures.mjs PAGE_FOLDER     (scripts/bench-web runs it)
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { launchBrowser, serveFolder } from "./harness.mjs";

const [pageFolder] = process.argv.slice(2);
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const file = await readFile(join(pageFolder, "lumavorn.html"));
console.log(`lumavorn.html (the shipped bank): ${kib(file.length)}, ` +
            `${kib(gzipSync(file, { level: 9 }).length)} gzipped`);

const browser = await launchBrowser();
const page = await browser.newPage();
// Median of 5 fresh loads (cache off) of the time to the game's first frame.
async function firstFrame(url) {
  const loads = [];
  for (let run = 0; run < 5; ++run) {
    await page.setCacheEnabled(false);
    await page.goto(url);
    await page.waitForFunction(() => typeof lumavornPage !== "undefined" && lumavornPage.state.firstFrameAt != null,
                               { polling: "raf", timeout: 60_000 });
    loads.push(await page.evaluate(() => lumavornPage.state.firstFrameAt));
  }
  loads.sort((a, b) => a - b);
  return `median ${loads[2].toFixed(0)} ms (of 5: ${loads.map((t) => t.toFixed(0)).join(", ")})`;
}
const server = await serveFolder(pageFolder);
console.log(`first frame, hosted page (index.html, served):  ${await firstFrame(server.url)}`);
console.log(`first frame, lumavorn.html served:              ${await firstFrame(server.url + "lumavorn.html")}`);
console.log(`first frame, lumavorn.html from disk (file://): ` +
            `${await firstFrame(pathToFileURL(join(pageFolder, "lumavorn.html")).href)}`);
server.close();
await browser.close();
