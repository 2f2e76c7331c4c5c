// The page in a phone's hand: the first tap, the on-screen keyboard over the
// screen, the enlarged view, Android's word keyboards; and on any computer:
// copying a selection, dead keys after a click, what a screen reader is told,
// and the icons a phone installs the page with.
//   Needs the test build of the page and the reference bank: scripts/test-web.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import {
  centreOf, openGame, press, rowOf, screenOf, startPage, stopPage, toAnswerByTouch, toFirstAnswer,
  waitForRow,
} from "./harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../../..");
const pageFolder = process.env.LUMAVORN_WEB_PAGE ?? join(root, "build-web-test");
const referenceBank = process.env.LUMAVORN_REFERENCE_BANK;
const kAndroid = "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
    "Chrome/124.0 Mobile Safari/537.36";

let server;
let browser;
before(async () => ({ server, browser } = await startPage(pageFolder)));
after(() => stopPage({ server, browser }));

// A phone of the given size; setup runs in the page before its scripts.
async function phonePage(url, width, height, setup = null) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
  page.on("pageerror", (e) => problems.push(e.message));
  await page.emulate({
    viewport: { width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, userAgent: kAndroid,
  });
  if (setup) await page.evaluateOnNewDocument(setup);
  await page.goto(url);
  await page.waitForFunction(() => window.lumavornTest !== undefined, { timeout: 60_000 });
  return { page, problems };
}


// Where the cursor's cell is drawn, and the view's box, in CSS pixels of the page.
async function cursorCell(page) {
  return page.evaluate(() => {
    const at = lumavornTest.cursor();
    const canvas = document.getElementById("screen").getBoundingClientRect();
    const pixel = canvas.width / 752;
    const cell = { x: canvas.x + (16 + (at % 80) * 9) * pixel, y: canvas.y + (16 + Math.floor(at / 80) * 16) * pixel,
                   width: 9 * pixel, height: 16 * pixel };
    const view = document.getElementById("view").getBoundingClientRect();
    return { cell, view: { x: view.x, y: view.y, width: view.width, height: view.height } };
  });
}

const within = (inner, outer) => inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
    inner.x + inner.width <= outer.x + outer.width + 0.5 && inner.y + inner.height <= outer.y + outer.height + 0.5;

describe("a phone's first tap", () => {
  const pages = [["the hosted page", ""], ["the published file", "lumavorn.html"]];
  const phones = [[390, 844], [360, 640], [844, 390]];
  for (const [name, file] of pages) {
    for (const [width, height] of phones) {
      test(`${name} at ${width} x ${height}: a tap on the screen's centre presses nothing and brings the keyboard`,
           async () => {
        const { page, problems } = await phonePage(server.url + file, width, height);
        await waitForRow(page, 18, "Do you want sound?");
        // A page just opened on a phone has no focus of its own (no keyboard is up).
        await page.evaluate(() => {
          document.activeElement.blur();
          window.barPresses = [];
          window.clicked = false;
          for (const button of document.querySelectorAll("#touch-keys button")) {
            button.addEventListener("click", () => window.barPresses.push(button.textContent));
          }
          addEventListener("click", () => setTimeout(() => { window.clicked = true; }), true);
        });
        const centre = await centreOf(page, "#screen");
        await page.touchscreen.tap(centre.x, centre.y);
        await page.waitForFunction(() => window.clicked);
        assert.equal(await page.evaluate(() => document.activeElement.id), "keys");
        assert.deepEqual(await page.evaluate(() => window.barPresses), []);
        assert.equal(await page.evaluate(() => lumavornPage.state.keysGiven), 0);
        assert.match(rowOf(await screenOf(page), 18), /^Do you want sound\? *$/);
        assert.deepEqual(problems, []);
        await page.close();
      });
    }
  }
});

