// The page on every screen and keyboard: the whole screen inside any
// viewport, play by touch and on-screen keyboard, composed text, the
// browser's keys at the end of a game, a quiet bank swap, load failures (the
// page's folder opened from a file too), the text mirror, and a reload
// without a network.
//   Needs the test build of the page and the reference bank: scripts/test-web.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { cp, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import {
  attributeOf, decodePng, openGame, press, rowOf, screenOf, serveFolder, startPage, stopPage, waitForRow,
} from "./harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../../..");
const pageFolder = process.env.LUMAVORN_WEB_PAGE ?? join(root, "build-web-test");
const referenceBank = process.env.LUMAVORN_REFERENCE_BANK;
const kBankNames = ["vorn1.dat", "vorn2.dat", "vorn3.dat"];

let server;
let browser;
before(async () => ({ server, browser } = await startPage(pageFolder)));
after(() => stopPage({ server, browser }));

async function reference(name) {
  return readFile(join(root, "tests/reference", `${name}.txt`), "utf8");
}

// The mirror's 25 rows are the reference screen's 25 rows of glyphs.
async function expectMirror(page, name) {
  const rows = (await reference(name)).split("\n").slice(0, 25);
  await page.waitForFunction((want) => lumavornTest.mirror() === want, { timeout: 10_000 },
                             rows.join("\n")).catch(() => {});
  assert.equal(await page.evaluate(() => lumavornTest.mirror()), rows.join("\n"));
}

async function mobilePage(url) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
  page.on("pageerror", (e) => problems.push(e.message));
  await page.emulate({
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
        "Chrome/124.0 Mobile Safari/537.36",
  });
  await page.goto(url);
  await page.waitForFunction(() => window.lumavornTest !== undefined, { timeout: 60_000 });
  return { page, problems };
}

async function bankFromInput(page) {
  const input = await page.$("#bank-files");
  await input.uploadFile(...kBankNames.map((f) => join(referenceBank, f)));
  await page.waitForFunction(() => lumavornPage.state.games === 2);
}

