// The result of a game that reached its final score, for the player to hand
// in: with their name, as plain text (copied, or saved as a file) and as a
// short code; and a code a teacher pastes here, shown as the result it
// stands for, or refused when it was changed or is another quiz's.
import { scaleCanvas } from "./canvas.js";
import { kResultRefused } from "./constants.js";
import { page, state } from "./page_state.js";

const panel = document.getElementById("result");
const nameField = document.getElementById("result-name");
const shown = document.getElementById("result-text");
const codeField = document.getElementById("result-code");
const said = document.getElementById("result-said");
const pasted = document.getElementById("code-pasted");
const checked = document.getElementById("code-result");

// Calls a result export with text in the module's text room; its answer.
function withText(call, text) {
  const { game } = page;
  const bytes = new TextEncoder().encode(text);
  const at = game._lv_text_room(bytes.length + 1);
  game.HEAPU8.set(bytes, at);
  game.HEAPU8[at + bytes.length] = 0;
  return game.UTF8ToString(call(at));
}

function resultText() {
  return withText(page.game._lv_result_text, nameField.value.trim());
}

function refresh() {
  shown.textContent = resultText();
  codeField.value = withText(page.game._lv_result_code, nameField.value.trim());
  state.result = shown.textContent;
}

function tell(text) {
  said.textContent = text;
}

async function copyText(text, what) {
  try {
    await navigator.clipboard.writeText(text);
    tell(`${what} copied.`);
  } catch {
    tell(`${what} could not be copied here: select it and copy it.`);
  }
}

function saveText() {
  const name = nameField.value.trim().replace(/[^\p{L}\p{N}]+/gu, "-").replace(/^-|-$/g, "");
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([`${resultText()}\n`], { type: "text/plain" }));
  link.download = `result${name ? `-${name}` : ""}.txt`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
  tell(`Saved as ${link.download}.`);
}

// After a game's end: the panel, when the game reached its final score.
export function offerResult() {
  if (page.game) refresh();
  panel.hidden = !page.game || shown.textContent === "";
  scaleCanvas();
}

export function withdrawResult() {
  if (panel.hidden) return;
  panel.hidden = true;
  tell("");
  scaleCanvas();
}

// A pasted code, shown as its result or refused with the reason.
function checkCode() {
  const code = pasted.value.trim();
  if (!code || !page.game) return;
  const answer = withText(page.game._lv_result_from_code, code);
  const refused = answer.startsWith(kResultRefused);
  checked.textContent = refused ? answer.slice(kResultRefused.length).trim() : answer;
  checked.classList.toggle("alert", refused);
}

export function listenForResults() {
  nameField.addEventListener("input", refresh);
  document.getElementById("result-copy").addEventListener("click", () => copyText(resultText(), "The result"));
  document.getElementById("result-save").addEventListener("click", saveText);
  document.getElementById("result-copy-code").addEventListener("click", () => copyText(codeField.value, "The code"));
  document.getElementById("code-check").addEventListener("click", checkCode);
  pasted.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      checkCode();
    }
  });
}
