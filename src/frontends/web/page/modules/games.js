// One game after another: each end leaves its last screen, then a key or a
// click starts the next; another bank ends the game in progress quietly.
import { requestDraw } from "./canvas.js";
import { kGameEnds, kShippedBank } from "./constants.js";
import { helpEnded, helpOwnBank, helpOwnFailed, helpPlaying, showHelp } from "./help_line.js";
import { alertReport, clearAlert, screenRows, updateMirror } from "./mirror.js";
import { page, state } from "./page_state.js";
import { offerResult, withdrawResult } from "./result.js";

export const kOwnBank = "/own";  // where the player's own bank is written
let bankFolder = kShippedBank;
let restartWanted = false;

// Ends the game in progress (or the wait after one) for a new game.
function restart() {
  if (page.playAgain) {
    page.playAgain();
  } else if (page.game._lv_playing()) {
    restartWanted = true;
    page.game._lv_close();
    if (page.game.lvWake) page.game.lvWake();
  }
}

// The player's bank is in kOwnBank: the next game plays it, now.
export function playOwnBank() {
  bankFolder = kOwnBank;
  restart();
}

// The help line and the alert after an end; a bank of the player's own that
// could not be played gives way to the shipped one.
function showEnd() {
  if (state.lastEnd === "fatal" || state.lastEnd === "break") {
    updateMirror();
    alertReport();
  }
  const refused = state.lastEnd === "fatal" || screenRows().some((row) => row.startsWith("Data file is empty"));
  if (refused && bankFolder === kOwnBank) {
    bankFolder = kShippedBank;
    showHelp(helpOwnFailed, true);
  } else {
    showHelp(helpEnded);
  }
}

export async function playGames() {
  for (;;) {
    restartWanted = false;
    state.phase = "playing";
    state.games += 1;
    clearAlert();
    withdrawResult();
    showHelp(bankFolder === kOwnBank ? helpOwnBank : helpPlaying);
    const end = await page.game.ccall("lv_play", "number", ["string"], [bankFolder], { async: true });
    state.lastEnd = kGameEnds[end];
    requestDraw();
    if (restartWanted) continue;
    state.phase = "ended";
    showEnd();
    offerResult();
    await new Promise((resolve) => {
      page.playAgain = () => {
        page.playAgain = null;
        resolve();
      };
    });
  }
}

export function listenForPlayAgain() {
  // Any click on the page starts another game after one has ended.
  document.addEventListener("click", (event) => {
    if (event.target.closest("a, button, input, details, #result")) return;
    if (page.playAgain && !String(window.getSelection?.() ?? "")) page.playAgain();
  });
}
