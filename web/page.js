// SPDX-License-Identifier: GPL-3.0-or-later
// The page: one document (a chain, its chip, its name and format), shown as the editor shows
// it, played through the core's models, edited through the core, kept in the browser's
// storage until it is saved.
import { loadCore } from "./page_core.js";
import { TEXTS } from "./texts.js";
import { Player } from "./page_audio.js";
import { Document } from "./page_edit.js";
import { encodeRecording, recordMicrophone } from "./page_encode.js";

const $ = (id) => document.getElementById(id);
const core = await loadCore(globalThis.BrantholmCore);
const catalogue = core.catalogue();
const chipId = (name) => catalogue.chips.find((c) => c.name === name).id;
const MODEL_BRANTHOLM = 0;
const CHIP_KEY = "brantholm.chip";
const FIELD_NAMES = ["ener", "rep", "pitch", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10"];

// The desktop's texts on the controls that carry their names.
for (const e of document.querySelectorAll("[data-control]")) e.textContent = TEXTS.controls[e.dataset.control];
for (const e of document.querySelectorAll("[data-menu]")) e.textContent = TEXTS.menu[e.dataset.menu];
for (const e of document.querySelectorAll("[data-phrase]")) e.textContent = TEXTS.phrases[e.dataset.phrase];
const fill = (select, items) => {
  for (const [value, label] of items) select.add(new Option(label, value));
};
fill($("chip"), catalogue.chips.map((c) => [c.id, c.label]));
fill($("model"), catalogue.models.map((m, i) => [i, TEXTS.models[i] || m]));
fill($("target"), ["chip", "talkie", "brantholm"].map((t, i) => [[1, 2, 0][i], TEXTS.targets[t]]));
fill($("format"), catalogue.formats.filter((f) => f.writable).map((f) => [f.id, `${f.title} (${f.extension})`]));

const doc = new Document(core, localStorage);
const player = new Player();
let selected = { first: 0, last: 0 };
let rows = [];
let marks = new Int32Array(0);
let vocabulary = null;
// The file the document's word was read from, which Ctrl+S writes the word back into: its
// bytes as last saved, its name and format, the word, its index and whether it was read
// bit-reversed. null for any other document.
let source = null;

const chip = () => doc.chip;
const model = () => Number($("model").value);
const volume = () => Number($("volume").value);
const rate = () => ($("high-rate").checked ? 10000 : 8000);
const fmt = (text, ...args) => {
  let i = 0;
  return text.replace(/%(?:lld|[sd1])/g, () => String(args[i++]));
};

// Everything shown follows the document: rows, marks, status, check, sound view, buttons.
function refresh() {
  const has = doc.bytes !== null;
  rows = has ? core.list(doc.bytes, chip()) : [];
  const frames = Math.max(rows.length - 1, 0);
  selected.first = Math.min(selected.first, Math.max(frames - 1, 0));
  selected.last = Math.min(Math.max(selected.last, selected.first), Math.max(frames - 1, 0));
  let check = { text: "", marks: new Int32Array(0) };
  if (has) check = core.check(doc.bytes, chip(), model());
  marks = check.marks;
  $("check").textContent = check.text;
  showRows();
  $("path").textContent = has ? doc.name + (doc.saved ? "" : " *") : "";
  for (const id of ["play", "modify", "duplicate", "delete", "energy-up", "energy-down", "soften", "speed", "pitch",
    "monotone", "gain", "export", "export-wav", "copy-c", "copy-hex"])
    $(id).disabled = !has || (frames === 0 && !["play", "export", "export-wav", "copy-c", "copy-hex"].includes(id));
  $("undo").disabled = !doc.canUndo();
  $("redo").disabled = !doc.canRedo();
  $("chip").value = chip();
  showStatus();
  showFields();
  drawSound();
}

function showStatus() {
  if (doc.bytes === null) {
    $("status").textContent = "";
    return;
  }
  let clipping = 0, wrapping = 0;
  for (const m of marks) {
    clipping += (m & 1) !== 0;
    wrapping += (m & 2) !== 0;
  }
  const p = TEXTS.phrases;
  $("status").textContent = clipping === 0 && wrapping === 0 ? p["status.none"]
    : fmt(clipping > 1 ? p["status.clip_many"] : p["status.clip_one"], clipping) + ", " +
      fmt(wrapping > 1 ? p["status.wrap_many"] : p["status.wrap_one"], wrapping);
}

function buildFields() {
  const box = $("fields");
  FIELD_NAMES.forEach((name, f) => {
    const input = document.createElement("input");
    input.id = "field-" + f;
    input.title = name;
    input.inputMode = "numeric";
    box.appendChild(input);
  });
}

// The selected frame's fields in the boxes, read from its row ("_" and "<>" as 0).
function showFields() {
  const row = rows[selected.first];
  const frames = rows.length - 1;
  $("frame-number").textContent = frames > 0 ? String(selected.first + 1).padStart(3, "0") : " ";
  const columns = [8, 15, 20, 26, 30, 34, 38, 42, 46, 50, 54, 58, 62];
  columns.forEach((c, f) => {
    const box = $("field-" + f);
    if (document.activeElement === box) return;
    box.value = frames > 0 && row ? row.substr(c, 2).trim().replace("_", "0").replace("<>", "") : "";
  });
}

function drawSound() {
  const wave = $("wave"), strip = $("strip");
  for (const c of [wave, strip]) c.width = c.clientWidth * (window.devicePixelRatio || 1);
  const g = wave.getContext("2d");
  g.clearRect(0, 0, wave.width, wave.height);
  const s = strip.getContext("2d");
  s.clearRect(0, 0, strip.width, strip.height);
  if (doc.bytes === null) return;
  const r = core.render(doc.bytes, chip(), model(), volume());
  const n = r.samples.length;
  if (n === 0) return;
  const mid = wave.height / 2;
  g.strokeStyle = "#2a5599";
  g.beginPath();
  for (let x = 0; x < wave.width; x++) {
    let lo = 255, hi = 0;
    const a = Math.floor((x * n) / wave.width), b = Math.max(a + 1, Math.floor(((x + 1) * n) / wave.width));
    for (let i = a; i < b && i < n; i++) {
      lo = Math.min(lo, r.samples[i]);
      hi = Math.max(hi, r.samples[i]);
    }
    g.moveTo(x + 0.5, mid - ((hi - 128) / 128) * mid);
    g.lineTo(x + 0.5, mid - ((lo - 128) / 128) * mid + 1);
  }
  g.stroke();
  // The clip strip: one cell per frame that clips (red) or wraps (violet).
  const starts = frameStarts(r);
  marks.forEach((m, i) => {
    if (!m) return;
    const x0 = (starts[i] / n) * strip.width, x1 = ((starts[i + 1] ?? n) / n) * strip.width;
    s.fillStyle = m & 2 ? "#8a3ab9" : "#b00020";
    s.fillRect(x0, 0, Math.max(x1 - x0, 1), strip.height);
  });
}

// The first sample of each frame: the model's own, or every 200 samples on the synthesizer.
function frameStarts(render) {
  if (render.frameStart.length > 0) return render.frameStart;
  const out = new Int32Array(Math.ceil(render.samples.length / 200));
  out.forEach((_, i) => (out[i] = i * 200));
  return out;
}

function select(first, last = first) {
  const frames = rows.length - 1;
  if (frames <= 0) return;
  selected = { first: Math.max(0, Math.min(first, last)), last: Math.min(frames - 1, Math.max(first, last)) };
  // The first selected row brought into sight.
  const list = $("frames"), h = rowHeight();
  const top = selected.first * h;
  if (top < list.scrollTop) list.scrollTop = top;
  else if (top + h > list.scrollTop + list.clientHeight) list.scrollTop = top + h - list.clientHeight;
  showRows();
  showFields();
}

// The list draws only the rows in sight (a 64 KB chain has 15,000 and more): a spacer
// gives the list its full height, and the rows shown sit at their place in it.
let playingFrame = -1;
let measuredHeight = 0;
function rowHeight() {
  if (!measuredHeight) {
    const probe = document.createElement("div");
    probe.textContent = " ";
    $("frames").appendChild(probe);
    measuredHeight = probe.getBoundingClientRect().height || 18;
    probe.remove();
  }
  return measuredHeight;
}

function showRows() {
  const list = $("frames"), h = rowHeight();
  const frames = Math.max(rows.length - 1, 0);
  const first = Math.max(0, Math.floor(list.scrollTop / h) - 5);
  const last = Math.min(rows.length, Math.ceil((list.scrollTop + list.clientHeight) / h) + 5);
  const spacer = document.createElement("div");
  spacer.className = "spacer";
  spacer.style.height = rows.length * h + "px";
  const parts = document.createDocumentFragment();
  parts.appendChild(spacer);
  for (let i = first; i < last; i++) {
    const div = document.createElement("div");
    div.className = "row";
    div.textContent = rows[i];
    div.dataset.index = i;
    div.style.top = i * h + "px";
    if (i < frames && i >= selected.first && i <= selected.last) div.classList.add("selected");
    if (marks[i] & 1) div.classList.add("clip");
    if (marks[i] & 2) div.classList.add("wrap");
    if (i === playingFrame) div.classList.add("playing");
    parts.appendChild(div);
  }
  list.replaceChildren(parts);
}

// --- playback ---
function play() {
  if (doc.bytes === null) return;
  if (player.playing) {
    player.stop();
    return;
  }
  const r = core.render(doc.bytes, chip(), model(), volume());
  const starts = frameStarts(r);
  player.play(r.samples, rate(), $("loop").checked, (sample) => {
    let frame = -1;
    if (sample >= 0) {
      frame = 0;
      while (frame + 1 < starts.length && starts[frame + 1] <= sample) frame++;
    }
    if (frame === playingFrame) return;
    playingFrame = frame;
    for (const div of $("frames").children) div.classList.toggle("playing", Number(div.dataset.index) === frame);
  });
}

// --- opening ---
// The editor's words for what a reading left out or cut, and how it read a text, one line
// each after the file's name; "" when there is nothing to say.
function notesText(notes, label) {
  const p = TEXTS.phrases, title = (id) => catalogue.formats.find((f) => f.id === id)?.title ?? "";
  const lines = notes.map((n) => {
    if (n.kind === "cut") return fmt(p["note.cut"], n.name ? p["note.cut.word"] : p["note.cut.file"], n.name, n.length);
    if (n.kind === "left_out") return fmt(p[n.not_bytes ? "note.left_out.not_bytes" : "note.left_out"], n.line, n.name || p["note.unnamed"]);
    if (n.kind === "plain_text") return fmt(p["note.plain_text"], n.name, n.line);
    if (n.kind === "read_as") return fmt(p["note.read_as"], title(n.named), title(n.format), title(n.named));
    return null;  // a refusal's, said by refusalText
  }).filter((l) => l !== null);
  return lines.length ? label + "\n" + lines.join("\n") : "";
}

// Why a file was read in no format, as the editor says it.
function refusalText(notes, label) {
  const p = TEXTS.phrases, title = (id) => catalogue.formats.find((f) => f.id === id)?.title ?? "";
  const head = p["refusal.head"] + label + "\n";
  for (const n of notes || []) {
    if (n.kind === "unread") return head + p["refusal.unread"] + title(n.format) + p["refusal.unread.line"] + n.line + ".";
    if (n.kind === "too_large")
      return head + p["refusal.too_large"] + n.length + p["refusal.too_large.closest"] + title(n.format) +
        p["refusal.too_large.over"] + catalogue.file_max + p["refusal.too_large.end"];
  }
  return p["read.failed"] + label;
}

async function openFile(file) {
  let bytes;
  try {
    // A file larger than the text formats read is read as raw bytes: its start is all it takes.
    bytes = new Uint8Array(await (file.size > catalogue.file_max ? file.slice(0, 65536) : file).arrayBuffer());
  } catch {
    alert(TEXTS.phrases["read.failed"] + file.name);
    return;
  }
  let read;
  try {
    read = core.read(bytes, file.name, chip(), file.size);
  } catch (e) {
    alert(refusalText(e.notes, file.name));
    return;
  }
  vocabulary = { read, file: file.name, bytes };
  const word = $("word");
  word.replaceChildren();
  read.chains.forEach((c, i) => word.add(new Option(`${c.name} (${c.length})`, i)));
  word.disabled = read.chains.length < 2;
  word.parentElement.hidden = read.chains.length < 2;
  const told = notesText(read.notes, file.name);
  if (told) alert(told);
  let index = 0;
  if (read.chains.length > 1) {
    index = await pickWord(read);
    if (index < 0) return;
  }
  word.value = index;
  openWord(index);
}

// The word picker, as the editor's: every word with its bytes and duration, a filter on the
// names, a word heard before it is opened. Resolves to the word's index, -1 when cancelled.
function pickWord(read) {
  const dialog = $("word-picker"), body = $("word-table").tBodies[0], filter = $("word-filter");
  $("word-question").textContent = fmt(TEXTS.phrases["word.question"], read.chains.length);
  filter.placeholder = TEXTS.phrases["word.filter"];
  filter.value = "";
  let chosen = 0;
  const choose = (i) => {
    chosen = i;
    for (const tr of body.rows) tr.classList.toggle("selected", Number(tr.dataset.index) === i);
  };
  body.replaceChildren(...read.chains.map((c, i) => {
    const tr = document.createElement("tr");
    tr.dataset.index = i;
    const cells = [c.name, String(c.length), c.seconds.toFixed(3)];
    cells.forEach((t, k) => {
      const td = tr.insertCell();
      td.textContent = t;
      if (k > 0) td.className = "number";
    });
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = TEXTS.phrases["word.play"];
    button.addEventListener("click", () => {
      choose(i);
      const r = core.render(core.chain(i), read.names_chip || read.tells_chip ? read.chip : chip(), MODEL_BRANTHOLM, volume());
      player.play(r.samples, 8000, false, () => {});
    });
    tr.insertCell().appendChild(button);
    tr.addEventListener("click", () => choose(i));
    tr.addEventListener("dblclick", () => {
      choose(i);
      dialog.close("open");
    });
    return tr;
  }));
  filter.oninput = () => {
    const text = filter.value.trim().toLowerCase();
    let first = -1;
    for (const tr of body.rows) {
      const shown = read.chains[Number(tr.dataset.index)].name.toLowerCase().includes(text);
      tr.hidden = !shown;
      if (shown && first < 0) first = Number(tr.dataset.index);
    }
    choose(first);
  };
  choose(0);
  dialog.returnValue = "";
  dialog.showModal();
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => {
      player.stop();
      resolve(dialog.returnValue === "open" && chosen >= 0 ? chosen : -1);
    }, { once: true });
  });
}

