// What the page's modules share: the game's module once it is loaded, and
// the page's state, which the tests and the figures read (lumavornPage.state).
export const page = {
  game: null,       // the wasm module (lumavorn.js's createLumavorn)
  playAgain: null,  // resolves the wait after a game's end
};

export const state = {
  phase: "loading", games: 0, lastEnd: null, firstFrameAt: null, failure: null,
  soundStarts: 0, keysGiven: 0, blinkResting: false, result: null, bells: 0, sayings: 0,
  soundAllowed: false, heard: null, title: null,
};