describe("every viewport", () => {
  // Corner cells painted in a colour of their own, found again on the
  // screenshot where the layout says they are.
  const kMark = [255, 0, 255];
  const corners = [[1, 1], [1, 80], [25, 1], [25, 80]];

  const viewports = [
    { width: 320, height: 480 },
    { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    { width: 683, height: 740 },
    { width: 800, height: 500 },
    { width: 1024, height: 600 },
    { width: 3840, height: 2160 },
  ];
  for (const viewport of viewports) {
    test(`${viewport.width} x ${viewport.height}${viewport.isMobile ? " (phone, touch)" : ""}`, async () => {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      await page.goto(server.url);
      await page.waitForFunction(() => window.lumavornTest !== undefined, { timeout: 60_000 });
      await waitForRow(page, 18, "Do you want sound?");
      if (viewport.hasTouch) {
        await page.touchscreen.tap(10, 10);
        await page.waitForFunction(() => document.body.classList.contains("touch"));
      }
      const inside = (box) => box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width + 0.5 &&
          box.y + box.height <= viewport.height + 0.5;
      const canvas = await (await page.$("#screen")).boundingBox();
      assert.ok(inside(canvas), `the screen at ${JSON.stringify(canvas)}`);
      assert.ok(inside(await (await page.$("#help")).boundingBox()), "the help line");
      if (viewport.hasTouch) {
        assert.ok(inside(await (await page.$("#touch-keys")).boundingBox()), "the touch keys");
      }
      await page.evaluate((mark, cells) => {
        const context = document.getElementById("screen").getContext("2d");
        context.fillStyle = `rgb(${mark.join(",")})`;
        for (const [row, column] of cells) context.fillRect(16 + (column - 1) * 9, 16 + (row - 1) * 16, 9, 16);
      }, kMark, corners);
      const shot = decodePng(await page.screenshot({ type: "png" }));
      const ratio = shot.width / viewport.width;
      for (const [row, column] of corners) {
        const x = canvas.x + (16 + (column - 1) * 9 + 4.5) * canvas.width / 752;
        const y = canvas.y + (16 + (row - 1) * 16 + 8) * canvas.height / 432;
        const at = (Math.floor(y * ratio) * shot.width + Math.floor(x * ratio)) * 4;
        const pixel = [...shot.data.subarray(at, at + 3)];
        assert.ok(pixel.every((v, k) => Math.abs(v - kMark[k]) <= 24),
                  `cell ${row},${column} at ${x.toFixed(1)},${y.toFixed(1)} is ${pixel}`);
      }
      await page.close();
    });
  }
});

describe("touch and composed text", () => {
  test("a whole answer on a phone: on-screen keyboard text and the touch keys", { skip: !referenceBank }, async () => {
    const { page, problems } = await mobilePage(`${server.url}?clock=12:00:00.00`);
    const client = await page.createCDPSession();
    const text = (t) => client.send("Input.insertText", { text: t });
    const tap = (code) => page.tap(`#touch-keys button[data-code="${code}"]`);
    await waitForRow(page, 18, "Do you want sound?");
    await page.touchscreen.tap(195, 100);  // the screen: the keyboard comes up
    await page.waitForFunction(() => document.activeElement.id === "keys");
    await bankFromInput(page);
    await waitForRow(page, 18, "Do you want sound?");
    await text("n");
    await waitForRow(page, 21, "Note: Sound may be toggled");
    await tap("Enter");
    await waitForRow(page, 23, "Press enter to continue");
    await tap("Enter");
    await waitForRow(page, 20, "Would you like instructions (Y or N)?");
    await text("n");
    await waitForRow(page, 8, ">> ");
    for (const c of "the haldenx") await text(c);
    await waitForRow(page, 8, ">> the haldenx");
    await tap("Backspace");
    await waitForRow(page, 8, ">> the halden ");
    await tap("Enter");
    await waitForRow(page, 21, "Press enter to continue, or");
    assert.equal(await screenOf(page), await reference("question"));
    await expectMirror(page, "question");
    // F1 steps the background; what is written after the next Enter shows it.
    await tap("F1");
    await tap("Enter");
    await page.waitForFunction(() => lumavornTest.screen().split("\n")[8 - 1].includes(">>"));
    const next = await screenOf(page);
    assert.equal(attributeOf(next, 8, 1) >> 4, 1, "blue background after F1");
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("composed characters and text without a key are typed once each", async () => {
    const { page, problems } = await openGame(browser, server.url);
    const client = await page.createCDPSession();
    await waitForRow(page, 18, "Do you want sound?");
    await page.keyboard.type("n");
    await waitForRow(page, 21, "Note: Sound may be toggled");
    await press(page, "Enter");
    await waitForRow(page, 23, "Press enter to continue");
    await press(page, "Enter");
    await waitForRow(page, 20, "Would you like instructions (Y or N)?");
    await page.keyboard.type("n");
    await waitForRow(page, 8, ">> ");
    // An input method: composing, then the text committed.
    await client.send("Input.imeSetComposition", { text: "e", selectionStart: 1, selectionEnd: 1 });
    await client.send("Input.imeSetComposition", { text: "ê", selectionStart: 1, selectionEnd: 1 });
    await client.send("Input.insertText", { text: "ê" });
    await waitForRow(page, 8, ">> ê");
    // A key with text but no physical key (an on-screen keyboard).
    await client.send("Input.dispatchKeyEvent", { type: "keyDown", key: "é", code: "", text: "é" });
    await client.send("Input.dispatchKeyEvent", { type: "keyUp", key: "é", code: "" });
    await waitForRow(page, 8, ">> êé");
    // A dead key (US international apostrophe), then its text.
    await client.send("Input.dispatchKeyEvent", { type: "keyDown", key: "Dead", code: "Quote" });
    await client.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Dead", code: "Quote" });
    await client.send("Input.insertText", { text: "'" });
    await page.keyboard.type("S");
    await waitForRow(page, 8, ">> êé'S");
    await press(page, "Enter");
    await waitForRow(page, 11, "Wrong");
    assert.equal(rowOf(await screenOf(page), 8).trimEnd(), ">> êé'S");
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("the browser's keys and the bank", () => {
  // Headless Chromium runs no browser accelerator for a key sent through the
  // protocol, so the reload itself cannot be seen here: what is checked is
  // that the page leaves F5, Ctrl+R and F12 to the browser (does not take
  // them and starts no game), while another key does start one.
  test("F5, Ctrl+R and F12 at the play-again wait stay the browser's", async () => {
    const { page } = await openGame(browser, server.url);
    await waitForRow(page, 18, "Do you want sound?");
    await press(page, "Pause", ["Control"]);
    await waitForRow(page, 20, "Hit any key to return to system");
    for (let tries = 0; tries < 60; ++tries) {
      await press(page, "Enter");
      const ended = await page.waitForFunction(() => lumavornPage.state.phase === "ended",
        { timeout: 500 }).then(() => true, () => false);
      if (ended) break;
    }
    await page.evaluate(() => {
      window.taken = [];
      window.addEventListener("keydown", (e) => window.taken.push([e.key, e.defaultPrevented]));
    });
    await press(page, "F5");
    await press(page, "r", ["Control"]);
    await press(page, "F12");
    assert.deepEqual(await page.evaluate(() => window.taken.filter(([key]) => key !== "Control")),
                     [["F5", false], ["r", false], ["F12", false]]);
    assert.equal(await page.evaluate(() => lumavornPage.state.phase), "ended");
    await press(page, "x");
    await page.waitForFunction(() => lumavornPage.state.games === 2);
    await page.close();
  });

  test("a bank dropped while an answer is typed ends the game with no report", { skip: !referenceBank }, async () => {
    const { page, problems } = await openGame(browser, `${server.url}?clock=12:00:00.00`);
    await waitForRow(page, 18, "Do you want sound?");
    await page.keyboard.type("n");
    await waitForRow(page, 21, "Note: Sound may be toggled");
    await press(page, "Enter");
    await waitForRow(page, 23, "Press enter to continue");
    await press(page, "Enter");
    await waitForRow(page, 20, "Would you like instructions (Y or N)?");
    await page.keyboard.type("n");
    await waitForRow(page, 8, ">> ");
    await page.keyboard.type("ab");
    await waitForRow(page, 8, ">> ab");
    const files = [];
    for (const name of kBankNames) files.push({ name, bytes: Array.from(await readFile(join(referenceBank, name))) });
    await page.evaluate((list) => {
      const transfer = new DataTransfer();
      for (const { name, bytes } of list) transfer.items.add(new File([new Uint8Array(bytes)], name));
      document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, files);
    await page.waitForFunction(() => lumavornPage.state.games === 2);
    await waitForRow(page, 18, "Do you want sound?");
    assert.deepEqual(await page.evaluate(() => lumavornTest.reports()), []);
    assert.equal(await page.evaluate(() => document.getElementById("alerted").textContent), "");
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("loading", () => {
  for (const [file, said] of [["lumavorn.data", /lumavorn\.data\) could not be loaded/],
                               ["lumavorn.wasm", /lumavorn\.wasm\) could not be loaded/],
                               ["lumavorn.js", /script could not be loaded/]]) {
    test(`a missing ${file} is reported with what to do`, async () => {
      const folder = await mkdtemp(join(tmpdir(), "lumavorn-page-"));
      const broken = await (async () => {
        await cp(pageFolder, folder, { recursive: true });
        await rm(join(folder, file));
        return serveFolder(folder);
      })();
      try {
        const page = await browser.newPage();
        await page.goto(broken.url);
        await page.waitForFunction(() => lumavornPage.state.phase === "failed", { timeout: 10_000 });
        const help = await page.$eval("#help", (e) => e.textContent);
        assert.match(help, said);
        assert.match(help, /reload/);
        await page.close();
      } finally {
        broken.close();
        await rm(folder, { recursive: true, force: true });
      }
    });
  }

  test("the page's folder opened from a file says to serve it", async () => {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(join(pageFolder, "index.html")).href);
    await page.waitForFunction(() => document.getElementById("help").classList.contains("alert"),
                               { timeout: 10_000 });
    assert.match(await page.$eval("#help", (e) => e.textContent),
                 /Serve this folder from a web server \(scripts\/serve-web\) and open it there/);
    await page.close();
  });

  test("the title's text in the mirror is the saved screen's", async () => {
    const { page } = await openGame(browser, server.url);
    await waitForRow(page, 18, "Do you want sound?");
    await expectMirror(page, "title");
    assert.equal(await page.$eval("#mirror", (e) => e.getAttribute("aria-hidden")), null);
    await page.close();
  });

  test("a page loaded once reloads without a network", async () => {
    // A server of its own, gone before the reload: the page's own offline
    // mode does not reach the service worker, whose fetches would still
    // find the network.
    const own = await serveFolder(pageFolder);
    const { page, problems } = await openGame(browser, own.url);
    await waitForRow(page, 18, "Do you want sound?");
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((r) => navigator.serviceWorker.addEventListener("controllerchange", r, { once: true }));
      }
    });
    own.close();
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => window.lumavornTest !== undefined, { timeout: 60_000 });
    await waitForRow(page, 18, "Do you want sound?");
    await page.setOfflineMode(false);
    assert.deepEqual(problems.filter((p) => !/ERR_INTERNET_DISCONNECTED|ERR_CONNECTION_REFUSED|net::/.test(p)), []);
    await page.close();
  });
});
