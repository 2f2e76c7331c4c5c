// The web page in a real headless Chromium: the saved reference screens
// reached by playing, the keys a PC has (trapped keys withheld, Ctrl+B with
// Num Lock), the sound through WebAudio, and a bank of the player's own.
//   Needs the test build of the page (scripts/build-web --test) and the
//   reference bank (reference_bank_writer): scripts/test-web does both.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import {
  attributeOf, canvasPixels, openGame, press, rowOf, screenOf, startPage, stopPage, toFirstAnswer, waitForRow,
} from "./harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../../..");
const pageFolder = process.env.LUMAVORN_WEB_PAGE ?? join(root, "build-web-test");
const referenceBank = process.env.LUMAVORN_REFERENCE_BANK;

// The PC text palette, as RGB.
const kPalette = [
  [0, 0, 0], [0, 0, 0xAA], [0, 0xAA, 0], [0, 0xAA, 0xAA],
  [0xAA, 0, 0], [0xAA, 0, 0xAA], [0xAA, 0x55, 0], [0xAA, 0xAA, 0xAA],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
  [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF],
];
const kMargin = 16;  // the border around the text area, in picture pixels

let server;
let browser;
before(async () => ({ server, browser } = await startPage(pageFolder)));
after(() => stopPage({ server, browser }));

async function reference(name) {
  return readFile(join(root, "tests/reference", `${name}.txt`), "utf8");
}

async function game(query = "") {
  return openGame(browser, server.url + query);
}

