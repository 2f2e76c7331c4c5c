// The page around the game: the canvas that shows the PC text screen, the
// keyboard, the sound output, the player's own bank, and a new game after
// each end. The game itself is lumavorn.wasm (web/web_main.cpp).
"use strict";

const lumavornPage = (() => {
  const kWidth = 752;   // the picture: 80 x 25 cells of 9 x 16 pixels and the border
  const kHeight = 432;
  const kAudioBlock = 2048;  // frames per call of the sound node (43 ms at 48 kHz)
  const kKeyNameBytes = 64;  // each of the two names in the module's key buffer
  const kBankNames = ["vorn1.dat", "vorn2.dat", "vorn3.dat"];
  const kShippedBank = "/bank";
  const kOwnBank = "/own";
  // How a game ended (lv_play's answer).
  const kEnds = ["returned", "closed", "fatal", "break"];
  const kHelpPlaying = 'Type to play. Your own bank: <a id="choose">choose</a> or drop ' +
      "vorn1.dat, vorn2.dat and vorn3.dat here (they stay in your browser).";
  const kHelpOwnBank = 'Type to play. Playing your own bank; <a id="choose">choose</a> or drop ' +
      "another (vorn1.dat, vorn2.dat, vorn3.dat), or reload the page for the shipped one.";
  const kHelpEnded = "Press a key or click to play again.";

  const canvas = document.getElementById("screen");
  const help = document.getElementById("help");
  const heading = document.getElementById("quiz-title");
  const picker = document.getElementById("bank-files");
  const context2d = canvas.getContext("2d", { alpha: false });

  let game = null;         // the wasm module
  let audio = null;        // the AudioContext
  let image = null;        // ImageData over the module's picture
  let bankFolder = kShippedBank;
  let restartWanted = false;
  let playAgain = null;    // resolves the wait after a game's end
  const startTime = performance.now();
  let drawPending = false;
  let blinkTimer = 0;
  const state = { phase: "loading", games: 0, lastEnd: null, firstFrameAt: null, title: null };

  // ---- the picture ----

  function scaleCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = help.getBoundingClientRect().height + heading.getBoundingClientRect().height + 12;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / kWidth,
                                                  (window.innerHeight - room) * ratio / kHeight)));
    canvas.style.width = `${kWidth * scale / ratio}px`;
    canvas.style.height = `${kHeight * scale / ratio}px`;
  }

  function pictureData() {
    const at = game._lv_pixels();
    const bytes = new Uint8ClampedArray(game.HEAPU8.buffer, at, kWidth * kHeight * 4);
    if (!image || image.data.buffer !== bytes.buffer || image.data.byteOffset !== at) {
      image = new ImageData(bytes, kWidth, kHeight);
    }
    return image;
  }

  function draw() {
    drawPending = false;
    const now = performance.now() - startTime;
    const rect = game._lv_draw(now) >> 2;
    const [x, y, w, h] = game.HEAP32.subarray(rect, rect + 4);
    if (w > 0 && h > 0) {
      context2d.putImageData(pictureData(), 0, 0, x, y, w, h);
      state.firstFrameAt ??= performance.now();  // since the navigation began
    }
    clearTimeout(blinkTimer);
    const wait = game._lv_until_blink(now);
    if (wait >= 0) blinkTimer = setTimeout(requestDraw, wait);
  }

  function requestDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(draw);
  }

  // ---- sound ----

  // A node that plays what render(frames) returns (Float32Array, mono).
  function soundNode(context, render) {
    const node = context.createScriptProcessor(kAudioBlock, 0, 1);
    node.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      out.set(render(out.length));
    };
    node.connect(context.destination);
    return node;
  }

  function floatsAt(at, frames) {
    return game.HEAPF32.subarray(at >> 2, (at >> 2) + frames);
  }

  function renderGame(frames) {
    return floatsAt(game._lv_audio(frames), frames);
  }

  // Until the player's first key lets the audio context run, the music still
  // takes its time: the engine is drained on the clock, unheard.
  function drainUnheard() {
    let last = performance.now();
    const timer = setInterval(() => {
      const now = performance.now();
      if (audio.state === "running") {
        clearInterval(timer);
        return;
      }
      const frames = Math.floor((now - last) * audio.sampleRate / 1000);
      if (frames > 0) {
        last += frames * 1000 / audio.sampleRate;
        game._lv_audio(frames);
      }
    }, 50);
  }

  // ---- keys ----

  function keyFlags(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.getModifierState("AltGraph") ? 8 : 0) |
        (event.getModifierState("CapsLock") ? 16 : 0) |
        (event.getModifierState("NumLock") ? 32 : 0) | (event.metaKey ? 64 : 0);
  }

  const kModifierKeys = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock"]);

  function onKeyDown(event) {
    if (audio && audio.state !== "running") audio.resume();
    if (!game) return;
    if (playAgain) {
      if (!event.repeat && !kModifierKeys.has(event.key) && !event.metaKey) {
        event.preventDefault();
        playAgain();
      }
      return;
    }
    // Not through ccall: while the game sleeps, ccall would take any call for
    // an asynchronous one. The names go through the module's key buffer.
    const names = game._lv_key_names();
    game.stringToUTF8(event.code, names, kKeyNameBytes);
    game.stringToUTF8(event.key, names + kKeyNameBytes, kKeyNameBytes);
    const keep = game._lv_key(names, names + kKeyNameBytes, keyFlags(event));
    if (keep) event.preventDefault();
    if (game.lvWake) game.lvWake();
  }

  // ---- the player's own bank ----

  function showHelp(html, alert = false) {
    help.innerHTML = html;
    help.classList.toggle("alert", alert);
    const choose = document.getElementById("choose");
    if (choose) choose.onclick = () => picker.click();
    scaleCanvas();
  }

  async function loadBank(fileList) {
    const files = new Map();
    for (const file of fileList) files.set(file.name.toLowerCase(), file);
    const missing = kBankNames.filter((name) => !files.has(name));
    if (missing.length) {
      showHelp(`A bank is three files: ${kBankNames.join(", ")}. Missing: ${missing.join(", ")}. ` +
               'Try again: <a id="choose">choose</a> or drop them here.', true);
      return;
    }
    game.FS.mkdirTree(kOwnBank);
    for (const name of kBankNames) {
      const bytes = new Uint8Array(await files.get(name).arrayBuffer());
      game.FS.writeFile(`${kOwnBank}/${name}`, bytes);
    }
    bankFolder = kOwnBank;
    restart();
  }

  function restart() {
    if (playAgain) {
      playAgain();
    } else if (game._lv_playing()) {
      restartWanted = true;
      game._lv_close();
      if (game.lvWake) game.lvWake();
    }
  }

  function onDrop(event) {
    event.preventDefault();
    document.body.classList.remove("dragging");
    if (game && event.dataTransfer.files.length) loadBank(event.dataTransfer.files);
  }

  // ---- the games ----

  async function playGames() {
    for (;;) {
      restartWanted = false;
      state.phase = "playing";
      state.games += 1;
      showHelp(bankFolder === kOwnBank ? kHelpOwnBank : kHelpPlaying);
      const end = await game.ccall("lv_play", "number", ["string"], [bankFolder], { async: true });
      state.lastEnd = kEnds[end];
      requestDraw();
      if (restartWanted) continue;
      state.phase = "ended";
      showHelp(kHelpEnded);
      await new Promise((resolve) => {
        playAgain = () => {
          playAgain = null;
          resolve();
        };
      });
    }
  }

  function testHooks() {
    if (!game._lv_test_screen) return;
    const params = new URLSearchParams(location.search);
    const clock = params.get("clock");  // hh:mm:ss.cc
    if (clock) {
      const [h, m, s, c] = clock.split(/[:.]/).map(Number);
      game._lv_test_clock(h, m, s, c);
    }
    window.lumavornTest = {
      screen: () => game.UTF8ToString(game._lv_test_screen()),
      // Renders the theme's first notes through the page's sound node in an
      // offline context; resolves to the samples.
      renderTheme: async (rate, notes, frames) => {
        game._lv_test_theme(rate, notes);
        const offline = new OfflineAudioContext(1, frames, rate);
        soundNode(offline, (n) => floatsAt(game._lv_test_theme_audio(n), n).slice());
        const rendered = await offline.startRendering();
        return { samples: Array.from(rendered.getChannelData(0)), block: kAudioBlock };
      },
    };
  }

  // ---- a quiz carried in the page itself ----
  // The single-file page (lumavorn.html, and what lumavorn-bank publish makes
  // of it) holds its quiz and the WebAssembly in two elements; the hosted
  // page has neither and fetches lumavorn.wasm and lumavorn.data.

  function bytesOf(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  async function gunzip(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  async function carriedQuiz() {
    const quiz = document.getElementById("lumavorn-quiz");
    const wasm = document.getElementById("lumavorn-wasm");
    if (!quiz || !wasm) return null;
    const { title, bank } = JSON.parse(quiz.textContent);
    return { title, bank: bank.map(bytesOf), wasm: await gunzip(bytesOf(wasm.textContent.trim())) };
  }

  // The module takes the WebAssembly from the page, and its preloaded bank
  // folder (a blank package of the size it expects) gets the quiz's files.
  function carriedOptions(quiz) {
    return { wasmBinary: quiz.wasm, getPreloadedPackage: (name, size) => new ArrayBuffer(size) };
  }

  function useCarriedQuiz(quiz) {
    kBankNames.forEach((name, k) => game.FS.writeFile(`${kShippedBank}/${name}`, quiz.bank[k]));
    document.title = quiz.title;
    heading.textContent = quiz.title;  // text, never markup
    heading.hidden = false;
    state.title = quiz.title;
  }

  // The game could not be loaded (a page opened from a file, an old browser).
  function failed() {
    if (document.getElementById("lumavorn-quiz")) {
      showHelp("The game could not be loaded: open this file in a browser with WebAssembly.", true);
      return;
    }
    showHelp("The game could not be loaded: serve this folder from a web server " +
             "(scripts/serve-web), in a browser with WebAssembly.", true);
  }

  async function start() {
    audio = new AudioContext();
    let quiz = null;
    try {
      quiz = await carriedQuiz();
      game = await createLumavorn({ print: () => {}, printErr: () => {},
                                    ...(quiz ? carriedOptions(quiz) : {}) });
    } catch {
      failed();
      return;
    }
    if (quiz) useCarriedQuiz(quiz);
    game._lv_start(audio.sampleRate);
    game.lvScreenChanged = requestDraw;
    testHooks();
    soundNode(audio, renderGame);
    drainUnheard();
    document.addEventListener("keydown", onKeyDown);
    canvas.addEventListener("click", () => {
      canvas.focus();
      if (audio.state !== "running") audio.resume();
      if (playAgain) playAgain();
    });
    picker.addEventListener("change", () => loadBank(picker.files));
    document.addEventListener("dragover", (e) => {
      e.preventDefault();
      document.body.classList.add("dragging");
    });
    document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
    document.addEventListener("drop", onDrop);
    window.addEventListener("resize", scaleCanvas);
    canvas.focus();
    requestDraw();
    playGames();
  }

  return { start, failed, state, soundNode, audioState: () => audio?.state };
})();
