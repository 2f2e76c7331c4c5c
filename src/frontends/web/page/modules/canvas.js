// The picture of the PC text screen on the canvas and its place on the page:
// only what changed is drawn, at the next frame, and again when it blinks.
import { kPicture } from "./constants.js";
import { placeMirror, updateMirror } from "./mirror.js";
import { page, state } from "./page_state.js";
import { followCursor, isEnlarged, pageRoom, placeBody, sizeView, touchLayout } from "./view.js";

const canvas = document.getElementById("screen");
const help = document.getElementById("help");
const heading = document.getElementById("quiz-title");
const touchKeys = document.getElementById("touch-keys");
const result = document.getElementById("result");
const checkCode = document.getElementById("check-code");
canvas.width = kPicture.width;
canvas.height = kPicture.height;
const context2d = canvas.getContext("2d", { alpha: false });
const startTime = performance.now();
let image = null;  // ImageData over the module's picture
let drawPending = false;
let blinkTimer = 0;
let screenNew = false;

const kReadableRow = 12;  // CSS pixels: a row a phone's player reads at a glance
const kSmallestRow = 8;   // below it, a room the keyboard has shortened shows part of the screen

// CSS pixels above and below the screen: a quiz's title, the help line and,
// on a touch screen, the touch bar.
function besideScreen(touch) {
  const height = (element) => (element.offsetParent ? element.getBoundingClientRect().height + 8 : 0);
  const below = height(help) + height(result) + height(checkCode) +
      (touch ? touchKeys.getBoundingClientRect().height + 10 : 0);
  return heading.getBoundingClientRect().height + below;
}

// CSS pixels per picture pixel: the largest that shows the whole picture
// and the lines beside it; on a touch screen, larger when enlarged, and
// readable where the keyboard has left too little room (then the view shows
// the part around the cursor).
function screenScale(room, touch) {
  const width = room.width - 8;
  const fitWidth = width / kPicture.width;
  const fit = () => Math.min(fitWidth, (room.height - besideScreen(touch) - 8) / kPicture.height);
  placeBody(room, false);
  let whole = fit();
  const short = touch && whole * kPicture.cellHeight < kSmallestRow &&
      fitWidth > whole * 1.15;
  if (short) {
    placeBody(room, true);
    whole = fit();
  }
  const readable = Math.max(whole, Math.min(fitWidth, kReadableRow / kPicture.cellHeight));
  const scale = touch && isEnlarged() ? Math.max(whole * 2, fitWidth) : short ? readable : whole;
  return { scale, roomWidth: width, roomHeight: room.height - besideScreen(touch) - 8 };
}

// The picture at its scale: a whole number of device pixels per picture
// pixel where that fills the room (sharp), else the exact size, smoothed;
// nothing is cut off but in a view that follows the cursor.
export function scaleCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const touch = touchLayout();
  const { scale, roomWidth, roomHeight } = screenScale(pageRoom(), touch);
  const device = scale * ratio;
  const whole = device >= 2 || (device >= 1 && !touch);
  const pixel = Math.max(whole ? Math.floor(device) : device, 0.05) / ratio;
  const cssWidth = kPicture.width * pixel;
  const cssHeight = kPicture.height * pixel;
  canvas.style.width = `${cssWidth}px`;
  canvas.style.height = `${cssHeight}px`;
  canvas.classList.toggle("smooth", !whole);
  placeMirror(pixel);
  sizeView(cssWidth, cssHeight, roomWidth, roomHeight);
}

function pictureData() {
  const { game } = page;
  const at = game._lv_pixels();
  const bytes = new Uint8ClampedArray(game.HEAPU8.buffer, at, kPicture.width * kPicture.height * 4);
  if (!image || image.data.buffer !== bytes.buffer || image.data.byteOffset !== at) {
    image = new ImageData(bytes, kPicture.width, kPicture.height);
  }
  return image;
}

// With no key and no new screen for this long, blinking rests with the cursor
// and blinking text shown, as desktop toolkits let a caret rest to save
// power: a page left open draws nothing. The next key or screen sets it going.
const kBlinkRestMs = 15_000;
let lastActivity = performance.now();
let restingAt = null;  // the picture's clock while blinking rests

export function noteActivity() {
  lastActivity = performance.now();
  if (restingAt === null) return;
  restingAt = null;
  state.blinkResting = false;
  requestDraw();
}

function draw() {
  const { game } = page;
  drawPending = false;
  const now = restingAt ?? performance.now() - startTime;
  const rect = game._lv_draw(now) >> 2;
  const [x, y, w, h] = game.HEAP32.subarray(rect, rect + 4);
  if (w > 0 && h > 0) {
    context2d.putImageData(pictureData(), 0, 0, x, y, w, h);
    state.firstFrameAt ??= performance.now();  // since the navigation began
  }
  // The text changes only with a new screen, never with a blink.
  if (screenNew) {
    screenNew = false;
    updateMirror();
    followCursor();
  }
  clearTimeout(blinkTimer);
  if (restingAt !== null) {
    state.blinkResting = true;  // drawn as it rests
    return;
  }
  const wait = game._lv_until_blink(now);
  if (wait < 0) return;
  if (performance.now() - lastActivity >= kBlinkRestMs) {
    restingAt = game._lv_shown_phase(now);
    requestDraw();
    return;
  }
  blinkTimer = setTimeout(requestDraw, wait);
}

export function requestDraw() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(draw);
}

// The game presented a new screen.
export function screenChanged() {
  noteActivity();
  screenNew = true;
  requestDraw();
}
