// The page at rest: once the music has sounded out the audio output is
// suspended and nothing is rendered for it, with the sound on and after F3
// turned it off; at a typed line only the cursor's blinks are drawn, each its
// one cell, and the game flow sleeps until a key wakes it.
//   Needs the test build of the page (scripts/build-web --test): scripts/test-web.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import {
  openGame, press, startPage, stopPage, toFirstAnswer, waitForRow,
} from "./harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../../..");
const pageFolder = process.env.LUMAVORN_WEB_PAGE ?? join(root, "build-web-test");

const kWindowMs = 3000;        // how long the page is watched at rest
const kCursorToggleMs = 8000 / 70.087;  // the VGA cursor: 8 of its 70 Hz frames
const kCell = { width: 9, height: 16, margin: 16 };

let server;
let browser;
before(async () => ({ server, browser } = await startPage(pageFolder)));
after(() => stopPage({ server, browser }));

// What the page did over kWindowMs from now, and how long that was on its clock.
async function watch(page) {
  const start = await page.evaluate(() => {
    lumavornTest.stir();
    lumavornTest.resetWork();
    return performance.now();
  });
  await new Promise((r) => setTimeout(r, kWindowMs));
  return page.evaluate((from) => ({ ...lumavornTest.work(), ms: performance.now() - from }), start);
}

// The output has come to rest: suspended, and neither pump nor wait pending.
async function outputAtRest(page) {
  await page.waitForFunction(
    () => lumavornPage.audioState() === "suspended" && !lumavornTest.soundPumping(),
    { timeout: 120_000, polling: 200 });
}

// The sound question answered "y", up to the credits, where the theme plays.
async function toTheTheme(page) {
  await waitForRow(page, 18, "Do you want sound?");
  await page.keyboard.type("y");
  await waitForRow(page, 21, "Note: Sound may be toggled");
  await page.waitForFunction(() => lumavornPage.state.soundAllowed);
  const starts = await page.evaluate(() => lumavornPage.state.soundStarts);
  await press(page, "Enter");
  await waitForRow(page, 1, "a game created by");
  await page.waitForFunction((n) => lumavornPage.state.soundStarts > n, {}, starts);
}

describe("at rest", () => {
  const soundCases = [
    { name: "the theme played out with the sound on", quiet: async () => {} },
    { name: "the theme cut short by F3 (the sound off)", quiet: (page) => press(page, "F3") },
  ];
  for (const { name, quiet } of soundCases) {
    test(`no audio is rendered after ${name}`, async () => {
      const { page, problems } = await openGame(browser, server.url);
      await toTheTheme(page);
      await page.waitForFunction(() => lumavornPage.audioState() === "running");
      await quiet(page);
      await outputAtRest(page);
      const work = await watch(page);
      assert.equal(work.audio, 0, "sound rendered while nothing plays");
      assert.equal(await page.evaluate(() => lumavornPage.audioState()), "suspended");
      assert.equal(await page.evaluate(() => lumavornTest.soundPumping()), false);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test("at a typed line only the cursor's cell is drawn, at its blinks", async () => {
    const { page, problems } = await openGame(browser, server.url);
    await toFirstAnswer(page);
    await outputAtRest(page);
    const work = await watch(page);
    const toggles = work.ms / kCursorToggleMs;
    // A busy machine may run a blink's timer late enough to miss a change.
    assert.ok(work.draws.length >= Math.floor(toggles / 2), `the cursor blinks: ${work.draws.length} draws`);
    assert.ok(work.draws.length <= Math.ceil(toggles) + 1,
              `${work.draws.length} draws in ${work.ms.toFixed(0)} ms, ${toggles.toFixed(1)} blinks`);
    // The ">> " prompt on row 8: the cursor stands after it.
    const cursorCell = [kCell.margin + 3 * kCell.width, kCell.margin + 7 * kCell.height, kCell.width, kCell.height];
    for (const rect of work.draws) assert.deepEqual(rect, cursorCell);
    assert.equal(work.sleeps, 0, "the game flow woke with no key");
    assert.equal(work.audio, 0);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("left alone, the blink rests and nothing is drawn; a key sets it going again", async () => {
    const { page, problems } = await openGame(browser, server.url);
    await toFirstAnswer(page);
    await page.waitForFunction(() => lumavornPage.state.blinkResting, { timeout: 120_000, polling: 500 });
    const resting = await page.evaluate(async (ms) => {
      lumavornTest.resetWork();
      await new Promise((r) => setTimeout(r, ms));
      return lumavornTest.work();
    }, kWindowMs);
    assert.deepEqual(resting.draws, [], "drawn while resting");
    await page.keyboard.type("a");
    await waitForRow(page, 8, ">> a");
    assert.equal(await page.evaluate(() => lumavornPage.state.blinkResting), false);
    const work = await watch(page);
    assert.ok(work.draws.length >= 2, `the cursor blinks again: ${work.draws.length} draws`);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
