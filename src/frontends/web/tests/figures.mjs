// Figures of the web page: what a player downloads, how soon the game shows,
// and what the page costs while the game waits for a key.
//   node figures.mjs PAGE_FOLDER TEST_PAGE_FOLDER [TERMINAL_GAME BANK_FOLDER]
//   (scripts/bench-web runs it; with the terminal game, its CPU at the same waits)
import { readdirSync, readFileSync } from "node:fs";
import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { execFileSync, spawn } from "node:child_process";
import { gzipSync } from "node:zlib";
import { launchBrowser, openGame, press, serveFolder, waitForRow } from "./harness.mjs";

const [pageFolder, testFolder, terminalBinary, bankFolder] = process.argv.slice(2);
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

console.log("file                 raw        gzip -9");
const sizes = (name, raw, gzipped) => console.log(`${name.padEnd(20)} ${kib(raw).padStart(10)} ${kib(gzipped).padStart(10)}`);
for (const file of ["lumavorn.wasm", "lumavorn.js", "index.html", "lumavorn.data"]) {
  const bytes = await readFile(join(pageFolder, file));
  sizes(file, bytes.length, gzipSync(bytes, { level: 9 }).length);
}
// The page's script: its modules, each served (and gzipped) on its own.
const modules = await Promise.all((await readdir(join(pageFolder, "modules")))
    .map((name) => readFile(join(pageFolder, "modules", name))));
sizes(`modules/ (${modules.length} files)`, modules.reduce((sum, bytes) => sum + bytes.length, 0),
      modules.reduce((sum, bytes) => sum + gzipSync(bytes, { level: 9 }).length, 0));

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

// CPU over 30 s of a wait, in % of one core: Chromium's renderer and GPU
// processes (each the whole process: all its threads) and all of Chromium.
const kCpuWindowMs = 30_000;
async function idleCpu(windowMs = kCpuWindowMs) {
  const client = await browser.target().createCDPSession();
  const sample = async () => {
    const { processInfo } = await client.send("SystemInfo.getProcessInfo");
    return { processes: new Map(processInfo.map((p) => [p.id, p])), at: performance.now() };
  };
  const before = await sample();
  await new Promise((resolve) => setTimeout(resolve, windowMs));
  const after = await sample();
  await client.detach();
  const seconds = (after.at - before.at) / 1000;
  // Processes that lived through the whole interval.
  const used = (kind) => [...after.processes.values()]
      .filter((p) => before.processes.has(p.id) && (!kind || p.type.toLowerCase() === kind))
      .reduce((t, p) => t + p.cpuTime - before.processes.get(p.id).cpuTime, 0);
  const percent = (kind) => `${(used(kind) / seconds * 100).toFixed(2)} %`;
  return { renderer: percent("renderer"), gpu: percent("gpu"), all: percent() };
}

