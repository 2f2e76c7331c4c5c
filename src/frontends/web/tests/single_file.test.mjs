// The single-file page as an author sends it: `lumavorn-bank publish` makes
// one HTML file of a bank, the file is copied alone into an empty folder and
// opened from disk (file://) and from a web server, and the game plays that
// bank with no request but the file itself and no console error.
//   Needs the test build of the page (build-web-test/lumavorn.html), the
//   reference bank and the tool: scripts/test-web gives all three.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { copyFile, mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { promisify } from "node:util";
import {
  attributeOf, canvasPixels, launchBrowser, press, rowOf, screenOf, serveFolder, toFirstAnswer,
  waitForRow,
} from "./harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../../..");
const template = join(process.env.LUMAVORN_WEB_PAGE ?? join(root, "build-web-test"), "lumavorn.html");
const referenceBank = process.env.LUMAVORN_REFERENCE_BANK;
const tool = process.env.LUMAVORN_BANK_TOOL ?? join(root, "build/lumavorn-bank");
const kClock = "?clock=12:00:00.00";  // the picker's seed: the reference screens' first question

const kPalette = [
  [0, 0, 0], [0, 0, 0xAA], [0, 0xAA, 0], [0, 0xAA, 0xAA],
  [0xAA, 0, 0], [0xAA, 0, 0xAA], [0xAA, 0x55, 0], [0xAA, 0xAA, 0xAA],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
  [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF],
];
const kMargin = 16;

let browser;
let work;
before(async () => {
  browser = await launchBrowser();
  work = await mkdtemp(join(tmpdir(), "lumavorn-published-"));
});
after(async () => {
  await browser?.close();
  if (work) await rm(work, { recursive: true, force: true });
});

// Runs lumavorn-bank publish; resolves to its status and what it said.
async function publish(...args) {
  try {
    const { stdout, stderr } = await promisify(execFile)(tool, ["publish", ...args, "--page", template]);
    return { status: 0, stdout, stderr };
  } catch (error) {
    return { status: error.code, stdout: error.stdout, stderr: error.stderr };
  }
}

// The published file copied alone into a new empty folder.
async function alone(file, name) {
  const folder = join(work, name);
  await mkdir(folder);
  await copyFile(file, join(folder, "quiz.html"));
  return folder;
}

// The page opened at url, every request it makes and every problem it has
// recorded (the DevTools network log and console).
async function open(url) {
  const page = await browser.newPage();
  const requests = [];
  const problems = [];
  page.on("request", (request) => requests.push(request.url()));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  page.on("pageerror", (error) => problems.push(error.message));
  await page.setViewport({ width: 1600, height: 1000 });
  await page.goto(url);
  await page.waitForFunction(() => window.lumavornTest !== undefined, { timeout: 60_000 });
  return { page, requests, problems };
}

