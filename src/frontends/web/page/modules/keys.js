// The keyboard: a hardware key's physical place and typed text with its held
// keys and locks, an on-screen keyboard's or an input method's text, each
// handed to the game. Keys the game does not take stay the browser's.
import { kKeyFlags, kKeyNameBytes } from "./constants.js";
import { page } from "./page_state.js";
import { allowSound } from "./sound.js";

const kModifierKeys = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock",
                               "Fn", "FnLock", "OS", "Hyper", "Super", "ScrollLock"]);
const stage = document.getElementById("stage");
const keys = document.getElementById("keys");  // where all typing arrives
let deadKey = false;  // a dead key was pressed: its character comes as text

function keyFlags(event) {
  const held = [[event.shiftKey, kKeyFlags.shift], [event.ctrlKey, kKeyFlags.ctrl],
                [event.altKey, kKeyFlags.alt], [event.getModifierState("AltGraph"), kKeyFlags.altGr],
                [event.getModifierState("CapsLock"), kKeyFlags.capsLock],
                [event.getModifierState("NumLock"), kKeyFlags.numLock], [event.metaKey, kKeyFlags.meta]];
  return held.reduce((flags, [down, bit]) => (down ? flags | bit : flags), 0);
}

// Hands a key to the game; true when the game takes it (the browser does
// not get it). With no game in progress nothing is typed, but the answer
// still says whether the key is the browser's.
function sendKey(code, key, flags) {
  const { game } = page;
  // Not through ccall: while the game sleeps, ccall would take any call for
  // an asynchronous one. The names go through the module's key buffer.
  const names = game._lv_key_names();
  game.stringToUTF8(code, names, kKeyNameBytes);
  game.stringToUTF8(key, names + kKeyNameBytes, kKeyNameBytes);
  const taken = game._lv_key(names, names + kKeyNameBytes, flags) !== 0;
  if (taken && game.lvWake) game.lvWake();
  return taken;
}

// Text from an on-screen keyboard, a dead key or an input method: each
// character as typed with no physical key.
function typeText(text) {
  if (!page.game || !text) return;
  if (page.playAgain) {
    page.playAgain();
    return;
  }
  for (const character of text) sendKey("", character, 0);
}

// A key of the touch bar (or one the on-screen keyboard sends as an edit).
export function tapKey(code, key, flags) {
  allowSound();
  if (!page.game) return;
  if (page.playAgain) {
    page.playAgain();
    return;
  }
  sendKey(code, key, flags);
}

function onKeyDown(event) {
  allowSound();
  // An input method is composing: its text comes when it is done.
  if (event.isComposing || event.keyCode === 229) return;
  if (!page.game) return;
  if (event.key === "Dead") {
    deadKey = true;
    return;
  }
  const flags = keyFlags(event);
  const typing = [...event.key].length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey;
  if (deadKey && typing) {
    // The key that completes a dead key: the browser composes the text.
    deadKey = false;
    return;
  }
  if (!kModifierKeys.has(event.key)) deadKey = false;
  if (page.playAgain) {
    if (event.repeat || kModifierKeys.has(event.key) || event.metaKey) return;
    // The browser's keys stay the browser's here too.
    if (!sendKey(event.code, event.key, flags)) return;
    event.preventDefault();
    page.playAgain();
    return;
  }
  if (sendKey(event.code, event.key, flags)) event.preventDefault();
}

function onBeforeInput(event) {
  if (event.isComposing || event.inputType === "insertCompositionText") return;
  if (event.cancelable) event.preventDefault();
  if (event.inputType === "insertText" || event.inputType === "insertReplacementText") {
    typeText(event.data ?? event.dataTransfer?.getData("text/plain"));
  } else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
    tapKey("Enter", "Enter", 0);
  } else if (event.inputType === "deleteContentBackward") {
    tapKey("Backspace", "Backspace", 0);
  }
  keys.value = "";
}

function onCompositionEnd(event) {
  typeText(event.data);
  deadKey = false;
  keys.value = "";
}

export function focusKeys() {
  keys.focus({ preventScroll: true });
}

export function listenToKeys() {
  document.addEventListener("keydown", onKeyDown);
  keys.addEventListener("beforeinput", onBeforeInput);
  keys.addEventListener("compositionend", onCompositionEnd);
  keys.addEventListener("input", () => {
    // Text the browser put in anyway (nothing stays there but a composition).
    if (keys.value && !keys.composing) keys.value = "";
  });
  keys.addEventListener("compositionstart", () => { keys.composing = true; });
  keys.addEventListener("compositionend", () => { keys.composing = false; });
  keys.addEventListener("focus", () => stage.classList.add("focused"));
  keys.addEventListener("blur", () => stage.classList.remove("focused"));
  // A click or tap on the screen brings the keyboard (on a phone, the
  // on-screen one), unless the player is selecting the screen's text.
  stage.addEventListener("click", () => {
    allowSound();
    if (!String(window.getSelection?.() ?? "")) focusKeys();
  });
}
