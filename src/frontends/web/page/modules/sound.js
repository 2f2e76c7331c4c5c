// The sound output. It is fed with buffers rendered ahead on the engine's own
// sample count, so every note keeps its exact length; between sounds the
// output is stopped (suspended), so an idle page does no audio work.
import { page, state } from "./page_state.js";

// Sound is rendered this far ahead of the output, in seconds, so a busy page
// does not break it up; the pump tops it up every kPumpMs.
const kAhead = 0.4;
export const kPumpMs = 50;
const kStartDelay = 0.03;  // from a stopped output to its first sample

let audio = null;      // the AudioContext
let allowed = false;   // the player has let the page play sound
let pumpTimer = 0;
let nextTime = 0;      // where the next buffer starts on the output's clock
let unheardAt = 0;     // the clock of the unheard rendering
let stopping = null;   // the output being suspended
let draining = false;  // nothing more to play: waiting for the queue's end

// The output, stopped until the game has a sound to play; its sample rate.
export function openAudio() {
  audio = new AudioContext();
  audio.suspend();
  return audio.sampleRate;
}

export function audioState() {
  return audio?.state;
}

function render(frames) {
  const { game } = page;
  const at = game._lv_audio(frames) >> 2;
  return game.HEAPF32.subarray(at, at + frames);
}

// One buffer from where the output's queue ends up to kAhead from now.
function queueAhead() {
  const now = audio.currentTime;
  if (nextTime < now + 0.005) nextTime = now + kStartDelay;  // starting (again)
  const frames = Math.round((now + kAhead - nextTime) * audio.sampleRate);
  if (frames <= 0) return;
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

// Until the player lets the page play sound the music still takes its time:
// the engine is rendered on the clock, unheard.
function renderUnheard() {
  const now = performance.now();
  const frames = Math.floor((now - unheardAt) * audio.sampleRate / 1000);
  if (frames > 0) {
    unheardAt += frames * 1000 / audio.sampleRate;
    page.game._lv_audio(frames);
  }
}

function pump() {
  pumpTimer = 0;
  const playing = page.game._lv_sound_playing();
  if (allowed && audio.state === "running") {
    // Nothing more to play: what is queued sounds out, then the output stops.
    if (!playing) return drainThenStop();
    queueAhead();
  } else {
    renderUnheard();
    if (!playing) return;
  }
  pumpTimer = setTimeout(pump, kPumpMs);
}

function drainThenStop() {
  const left = Math.max(0, (nextTime - audio.currentTime) * 1000);
  draining = true;
  pumpTimer = setTimeout(() => {
    pumpTimer = 0;
    draining = false;
    suspendOutput();
  }, left + 20);
}

function suspendOutput() {
  if (audio.state !== "running" || stopping) return;
  stopping = audio.suspend().finally(() => { stopping = null; });
}

// Whether the pump or the wait for the queue's end is pending (the tests'
// sign that the page has come to rest).
export function pumpPending() {
  return pumpTimer !== 0;
}

// The game started a sound: start the output (or the unheard clock).
export async function soundStarted() {
  state.soundStarts += 1;
  if (draining) {
    // A sound before the queue ran out: it follows on at nextTime.
    clearTimeout(pumpTimer);
    pumpTimer = 0;
    draining = false;
  }
  if (pumpTimer) return;
  if (allowed && (stopping || audio.state !== "running")) {
    pumpTimer = -1;  // starting
    await stopping;
    await audio.resume().catch(() => {});  // still suspended: the unheard clock keeps time
  }
  unheardAt = performance.now();
  pump();
}

// The first key or tap lets the page play sound.
export function allowSound() {
  if (allowed || !audio) return;
  audio.resume().then(() => {
    allowed = true;
    state.soundAllowed = true;
    if (!pumpTimer && !page.game?._lv_sound_playing()) suspendOutput();
  }, () => {});
}
