// The picture of the PC text screen on the canvas and its place on the page:
// only what changed is drawn, at the next frame, and again when it blinks.
import { kPicture } from "./constants.js";
import { placeMirror, updateMirror } from "./mirror.js";
import { page, state } from "./page_state.js";

const canvas = document.getElementById("screen");
const help = document.getElementById("help");
const heading = document.getElementById("quiz-title");
const touchKeys = document.getElementById("touch-keys");
canvas.width = kPicture.width;
canvas.height = kPicture.height;
const context2d = canvas.getContext("2d", { alpha: false });
const startTime = performance.now();
let image = null;  // ImageData over the module's picture
let drawPending = false;
let blinkTimer = 0;
let screenNew = false;

// The largest scale that shows the whole picture and the lines below it:
// a whole number of device pixels per picture pixel where that fills the
// room (sharp), else the exact fit, smoothed, so nothing is ever cut off.
export function scaleCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const width = document.documentElement.clientWidth || window.innerWidth;
  const height = document.documentElement.clientHeight || window.innerHeight;
  const touch = document.body.classList.contains("touch");
  const below = help.getBoundingClientRect().height + 8 +
      (touch ? touchKeys.getBoundingClientRect().height + 10 : 0);
  const above = heading.getBoundingClientRect().height;  // a quiz's title, where it has one
  const room = Math.min((width - 8) * ratio / kPicture.width,
                        (height - above - below - 8) * ratio / kPicture.height);
  const whole = room >= 2 || (room >= 1 && !touch);
  const scale = Math.max(whole ? Math.floor(room) : room, 0.05);
  const cssWidth = kPicture.width * scale / ratio;
  canvas.style.width = `${cssWidth}px`;
  canvas.style.height = `${kPicture.height * scale / ratio}px`;
  canvas.classList.toggle("smooth", !whole);
  placeMirror(cssWidth / kPicture.width);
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

function draw() {
  const { game } = page;
  drawPending = false;
  const now = performance.now() - startTime;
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
  }
  clearTimeout(blinkTimer);
  const wait = game._lv_until_blink(now);
  if (wait >= 0) blinkTimer = setTimeout(requestDraw, wait);
}

export function requestDraw() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(draw);
}

// The game presented a new screen.
export function screenChanged() {
  screenNew = true;
  requestDraw();
}
