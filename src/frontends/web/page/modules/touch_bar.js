// The bar of the keys a phone's keyboard lacks. A phone or tablet has it from
// the start; a screen touched on a computer gets it after the tap's click,
// so nothing moves under a finger between its touch and its click. Its keys
// reach the game as the hardware keys; the field keeps the focus, so the
// on-screen keyboard stays up.
import { kKeyFlags } from "./constants.js";
import { refreshHelp } from "./help_line.js";
import { focusKeys, tapKey } from "./keys.js";
import { isTouchDevice } from "./view.js";

const touchKeys = document.getElementById("touch-keys");
const kNoClickMs = 600;  // a touch that made no click (a swipe) changes the layout after this

export function showTouchKeys() {
  if (document.body.classList.contains("touch")) return;
  document.body.classList.add("touch");
  refreshHelp();
}

// Before the page is first laid out: the touch layout for a touch device.
export function layOutForTouch() {
  if (isTouchDevice()) document.body.classList.add("touch");
}

function onFirstTouch() {
  document.removeEventListener("touchstart", onFirstTouch);
  let timer = 0;
  const change = () => {
    clearTimeout(timer);
    document.removeEventListener("click", afterClick, true);
    showTouchKeys();
  };
  // After the click's own listeners (the event's), not before them.
  const afterClick = () => setTimeout(change, 0);
  document.addEventListener("click", afterClick, { capture: true, once: true });
  document.addEventListener("touchend", () => { timer = setTimeout(change, kNoClickMs); }, { once: true });
}

export function listenToTouch() {
  if (!document.body.classList.contains("touch")) {
    document.addEventListener("touchstart", onFirstTouch, { passive: true });
  }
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
