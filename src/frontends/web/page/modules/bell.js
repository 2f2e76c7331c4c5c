// The bell for a character the PC cannot type (€, Á, §): the PC's beep,
// 800 Hz for a quarter of a second, on an output of its own that is
// suspended again once it has sounded, so it never holds the game's sound up.
import { state } from "./page_state.js";

const kBellHz = 800;
const kBellSeconds = 0.25;
const kBellLevel = 0.15;
let output = null;

export async function ringBell() {
  state.bells += 1;
  if (typeof AudioContext !== "function") return;
  output ??= new AudioContext();
  try {
    await output.resume();
  } catch {
    return;  // no sound allowed yet
  }
  const tone = output.createOscillator();
  const level = output.createGain();
  tone.type = "square";
  tone.frequency.value = kBellHz;
  level.gain.value = kBellLevel;
  tone.connect(level).connect(output.destination);
  tone.onended = () => output.suspend();
  tone.start();
  tone.stop(output.currentTime + kBellSeconds);
}