describe("the on-screen keyboard", () => {
  // A browser that resizes the page for the keyboard (what the page's
  // viewport asks for), and one that only shrinks the visual viewport.
  const keyboards = [
    ["the page resized", async (page, width, height) => {
      await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      return { x: 0, y: 0, width, height };
    }],
    ["the visual viewport shrunk", async (page, width, height) => page.evaluate((w, h) => window.shrinkVisual(w, h),
                                                                                width, height)],
  ];
  // The visual viewport as a keyboard leaves it (headless Chromium has no
  // on-screen keyboard to shrink its own).
  const visualViewport = () => {
    let shrunk = null;
    const visual = new EventTarget();
    Object.defineProperties(visual, {
      width: { get: () => shrunk?.width ?? innerWidth }, height: { get: () => shrunk?.height ?? innerHeight },
      offsetLeft: { value: 0 }, offsetTop: { value: 0 }, scale: { value: 1 },
    });
    Object.defineProperty(window, "visualViewport", { get: () => visual });
    window.shrinkVisual = (width, height) => {
      shrunk = { width, height };
      visual.dispatchEvent(new Event("resize"));
      return { x: 0, y: 0, width, height };
    };
  };
  const phones = [[844, 390, 195], [360, 640, 360], [390, 844, 500]];
  for (const [name, shrink] of keyboards) {
    for (const [width, height, left] of phones) {
      test(`${name} to ${width} x ${left} (of ${height}): the cursor's row and the touch bar stay in sight`,
           async () => {
        const { page, problems } = await phonePage(server.url, width, height, visualViewport);
        await toAnswerByTouch(page);
        const seen = await shrink(page, width, left);
        await page.waitForFunction((h) => document.body.getBoundingClientRect().height <= h + 0.5 ||
            document.documentElement.clientHeight <= h, {}, left);
        const { cell, view } = await cursorCell(page);
        assert.ok(within(cell, view), `the cursor's cell ${JSON.stringify(cell)} in the view ${JSON.stringify(view)}`);
        assert.ok(within(cell, seen), `the cursor's cell ${JSON.stringify(cell)} above the keyboard`);
        const bar = await (await page.$("#touch-keys")).boundingBox();
        assert.ok(within(bar, seen), `the touch bar ${JSON.stringify(bar)} above the keyboard`);
        // Rows as large as the width allows, up to 8 CSS pixels.
        const widest = (width - 8) / 752 * 16;
        assert.ok(cell.height >= Math.min(8, widest) - 0.5, `a row of ${cell.height} pixels`);
        assert.deepEqual(problems, []);
        await page.close();
      });
    }
  }
});

