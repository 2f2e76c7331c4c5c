// What the page's tests share: the page served on this machine, Debian's
// Chromium started headless, and waits on what the game shows.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import puppeteer from "puppeteer-core";

const kTypes = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".svg": "image/svg+xml",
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
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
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

// Pixels of the canvas (RGBA), read back as the player sees them.
export async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, data: Array.from(data) };
  });
}
