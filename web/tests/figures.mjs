// Figures of the web page: what a player downloads, how soon the game shows,
// and what the page costs while the game waits for a key.
//   node figures.mjs PAGE_FOLDER TEST_PAGE_FOLDER     (scripts/bench-web runs it)
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { launchBrowser, openGame, serveFolder, waitForRow } from "./harness.mjs";

const [pageFolder, testFolder] = process.argv.slice(2);
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

console.log("file                 raw        gzip -9");
for (const file of ["lumavorn.wasm", "lumavorn.js", "lumavorn-page.js", "index.html", "lumavorn.data"]) {
  const bytes = await readFile(join(pageFolder, file));
  console.log(`${file.padEnd(20)} ${kib(bytes.length).padStart(10)} ${kib(gzipSync(bytes, { level: 9 }).length).padStart(10)}`);
}

const browser = await launchBrowser();
const page = await browser.newPage();
const player = await serveFolder(pageFolder);
const loads = [];
for (let run = 0; run < 5; ++run) {
  // A fresh load each time: nothing from the cache.
  await page.setCacheEnabled(false);
  await page.goto(player.url);
  await page.waitForFunction(() => typeof lumavornPage !== "undefined" && lumavornPage.state.firstFrameAt != null, { polling: "raf" });
  loads.push(await page.evaluate(() => lumavornPage.state.firstFrameAt));
}
loads.sort((a, b) => a - b);
console.log(`navigation to the game's first frame: median ${loads[2].toFixed(0)} ms ` +
            `(of 5: ${loads.map((t) => t.toFixed(0)).join(", ")})`);
player.close();
await page.close();

// CPU time of the page's main thread over 10 s of a key wait.
async function idleCpu(page) {
  const before = await page.metrics();
  await new Promise((resolve) => setTimeout(resolve, 10_000));
  const after = await page.metrics();
  return ((after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp)) * 100;
}
const tested = await serveFolder(testFolder);
const { page: game } = await openGame(browser, tested.url);
await waitForRow(game, 18, "Do you want sound?");
console.log(`CPU at the sound question (sound not yet started): ${(await idleCpu(game)).toFixed(2)} %`);
await game.keyboard.type("n");  // the first key starts the audio output
await waitForRow(game, 21, "Note: Sound may be toggled");
await game.waitForFunction(() => lumavornPage.audioState() === "running");
console.log(`CPU at the next prompt (audio output running): ${(await idleCpu(game)).toFixed(2)} %`);
tested.close();
await browser.close();