// The chosen word opened as the editor opens it: the bit-order question; then the chip the
// content names or whose product speaks it, else the chip offer when another pitch width
// reads it to a clean end; then, for bare bytes, what follows their stop code.
function openWord(index) {
  const { read, file } = vocabulary;
  let bytes = core.chain(index);
  const name = read.chains.length > 1 ? read.chains[index].name : file;
  let c = chip();
  const first = core.openChecks(bytes, c);
  const asked = first.reversed;
  const reversed = first.reversed && confirm(TEXTS.phrases["question.reversed"]);
  if (reversed) bytes = bytes.map(reverseBits);
  let offered = false;
  if ((read.names_chip || read.tells_chip) && read.chip !== c) {
    c = read.chip;
  } else if (!read.names_chip && !asked) {
    const checks = core.openChecks(bytes, c);
    if (checks.other_chip >= 0) {
      offered = true;
      const now = catalogue.chips.find((x) => x.id === c), other = catalogue.chips.find((x) => x.id === checks.other_chip);
      const question = TEXTS.phrases[checks.both_clean ? "question.chip.both" : "question.chip"];
      if (confirm(fmt(question, now.label, now.pitch_bits, other.label, other.pitch_bits, other.label))) {
        c = other.id;
        // The chip chosen so is the one the next visit reads chains as, as the chip menu's.
        localStorage.setItem(CHIP_KEY, other.name);
      }
    }
  }
  const format = catalogue.formats.find((f) => f.id === read.format);
  const end = core.openChecks(bytes, c).after_stop;
  if (format?.bytes && !asked && !offered && end && end.after > 2)
    alert(name + "\n" + fmt(TEXTS.phrases["warning.after_stop"], end.frames, end.frames > 1 ? "s" : "", end.stop_byte, end.after));
  doc.open(bytes, c, name, read.format);
  source = { bytes: vocabulary.bytes, file, format: read.format, word: read.chains[index].name, index, reversed, name };
  selected = { first: 0, last: 0 };
  refresh();
}

