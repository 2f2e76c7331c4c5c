// What the page's tests reach (window.lumavornTest), in a page whose module
// was built with its test hooks (scripts/build-web --test); the player's
// page has none and this does nothing there.
import { noteActivity, screenChanged } from "./canvas.js";
import { mirrorText } from "./mirror.js";
import { page } from "./page_state.js";
import { kPumpMs, pumpPending } from "./sound.js";

// Renders the theme's first notes as the page feeds its output: in buffers
// of the pump's sizes, one after another; resolves to the samples.
async function renderTheme(rate, notes, frames) {
  const { game } = page;
  game._lv_test_theme(rate, notes);
  const offline = new OfflineAudioContext(1, frames, rate);
  const block = Math.round(kPumpMs / 1000 * rate);
  for (let at = 0; at < frames; at += block) {
    const length = Math.min(block, frames - at);
    const at4 = game._lv_test_theme_audio(length) >> 2;
    const buffer = offline.createBuffer(1, length, rate);
    buffer.copyToChannel(game.HEAPF32.subarray(at4, at4 + length), 0);
    const source = offline.createBufferSource();
    source.buffer = buffer;
    source.connect(offline.destination);
    source.start(at / rate);
  }
  const rendered = await offline.startRendering();
  return { samples: Array.from(rendered.getChannelData(0)), block: 1 };
}

// Calls of the module's export name pass through watch(result). The
// runtime's first call puts the export itself in its place, which is kept
// behind the watching one.
function watchExport(game, name, watch) {
  let exported = game[name];
  const watching = (...args) => {
    const result = exported(...args);
    watch(result);
    return result;
  };
  Object.defineProperty(game, name, { get: () => watching, set: (f) => { exported = f; } });
}

// What the page does while it should be at rest: the sound it renders, the
// pictures it draws (with the rectangles drawn) and the game flow's sleeps
// (each one a wake of the flow), counted from the last reset.
function watchWork(game) {
  const work = { audio: 0, draws: [], sleeps: 0 };
  watchExport(game, "_lv_audio", () => { work.audio += 1; });
  watchExport(game, "_lv_draw", (at) => {
    work.draws.push(Array.from(game.HEAP32.subarray(at >> 2, (at >> 2) + 4)));
  });
  let wake = null;
  Object.defineProperty(game, "lvWake", {
    get: () => wake,
    set: (value) => {
      if (value) work.sleeps += 1;
      wake = value;
    },
  });
  return {
    work: () => structuredClone(work),
    resetWork: () => Object.assign(work, { audio: 0, draws: [], sleeps: 0 }),
    stir: noteActivity,  // as a key would: the blink does not rest for a while
    blinks: () => game._lv_until_blink(performance.now()) >= 0,  // something on the screen blinks
  };
}

export function installTestHooks() {
  const { game } = page;
  if (!game._lv_test_screen) return;
  const clock = new URLSearchParams(location.search).get("clock");  // hh:mm:ss.cc
  if (clock) {
    const [h, m, s, c] = clock.split(/[:.]/).map(Number);
    game._lv_test_clock(h, m, s, c);
  }
  // Every screen the game presents that holds a fatal report.
  const reports = [];
  game.lvScreenChanged = () => {
    const text = game.UTF8ToString(game._lv_screen_text());
    if (/past end of file|Overflow|Data file/.test(text)) reports.push(text);
    screenChanged();
  };
  window.lumavornTest = {
    screen: () => game.UTF8ToString(game._lv_test_screen()),
    reports: () => reports.slice(),
    mirror: mirrorText,
    cursor: () => game._lv_cursor(),
    renderTheme,
    soundPumping: pumpPending,
    ...watchWork(game),
  };
}
