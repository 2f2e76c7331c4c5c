// The line below the screen: the hot keys and the break while a game plays
// (on a touch screen, the touch bar's words, and how to make the text
// larger), what to do after its end, and what failed.
import { scaleCanvas } from "./canvas.js";
import { isEnlarged, touchLayout } from "./view.js";

const help = document.getElementById("help");
const picker = document.getElementById("bank-files");
const kReadableWidth = 572;  // CSS pixels: narrower, the rows are smaller than 12 pixels

const kHotKeys = "Hot keys: <kbd>F1</kbd>/<kbd>Ctrl+B</kbd> background, <kbd>F2</kbd>/<kbd>Ctrl+F</kbd> " +
    "text colour, <kbd>F3</kbd>/<kbd>Ctrl+S</kbd> sound; break: <kbd>Ctrl+Pause</kbd> or " +
    "<kbd>Ctrl+Alt+C</kbd>.";
const kTouchKeys = "<kbd>F1</kbd> background, <kbd>F2</kbd> text colour, <kbd>F3</kbd> sound, " +
    "<kbd>Break</kbd> ends the game.";
// The link that opens the file picker for a bank of the player's own.
export const kChoose = '<a id="choose" href="#" role="button">choose</a>';
export const helpPlaying = () => `${typeToPlay()} Your own bank: ${kChoose}` +
    (touchLayout() ? "." : " or drop vorn1.dat, vorn2.dat and vorn3.dat here (they stay in your browser).");
export const helpOwnBank = () => `${typeToPlay()} Playing your own bank; ${kChoose} ` +
    (touchLayout() ? "another, or reload the page for the shipped one."
                   : "or drop another (vorn1.dat, vorn2.dat, vorn3.dat), or reload the page for the shipped one.");
export const helpEnded = () => (touchLayout() ? "Tap to play again." : "Press a key or click to play again.");
export const helpOwnFailed = () => "Your bank could not be played (the report is on the screen): " +
    `${kChoose} another, or ${touchLayout() ? "tap" : "press a key or click"} to play the shipped bank.`;

let shown = { text: () => "", alert: false };

function typeToPlay() {
  if (!touchLayout()) return `Type to play. ${kHotKeys}`;
  return `Tap the screen to type; ${kTouchKeys}`;
}

// On a phone held upright the rows are small: how to make them larger.
function sizeHint() {
  if (!touchLayout()) return "";
  if (isEnlarged()) return "Double-tap the screen to see all of it. ";
  const width = document.documentElement.clientWidth || window.innerWidth;
  const upright = window.innerHeight > window.innerWidth;
  return upright && width < kReadableWidth ? "Turn the phone or double-tap the screen for larger text. " : "";
}

// text: the line's HTML, or a function that makes it for the layout of the moment.
export function showHelp(text, alert = false) {
  shown = { text: typeof text === "function" ? text : () => text, alert };
  refreshHelp();
}

// The line again, for a layout that has changed (touch, enlarged, turned).
export function refreshHelp() {
  help.innerHTML = sizeHint() + shown.text();
  help.classList.toggle("alert", shown.alert);
  const choose = document.getElementById("choose");
  if (choose) {
    choose.onclick = (event) => {
      event.preventDefault();
      event.stopPropagation();
      picker.click();
    };
  }
  scaleCanvas();
}
