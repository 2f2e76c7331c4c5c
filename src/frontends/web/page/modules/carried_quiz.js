// A quiz carried in the page itself. The single-file page (lumavorn.html,
// and what lumavorn-bank publish makes of it) holds its quiz and the
// WebAssembly in two elements before the script; the hosted page has neither
// and fetches lumavorn.wasm and lumavorn.data.
import { kBankNames } from "./bank.js";
import { scaleCanvas } from "./canvas.js";
import { kShippedBank } from "./constants.js";
import { page, state } from "./page_state.js";

const heading = document.getElementById("quiz-title");

export function carriesQuiz() {
  return document.getElementById("lumavorn-quiz") !== null;
}

function bytesOf(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

async function gunzip(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The quiz's title, its bank's three files, its own texts (quiz.txt, when
// it has them) and the WebAssembly; null when the page carries none.
export async function carriedQuiz() {
  const quiz = document.getElementById("lumavorn-quiz");
  const wasm = document.getElementById("lumavorn-wasm");
  if (!quiz || !wasm) return null;
  const { title, bank, texts } = JSON.parse(quiz.textContent);
  return { title, bank: bank.map(bytesOf), texts,
           wasm: await gunzip(bytesOf(wasm.textContent.trim())) };
}

// The module took the WebAssembly from the page, and its preloaded bank
// folder (a blank package of the size it expects) gets the quiz's files.
export function useCarriedQuiz(quiz) {
  kBankNames.forEach((name, k) => page.game.FS.writeFile(`${kShippedBank}/${name}`, quiz.bank[k]));
  // A string is written as UTF-8, as the game reads quiz.txt.
  if (typeof quiz.texts === "string") page.game.FS.writeFile(`${kShippedBank}/quiz.txt`, quiz.texts);
  document.title = quiz.title;
  heading.textContent = quiz.title;  // text, never markup
  heading.hidden = false;
  state.title = quiz.title;
  scaleCanvas();
}
