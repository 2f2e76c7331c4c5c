// The part of the page the screen has on a phone: the room left by the
// on-screen keyboard (the visual viewport), the touch layout from the start,
// and the view that shows part of the screen, enlarged or above the
// keyboard, following the cursor.
import { kPicture } from "./constants.js";
import { page } from "./page_state.js";

const view = document.getElementById("view");
const field = document.getElementById("keys");
const kDoubleTapMs = 350;
const kDoubleTapPx = 40;
let enlarged = false;
let lastTap = null;  // { at, x, y } of the last tap on the screen

// A phone or a tablet, known before its first touch: its main pointer is a
// finger and it cannot hover.
export function isTouchDevice() {
  const media = (query) => window.matchMedia?.(query).matches ?? false;
  return media("(pointer: coarse)") && (media("(hover: none)") || navigator.maxTouchPoints > 0);
}

export function touchLayout() {
  return document.body.classList.contains("touch");
}

export function isEnlarged() {
  return enlarged;
}

// The room the page has: the visual viewport where an on-screen keyboard
// has shrunk it (browsers that do not resize the page for it), else the
// layout viewport. A pinch zoom is the player's own and is not followed.
export function pageRoom() {
  const width = document.documentElement.clientWidth || window.innerWidth;
  const height = document.documentElement.clientHeight || window.innerHeight;
  const visual = window.visualViewport;
  if (!visual || Math.abs(visual.scale - 1) > 0.01 || visual.height >= height - 1) {
    return { width, height, top: 0, visual: false };
  }
  return { width: Math.min(width, visual.width), height: visual.height, top: visual.offsetTop,
           visual: true };
}

// The page's body over the room (moved down where the visual viewport is
// scrolled); short is a room an on-screen keyboard has left, where the help
// line gives its place to the screen.
export function placeBody(room, short) {
  const style = document.body.style;
  style.height = room.visual ? `${room.height}px` : "";
  style.transform = room.visual && room.top ? `translateY(${room.top}px)` : "";
  document.body.classList.toggle("short", short);
}

// The view's size: the whole screen, or the part of it that fits.
export function sizeView(screenWidth, screenHeight, roomWidth, roomHeight) {
  const clipped = screenWidth > roomWidth + 0.5 || screenHeight > roomHeight + 0.5;
  view.style.width = clipped ? `${Math.min(screenWidth, roomWidth)}px` : "";
  view.style.height = clipped ? `${Math.min(screenHeight, roomHeight)}px` : "";
  view.classList.toggle("clipped", clipped);
  followCursor(true);
}

// Keeps the cursor's cell in a clipped view, with the rows above it (the
// question being answered) as far as they fit; moves nothing while the
// cursor is in view, so a player's own swipe stays where it was put.
export function followCursor(always = false) {
  if (!page.game) return;
  const at = page.game._lv_cursor();
  if (at < 0) return;
  const canvas = view.querySelector("canvas");
  const pixel = canvas.getBoundingClientRect().width / kPicture.width;
  const row = Math.floor(at / kPicture.columns);
  const column = at % kPicture.columns;
  const left = (kPicture.marginX + column * kPicture.cellWidth) * pixel;
  const top = (kPicture.marginY + row * kPicture.cellHeight) * pixel;
  const width = kPicture.cellWidth * pixel;
  const height = kPicture.cellHeight * pixel;
  // The field sits on the cursor: an input method shows its words there,
  // and a browser that brings the field into view brings the cursor.
  field.style.left = `${left}px`;
  field.style.top = `${top}px`;
  if (!view.classList.contains("clipped")) return;
  const seen = left >= view.scrollLeft && left + width <= view.scrollLeft + view.clientWidth &&
      top >= view.scrollTop && top + height <= view.scrollTop + view.clientHeight;
  if (seen && !always) return;
  view.scrollTop = Math.max(0, top + height * 2 - view.clientHeight);
  if (left < view.scrollLeft || left + width > view.scrollLeft + view.clientWidth) {
    view.scrollLeft = Math.max(0, left + width / 2 - view.clientWidth / 2);
  }
}

// A double tap on the screen enlarges it, and another shows it whole;
// onChange lays the page out again.
export function listenForDoubleTap(onChange) {
  view.addEventListener("pointerup", (event) => {
    if (event.pointerType !== "touch") return;
    const tap = { at: event.timeStamp, x: event.clientX, y: event.clientY };
    const double = lastTap && tap.at - lastTap.at < kDoubleTapMs &&
        Math.hypot(tap.x - lastTap.x, tap.y - lastTap.y) < kDoubleTapPx;
    lastTap = double ? null : tap;
    if (!double) return;
    enlarged = !enlarged;
    document.body.classList.toggle("enlarged", enlarged);
    onChange();
  });
}
