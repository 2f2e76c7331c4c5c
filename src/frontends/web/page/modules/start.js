// The page around the game: the canvas that shows the PC text screen and its
// text mirror, the keyboard (hardware, on-screen and input methods) and the
// touch keys, the sound output, the player's own bank, and a new game after
// each end, each in a module of its own. This one loads the game
// (lumavorn.wasm, src/frontends/web/web_main.cpp) and starts them.
import { fetchBankData, listenForBanks } from "./bank.js";
import { requestDraw, scaleCanvas, screenChanged } from "./canvas.js";
import { carriedQuiz, carriesQuiz, useCarriedQuiz } from "./carried_quiz.js";
import { listenForPlayAgain, playGames } from "./games.js";
import { refreshHelp, showHelp } from "./help_line.js";
import { focusKeys, listenToKeys } from "./keys.js";
import { page, state } from "./page_state.js";
import { listenForResults } from "./result.js";
import { audioState, openAudio, soundStarted } from "./sound.js";
import { installTestHooks } from "./test_hooks.js";
import { layOutForTouch, listenToTouch, showTouchKeys } from "./touch_bar.js";
import { listenForDoubleTap } from "./view.js";

const kFailures = {
  script: "The game's script could not be loaded",
  data: "The game's questions (lumavorn.data) could not be loaded",
  carried: "The game in this file could not be unpacked",
  wasm: "The game (lumavorn.wasm) could not be loaded",
};

// The game could not be loaded: what failed and what to do.
function failed(what = "wasm", detail = "") {
  state.phase = "failed";
  state.failure = what;
  const todo = carriesQuiz()
      ? "This file needs a browser with WebAssembly and DecompressionStream."
      : location.protocol === "file:"
      ? "Serve this folder from a web server (scripts/serve-web) and open it there."
      : "Check the connection and reload the page; the page needs a browser with WebAssembly.";
  showHelp(`${kFailures[what] ?? kFailures.wasm}${detail ? ` (${detail})` : ""}. ${todo}`, true);
}

// The game's runtime (lumavorn.js): already in a page that carries it, else
// loaded beside the shipped bank; resolves to whether it is there.
function loadRuntime() {
  if (typeof createLumavorn === "function") return Promise.resolve(true);
  return new Promise((resolve) => {
    const script = document.createElement("script");
    script.src = "lumavorn.js";
    script.onload = () => resolve(typeof createLumavorn === "function");
    script.onerror = () => resolve(false);
    document.body.appendChild(script);
  });
}

// The module on the carried WebAssembly, or on lumavorn.wasm with the
// fetched bank; its preloaded bank folder asks the page for its package.
function createGame(quiz, bankData) {
  return createLumavorn({
    print: () => {}, printErr: () => {},
    getPreloadedPackage: (name, size) => bankData ?? new ArrayBuffer(size),
    ...(quiz ? { wasmBinary: quiz.wasm } : {}),
  });
}

async function start(runtime) {
  if (!(await runtime)) return failed("script");
  let quiz = null;
  let bankData = null;
  try {
    quiz = await carriedQuiz();
  } catch (error) {
    return failed("carried", error.message);
  }
  try {
    if (!quiz) bankData = await fetchBankData();
  } catch (error) {
    return failed("data", error.message);
  }
  const sampleRate = openAudio();
  try {
    page.game = await createGame(quiz, bankData);
  } catch {
    return failed("wasm");
  }
  if (quiz) useCarriedQuiz(quiz);
  page.game._lv_start(sampleRate);
  page.game.lvScreenChanged = screenChanged;
  page.game.lvSoundStarted = soundStarted;
  installTestHooks();
  listenToKeys();
  listenToTouch();
  listenForBanks();
  listenForPlayAgain();
  listenForResults();
  listenForDoubleTap(refreshHelp);
  window.addEventListener("resize", refreshHelp);
  window.visualViewport?.addEventListener("resize", scaleCanvas);
  window.visualViewport?.addEventListener("scroll", scaleCanvas);
  focusKeys();
  requestDraw();
  playGames();
}

// Offline play and installing: only for the page served from a web host
// (not a page opened from a file, nor one made into a single file).
function offline() {
  const hosted = window.isSecureContext && location.protocol.startsWith("http");
  if (!hosted || !("serviceWorker" in navigator) || carriesQuiz()) return;
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "lumavorn.webmanifest";
  document.head.appendChild(manifest);
  navigator.serviceWorker.register("lumavorn-sw.js").catch(() => {});
}

window.lumavornPage = { state, audioState, showTouchKeys };
layOutForTouch();
scaleCanvas();
offline();
if (!carriesQuiz()) fetchBankData().catch(() => {});  // at once, beside the game's script
window.addEventListener("error", (event) => {
  // A load that fails inside the module's own loader.
  if (state.phase === "loading" && /lumavorn/.test(String(event.filename ?? ""))) failed("wasm");
});
start(loadRuntime());
