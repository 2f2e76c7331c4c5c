// The keyboard: a hardware key's physical place and typed text with its held
// keys and locks, an on-screen keyboard's or an input method's text, each
// handed to the game. Keys the game does not take stay the browser's.
import { ringBell } from "./bell.js";
import { noteActivity } from "./canvas.js";
import { kKeyAnswers, kKeyFlags, kKeyNameBytes } from "./constants.js";
import { page, state } from "./page_state.js";
import { allowSound } from "./sound.js";

const kModifierKeys = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock",
                               "Fn", "FnLock", "OS", "Hyper", "Super", "ScrollLock"]);
const view = document.getElementById("view");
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
  const answer = game._lv_key(names, names + kKeyNameBytes, flags);
  if (answer === kKeyAnswers.untypable) ringBell();
  const taken = answer !== kKeyAnswers.browsers;
  if (taken) {
    state.keysGiven += 1;
    noteActivity();
  }
  if (taken && game.lvWake) game.lvWake();
  return taken;
}

// Text from an on-screen keyboard or an input method arrives in the field,
// which keeps what it was given until a key of the game's own clears it:
// each change of its text reaches the game as the keys that make it (the
// Backspaces to where the old and new text part, then the new characters),
// so a keyboard that composes whole words, corrects them or wraps Enter and
// Backspace in its composition types each character once, in order.
let given = "";      // the field's text the game has been given
let wordKeyboard = false;  // the keyboard composes whole words (Android's)

function sendCharacters(text) {
  for (const character of text) sendKey("", character, 0);
}

// Hands the game the difference between what it was given and text.
function giveText(text) {
  if (!page.game) return;
  const lineEnd = text.search(/[\r\n]/);
  if (lineEnd >= 0) {
    giveText(text.slice(0, lineEnd));
    tapKey("Enter", "Enter", 0);
    const rest = text.slice(lineEnd + 1).replace(/^\n/, "");
    if (rest) {
      keys.value = rest;
      giveText(rest);
    }
    return;
  }
  const old = [...given];
  const now = [...text];
  let same = 0;
  while (same < old.length && same < now.length && old[same] === now[same]) ++same;
  if (page.playAgain && (old.length > same || now.length > same)) {
    page.playAgain();
  } else {
    for (let i = same; i < old.length; ++i) sendKey("Backspace", "Backspace", 0);
    sendCharacters(now.slice(same).join(""));
  }
  given = text;
}

// A key of the game's own came: the field starts afresh (a composition in
// it ends there).
function clearField() {
  given = "";
  keys.value = "";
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
  clearField();
}

function onKeyDown(event) {
  allowSound();
  // An input method is composing: its text comes through the field.
  if (event.isComposing || event.keyCode === 229) {
    if (event.key === "Unidentified") wordKeyboard = true;
    return;
  }
  if (!page.game) return;
  // Typing in the page's own fields (the result's name, a code) is theirs.
  if (event.target !== keys && event.target.closest?.("input, textarea, select")) return;
  // With some of the page's text selected, the copy keys copy it.
  if (isCopyKey(event) && selectedText()) return;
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
  if (sendKey(event.code, event.key, flags)) {
    event.preventDefault();
    clearField();
  }
}

// Enter and a Backspace the field cannot show (it holds nothing) are keys;
// all other editing changes the field's text, which the input event gives.
function onBeforeInput(event) {
  const lineBreak = event.inputType === "insertLineBreak" || event.inputType === "insertParagraph";
  if (lineBreak && event.cancelable) {
    event.preventDefault();
    giveText(keys.value);
    tapKey("Enter", "Enter", 0);
  } else if (event.inputType === "deleteContentBackward" && keys.value === "" && event.cancelable) {
    event.preventDefault();
    tapKey("Backspace", "Backspace", 0);
  }
}

function onInput() {
  // A desktop input method's text counts once it is chosen (compositionend);
  // a word keyboard's as it is typed.
  if (keys.composing && !wordKeyboard) return;
  giveText(keys.value);
  if (!keys.composing && [...keys.value].length > 200) clearField();
}

function onCompositionEnd() {
  keys.composing = false;
  deadKey = false;
  giveText(keys.value);
}

function isCopyKey(event) {
  return (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey &&
      (event.code === "KeyC" || event.key === "c" || event.key === "C" || event.code === "Insert");
}

function selectedText() {
  const selection = window.getSelection?.();
  return selection && !selection.isCollapsed ? String(selection) : "";
}

// The rows copied as the player sees them: without the blanks that pad
// them to 80 columns.
function onCopy(event) {
  const text = selectedText();
  if (!text || !event.clipboardData) return;
  event.clipboardData.setData("text/plain", text.split("\n").map((row) => row.trimEnd()).join("\n"));
  event.preventDefault();
}

export function focusKeys() {
  keys.focus({ preventScroll: true });
}

export function listenToKeys() {
  document.addEventListener("keydown", onKeyDown);
  document.addEventListener("copy", onCopy);
  keys.addEventListener("beforeinput", onBeforeInput);
  keys.addEventListener("input", onInput);
  keys.addEventListener("compositionstart", () => { keys.composing = true; });
  keys.addEventListener("compositionend", onCompositionEnd);
  keys.addEventListener("focus", () => view.classList.add("focused"));
  keys.addEventListener("blur", () => view.classList.remove("focused"));
  // A click or tap on the page brings the focus back to the field (on a
  // phone, the on-screen keyboard with it), so composed characters and dead
  // keys type wherever the player clicked; not while the player selects the
  // screen's text, nor on a link or a button. At the click too: a tap's
  // mouse events, after its pointerup, take the focus away again.
  const refocus = (event) => {
    allowSound();
    if (event.target.closest?.("a, button, input, textarea, details, #result") || selectedText()) return;
    focusKeys();
  };
  document.addEventListener("pointerup", refocus);
  document.addEventListener("click", refocus);
}
