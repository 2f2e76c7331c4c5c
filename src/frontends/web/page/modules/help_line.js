// The line below the screen: the hot keys and the break while a game plays,
// what to do after its end, and what failed.
import { scaleCanvas } from "./canvas.js";

const help = document.getElementById("help");
const picker = document.getElementById("bank-files");

const kHotKeys = "Hot keys: <kbd>F1</kbd>/<kbd>Ctrl+B</kbd> background, <kbd>F2</kbd>/<kbd>Ctrl+F</kbd> " +
    "text colour, <kbd>F3</kbd>/<kbd>Ctrl+S</kbd> sound; break: <kbd>Ctrl+Pause</kbd> or " +
    "<kbd>Ctrl+Alt+C</kbd>.";
// The link that opens the file picker for a bank of the player's own.
export const kChoose = '<a id="choose" href="#" role="button">choose</a>';
export const kHelpPlaying = `Type to play. ${kHotKeys} Your own bank: ${kChoose} or drop ` +
    "vorn1.dat, vorn2.dat and vorn3.dat here (they stay in your browser).";
export const kHelpOwnBank = `Type to play. ${kHotKeys} Playing your own bank; ${kChoose} or drop ` +
    "another (vorn1.dat, vorn2.dat, vorn3.dat), or reload the page for the shipped one.";
export const kHelpEnded = "Press a key or click to play again.";
export const kHelpOwnFailed = "Your bank could not be played (the report is on the screen): " +
    `${kChoose} another, or press a key or click to play the shipped bank.`;

export function showHelp(html, alert = false) {
  help.innerHTML = html;
  help.classList.toggle("alert", alert);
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
