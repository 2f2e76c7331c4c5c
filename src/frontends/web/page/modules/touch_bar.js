// The bar of the keys a phone's keyboard lacks, shown from the first touch.
// Its keys reach the game as the hardware keys; the field keeps the focus, so
// the on-screen keyboard stays up.
import { scaleCanvas } from "./canvas.js";
import { kKeyFlags } from "./constants.js";
import { focusKeys, tapKey } from "./keys.js";

const touchKeys = document.getElementById("touch-keys");

export function showTouchKeys() {
  if (document.body.classList.contains("touch")) return;
  document.body.classList.add("touch");
  scaleCanvas();
}

export function listenToTouch() {
  document.addEventListener("touchstart", showTouchKeys, { passive: true });
  for (const button of touchKeys.querySelectorAll("button")) {
    button.addEventListener("mousedown", (event) => event.preventDefault());
    button.addEventListener("click", () => {
      if (button.dataset.keyboard) {
        focusKeys();
        return;
      }
      tapKey(button.dataset.code, button.dataset.key, button.dataset.ctrl ? kKeyFlags.ctrl : 0);
    });
  }
}
