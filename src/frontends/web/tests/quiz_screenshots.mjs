// The pictures of docs/web.md of a quiz of one's own: its title with the
// author's words, and the result offered at its end.
//   node quiz_screenshots.mjs PAGE_FOLDER LUMAVORN_BANK OUT_FOLDER
import { execFileSync } from "node:child_process";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { launchBrowser, toFirstAnswer, waitForRow } from "./harness.mjs";

const [pageFolder, tool, out] = process.argv.slice(2);
const work = await mkdtemp(join(tmpdir(), "lumavorn-quiz-shots-"));
const browser = await launchBrowser();
try {
  await writeFile(join(work, "capitals.csv"), "Question,Answer\nWhich city is the capital of France?,Paris\n" +
      "Which city is the capital of Peru?,Lima\nWhich city is the capital of Japan?,Tokyo\n");
  await writeFile(join(work, "quiz.txt"), "first name: Ms\nsurname: Okafor\nbanner: WORLD CAPITALS\n" +
      "subtitle: Quiz\nversion: Class 7B, spring term\nnotes: none\ncount: 3\n");
  const run = (...args) => execFileSync(tool, args, { cwd: work, stdio: "pipe" });
  try {
    run("import", "--texts", "quiz.txt", "capitals.csv", "capitals.txt");
  } catch (error) {
    if (error.status !== 1) throw error;  // 1: some forms or rows were noted
  }
  await mkdir(join(work, "bank"));
  run("build", "capitals.txt", "bank");
  run("publish", "bank", "-o", "capitals.html", "--page", join(pageFolder, "lumavorn.html"));
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 720 });
  await page.goto(pathToFileURL(join(work, "capitals.html")).href);
  await page.waitForFunction(() => window.lumavornTest !== undefined, { timeout: 60_000 });
  await waitForRow(page, 18, "Do you want sound?");
  await page.screenshot({ path: join(out, "web-quiz-title.png") });
  await toFirstAnswer(page);
  for (const answer of ["paris", "cuzco", "tokyo"]) {
    await waitForRow(page, 8, ">> ");
    await page.keyboard.type(answer);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => /Press enter to continue/.test(lumavornTest.screen()));
    await page.keyboard.press("Enter");
  }
  await page.waitForFunction(() => /Press Enter to end/.test(lumavornTest.screen()));
  await page.keyboard.press("Enter");
  await page.waitForSelector("#result:not([hidden])");
  await page.type("#result-name", "Ana Lima");
  await page.click("#result details summary");
  await new Promise((resolve) => setTimeout(resolve, 300));  // the next frame drawn
  await page.screenshot({ path: join(out, "web-quiz-result.png") });
} finally {
  await browser.close();
  await rm(work, { recursive: true, force: true });
}
