// The screen's 25 rows as text over the picture: read by screen readers, and
// selected and copied as text. The rows the game writes are said politely,
// the last rows of a report at once.
import { kPicture } from "./constants.js";
import { page, state } from "./page_state.js";

const mirror = document.getElementById("mirror");
const said = document.getElementById("said");
const alerted = document.getElementById("alerted");
const kSettleMs = 400;  // the screen stands still this long before it is said
let mirrorRows = [];
let saidRows = [];      // the rows as last said
let sayTimer = 0;
let glyphAdvance = 0;  // of the mirror's font, per pixel of font size

// The mirror's text lies over the cells it stands for, so a selection
// covers what the player sees; pixel is a picture pixel in CSS pixels.
export function placeMirror(pixel) {
  if (!glyphAdvance) {
    const measure = document.createElement("canvas").getContext("2d");
    measure.font = `100px ${getComputedStyle(mirror).fontFamily}`;
    glyphAdvance = measure.measureText("MMMMMMMMMM").width / 1000 || 0.6;
  }
  mirror.style.left = `${kPicture.marginX * pixel}px`;
  mirror.style.top = `${kPicture.marginY * pixel}px`;
  mirror.style.width = `${kPicture.columns * kPicture.cellWidth * pixel}px`;
  mirror.style.height = `${kPicture.rows * kPicture.cellHeight * pixel}px`;
  mirror.style.fontSize = `${kPicture.cellWidth * pixel / glyphAdvance}px`;
  mirror.style.lineHeight = `${kPicture.cellHeight * pixel}px`;
}

export function screenRows() {
  const { game } = page;
  return game.UTF8ToString(game._lv_screen_text()).split("\n").slice(0, kPicture.rows);
}

// The mirror takes the new screen at once (a selection elsewhere stays);
// what a sighted player reads is said once the screen stands still.
export function updateMirror() {
  const rows = screenRows();
  if (rows.join("\n") === mirrorRows.join("\n")) return;
  // Only the rows that changed are replaced, so a selection elsewhere stays.
  while (mirror.childNodes.length < kPicture.rows) mirror.appendChild(document.createTextNode(""));
  rows.forEach((row, i) => {
    const text = row + (i + 1 < kPicture.rows ? "\n" : "");
    if (mirror.childNodes[i].data !== text) mirror.childNodes[i].data = text;
  });
  mirrorRows = rows;
  clearTimeout(sayTimer);
  sayTimer = setTimeout(sayNewRows, kSettleMs);
}

// One row of text extends the other: a line being typed (or erased).
function typedOn(before, now) {
  const a = before.trimEnd();
  const b = now.trimEnd();
  return a !== "" && b !== "" && (a.startsWith(b) || b.startsWith(a));
}

// The rows written since the last saying, said politely: a finished title
// once, lines and prompts once; the row being typed on is the field's own
// (a screen reader echoes the typing), not said again at each key.
function sayNewRows() {
  const at = page.game?._lv_cursor() ?? -1;
  const cursorRow = at < 0 ? -1 : Math.floor(at / kPicture.columns);
  const fresh = mirrorRows.filter((row, i) => row !== saidRows[i] && row.trim() !== "" &&
      !(i === cursorRow && typedOn(saidRows[i] ?? "", row)));
  saidRows = mirrorRows;
  state.sayings += 1;
  if (fresh.length) said.textContent = fresh.map((row) => row.trim()).join("\n");
}

// The last rows of a report, said at once.
export function alertReport() {
  const rows = screenRows().map((row) => row.trim()).filter((row) => row !== "");
  alerted.textContent = rows.slice(-3).join("\n");
}

export function clearAlert() {
  alerted.textContent = "";
}

export function mirrorText() {
  return mirror.textContent;
}