describe("the enlarged view", () => {
  // Two taps at once, as a finger does: the second within the double tap's time.
  async function doubleTap(page, x, y) {
    const client = await page.createCDPSession();
    const now = Date.now() / 1000;
    for (const at of [now, now + 0.15]) {
      await client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }], timestamp: at });
      await client.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [], timestamp: at + 0.05 });
    }
  }

  test("a double tap enlarges the screen around the cursor, another shows it whole", async () => {
    const { page, problems } = await phonePage(server.url, 390, 844);
    assert.match(await page.$eval("#help", (e) => e.textContent), /Turn the phone or double-tap the screen/);
    await toAnswerByTouch(page);
    const whole = await (await page.$("#screen")).boundingBox();
    const centre = await centreOf(page, "#screen");
    await doubleTap(page, centre.x, centre.y);
    await page.waitForFunction(() => document.body.classList.contains("enlarged"));
    const large = await (await page.$("#screen")).boundingBox();
    assert.ok(large.width >= whole.width * 1.9, `enlarged from ${whole.width} to ${large.width} pixels wide`);
    const { cell, view } = await cursorCell(page);
    assert.ok(within(cell, view), `the cursor's cell ${JSON.stringify(cell)} in the view ${JSON.stringify(view)}`);
    assert.ok(view.x >= 0 && view.x + view.width <= 390.5, "the view inside the page's width");
    assert.match(await page.$eval("#help", (e) => e.textContent), /Double-tap the screen to see all of it/);
    // Typing keeps the cursor in view, and the page never scrolls.
    const client = await page.createCDPSession();
    for (const c of "the halden") await client.send("Input.insertText", { text: c });
    await waitForRow(page, 8, ">> the halden");
    const typed = await cursorCell(page);
    assert.ok(within(typed.cell, typed.view), `the cursor's cell ${JSON.stringify(typed.cell)} in the view`);
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
    await doubleTap(page, centre.x, centre.y);
    await page.waitForFunction(() => !document.body.classList.contains("enlarged"));
    const back = await (await page.$("#screen")).boundingBox();
    assert.ok(Math.abs(back.width - whole.width) < 1, `back to ${back.width} pixels wide`);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("Android keyboards", () => {
  test("word composition, an autocorrected word, Backspace and Enter inside it type each character once",
       async () => {
    const { page, problems } = await phonePage(server.url, 390, 844);
    const client = await toAnswerByTouch(page);
    // What Chrome on Android sends: keydown 229 "Unidentified" before each change.
    const unidentified = async () => {
      await client.send("Input.dispatchKeyEvent", { type: "rawKeyDown", windowsVirtualKeyCode: 229, key: "Unidentified" });
      await client.send("Input.dispatchKeyEvent", { type: "keyUp", windowsVirtualKeyCode: 229, key: "Unidentified" });
    };
    const compose = async (text) => {
      await unidentified();
      await client.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
    };
    const commit = async (text) => {
      await unidentified();
      await client.send("Input.insertText", { text });
    };
    for (const word of ["t", "th", "the"]) await compose(word);
    await waitForRow(page, 8, ">> the");  // typed as composed, not at the word's end
    await commit("the");
    await commit(" ");
    for (const word of ["h", "ha", "hal", "hald", "haldx"]) await compose(word);
    await commit("haldx");
    await waitForRow(page, 8, ">> the haldx");
    // Autocorrect replaces the whole word.
    await unidentified();
    await page.evaluate(() => {
      const keys = document.getElementById("keys");
      const start = keys.value.lastIndexOf("haldx");
      keys.setRangeText("halden", start, start + 5, "end");
      keys.dispatchEvent(new InputEvent("input", { inputType: "insertReplacementText", data: "halden", bubbles: true }));
    });
    // A letter composed, then deleted inside its composition.
    await compose("q");
    await waitForRow(page, 8, ">> the haldenq");
    await compose("");
    await commit("");
    await waitForRow(page, 8, ">> the halden ");
    // Enter as the keyboard's line break.
    await commit("\n");
    await waitForRow(page, 21, "Press enter to continue, or");
    assert.equal(rowOf(await screenOf(page), 8).trimEnd(), ">> the halden");
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("a computer's keyboard and mouse", () => {
  test("Ctrl+C with a selection copies the rows without their padding and leaves the game alone", async () => {
    const { page, problems } = await openGame(browser, server.url);
    await toFirstAnswer(page);
    await page.keyboard.type("ab");
    await waitForRow(page, 8, ">> ab");
    await page.waitForFunction(() => lumavornTest.mirror().includes(">> ab"));
    await page.evaluate(() => {
      window.copied = null;
      document.addEventListener("copy", (e) => { window.copied = e.clipboardData.getData("text/plain"); });
      const rows = document.getElementById("mirror").childNodes;
      const range = document.createRange();
      range.setStart(rows[6], 0);
      range.setEnd(rows[7], rows[7].data.length);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
    });
    await press(page, "c", ["Control"]);
    await page.waitForFunction(() => window.copied !== null);
    const copied = await page.evaluate(() => window.copied);
    const screen = await screenOf(page);
    assert.equal(copied, [rowOf(screen, 7).trimEnd(), rowOf(screen, 8).trimEnd(), ""].join("\n"));
    assert.ok(copied.includes(">> ab"));
    // The game did not get the break: its line is as it was, and typing goes on.
    await page.evaluate(() => getSelection().removeAllRanges());
    await page.keyboard.type("c");
    await waitForRow(page, 8, ">> abc");
    assert.doesNotMatch(screen, /Break/);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a dead key after a click on the margin types its letter once", async () => {
    const { page, problems } = await openGame(browser, server.url);
    await toFirstAnswer(page);
    await page.mouse.click(4, 4);  // the black margin, outside the screen
    const client = await page.createCDPSession();
    await client.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Dead", code: "Equal", windowsVirtualKeyCode: 229 });
    await client.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Dead", code: "Equal" });
    await client.send("Input.imeSetComposition", { text: "´", selectionStart: 1, selectionEnd: 1 });
    await client.send("Input.insertText", { text: "é" });
    await page.keyboard.type("x");
    await waitForRow(page, 8, ">> éx");
    assert.equal(rowOf(await screenOf(page), 8).trimEnd(), ">> éx");
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a character the PC cannot type rings the bell and types nothing", async () => {
    const { page, problems } = await openGame(browser, server.url);
    await toFirstAnswer(page);
    await page.keyboard.type("a");
    const client = await page.createCDPSession();
    // § on a German keyboard (Shift+3), then € from a keyboard with no key for it.
    await client.send("Input.dispatchKeyEvent", { type: "keyDown", key: "§", code: "Digit3", text: "§", modifiers: 8 });
    await client.send("Input.dispatchKeyEvent", { type: "keyUp", key: "§", code: "Digit3", modifiers: 8 });
    await client.send("Input.insertText", { text: "€" });
    await page.waitForFunction(() => lumavornPage.state.bells === 2);
    await page.keyboard.type("b");
    await waitForRow(page, 8, ">> ab");
    assert.equal(rowOf(await screenOf(page), 8).trimEnd(), ">> ab");
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a screen reader hears the title once it stands, and not each typed key", async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1600, height: 1000 });
    await page.evaluateOnNewDocument(() => {
      window.sayings = [];
      addEventListener("DOMContentLoaded", () => {
        const said = document.getElementById("said");
        new MutationObserver(() => window.sayings.push(said.textContent))
            .observe(said, { childList: true, characterData: true, subtree: true });
      });
    });
    await page.goto(server.url);
    await page.waitForFunction(() => window.lumavornTest !== undefined, { timeout: 60_000 });
    await waitForRow(page, 18, "Do you want sound?");
    await page.waitForFunction(() => window.sayings.some((s) => s.includes("Do you want sound?")));
    const title = await page.evaluate(() => window.sayings);
    assert.ok(title.length <= 2, `said ${title.length} times during the title:\n${title.join("\n--\n")}`);
    assert.match(title.join("\n"), /Trivia/);
    await toFirstAnswer(page);
    await page.waitForFunction(() => window.sayings.some((s) => s.includes(">>")));
    const before = await page.evaluate(() => window.sayings.length);
    await page.keyboard.type("abc");
    await waitForRow(page, 8, ">> abc");
    const sayings = await page.evaluate(() => lumavornPage.state.sayings);
    await page.waitForFunction((n) => lumavornPage.state.sayings > n, {}, sayings);
    assert.equal(await page.evaluate(() => window.sayings.length), before, "typing was said again");
    await page.close();
  });
});

describe("installing on a phone", () => {
  test("the manifest's icons and the touch icon are PNGs of their sizes", async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    const manifest = JSON.parse(await readFile(join(pageFolder, "lumavorn.webmanifest"), "utf8"));
    const icons = manifest.icons.filter((icon) => icon.type === "image/png");
    assert.ok(icons.some((icon) => icon.purpose === "maskable"), "a maskable icon");
    const touchIcon = await page.$eval('link[rel="apple-touch-icon"]', (link) => link.getAttribute("href"));
    for (const { src, sizes } of [...icons, { src: touchIcon, sizes: "180x180" }]) {
      const size = await page.evaluate(async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        return `${image.naturalWidth}x${image.naturalHeight}`;
      }, src);
      assert.equal(size, sizes, src);
    }
    await page.close();
  });
});