// Two animation frames: whatever the game presented is on the canvas by then.
async function settled(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

function pixelAt(pixels, x, y) {
  const at = (y * pixels.width + x) * 4;
  return pixels.data.slice(at, at + 3);
}

// The canvas shows the screen's colours: the ninth pixel column of the top
// line of every cell is its background (no glyph reaches there, but for the
// line-drawing and block glyphs, which are skipped), and the border is the
// border colour.
function checkCanvasColours(pixels, screen, border) {
  const glyphs = screen.split("\n").slice(0, 25);
  for (let row = 1; row <= 25; ++row) {
    const cells = [...glyphs[row - 1]];
    for (let column = 1; column <= 80; ++column) {
      const code = cells[column - 1].codePointAt(0);
      if (code >= 0x2500 && code <= 0x259F) continue;  // box drawing and blocks
      const background = (attributeOf(screen, row, column) >> 4) & 7;
      const x = kMargin + (column - 1) * 9 + 8;
      const y = kMargin + (row - 1) * 16;
      assert.deepEqual(pixelAt(pixels, x, y), kPalette[background], `cell ${row},${column}`);
    }
  }
  assert.deepEqual(pixelAt(pixels, 0, 0), kPalette[border], "border");
  assert.deepEqual(pixelAt(pixels, pixels.width - 1, pixels.height - 1), kPalette[border], "border");
}

// The screen is the saved one, cell for cell, and the canvas shows its colours.
async function expectReference(page, name) {
  const screen = await screenOf(page);
  assert.equal(screen, await reference(name));
  await settled(page);
  checkCanvasColours(await canvasPixels(page), screen, 0);
}

describe("the saved screens", () => {
  test("the title's final screen, cell for cell and on the canvas", async () => {
    const { page, problems } = await game();
    await waitForRow(page, 18, "Do you want sound?");
    await expectReference(page, "title");
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a question screen from a bank loaded through the file input", { skip: !referenceBank }, async () => {
    const { page, problems } = await game("?clock=12:00:00.00");
    await waitForRow(page, 18, "Do you want sound?");
    const input = await page.$("#bank-files");
    await input.uploadFile(...["vorn1.dat", "vorn2.dat", "vorn3.dat"].map((f) => join(referenceBank, f)));
    // The game starts again on the player's bank.
    await page.waitForFunction(() => lumavornPage.state.games === 2);
    await toFirstAnswer(page);
    await page.keyboard.type("the halden");
    await press(page, "Enter");
    await waitForRow(page, 21, "Press enter to continue, or");
    await expectReference(page, "question");
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("the player's own bank", () => {
  // Files dropped onto the page, as a file manager drops them.
  async function drop(page, files) {
    await page.evaluate((list) => {
      const transfer = new DataTransfer();
      for (const { name, bytes } of list) transfer.items.add(new File([new Uint8Array(bytes)], name));
      document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, files);
  }

  test("dropped onto the page: all three files or a clear word of what is missing", { skip: !referenceBank }, async () => {
    const { page, problems } = await game("?clock=12:00:00.00");
    await waitForRow(page, 18, "Do you want sound?");
    const files = [];
    for (const name of ["vorn1.dat", "VORN2.DAT", "vorn3.dat"]) {
      files.push({ name, bytes: Array.from(await readFile(join(referenceBank, name.toLowerCase()))) });
    }
    await drop(page, files.slice(0, 2));
    assert.match(await page.$eval("#help", (e) => e.textContent), /Missing: vorn3\.dat/);
    assert.equal(await page.evaluate(() => lumavornPage.state.games), 1, "the game goes on");
    await drop(page, files);
    await page.waitForFunction(() => lumavornPage.state.games === 2);
    assert.match(await page.$eval("#help", (e) => e.textContent), /your own bank/);
    await toFirstAnswer(page);
    assert.match(rowOf(await screenOf(page), 4), /escort that crossed the Ember Reach/);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("keys", () => {
  test("the sound question answered by a key press starts the sound", async () => {
    const { page } = await game();
    await waitForRow(page, 18, "Do you want sound?");
    assert.equal(await page.evaluate(() => lumavornPage.state.soundAllowed), false);
    assert.notEqual(await page.evaluate(() => lumavornPage.audioState()), "running");
    await page.keyboard.type("y");
    await waitForRow(page, 21, "Note: Sound may be toggled");
    await page.waitForFunction(() => lumavornPage.state.soundAllowed);
    await page.close();
  });

  test("F2 during an answer is withheld and takes effect after Enter", async () => {
    const { page } = await game();
    await toFirstAnswer(page);
    await page.keyboard.type("abc");
    await press(page, "F2");
    await page.keyboard.type("def");
    await waitForRow(page, 8, ">> abcdef");
    const typed = await screenOf(page);
    assert.equal(attributeOf(typed, 8, 4), 0x03, "the line is still in the old colour");
    await press(page, "Enter");
    await waitForRow(page, 11, "Wrong");
    const judged = await screenOf(page);
    assert.equal(rowOf(judged, 8).trimEnd(), ">> abcdef");
    assert.equal(attributeOf(judged, 11, 1), 0x04, "written after Enter: the next foreground");
    await page.close();
  });

  // The PC sees Ctrl+B with Num Lock on as a different key from the hot key.
  async function ctrlB(page, numLock) {
    await page.evaluate((lock) => {
      const init = { code: "KeyB", key: "b", ctrlKey: true, modifierNumLock: lock, bubbles: true, cancelable: true };
      document.dispatchEvent(new KeyboardEvent("keydown", init));
      document.dispatchEvent(new KeyboardEvent("keyup", init));
    }, numLock);
  }

  test("Ctrl+B with Num Lock on moves back a word in the line", async () => {
    const { page } = await game();
    await toFirstAnswer(page);
    await page.keyboard.type("abc def");
    await waitForRow(page, 8, ">> abc def");
    await ctrlB(page, true);
    await page.keyboard.type("X");
    await waitForRow(page, 8, ">> abc X");
    await page.close();
  });

  test("Ctrl+B without Num Lock steps the background after Enter", async () => {
    const { page } = await game();
    await toFirstAnswer(page);
    await page.keyboard.type("abc");
    await ctrlB(page, false);
    await page.keyboard.type("d");
    await waitForRow(page, 8, ">> abcd");
    await press(page, "Enter");
    await waitForRow(page, 11, "Wrong");
    const screen = await screenOf(page);
    assert.equal(attributeOf(screen, 11, 1), 0x13, "blue background from the verdict on");
    await settled(page);
    assert.deepEqual(pixelAt(await canvasPixels(page), 0, 0), kPalette[1], "the border follows");
    await page.close();
  });
});

describe("ends", () => {
  test("Ctrl+Break ends the game with its report, and a key plays again", async () => {
    const { page, problems } = await game();
    await toFirstAnswer(page);
    await press(page, "Pause", ["Control"]);
    await waitForRow(page, 8, ">> *Break*");
    await waitForRow(page, 9, "Hit any key to return to system");
    // Keys in the report's first half second are passed over (they may have
    // been hit with the break): press until one answers the prompt.
    for (let tries = 0; tries < 60; ++tries) {
      await press(page, "Enter");
      const ended = await page.waitForFunction(() => lumavornPage.state.phase === "ended",
        { timeout: 500 }).then(() => true, () => false);
      if (ended) break;
    }
    assert.equal(await page.evaluate(() => lumavornPage.state.phase), "ended");
    assert.equal(await page.evaluate(() => lumavornPage.state.lastEnd), "break");
    assert.match(await page.$eval("#help", (e) => e.textContent), /play again/);
    const last = await screenOf(page);
    await press(page, "Enter");
    await page.waitForFunction(() => lumavornPage.state.games === 2);
    await waitForRow(page, 18, "Do you want sound?");
    assert.notEqual(await screenOf(page), last);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("sound", () => {
  // The theme opens (tempo 160, octave 2, normal articulation) with D4.. A8
  // >D4.. C8: 262, 75, 262 and 75 units, each sounding for floor(7/8) of
  // that and silent for floor(1/8), so a note's entries may add up to a unit
  // less than its length.
  const notes = [];
  let start = 0;
  for (const [hz, total] of [[294, 262], [440, 75], [587, 262], [523, 75]]) {
    const sounds = Math.floor(7 * total / 8);
    notes.push({ hz, start, sounds });
    start += sounds + Math.floor(total / 8);
  }
  // A unit is 3072 periods of the 1,193,180 Hz timer; boundaries round to a sample.
  const boundary = (units, rate) => Math.floor((units * rate * 3072 + 596590) / 1193180);

  test("the theme's first notes through an offline audio context", async () => {
    const rate = 44100;
    const { page } = await game();
    const { samples, block } = await page.evaluate(
      (r) => lumavornTest.renderTheme(r, 4, r * 2), rate);
    // Sounding stretches: a run of non-zero samples after at least 5 ms of silence.
    const onsets = [];
    let silent = rate;
    samples.forEach((s, i) => {
      if (s === 0) {
        ++silent;
        return;
      }
      if (silent > rate / 200) onsets.push(i);
      silent = 0;
    });
    assert.equal(onsets.length, notes.length, `onsets at ${onsets}`);
    // The sound node delays everything by whole blocks; after that, exact.
    const delay = onsets[0] - boundary(notes[0].start, rate);
    assert.equal(delay % block, 0, `delay ${delay}`);
    notes.forEach((note, i) => {
      assert.equal(onsets[i] - delay, boundary(note.start, rate), `onset of note ${i + 1}`);
      // Pitch from the zero crossings over the middle of the sounding part.
      const from = onsets[i] + 200;
      const to = delay + boundary(note.start + note.sounds, rate) - 200;
      let crossings = 0;
      for (let k = from + 1; k < to; ++k) crossings += (samples[k - 1] < 0) !== (samples[k] < 0);
      const hz = crossings / 2 / ((to - from) / rate);
      assert.ok(Math.abs(hz - note.hz) < note.hz * 0.01, `note ${i + 1}: ${hz} Hz`);
    });
    await page.close();
  });
});
