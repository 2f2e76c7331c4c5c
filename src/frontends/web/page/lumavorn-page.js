// The page around the game: the canvas that shows the PC text screen and its
// text mirror, the keyboard (hardware, on-screen and input methods) and the
// touch keys, the sound output, the player's own bank, and a new game after
// each end. The game itself is lumavorn.wasm (src/frontends/web/web_main.cpp).
"use strict";

const lumavornPage = (() => {
  const kWidth = 752;   // the picture: 80 x 25 cells of 9 x 16 pixels and the border
  const kHeight = 432;
  const kMargin = 16;   // the border around the text area, in picture pixels
  const kCellWidth = 9;
  const kCellHeight = 16;
  const kRows = 25;
  // Sound is rendered this far ahead of the output, in seconds, so a busy
  // page does not break it up; the pump tops it up every kPumpMs.
  const kAhead = 0.4;
  const kPumpMs = 50;
  const kStartDelay = 0.03;  // from a stopped output to its first sample
  const kKeyNameBytes = 64;  // each of the two names in the module's key buffer
  const kBankNames = ["vorn1.dat", "vorn2.dat", "vorn3.dat"];
  const kShippedBank = "/bank";
  const kOwnBank = "/own";
  const kDataFile = "lumavorn.data";
  // How a game ended (lv_play's answer).
  const kEnds = ["returned", "closed", "fatal", "break"];
  const kHotKeys = "Hot keys: <kbd>F1</kbd>/<kbd>Ctrl+B</kbd> background, <kbd>F2</kbd>/<kbd>Ctrl+F</kbd> " +
      "text colour, <kbd>F3</kbd>/<kbd>Ctrl+S</kbd> sound; break: <kbd>Ctrl+Pause</kbd> or " +
      "<kbd>Ctrl+Alt+C</kbd>.";
  const kChoose = '<a id="choose" href="#" role="button">choose</a>';
  const kHelpPlaying = `Type to play. ${kHotKeys} Your own bank: ${kChoose} or drop ` +
      "vorn1.dat, vorn2.dat and vorn3.dat here (they stay in your browser).";
  const kHelpOwnBank = `Type to play. ${kHotKeys} Playing your own bank; ${kChoose} or drop ` +
      "another (vorn1.dat, vorn2.dat, vorn3.dat), or reload the page for the shipped one.";
  const kHelpEnded = "Press a key or click to play again.";
  const kHelpOwnFailed = "Your bank could not be played (the report is on the screen): " +
      `${kChoose} another, or press a key or click to play the shipped bank.`;
  const kModifierKeys = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock",
                                 "Fn", "FnLock", "OS", "Hyper", "Super", "ScrollLock"]);

  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const mirror = document.getElementById("mirror");
  const keys = document.getElementById("keys");
  const help = document.getElementById("help");
  const heading = document.getElementById("quiz-title");
  const touchKeys = document.getElementById("touch-keys");
  const said = document.getElementById("said");
  const alerted = document.getElementById("alerted");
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
  let mirrorRows = [];
  const state = { phase: "loading", games: 0, lastEnd: null, firstFrameAt: null, failure: null,
                  soundStarts: 0, soundAllowed: false, heard: null, title: null };

  // ---- the picture and its place on the page ----

  // The largest scale that shows the whole picture and the lines below it:
  // a whole number of device pixels per picture pixel where that fills the
  // room (sharp), else the exact fit, smoothed, so nothing is ever cut off.
  function scaleCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth || window.innerWidth;
    const height = document.documentElement.clientHeight || window.innerHeight;
    const below = help.getBoundingClientRect().height + 8 +
        (document.body.classList.contains("touch") ? touchKeys.getBoundingClientRect().height + 10 : 0);
    const above = heading.getBoundingClientRect().height;  // a quiz's title, where it has one
    const room = Math.min((width - 8) * ratio / kWidth, (height - above - below - 8) * ratio / kHeight);
    const touch = document.body.classList.contains("touch");
    const whole = room >= 2 || (room >= 1 && !touch);
    const scale = Math.max(whole ? Math.floor(room) : room, 0.05);
    const cssWidth = kWidth * scale / ratio;
    const cssHeight = kHeight * scale / ratio;
    canvas.style.width = `${cssWidth}px`;
    canvas.style.height = `${cssHeight}px`;
    canvas.classList.toggle("smooth", !whole);
    placeMirror(cssWidth / kWidth);
  }

  // The mirror's text lies over the cells it stands for, so a selection
  // covers what the player sees.
  let glyphAdvance = 0;  // of the mirror's font, per pixel of font size
  function placeMirror(pixel) {
    if (!glyphAdvance) {
      const measure = document.createElement("canvas").getContext("2d");
      measure.font = `100px ${getComputedStyle(mirror).fontFamily}`;
      glyphAdvance = measure.measureText("MMMMMMMMMM").width / 1000 || 0.6;
    }
    mirror.style.left = `${kMargin * pixel}px`;
    mirror.style.top = `${kMargin * pixel}px`;
    mirror.style.width = `${80 * kCellWidth * pixel}px`;
    mirror.style.height = `${kRows * kCellHeight * pixel}px`;
    mirror.style.fontSize = `${kCellWidth * pixel / glyphAdvance}px`;
    mirror.style.lineHeight = `${kCellHeight * pixel}px`;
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
    // The text changes only with a new screen, never with a blink.
    if (screenNew) {
      screenNew = false;
      updateMirror();
    }
    clearTimeout(blinkTimer);
    const wait = game._lv_until_blink(now);
    if (wait >= 0) blinkTimer = setTimeout(requestDraw, wait);
  }

  let screenNew = false;
  function screenChanged() {
    screenNew = true;
    requestDraw();
  }

  function requestDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(draw);
  }

  // ---- the text mirror ----

  function screenRows() {
    return game.UTF8ToString(game._lv_screen_text()).split("\n").slice(0, kRows);
  }

  // The mirror takes the new screen; rows the game has written since are
  // said (politely) to a screen reader.
  function updateMirror() {
    const rows = screenRows();
    if (rows.join("\n") === mirrorRows.join("\n")) return;
    const fresh = rows.filter((row, i) => row !== mirrorRows[i] && row.trim() !== "")
        .map((row) => row.trim());
    // Only the rows that changed are replaced, so a selection elsewhere stays.
    while (mirror.childNodes.length < kRows) mirror.appendChild(document.createTextNode(""));
    rows.forEach((row, i) => {
      const text = row + (i + 1 < kRows ? "\n" : "");
      if (mirror.childNodes[i].data !== text) mirror.childNodes[i].data = text;
    });
    mirrorRows = rows;
    if (fresh.length) said.textContent = fresh.join("\n");
  }

  // The last rows of a report, said at once.
  function alertReport() {
    const rows = screenRows().map((row) => row.trim()).filter((row) => row !== "");
    alerted.textContent = rows.slice(-3).join("\n");
  }

  // ---- sound ----

  // The output is fed with buffers rendered ahead on the engine's own sample
  // count, so every note keeps its exact length; between sounds the output
  // is stopped (suspended), so an idle page does no audio work.
  let allowed = false;   // the player has let the page play sound
  let pumpTimer = 0;
  let nextTime = 0;      // where the next buffer starts on the output's clock
  let unheardAt = 0;     // the clock of the unheard rendering
  let stopping = null;   // the output being suspended

  function render(frames) {
    const at = game._lv_audio(frames) >> 2;
    return game.HEAPF32.subarray(at, at + frames);
  }

  function pump() {
    pumpTimer = 0;
    if (allowed && audio.state === "running") {
      const now = audio.currentTime;
      if (nextTime < now + 0.005) nextTime = now + kStartDelay;  // starting (again)
      const frames = Math.round((now + kAhead - nextTime) * audio.sampleRate);
      if (frames > 0) {
        const buffer = audio.createBuffer(1, frames, audio.sampleRate);
        const samples = render(frames);
        buffer.copyToChannel(samples, 0);
        if (state.heard) state.heard.push({ at: nextTime, samples: samples.slice() });
        const source = audio.createBufferSource();
        source.buffer = buffer;
        source.connect(audio.destination);
        source.start(nextTime);
        nextTime += frames / audio.sampleRate;
      }
      if (!game._lv_sound_playing() && audio.currentTime >= nextTime - kAhead + kPumpMs / 1000) {
        // Nothing more to play: stop once what is queued has sounded.
        const left = Math.max(0, (nextTime - audio.currentTime) * 1000);
        pumpTimer = setTimeout(stopOutput, left + 20);
        return;
      }
    } else {
      // Until the player lets the page play sound the music still takes its
      // time: the engine is rendered on the clock, unheard.
      const now = performance.now();
      const frames = Math.floor((now - unheardAt) * audio.sampleRate / 1000);
      if (frames > 0) {
        unheardAt += frames * 1000 / audio.sampleRate;
        game._lv_audio(frames);
      }
      if (!game._lv_sound_playing()) return;
    }
    pumpTimer = setTimeout(pump, kPumpMs);
  }

  function stopOutput() {
    pumpTimer = 0;
    if (game._lv_sound_playing()) {
      pump();
      return;
    }
    if (audio.state === "running") stopping = audio.suspend().finally(() => { stopping = null; });
  }

  // The game started a sound: start the output (or the unheard clock).
  async function soundStarted() {
    state.soundStarts += 1;
    if (pumpTimer) return;
    if (allowed && audio.state !== "running") {
      pumpTimer = -1;  // starting
      await stopping;
      await audio.resume();
    }
    unheardAt = performance.now();
    clearTimeout(pumpTimer);
    pump();
  }

  // The first key or tap lets the page play sound.
  function allowSound() {
    if (allowed || !audio) return;
    audio.resume().then(() => {
      allowed = true;
      state.soundAllowed = true;
      if (!pumpTimer && !game?._lv_sound_playing()) audio.suspend();
    }, () => {});
  }

  // ---- keys ----

  function keyFlags(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.getModifierState("AltGraph") ? 8 : 0) |
        (event.getModifierState("CapsLock") ? 16 : 0) |
        (event.getModifierState("NumLock") ? 32 : 0) | (event.metaKey ? 64 : 0);
  }

  // Hands a key to the game; true when the game takes it (the browser does
  // not get it). With no game in progress nothing is typed, but the answer
  // still says whether the key is the browser's.
  function sendKey(code, key, flags) {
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
    if (!game || !text) return;
    if (playAgain) {
      playAgain();
      return;
    }
    for (const character of text) sendKey("", character, 0);
  }

  let deadKey = false;  // a dead key was pressed: its character comes as text

  function onKeyDown(event) {
    allowSound();
    // An input method is composing: its text comes when it is done.
    if (event.isComposing || event.keyCode === 229) return;
    if (!game) return;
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
    if (playAgain) {
      if (event.repeat || kModifierKeys.has(event.key) || event.metaKey) return;
      // The browser's keys stay the browser's here too.
      if (!sendKey(event.code, event.key, flags)) return;
      event.preventDefault();
      playAgain();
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

  // A key of the touch bar (or one the on-screen keyboard sends as an edit).
  function tapKey(code, key, flags) {
    allowSound();
    if (!game) return;
    if (playAgain) {
      playAgain();
      return;
    }
    sendKey(code, key, flags);
  }

  function focusKeys() {
    keys.focus({ preventScroll: true });
  }

  function showTouchKeys() {
    if (document.body.classList.contains("touch")) return;
    document.body.classList.add("touch");
    scaleCanvas();
  }

  // ---- the help line ----

  function showHelp(html, alert = false) {
    help.innerHTML = html;
    help.classList.toggle("alert", alert);
    const choose = document.getElementById("choose");
    if (choose) {
      choose.onclick = (event) => {
        event.preventDefault();
        event.stopPropagation();
        picker.click();
      };
    }
    scaleCanvas();
  }

  // ---- the player's own bank ----

  async function loadBank(fileList) {
    const files = new Map();
    for (const file of fileList) files.set(file.name.toLowerCase(), file);
    const missing = kBankNames.filter((name) => !files.has(name));
    if (missing.length) {
      showHelp(`A bank is three files: ${kBankNames.join(", ")}. Missing: ${missing.join(", ")}. ` +
               `Try again: ${kChoose} or drop them here.`, true);
      return;
    }
    const contents = [];
    try {
      for (const name of kBankNames) contents.push(new Uint8Array(await files.get(name).arrayBuffer()));
    } catch {
      showHelp(`Your bank's files could not be read. Try again: ${kChoose} or drop them here.`, true);
      return;
    }
    game.FS.mkdirTree(kOwnBank);
    kBankNames.forEach((name, i) => game.FS.writeFile(`${kOwnBank}/${name}`, contents[i]));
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
      alerted.textContent = "";
      showHelp(bankFolder === kOwnBank ? kHelpOwnBank : kHelpPlaying);
      const end = await game.ccall("lv_play", "number", ["string"], [bankFolder], { async: true });
      state.lastEnd = kEnds[end];
      requestDraw();
      if (restartWanted) continue;
      state.phase = "ended";
      if (state.lastEnd === "fatal" || state.lastEnd === "break") {
        updateMirror();
        alertReport();
      }
      const refused = state.lastEnd === "fatal" || screenRows().some((row) => row.startsWith("Data file is empty"));
      if (refused && bankFolder === kOwnBank) {
        // The next game, unless another bank is chosen, is on the shipped bank.
        bankFolder = kShippedBank;
        showHelp(kHelpOwnFailed, true);
      } else {
        showHelp(kHelpEnded);
      }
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
      mirror: () => mirror.textContent,
      // Renders the theme's first notes as the page feeds its output: in
      // buffers of the pump's sizes, one after another; resolves to the samples.
      renderTheme: async (rate, notes, frames) => {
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
      },
    };
  }

  // ---- loading ----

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
    const local = location.protocol === "file:";
    const todo = carriesQuiz()
        ? "This file needs a browser with WebAssembly and DecompressionStream."
        : local
        ? "Serve this folder from a web server (scripts/serve-web) and open it there."
        : "Check the connection and reload the page; the page needs a browser with WebAssembly.";
    showHelp(`${kFailures[what] ?? kFailures.wasm}${detail ? ` (${detail})` : ""}. ${todo}`, true);
  }

  // The shipped bank, as the module's file system wants it. (A page with the
  // bank built in can replace this.)
  function fetchBankData() {
    bankLoading ??= fetchBankFile();
    return bankLoading;
  }
  let bankLoading = null;

  async function fetchBankFile() {
    const response = await fetch(kDataFile);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
    return response.arrayBuffer();
  }

  function listen() {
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
    // Any click on the page starts another game after one has ended.
    document.addEventListener("click", (event) => {
      if (event.target.closest("a, button, input")) return;
      if (playAgain && !String(window.getSelection?.() ?? "")) playAgain();
    });
    document.addEventListener("touchstart", showTouchKeys, { passive: true });
    for (const button of touchKeys.querySelectorAll("button")) {
      // The field keeps the focus, so the on-screen keyboard stays up.
      button.addEventListener("mousedown", (event) => event.preventDefault());
      button.addEventListener("click", () => {
        if (button.dataset.keyboard) {
          focusKeys();
          return;
        }
        tapKey(button.dataset.code, button.dataset.key, button.dataset.ctrl ? 2 : 0);
      });
    }
    picker.addEventListener("change", () => loadBank(picker.files));
    document.addEventListener("dragover", (e) => {
      e.preventDefault();
      document.body.classList.add("dragging");
    });
    document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
    document.addEventListener("drop", onDrop);
    window.addEventListener("resize", scaleCanvas);
    window.visualViewport?.addEventListener("resize", scaleCanvas);
  }

  // ---- a quiz carried in the page itself ----
  // The single-file page (lumavorn.html, and what lumavorn-bank publish makes
  // of it) holds its quiz and the WebAssembly in two elements before this
  // script; the hosted page has neither and fetches lumavorn.wasm and
  // lumavorn.data.

  function carriesQuiz() {
    return document.getElementById("lumavorn-quiz") !== null;
  }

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
  function useCarriedQuiz(quiz) {
    kBankNames.forEach((name, k) => game.FS.writeFile(`${kShippedBank}/${name}`, quiz.bank[k]));
    document.title = quiz.title;
    heading.textContent = quiz.title;  // text, never markup
    heading.hidden = false;
    state.title = quiz.title;
    scaleCanvas();
  }

  async function start() {
    if (typeof createLumavorn !== "function") {
      failed("script");
      return;
    }
    let bankData = null;
    let quiz = null;
    try {
      quiz = await carriedQuiz();
    } catch (error) {
      failed("carried", error.message);
      return;
    }
    try {
      if (!quiz) bankData = await fetchBankData();
    } catch (error) {
      failed("data", error.message);
      return;
    }
    audio = new AudioContext();
    audio.suspend();  // until the game has a sound to play
    try {
      game = await createLumavorn({
        print: () => {}, printErr: () => {},
        getPreloadedPackage: (name, size) => bankData ?? new ArrayBuffer(size),
        ...(quiz ? { wasmBinary: quiz.wasm } : {}),
      });
    } catch {
      failed("wasm");
      return;
    }
    bankData = null;
    if (quiz) useCarriedQuiz(quiz);
    game._lv_start(audio.sampleRate);
    game.lvScreenChanged = screenChanged;
    game.lvSoundStarted = soundStarted;
    testHooks();
    listen();
    focusKeys();
    requestDraw();
    playGames();
  }

  // Offline play and installing: only for the page served from a web host
  // (not a page opened from a file, nor one made into a single file).
  function offline() {
    const hosted = window.isSecureContext && location.protocol.startsWith("http");
    if (!hosted || !("serviceWorker" in navigator) || !document.currentScript ||
        !document.currentScript.src.endsWith("lumavorn-page.js")) {
      return;
    }
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "lumavorn.webmanifest";
    document.head.appendChild(manifest);
    navigator.serviceWorker.register("lumavorn-sw.js").catch(() => {});
  }

  scaleCanvas();
  offline();
  if (!carriesQuiz()) fetchBankData().catch(() => {});  // at once, beside the game's script
  window.addEventListener("error", (event) => {
    // A load that fails inside the module's own loader.
    if (state.phase === "loading" && /lumavorn/.test(String(event.filename ?? ""))) failed("wasm");
  });

  return { start, failed, state, audioState: () => audio?.state, showTouchKeys };
})();