const reverseBits = (b) => {
  let r = 0;
  for (let i = 0; i < 8; i++) r |= ((b >> i) & 1) << (7 - i);
  return r;
};

// --- editing ---
function edit(op, value = 0, fields) {
  if (doc.bytes === null) return;
  try {
    doc.edit(op, selected.first, selected.last, value, fields);
  } catch (e) {
    alert(e.message);
  }
  refresh();
}

function modify() {
  const fields = new Int32Array(13);
  for (let f = 0; f < 13; f++) {
    const v = Number($("field-" + f).value || 0);
    if (!Number.isInteger(v) || v < 0) {
      $("field-" + f).focus();
      return;
    }
    fields[f] = v;
  }
  edit("fields", 0, fields);
}

// A transform works on the selection when it holds several frames, else on every frame.
function transform(op, value) {
  const s = selected;
  if (s.first === s.last) selected = { first: 0, last: rows.length - 2 };
  edit(op, value);
  selected = s;
  refresh();
}

function askNumber(menu, suggestion) {
  const answer = prompt(TEXTS.menu[menu].replace("…", ""), suggestion);
  if (answer === null) return null;
  const v = Number(String(answer).replace(",", "."));
  return Number.isFinite(v) ? v : null;
}

// --- export ---
function download(data, name, type = "application/octet-stream") {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

const stem = () => doc.name.replace(/\.[^.]*$/, "") || "chain";

function exportAs(formatId) {
  const f = catalogue.formats.find((x) => x.id === formatId);
  download(core.write(doc.bytes, f.id, stem(), chip()), stem() + f.extension);
  return f;
}

// An 8-bit unsigned mono WAV of the samples.
function wav(samples, sampleRate) {
  const out = new Uint8Array(44 + samples.length + (samples.length & 1));
  const v = new DataView(out.buffer);
  const tag = (at, s) => [...s].forEach((ch, i) => (out[at + i] = ch.charCodeAt(0)));
  tag(0, "RIFF");
  v.setUint32(4, out.length - 8, true);
  tag(8, "WAVEfmt ");
  v.setUint32(16, 16, true);
  v.setUint16(20, 1, true);
  v.setUint16(22, 1, true);
  v.setUint32(24, sampleRate, true);
  v.setUint32(28, sampleRate, true);
  v.setUint16(32, 1, true);
  v.setUint16(34, 8, true);
  tag(36, "data");
  v.setUint32(40, samples.length, true);
  out.set(samples, 44);
  return out;
}

async function copyAs(formatName) {
  const f = catalogue.formats.find((x) => x.name === formatName);
  const text = new TextDecoder().decode(core.write(doc.bytes, f.id, stem(), chip()));
  await navigator.clipboard.writeText(text);
  return text;
}

// Whether the document is the word of the file opened, in a format that takes a word back.
const wordOfSource = () => source && source.name === doc.name && source.format === doc.format &&
  catalogue.formats.find((f) => f.id === source.format)?.write_back;

// Ctrl+S: a word of a file written back into the whole file (the rest of it unchanged), or,
// when the file cannot take it back, the editor's refusal and nothing saved; any other chain
// downloaded in its format, or as raw bytes when its format is a container that is not
// written from chains.
function save() {
  if (doc.bytes === null) return;
  if (wordOfSource()) {
    let whole;
    try {
      whole = core.writeBack(source.bytes, source.format, source.word, source.index,
        source.reversed ? doc.bytes.map(reverseBits) : doc.bytes, chip());
    } catch {
      const p = TEXTS.phrases;
      alert(p["save.word"] + source.word + p["save.not_back"] + source.file + p["save.nothing"]);
      return;
    }
    download(whole, source.file);
    source.bytes = whole;
    doc.markSaved();
    refresh();
    return;
  }
  const f = catalogue.formats.find((x) => x.id === doc.format);
  exportAs(f?.writable ? doc.format : catalogue.formats.find((x) => x.bytes).id);
  doc.markSaved();
  refresh();
}

// --- encoding ---
async function encodeFrom(source) {
  const progress = $("progress");
  progress.hidden = false;
  progress.value = 0;
  try {
    const bytes = await encodeRecording(source, chip(), Number($("target").value), (f) => (progress.value = f));
    const name = (source.name || "micro").replace(/\.[^.]*$/, "") + ".lpc";
    doc.open(bytes, chip(), name, catalogue.formats.find((f) => f.name === "bin").id);
    source = null;
    selected = { first: 0, last: 0 };
    refresh();
  } catch (e) {
    alert(e.message);
  } finally {
    progress.hidden = true;
  }
}

// --- wiring ---
buildFields();
$("open-file").addEventListener("change", (e) => e.target.files[0] && openFile(e.target.files[0]));
$("word").addEventListener("change", () => openWord(Number($("word").value)));
$("chip").addEventListener("change", () => {
  doc.setChip(Number($("chip").value));
  localStorage.setItem(CHIP_KEY, catalogue.chips.find((c) => c.id === doc.chip).name);
  refresh();
});
$("model").addEventListener("change", refresh);
$("play").addEventListener("click", play);
$("volume-down").addEventListener("click", () => { $("volume").value = Math.max(0, volume() - 1); drawSound(); });
$("volume-up").addEventListener("click", () => { $("volume").value = Math.min(4, volume() + 1); drawSound(); });
$("modify").addEventListener("click", modify);
$("duplicate").addEventListener("click", () => edit("duplicate"));
$("delete").addEventListener("click", () => edit("remove"));
$("energy-up").addEventListener("click", () => edit("energyEvery", 1));
$("energy-down").addEventListener("click", () => edit("energyEvery", -1));
$("soften").addEventListener("click", () => {
  const s = selected;
  selected = { first: 0, last: rows.length - 2 };
  edit("soften", model());
  selected = s;
  refresh();
});
$("speed").addEventListener("click", () => { const v = askNumber("transform.speed", "1,0"); if (v) transform("speed", Math.round(v * 1000)); });
$("pitch").addEventListener("click", () => { const v = askNumber("transform.pitch", "0"); if (v !== null) transform("pitch", Math.round(v * 1000)); });
$("monotone").addEventListener("click", () => { const v = askNumber("transform.monotone", "40"); if (v) transform("monotone", Math.round(v)); });
$("gain").addEventListener("click", () => { const v = askNumber("transform.gain", "1"); if (v) transform("energy", Math.round(v)); });
$("undo").addEventListener("click", () => { doc.undo(); refresh(); });
$("redo").addEventListener("click", () => { doc.redo(); refresh(); });
$("export").addEventListener("click", () => exportAs(Number($("format").value)));
$("export-wav").addEventListener("click", () =>
  download(wav(core.render(doc.bytes, chip(), model(), volume()).samples, rate()), `${stem()}-${catalogue.models[model()]}.wav`, "audio/wav"));
$("copy-c").addEventListener("click", () => copyAs("c"));
$("copy-hex").addEventListener("click", () => copyAs("hex"));
$("recording-file").addEventListener("change", (e) => e.target.files[0] && encodeFrom(e.target.files[0]));
$("record").addEventListener("click", async () => {
  try {
    const blob = await recordMicrophone($("record"));
    if (blob) await encodeFrom(blob);
  } catch (e) {
    alert(e.message);
  }
});
$("frames").addEventListener("click", (e) => {
  const i = Number(e.target.dataset.index);
  if (!Number.isInteger(i) || i >= rows.length - 1) return;
  if (e.shiftKey) select(selected.first, i);
  else select(i);
});
$("frames").addEventListener("dblclick", play);
$("frames").addEventListener("scroll", showRows);
// Files dropped anywhere: recordings are encoded, anything else is opened as chains.
document.addEventListener("dragover", (e) => { e.preventDefault(); document.body.classList.add("dragging"); });
document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
document.addEventListener("drop", (e) => {
  e.preventDefault();
  document.body.classList.remove("dragging");
  const file = e.dataTransfer.files[0];
  if (!file) return;
  if (file.type.startsWith("audio/")) encodeFrom(file);
  else openFile(file);
});
// The desktop's keys: Enter plays, Delete removes, Ctrl+Z / Ctrl+Y undo and redo, Ctrl+S
// downloads the chain in its format, the arrows move in the list.
document.addEventListener("keydown", (e) => {
  const inField = e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement;
  const ctrl = e.ctrlKey || e.metaKey;
  if (ctrl && e.key.toLowerCase() === "s") {
    e.preventDefault();
    save();
  } else if (ctrl && !e.shiftKey && e.key.toLowerCase() === "z" && !inField) {
    e.preventDefault();
    doc.undo();
    refresh();
  } else if (ctrl && (e.key.toLowerCase() === "y" || (e.shiftKey && e.key.toLowerCase() === "z")) && !inField) {
    e.preventDefault();
    doc.redo();
    refresh();
  } else if (e.key === "Enter" && e.target.id?.startsWith("field-")) {
    e.preventDefault();
    modify();
  } else if (e.key === "Enter" && !inField && e.target.tagName !== "BUTTON") {
    e.preventDefault();
    play();
  } else if (e.key === "Delete" && !inField) {
    e.preventDefault();
    edit("remove");
  } else if ((e.key === "ArrowDown" || e.key === "ArrowUp") && !inField) {
    e.preventDefault();
    const to = selected.first + (e.key === "ArrowDown" ? 1 : -1);
    e.shiftKey ? select(selected.first, to) : select(to);
  }
});
window.addEventListener("resize", drawSound);
window.addEventListener("beforeunload", () => doc.keep());

// The chip chosen last, for chains opened from now on; an unsaved document keeps its own.
const lastChip = catalogue.chips.find((c) => c.name === localStorage.getItem(CHIP_KEY));
if (lastChip) doc.chip = lastChip.id;
doc.restore();
refresh();
// For the tests and the benchmark page: the page's parts, once it is ready.
globalThis.brantholm = { core, doc, player, catalogue, refresh, openFile, select, save, exportAs, copyAs, encodeFrom,
  edit, transform, rows: () => rows, marks: () => marks, wav, play, ready: true };