async function settled(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// The canvas shows the screen's rows: each cell's background in its top
// right pixel, and in the 8 x 16 glyph box pixels of the foreground colour
// exactly where the cell holds a visible glyph.
function checkCanvasRows(pixels, screen, rows) {
  const glyphs = screen.split("\n");
  const colourAt = (x, y) => Array.from(pixels.data.slice((y * pixels.width + x) * 4, (y * pixels.width + x) * 4 + 3));
  for (const row of rows) {
    const cells = [...glyphs[row - 1]];
    for (let column = 1; column <= 80; ++column) {
      const attribute = attributeOf(screen, row, column);
      const background = kPalette[(attribute >> 4) & 7];
      const foreground = kPalette[attribute & 15];
      const x0 = kMargin + (column - 1) * 9;
      const y0 = kMargin + (row - 1) * 16;
      const code = cells[column - 1].codePointAt(0);
      // Line-drawing and block glyphs reach into the ninth column.
      if (code < 0x2500 || code > 0x259F) {
        assert.deepEqual(colourAt(x0 + 8, y0), background, `cell ${row},${column} background`);
      }
      let inked = 0;
      for (let y = y0; y < y0 + 16; ++y) {
        for (let x = x0; x < x0 + 8; ++x) {
          const colour = colourAt(x, y);
          if (String(colour) === String(foreground)) ++inked;
          else assert.deepEqual(colour, background, `cell ${row},${column} at ${x},${y}`);
        }
      }
      const blank = cells[column - 1] === " " || cells[column - 1] === "\u00a0";
      if (attribute & 0x80) continue;  // blinking: its glyph may be in the off phase
      assert.equal(inked > 0, !blank, `cell ${row},${column} '${cells[column - 1]}' drawn`);
    }
  }
}

// The page's text mirror (what screen readers read), row by row.
async function mirrorRows(page, want) {
  await page.waitForFunction((w) => document.getElementById("mirror").textContent === w,
                             { timeout: 10_000 }, want).catch(() => {});
  return (await page.$eval("#mirror", (e) => e.textContent)).split("\n");
}

// Plays the reference bank's first question (its answer is right) and
// checks the screen cell for cell, on the canvas and in the text mirror.
async function playReferenceQuestion(page) {
  await toFirstAnswer(page);
  await page.keyboard.type("the halden");
  await press(page, "Enter");
  await waitForRow(page, 21, "Press enter to continue, or");
  const screen = await screenOf(page);
  const reference = await readFile(join(root, "tests/reference/question.txt"), "utf8");
  assert.equal(screen, reference);
  const glyphs = reference.split("\n").slice(0, 25);
  assert.deepEqual(await mirrorRows(page, glyphs.join("\n")), glyphs);
  await settled(page);
  checkCanvasRows(await canvasPixels(page), screen, [1, 4, 5, 8, 11]);
}

describe("a published bank in one file", { skip: !referenceBank && "no reference bank" }, () => {
  let published;
  before(async () => {
    published = join(work, "published.html");
    const result = await publish(referenceBank, "-o", published, "--title", "Ember Reach quiz");
    assert.equal(result.status, 0, result.stderr);
    // The reference bank has warnings: shown, and the file is written all the same.
    assert.match(result.stderr, /warning: answer 'HALDEN  ESCORT' has a double blank/);
  });

  test("from disk, alone in an empty folder: plays that bank, no request but the file", async () => {
    const folder = await alone(published, "from-disk");
    const url = pathToFileURL(join(folder, "quiz.html")).href + kClock;
    const { page, requests, problems } = await open(url);
    assert.equal(await page.title(), "Ember Reach quiz");
    assert.equal(await page.$eval("#quiz-title", (e) => e.textContent), "Ember Reach quiz");
    // The choose/drop link is offered as on the hosted page.
    assert.match(await page.$eval("#help", (e) => e.textContent), /Your own bank: choose or drop/);
    await playReferenceQuestion(page);
    assert.deepEqual(requests, [url]);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("the same file from a web server", async () => {
    const folder = await alone(published, "served");
    const server = await serveFolder(folder);
    try {
      const url = `${server.url}quiz.html${kClock}`;
      const { page, requests, problems } = await open(url);
      assert.equal(await page.title(), "Ember Reach quiz");
      await playReferenceQuestion(page);
      assert.deepEqual(requests, [url]);
      assert.deepEqual(problems, []);
      await page.close();
    } finally {
      server.close();
    }
  });
});

test("a title with markup shows as text", async () => {
  const title = `<img src="x" onerror="window.hacked=1"><script>window.hacked=2</script> & "Q's"`;
  const bank = join(work, "markup-bank");
  await mkdir(bank);
  const record = (text) => Buffer.from(text.padEnd(128, " "), "latin1");
  await writeFile(join(bank, "vorn1.dat"), record("Which colour is the beacon of Vorn Station?"));
  await writeFile(join(bank, "vorn2.dat"), record("RED"));
  await writeFile(join(bank, "vorn3.dat"), record(""));
  const file = join(work, "markup.html");
  const result = await publish(bank, "-o", file, "--title", title);
  assert.equal(result.status, 0, result.stderr);
  const url = pathToFileURL(join(await alone(file, "markup"), "quiz.html")).href;
  const { page, requests, problems } = await open(url);
  assert.equal(await page.title(), title);
  assert.deepEqual(await page.$eval("#quiz-title", (e) => [e.textContent, e.children.length]), [title, 0]);
  assert.deepEqual(await page.evaluate(() => [typeof window.hacked, document.images.length]), ["undefined", 0]);
  assert.deepEqual(requests, [url]);
  assert.deepEqual(problems, []);
  await page.close();
});

test("question bytes 128 to 255 show as the terminal shows them", async () => {
  const bank = join(work, "high-bytes");
  await mkdir(bank);
  const text = Buffer.from(Array.from({ length: 128 }, (_, k) => 128 + k));
  await writeFile(join(bank, "vorn1.dat"), text);
  await writeFile(join(bank, "vorn2.dat"), Buffer.from("A".padEnd(128, " ")));
  await writeFile(join(bank, "vorn3.dat"), Buffer.from("".padEnd(128, " ")));
  const file = join(work, "high.html");
  const result = await publish(bank, "-o", file);
  assert.equal(result.status, 0, result.stderr);
  // The tool's `show` lays the question out with the terminal's glyph table.
  const { stdout } = await promisify(execFile)(tool, ["show", bank, "1"]);
  const framed = stdout.split("\n").filter((line) => line.startsWith("|")).slice(0, 2);
  const url = pathToFileURL(join(await alone(file, "high"), "quiz.html")).href;
  const { page, problems } = await open(url);
  assert.equal(await page.title(), "high-bytes");
  await toFirstAnswer(page);
  const screen = await screenOf(page);
  const rows = framed.map((line) => line.slice(1, -1));
  assert.deepEqual([rowOf(screen, 4), rowOf(screen, 5)], rows);
  const mirror = await mirrorRows(page, screen.split("\n").slice(0, 25).join("\n"));
  assert.deepEqual(mirror.slice(3, 5), rows);
  await settled(page);
  checkCanvasRows(await canvasPixels(page), screen, [4, 5]);
  assert.deepEqual(problems, []);
  await page.close();
});

test("a quiz's own texts travel in the file: its banner is the title screen's and the page's", async () => {
  const bank = join(work, "capitals");
  await mkdir(bank);
  const record = (text) => Buffer.from(text.padEnd(128, " "), "latin1");
  await writeFile(join(bank, "vorn1.dat"), record("Which city is the capital of France?"));
  await writeFile(join(bank, "vorn2.dat"), record("PARIS"));
  await writeFile(join(bank, "vorn3.dat"), record(""));
  await writeFile(join(bank, "quiz.txt"), "banner: WORLD CAPITALS\nsubtitle: Quiz\ncount: 1\n");
  const file = join(work, "capitals.html");
  const result = await publish(bank, "-o", file);
  assert.equal(result.status, 0, result.stderr);
  const url = pathToFileURL(join(await alone(file, "capitals-alone"), "quiz.html")).href;
  const { page, requests, problems } = await open(url);
  assert.equal(await page.title(), "WORLD CAPITALS");
  assert.equal(await page.$eval("#quiz-title", (e) => e.textContent), "WORLD CAPITALS");
  await waitForRow(page, 10, "WORLD");
  await waitForRow(page, 11, "CAPITALS");
  assert.ok(!rowOf(await screenOf(page), 10).includes("LUMA"));
  assert.deepEqual(requests, [url]);
  assert.deepEqual(problems, []);
  await page.close();
});

test("the geography walk-through with its texts, played from disk to its score: the result copied, saved, " +
     "and its code pasted back", async () => {
  // The authors' walk-through sheet, imported with the quiz's texts, built and published.
  const folder = join(work, "geography");
  await mkdir(join(folder, "bank"), { recursive: true });
  await copyFile(join(root, "tests/docs/geography.csv"), join(folder, "geography.csv"));
  await writeFile(join(folder, "quiz.txt"),
                  "first name: Ms\nsurname: Okafor\nbanner: WORLD CAPITALS\nsubtitle: Quiz\nnotes: none\ncount: 2\n");
  const run = async (...args) => promisify(execFile)(tool, args, { cwd: folder }).catch((error) => error);
  const imported = await run("import", "--texts", "quiz.txt", "geography.csv", "geography.txt");
  assert.ok([0, 1].includes(imported.code ?? 0), imported.stderr);  // 1: the sheet's repeated row left out
  const built = await run("build", "geography.txt", "bank");
  assert.equal(built.code ?? 0, 0, built.stderr);
  const file = join(folder, "geography.html");
  const published = await publish(join(folder, "bank"), "-o", file);
  assert.equal(published.status, 0, published.stderr);
  const url = pathToFileURL(join(await alone(file, "geography-alone"), "quiz.html")).href;
  const { page, problems } = await open(url);
  assert.equal(await page.title(), "WORLD CAPITALS");
  await waitForRow(page, 10, "WORLD");
  await toFirstAnswer(page);
  for (let question = 1; question <= 2; ++question) {
    await waitForRow(page, 1, `Question: ${question}`);
    await waitForRow(page, 8, ">> ");
    await page.keyboard.type("atlantis");
    await page.keyboard.press("Enter");
    await waitForRow(page, 21, "Press enter to continue");
    await page.keyboard.press("Enter");
  }
  await waitForRow(page, 11, "Press Enter to end");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => lumavornPage.state.phase === "ended");
  await page.waitForSelector("#result:not([hidden])");
  await page.type("#result-name", "Ana Lima");
  const text = await page.$eval("#result-text", (e) => e.textContent);
  for (const part of [/^Name: Ana Lima$/m, /^Quiz: WORLD CAPITALS Quiz$/m, /0 +right out of +2/, /Missed questions: 2/]) {
    assert.match(text, part);
  }
  assert.equal(text.match(/Your answer: atlantis/g)?.length, 2, text);
  // Typing the name reached no game: none is waiting for keys.
  assert.equal(await page.evaluate(() => lumavornPage.state.phase), "ended");
  // What the page hands the clipboard (headless Chromium has none of its own for a file).
  await page.evaluate(() => {
    window.copiedText = null;
    navigator.clipboard.writeText = async (copied) => { window.copiedText = copied; };
  });
  await page.click("#result-copy");
  await page.waitForFunction(() => window.copiedText !== null);
  assert.equal(await page.evaluate(() => window.copiedText), text);
  assert.equal(await page.$eval("#result-said", (e) => e.textContent), "The result copied.");
  // Saved as a file.
  const downloads = join(work, "downloads");
  await mkdir(downloads);
  const client = await page.createCDPSession();
  await client.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.click("#result-save");
  const saved = join(downloads, "result-Ana-Lima.txt");
  await page.waitForFunction(() => /Saved as/.test(document.getElementById("result-said").textContent));
  for (let tries = 0; tries < 600; ++tries) {  // the browser writes it on its own time
    if (await readFile(saved, "utf8").then(() => true, () => false)) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.equal(await readFile(saved, "utf8"), `${text}\n`);
  // The code, pasted back into the page, shows the same result; changed, it is refused.
  const code = await page.$eval("#result-code", (e) => e.value);
  assert.match(code, /^LV1-/);
  await page.click("#check-code summary");
  await page.type("#code-pasted", code);
  await page.click("#code-check");
  assert.equal(await page.$eval("#code-result", (e) => e.textContent), text);
  const changed = code.slice(0, -3) + (code.at(-3) === "A" ? "B" : "A") + code.slice(-2);
  await page.$eval("#code-pasted", (e) => { e.value = ""; });
  await page.type("#code-pasted", changed);
  await page.click("#code-check");
  assert.match(await page.$eval("#code-result", (e) => e.textContent), /changed or is cut short/);
  assert.equal(await page.$eval("#code-result", (e) => e.className), "alert");
  assert.deepEqual(problems, []);
  await page.close();
});