// The terminal game at the same waits, in tmux: the CPU of all its threads
// (/proc/PID/task/*/schedstat, nanoseconds on a core) over the same time.
function terminalGame(binary, bankFolder) {
  const session = `lumavorn-figures-${process.pid}`;
  const tmux = (...args) => execFileSync("tmux", args, { encoding: "utf8" });
  tmux("new-session", "-d", "-s", session, "-x", "80", "-y", "25", "-c", bankFolder,
       `LC_ALL=C.UTF-8 exec ${binary}`);
  const pid = Number(tmux("list-panes", "-t", session, "-F", "#{pane_pid}").trim());
  process.on("exit", () => {
    try {
      tmux("kill-session", "-t", session);
    } catch {}  // already ended
  });
  const onCpu = () => readdirSync(`/proc/${pid}/task`).reduce((sum, task) => {
    try {
      return sum + Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0]);
    } catch {
      return sum;  // a thread that ended meanwhile
    }
  }, 0);
  return {
    async waitFor(text) {
      for (let tries = 0; !tmux("capture-pane", "-p", "-t", session).includes(text); ++tries) {
        if (tries > 600) throw new Error(`the terminal game never showed "${text}"`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    },
    keys: (...keys) => tmux("send-keys", "-t", session, ...keys),
    async cpu() {
      const before = onCpu();
      const at = performance.now();
      await new Promise((resolve) => setTimeout(resolve, kCpuWindowMs));
      return `${((onCpu() - before) / 1e6 / (performance.now() - at) * 100).toFixed(3)} %`;
    },
  };
}

// The page's audio output has come to rest after whatever sound went before.
async function outputAtRest(page) {
  await page.waitForFunction(
    () => lumavornPage.audioState() !== "running" && !lumavornTest.soundPumping(),
    { timeout: 120_000, polling: 500 });
}

// A wait is measured once its cursor's blink has come to rest (15 s after
// the last key or screen: a page left open); where the cursor blinks, also
// over the 12 s before that (a player thinking at a typed line).
const kBlinkingMs = 12_000;
const cpuRows = [];
async function measureAt(wait, page, terminal) {
  if (!measureCpu) return;
  await outputAtRest(page);
  // The cursor is shown a moment after its prompt is written.
  const blinks = await page.waitForFunction(() => lumavornTest.blinks(), { timeout: 2000 })
      .then(() => true, () => false);
  await page.evaluate(() => lumavornTest.stir());
  if (blinks) {
    const [{ renderer, gpu, all }, term] = await Promise.all([idleCpu(kBlinkingMs), terminal?.cpu() ?? "-"]);
    cpuRows.push({ wait: `${wait}, blinking`, renderer, gpu, all, term });
    console.log(`CPU at ${wait}, while the cursor blinks: renderer ${renderer}, GPU process ${gpu}, ` +
                `all of Chromium ${all}; the terminal game ${term}`);
    await page.waitForFunction(() => lumavornPage.state.blinkResting, { timeout: 60_000, polling: 500 });
  }
  const [{ renderer, gpu, all }, term] = await Promise.all([idleCpu(), terminal?.cpu() ?? "-"]);
  cpuRows.push({ wait, renderer, gpu, all, term });
  console.log(`CPU at ${wait}${blinks ? ", the blink at rest" : ""}: renderer ${renderer}, GPU process ${gpu}, ` +
              `all of Chromium ${all}; the terminal game ${term}`);
}

const tested = await serveFolder(testFolder);
const { page: game } = await openGame(browser, tested.url);
const measureCpu = !process.env.LUMAVORN_BENCH_SOUND_ONLY;
const terminal = measureCpu && terminalBinary ? terminalGame(terminalBinary, bankFolder) : null;
await waitForRow(game, 18, "Do you want sound?");
await terminal?.waitFor("Do you want sound?");
await measureAt("the sound question (a single key; sound not yet allowed)", game, terminal);
await game.keyboard.type("y");  // the first key lets the page play sound
terminal?.keys("y");
await waitForRow(game, 21, "Note: Sound may be toggled");
await game.waitForFunction(() => lumavornPage.state.soundAllowed);
await terminal?.waitFor("Note: Sound may be toggled");
await measureAt("\"Press enter to continue\" (a typed line; sound on)", game, terminal);
console.log(`audio output between sounds: ${await game.evaluate(() => lumavornPage.audioState())}`);

// Sound under load: two busy loops beside the browser on this 2-core
// machine; the credits screen's theme as the output was fed (each buffer at
// the time it was given to play), against the same notes rendered offline.
function notesOf(samples, rate) {
  const notes = [];
  let silent = rate;
  let last = -1;
  samples.forEach((s, i) => {
    if (s === 0) {
      ++silent;
      return;
    }
    if (silent > rate / 200) notes.push({ start: i, end: i });
    silent = 0;
    last = i;
    notes[notes.length - 1].end = last;
  });
  return notes.map((n) => ((n.end + 1 - n.start) * 1000) / rate);
}
const busy = [0, 1].map(() => spawn(process.execPath, ["-e", "for (;;) {}"], { stdio: "ignore" }));
try {
  // "Press enter to continue": the credits screen follows, with the theme.
  await game.evaluate(() => { lumavornPage.state.heard = []; });
  await game.keyboard.press("Enter");
  terminal?.keys("Enter");  // the terminal game's theme too, at the same time
  await waitForRow(game, 1, "a game created by");
  // Enough of the theme for its first notes.
  await new Promise((resolve) => setTimeout(resolve, 15_000));
  const heard = await game.evaluate(() => {
    const segments = lumavornPage.state.heard;
    lumavornPage.state.heard = null;
    return segments.map((s) => ({ at: s.at, samples: Array.from(s.samples) }));
  });
  const sampleRate = await game.evaluate(() => {
    const context = new AudioContext();  // closed at once: a running one costs the renderer
    context.close();
    return context.sampleRate;
  });
  const t0 = heard[0].at;
  const lastSegment = heard[heard.length - 1];
  const timeline = new Float32Array(Math.ceil((lastSegment.at - t0) * sampleRate) + lastSegment.samples.length);
  for (const segment of heard) timeline.set(segment.samples, Math.round((segment.at - t0) * sampleRate));
  const played = notesOf(timeline, sampleRate);
  const count = 12;
  const { samples } = await game.evaluate((r, n) => lumavornTest.renderTheme(r, n, r * 10), sampleRate, count);
  const expected = notesOf(samples, sampleRate).slice(0, count);
  const off = expected.map((ms, i) => Math.abs((played[i] ?? 0) - ms));
  const worst = Math.max(...off);
  console.log(`sound under load (two busy loops): ${played.length} notes heard; the first ${count} ` +
              `${worst <= 10 ? "all" : "NOT all"} within one 10 ms step of their length ` +
              `(largest difference ${worst.toFixed(2)} ms; ${heard.length} buffers)`);
} finally {
  for (const child of busy) child.kill();
}

// The credits once the theme has played out; the instructions question with
// the sound on and, after F3, off; the first question's answer, sound off.
await terminal?.waitFor("a game created by");
await measureAt("the credits' \"Press enter to continue\" (a typed line; sound on, the theme over)",
                game, terminal);
await press(game, "Enter");
terminal?.keys("Enter");
await waitForRow(game, 20, "Would you like instructions (Y or N)?");
await terminal?.waitFor("Would you like instructions");
await measureAt("the instructions question (a single key; sound on)", game, terminal);
await press(game, "F3");
terminal?.keys("F3");
await measureAt("the instructions question after F3 (a single key; sound off)", game, terminal);
await game.keyboard.type("n");
terminal?.keys("n");
await waitForRow(game, 8, ">> ");
await terminal?.waitFor(">>");  // the pane's lines come without their trailing blanks
await measureAt("the first question's answer (a typed line; sound off)", game, terminal);
if (cpuRows.length) {
  console.log("\n| wait | renderer | GPU process | all of Chromium | terminal game |\n|---|---|---|---|---|");
  for (const r of cpuRows) console.log(`| ${r.wait} | ${r.renderer} | ${r.gpu} | ${r.all} | ${r.term} |`);
}
tested.close();
await browser.close();
