// The banks: the shipped one, fetched beside the game's script, and the
// player's own, chosen with the help line's link or dropped onto the page and
// read inside the browser (nothing is sent anywhere).
import { kOwnBank, playOwnBank } from "./games.js";
import { kChoose, showHelp } from "./help_line.js";
import { page } from "./page_state.js";

export const kBankNames = ["vorn1.dat", "vorn2.dat", "vorn3.dat"];
const kDataFile = "lumavorn.data";
const picker = document.getElementById("bank-files");
let bankLoading = null;

// The shipped bank, as the module's file system wants it: the one place the
// hosted page's bank comes from.
export function fetchBankData() {
  bankLoading ??= fetchBankFile();
  return bankLoading;
}

async function fetchBankFile() {
  const response = await fetch(kDataFile);
  if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
  return response.arrayBuffer();
}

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
  page.game.FS.mkdirTree(kOwnBank);
  kBankNames.forEach((name, i) => page.game.FS.writeFile(`${kOwnBank}/${name}`, contents[i]));
  playOwnBank();
}

function onDrop(event) {
  event.preventDefault();
  document.body.classList.remove("dragging");
  if (page.game && event.dataTransfer.files.length) loadBank(event.dataTransfer.files);
}

export function listenForBanks() {
  picker.addEventListener("change", () => loadBank(picker.files));
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", onDrop);
}
