// The phone screenshots of docs/web.md: a question in portrait and in
// landscape with an on-screen keyboard's share of the height taken (what is
// seen above it), and the enlarged view.
//   node phone_screenshots.mjs PAGE_FOLDER OUT_FOLDER
import { join } from "node:path";
import { launchBrowser, serveFolder, toAnswerByTouch, waitForRow } from "./harness.mjs";

const [folder, out] = process.argv.slice(2);
const kAndroid = "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
    "Chrome/124.0 Mobile Safari/537.36";

async function atQuestion(browser, url, width, height) {
  const page = await browser.newPage();
  await page.emulate({ viewport: { width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
                       userAgent: kAndroid });
  await page.goto(url);
  await page.waitForFunction(() => window.lumavornTest !== undefined, { timeout: 60_000 });
  const client = await toAnswerByTouch(page);
  for (const c of "the hal") await client.send("Input.insertText", { text: c });
  await waitForRow(page, 8, ">> the hal");
  return page;
}

const server = await serveFolder(folder);
const browser = await launchBrowser();
try {
  // The keyboard as Chrome on Android leaves the page (resized to what is above it).
  for (const [name, width, height, left] of [["portrait", 390, 844, 500], ["landscape", 844, 390, 195]]) {
    const page = await atQuestion(browser, server.url, width, height);
    await page.setViewport({ width, height: left, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.waitForFunction((h) => document.documentElement.clientHeight <= h, {}, left);
    await new Promise((resolve) => setTimeout(resolve, 300));  // the next frame drawn
    await page.screenshot({ path: join(out, `web-page-phone-${name}-keyboard.png`) });
    await page.close();
  }
  const page = await atQuestion(browser, server.url, 390, 844);
  await page.evaluate(() => {
    const view = document.getElementById("view");
    for (let tap = 0; tap < 2; ++tap) {
      view.dispatchEvent(new PointerEvent("pointerup", { pointerType: "touch", clientX: 100, clientY: 100 }));
    }
  });
  await page.waitForFunction(() => document.body.classList.contains("enlarged"));
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.screenshot({ path: join(out, "web-page-phone-enlarged.png") });
  await page.close();
} finally {
  await browser.close();
  server.close();
}
