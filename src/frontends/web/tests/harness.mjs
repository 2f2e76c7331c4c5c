// What the page's tests share: the page served on this machine, Debian's
// Chromium started headless, and waits on what the game shows.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { inflateSync } from "node:zlib";
import puppeteer from "puppeteer-core";

const kTypes = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
};

// Serves the files of folder on 127.0.0.1 (an ephemeral port); nothing above it.
export async function serveFolder(folder) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(folder, path === "/" ? "index.html" : path);
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { "Content-Type": kTypes[extname(file)] ?? "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  // Closed, it answers nothing more, on open connections neither.
  const close = () => {
    server.close();
    server.closeAllConnections();
  };
  return { url: `http://127.0.0.1:${server.address().port}/`, close };
}

// The page's folder served and a browser, for a test file; stopPage closes both.
export async function startPage(folder) {
  const server = await serveFolder(folder);
  try {
    return { server, browser: await launchBrowser() };
  } catch (error) {
    server.close();
    throw error;
  }
}

export async function stopPage({ server, browser }) {
  await browser?.close();
  server?.close();
}

export async function launchBrowser() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    // No sandbox as root; no background traffic on a machine without a network.
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run",
           "--disable-quic", "--disable-dev-shm-usage"],
  });
}

// A fresh page on the game; console errors and page errors are collected.
export async function openGame(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  page.on("pageerror", (error) => problems.push(error.message));
  await page.setViewport({ width: 1600, height: 1000 });
  await page.goto(url);
  await page.waitForFunction(() => window.lumavornTest !== undefined, { timeout: 60_000 });
  return { page, problems };
}

// The screen as the test hook gives it: 25 rows of text, then 25 of attributes.
export async function screenOf(page) {
  return page.evaluate(() => lumavornTest.screen());
}

export function rowOf(screen, row) {
  return screen.split("\n")[row - 1];
}

export function attributeOf(screen, row, column) {
  const line = screen.split("\n")[25 + row - 1];
  return parseInt(line.substr((column - 1) * 2, 2), 16);
}

// Waits until row (1-based) holds text; the game's own pace decides how long.
export async function waitForRow(page, row, text, timeout = 60_000) {
  try {
    await page.waitForFunction(
      (r, t) => lumavornTest.screen().split("\n")[r - 1].includes(t), { timeout, polling: "raf" },
      row, text);
  } catch (error) {
    throw new Error(`row ${row} never showed "${text}"; the screen:\n${await screenOf(page)}`);
  }
}

// A key press the page sees as a trusted browser event.
export async function press(page, key, modifiers = []) {
  for (const m of modifiers) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of [...modifiers].reverse()) await page.keyboard.up(m);
}

// The opening with the sound off, up to the first question's answer prompt.
export async function toFirstAnswer(page) {
  await waitForRow(page, 18, "Do you want sound?");
  await page.keyboard.type("n");
  await waitForRow(page, 21, "Note: Sound may be toggled");
  await press(page, "Enter");
  await waitForRow(page, 23, "Press enter to continue");
  await press(page, "Enter");
  await waitForRow(page, 20, "Would you like instructions (Y or N)?");
  await page.keyboard.type("n");
  await waitForRow(page, 8, ">> ");
}

// The centre of an element of the page, in CSS pixels.
export async function centreOf(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// To the first answer's prompt by touch: a tap on the screen, the
// on-screen keyboard's text and the bar's Enter.
export async function toAnswerByTouch(page) {
  const client = await page.createCDPSession();
  const tapBar = (code) => page.tap(`#touch-keys button[data-code="${code}"]`);
  await waitForRow(page, 18, "Do you want sound?");
  await page.evaluate(() => document.activeElement.blur());
  const centre = await centreOf(page, "#screen");
  await page.touchscreen.tap(centre.x, centre.y);
  await page.waitForFunction(() => document.activeElement.id === "keys");
  await client.send("Input.insertText", { text: "n" });
  await waitForRow(page, 21, "Note: Sound may be toggled");
  await tapBar("Enter");
  await waitForRow(page, 23, "Press enter to continue");
  await tapBar("Enter");
  await waitForRow(page, 20, "Would you like instructions (Y or N)?");
  await client.send("Input.insertText", { text: "n" });
  await waitForRow(page, 8, ">> ");
  return client;
}

// Pixels of the canvas (RGBA), read back as the player sees them.
export async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, data: Array.from(data) };
  });
}

// The RGBA pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced).
export function decodePng(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 4;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  const line = Buffer.alloc(stride);
  const previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (value + predicted) & 0xFF;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 4; ++k) out[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    }
    line.copy(previous);
  }
  return { width, height, data: out };
}
