// SPDX-License-Identifier: GPL-3.0-or-later
// The page in headless Chromium against the native command line: a vocabulary and a chain
// opened, their rows, the samples handed to Web Audio, `check`'s marks, an edit and its
// undo, an export, the encoding of an 8 kHz recording, and a reload that keeps the unsaved
// document.
// Usage: node page_test.mjs WEB_DIR BRANTHOLM_CLI VOCABULARY CHAIN [ROM_IMAGE|-] [SCREENSHOT_DIR]
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { launch, serve } from "./cdp.mjs";

const [webDir, cli, vocabularyPath, chainPath, rom, shots] = process.argv.slice(2);
const romPath = rom && rom !== "-" ? rom : null;
const work = mkdtempSync(join(tmpdir(), "bh-page-"));
const native = (...args) => execFileSync(cli, args, { encoding: "buffer", maxBuffer: 1 << 26, stdio: ["ignore", "pipe", "pipe"] });
const nativeText = (...args) => native(...args).toString("utf8");
let failures = 0, passes = 0;
const check = (ok, what) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (ok) passes++;
  else failures++;
};
const equal = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

function wavData(bytes) {
  let at = 12;
  while (at + 8 <= bytes.length) {
    const size = bytes.readUInt32LE(at + 4);
    if (bytes.toString("latin1", at, at + 4) === "data") return [...bytes.subarray(at + 8, at + 8 + size)];
    at += 8 + size + (size & 1);
  }
  return [];
}

// Two vowels and a hiss at 8000 samples/s, 16-bit.
function recording() {
  const n = 8000, pcm = new Int16Array(n);
  let seed = 7;
  for (let i = 0; i < n; i++) {
    const t = i / 8000;
    const f0 = i < 3600 ? 120 : 180;
    let s = 0;
    for (let h = 1; h <= 12; h++) s += Math.sin(2 * Math.PI * f0 * h * t) / h * (h === 3 || h === 5 ? 2 : 1);
    if (i > 6400) {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      s = (seed / 0x7fffffff - 0.5) * 0.6;
    }
    pcm[i] = Math.round(Math.max(-1, Math.min(1, s * 0.3)) * 20000);
  }
  const out = Buffer.alloc(44 + n * 2);
  out.write("RIFF", 0);
  out.writeUInt32LE(36 + n * 2, 4);
  out.write("WAVEfmt ", 8);
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(1, 20);
  out.writeUInt16LE(1, 22);
  out.writeUInt32LE(8000, 24);
  out.writeUInt32LE(16000, 28);
  out.writeUInt16LE(2, 32);
  out.writeUInt16LE(16, 34);
  out.write("data", 36);
  out.writeUInt32LE(n * 2, 40);
  Buffer.from(pcm.buffer).copy(out, 44);
  return out;
}

// Mono 32-bit float samples at 8000 samples/s as a WAV file.
function floatWav(samples) {
  const out = Buffer.alloc(44 + samples.length * 4);
  out.write("RIFF", 0);
  out.writeUInt32LE(36 + samples.length * 4, 4);
  out.write("WAVEfmt ", 8);
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(3, 20);
  out.writeUInt16LE(1, 22);
  out.writeUInt32LE(8000, 24);
  out.writeUInt32LE(32000, 28);
  out.writeUInt16LE(4, 32);
  out.writeUInt16LE(32, 34);
  out.write("data", 36);
  out.writeUInt32LE(samples.length * 4, 40);
  samples.forEach((v, i) => out.writeFloatLE(v, 44 + i * 4));
  return out;
}

const server = await serve(webDir);
const browser = await launch();
try {
  console.log(`${browser.version.product}, page at ${server.url}`);
  const page = await browser.page(server.url);
  await page.waitFor("globalThis.brantholm?.ready === true");
  await page.evaluate("localStorage.clear(), true");
  const give = (path, name = basename(path)) =>
    page.evaluate(`brantholm.openFile(new File([Uint8Array.from(atob("${readFileSync(path).toString("base64")}"),
      (c) => c.charCodeAt(0))], ${JSON.stringify(name)})).then(() => true)`);
  const bytes = async () => Buffer.from(await page.evaluate("btoa(String.fromCharCode(...brantholm.doc.bytes))"), "base64");
  const chipName = () => page.evaluate("brantholm.catalogue.chips.find((c) => c.id === brantholm.doc.chip).name");
  // The rows the page lists, and whether the rows in sight show them.
  const rowsShown = () => page.evaluate(`(() => { const all = brantholm.rows();
    const seen = [...document.querySelectorAll('#frames div.row')];
    return seen.length > 0 && seen.every((d) => d.textContent === all[Number(d.dataset.index)]) ? all.join('\\n') : null; })()`);

  // A vocabulary: the word picker lists its words; the second is filtered for and opened.
  const opened = give(vocabularyPath);
  await page.waitFor("document.getElementById('word-picker').open");
  const picker = await page.evaluate(`({ question: document.getElementById("word-question").textContent,
    words: [...document.querySelectorAll("#word-table tbody tr")].map((tr) => tr.cells[0].textContent) })`);
  check(/^Ce fichier contient \d+ mots/.test(picker.question) && picker.words.length > 1, `the word picker lists ${picker.words.length} words, in French`);
  await page.evaluate(`(() => { const f = document.getElementById("word-filter"); f.value = ${JSON.stringify(picker.words[1])};
    f.dispatchEvent(new Event("input")); document.getElementById("word-open").click(); return true; })()`);
  await opened;
  const word = await page.evaluate("brantholm.doc.name");
  check(word === picker.words[1], `the word filtered for is the word opened (${word})`);
  const listed = nativeText("list", "--word", word, vocabularyPath).replace(/\n$/, "");
  check((await rowsShown()) === listed, `vocabulary word ${word}: the rows equal the native list`);

  // What the page downloads on `action`: the file's name and bytes (base64).
  const downloaded = (action) => page.evaluate(`(async () => { const saved = []; const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () { saved.push({ href: this.href, name: this.download }); };
    ${action}; HTMLAnchorElement.prototype.click = click; const d = saved.pop();
    return d && { name: d.name, data: btoa(String.fromCharCode(...new Uint8Array(await (await fetch(d.href)).arrayBuffer()))) }; })()`);
  const ctrlS = "document.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true }))";

  // Ctrl+S on a word of a vocabulary: the whole file comes down with the word written back into
  // it, every other word as it was; Exporter still writes the word alone.
  {
    await page.evaluate("brantholm.select(0), document.getElementById('energy-up').click(), true");
    const got = await downloaded(ctrlS);
    const savedPath = join(work, "saved.h");
    writeFileSync(savedPath, Buffer.from(got.data, "base64"));
    const names = (path) => nativeText("words", path).trim().split("\n").map((l) => l.split(/\s+/)[0]);
    const others = names(vocabularyPath).filter((w) => w !== word);
    const kept = others.every((w) => nativeText("list", "--word", w, savedPath) === nativeText("list", "--word", w, vocabularyPath));
    const changed = nativeText("list", "--word", word, savedPath).replace(/\n$/, "");
    check(got.name === basename(vocabularyPath) && equal(names(savedPath), names(vocabularyPath)) && kept &&
      changed === (await rowsShown()) && changed !== listed && (await page.evaluate("brantholm.doc.saved")) === true,
      `Ctrl+S on word ${word} downloads ${got.name} with the word changed and the ${others.length} others as they were`);
    const [c, extension] = await page.evaluate("(({ id, extension }) => [id, extension])(brantholm.catalogue.formats.find((f) => f.name === 'c'))");
    const exported = await downloaded(`brantholm.exportAs(${c})`);
    check(exported.name === word + extension && Buffer.from(exported.data, "base64").toString("utf8") ===
      Buffer.from(await page.evaluate(`btoa(String.fromCharCode(...brantholm.core.write(brantholm.doc.bytes, ${c}, "${word}", brantholm.doc.chip)))`), "base64").toString("utf8"),
      `Exporter writes the word ${word} alone (${exported.name})`);
  }

  // A speech ROM image: its words in the picker, the first opened as the chip its product speaks.
  if (romPath) {
    const opening = give(romPath);
    await page.waitFor("document.getElementById('word-picker').open");
    const words = await page.evaluate("[...document.querySelectorAll('#word-table tbody tr')].map((tr) => tr.cells[0].textContent)");
    const nativeWords = nativeText("words", romPath).trim().split("\n").map((l) => l.match(/^(.*?)\s+\d+\s+\d+\s+[\d.]+/)[1]);
    await page.evaluate("document.getElementById('word-open').click(), true");
    await opening;
    const romChip = await chipName();
    check(equal(words, nativeWords) && (await rowsShown()) === nativeText("list", "--word", words[0], romPath).replace(/\n$/, ""),
      `a speech ROM image: ${words.length} words as words lists them, the first read as ${romChip} as list reads it`);
    // The word a little higher (the same bits), saved: the image comes down with it written in.
    await page.evaluate("brantholm.select(0), brantholm.transform('pitch', 2000), true");
    const image = await downloaded(ctrlS);
    const imagePath = join(work, "saved.bin");
    writeFileSync(imagePath, Buffer.from(image?.data ?? "", "base64"));
    const same = (w) => nativeText("list", "--word", w, imagePath) === nativeText("list", "--word", w, romPath);
    check(image?.name === basename(romPath) && readFileSync(imagePath).length === readFileSync(romPath).length &&
      nativeText("list", "--word", words[0], imagePath).replace(/\n$/, "") === (await rowsShown()) && !same(words[0]) &&
      words.slice(1, 6).every(same), `Ctrl+S on the image's word ${words[0]} downloads the image with the word written in`);
  }

  // Files that read badly are told in the editor's French words, the figures the native
  // reading gives: a vocabulary cut short (no format reads it), an array that is not bytes.
  {
    const cutPath = join(work, "cut.h"), twoPath = join(work, "two.h");
    writeFileSync(cutPath, readFileSync(vocabularyPath).subarray(0, 700));
    writeFileSync(twoPath, "const uint8_t spA[] = {0xA9, 0x30, 0xD3};\nconst uint8_t spB[] = {0x03, 0x04, 999};\n");
    let refused = "";
    try {
      native("words", cutPath);
    } catch (e) {
      refused = e.stderr.toString("utf8");
    }
    const line = refused.match(/: line (\d+): /)?.[1];
    const cTitle = await page.evaluate("brantholm.catalogue.formats.find((f) => f.name === 'c').title");
    const cases = [
      [cutPath, `Aucun format ne lit ce fichier\ncut.h\nLe format le plus proche, ${cTitle}, échoue à la ligne ${line}.`],
      [twoPath, "two.h\nLigne 2 : le tableau spB n'est pas fait d'octets (valeur hors de 0 à 255) ; il est laissé de côté."],
    ];
    for (const [path, said] of cases) {
      const at = page.dialogs.length;
      await give(path);
      const told = page.dialogs.slice(at).map((d) => d.message);
      check(line !== undefined && told[0] === said, `${basename(path)} is told as the editor tells it: ${JSON.stringify(told[0])}`);
    }
  }

  // A chain: the chip question is answered yes when it is asked.
  page.answers.push({ accept: true }, { accept: true });
  await give(chainPath);
  const chip = await chipName();
  const original = await bytes();
  check((await rowsShown()) === nativeText("list", "--chip", chip, chainPath).replace(/\n$/, ""),
    `chain ${basename(chainPath)} as ${chip}: the rows equal the native list`);

  // What Web Audio is handed, for the chip and the player, equals the native render.
  for (const [id, model, on] of [[0, "brantholm", chip], [1, "chip", chip], [2, "talkie", "tms5220"]]) {
    await page.evaluate(`document.getElementById("model").value = ${id}, document.getElementById("model").dispatchEvent(new Event("change")), true`);
    await page.evaluate("brantholm.play(), true");
    const handed = await page.evaluate(`(() => { const l = brantholm.player.last; const d = l.buffer.getChannelData(0);
      return { samples: [...l.samples], rate: l.rate, floats: l.samples.every((s, i) => d[i] === (s - 128) / 128) }; })()`);
    await page.evaluate("brantholm.player.stop(), true");
    const out = join(work, `${model}.wav`);
    native("render", "--model", model, "--chip", on, chainPath, out);
    check(equal(handed.samples, wavData(readFileSync(out))) && handed.floats && handed.rate === 8000,
      `the samples handed to Web Audio on ${model} equal the native render (${handed.samples.length})`);
  }

  // The marks and figures on the chip equal `check`.
  await page.evaluate(`document.getElementById("model").value = 1, document.getElementById("model").dispatchEvent(new Event("change")), true`);
  let checkText = "";
  try {
    checkText = nativeText("check", "--model", "chip", "--chip", chip, chainPath);
  } catch (e) {
    checkText = e.stdout.toString("utf8");  // 2: something clips or wraps
  }
  check((await page.evaluate("document.getElementById('check').textContent")) === checkText, "the check figures equal check's");
  const listedMarks = [...checkText.matchAll(/^frame (\d+):/gm)].map((m) => Number(m[1]));
  const marked = await page.evaluate("[...brantholm.marks()].map((m, i) => (m ? i + 1 : 0)).filter(Boolean)");
  // Each marked frame's row, scrolled into sight, carries the mark.
  const shownMarked = await page.evaluate(`${JSON.stringify(listedMarks)}.every((f) => { brantholm.select(f - 1);
    const d = document.querySelector('#frames div.row[data-index="' + (f - 1) + '"]'); return d && (d.classList.contains('clip') || d.classList.contains('wrap')); })`);
  check(equal(marked, listedMarks) && shownMarked, `the rows marked are the frames check lists (${listedMarks.length})`);

  // The transforms equal the command line's on the same chain, each from the chain as opened.
  const setBytes = (b) => page.evaluate(`(() => { brantholm.doc.open(Uint8Array.from(atob("${b.toString("base64")}"),
    (c) => c.charCodeAt(0)), brantholm.doc.chip, brantholm.doc.name, brantholm.doc.format); brantholm.refresh(); return true; })()`);
  const transforms = [
    ["Adoucir on the chip", "document.getElementById('soften').click()", ["--fit", "--model", "chip"]],
    ["Vitesse 1,5", "brantholm.transform('speed', 1500)", ["--speed", "1.5"]],
    ["Hauteur +2", "brantholm.transform('pitch', 2000)", ["--pitch", "2"]],
    ["Voix monotone 30", "brantholm.transform('monotone', 30)", ["--monotone", "30"]],
    ["Gain -2", "brantholm.transform('energy', -2)", ["--gain", "-2"]],
  ];
  for (const [name, action, args] of transforms) {
    await setBytes(original);
    await page.evaluate(`brantholm.select(0), ${action}, true`);
    const out = join(work, "transformed.lpc");
    native("transform", "--chip", chip, ...args, chainPath, out);
    check((await bytes()).equals(readFileSync(out)), `${name} equals transform ${args.join(" ")}`);
  }
  await setBytes(original);

  // Modifier writes the boxes into the frame, held to the fields' bounds.
  await page.evaluate(`(() => { brantholm.select(2); const v = [20, 0, 30, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9];
    v.forEach((x, f) => (document.getElementById("field-" + f).value = x)); document.getElementById("modify").click(); return true; })()`);
  check((await page.evaluate("brantholm.rows()[2].slice(0, 64)")) ===
    " 003    14     _    30    09  09  09  09  09  09  09  07  07  07", "Modifier writes the fields, each within its bounds");
  await setBytes(original);

  // A chain whose bytes are stored bit-reversed: the editor's question, answered yes.
  const reversed = Buffer.from(original.map((b) => parseInt(b.toString(2).padStart(8, "0").split("").reverse().join(""), 2)));
  const reversedPath = join(work, "reversed.lpc");
  writeFileSync(reversedPath, reversed);
  page.answers.push({ accept: true });
  const before = page.dialogs.length;
  await give(reversedPath);
  check(page.dialogs.slice(before).some((d) => d.message.startsWith("Lue telle quelle")) && (await bytes()).equals(original),
    "a bit-reversed chain is offered reversed, as the editor asks, and reads as the chain");
  await give(chainPath);

  // Every model's WAV equals the native render's file.
  for (const [id, model, on] of [[0, "brantholm", chip], [1, "chip", chip], [3, "talkie32", "tms5220"]]) {
    await page.evaluate(`document.getElementById("model").value = ${id}, document.getElementById("model").dispatchEvent(new Event("change")), true`);
    const wavOut = await page.evaluate(`(async () => { globalThis.downloads = []; const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () { downloads.push(this.href); };
      document.getElementById("export-wav").click(); HTMLAnchorElement.prototype.click = click;
      return btoa(String.fromCharCode(...new Uint8Array(await (await fetch(downloads.pop())).arrayBuffer()))); })()`);
    const nativeWav = join(work, "model.wav");
    native("render", "--model", model, "--chip", on, chainPath, nativeWav);
    check(Buffer.from(wavOut, "base64").equals(readFileSync(nativeWav)), `the WAV of ${model} equals the native render's file`);
  }
  await page.evaluate(`document.getElementById("model").value = 1, document.getElementById("model").dispatchEvent(new Event("change")), true`);

  // An edit and its undo.
  await page.evaluate("brantholm.select(1), document.getElementById('energy-up').click(), true");
  const edited = await bytes();
  const row2 = await page.evaluate("brantholm.rows()[1]");
  check(!edited.equals(original) && (await page.evaluate("brantholm.doc.saved")) === false, "Energie +1 changes the chain");
  await page.evaluate("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true })), true");
  check((await bytes()).equals(original), "Ctrl+Z gives the chain back byte for byte");
  await page.evaluate("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'y', ctrlKey: true })), true");
  check((await bytes()).equals(edited) && (await page.evaluate("brantholm.rows()[1]")) === row2, "Ctrl+Y makes the edit again");

  // A reload keeps the unsaved document.
  await page.evaluate("globalThis.beforeReload = true");
  await page.reload();
  await page.waitFor("!globalThis.beforeReload && globalThis.brantholm?.ready === true");
  check((await bytes()).equals(edited) && (await page.evaluate("brantholm.doc.saved")) === false &&
    (await rowsShown()) === (await page.evaluate("brantholm.rows().join('\\n')")), "a reload gives back the unsaved document");

  // An export to C equals `convert` of the same bytes.
  const edited_path = join(work, basename(chainPath));
  writeFileSync(edited_path, edited);
  await page.evaluate(`(() => { globalThis.downloads = []; HTMLAnchorElement.prototype.click = function () {
    globalThis.downloads.push({ href: this.href, name: this.download }); }; return true; })()`);
  const exported = await page.evaluate(`(async () => { brantholm.exportAs(brantholm.catalogue.formats.find((f) => f.name === "c").id);
    const d = downloads.pop(); return { name: d.name, text: await (await fetch(d.href)).text() }; })()`);
  native("convert", "--chip", chip, edited_path, join(work, "out.c"));
  check(exported.text === readFileSync(join(work, "out.c"), "utf8"), `the C export (${exported.name}) equals convert's`);
  await page.evaluate("document.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true })), true");
  check((await page.evaluate("brantholm.doc.saved && localStorage.length === 0")) === true, "Ctrl+S downloads and the kept copy goes");

  // An 8 kHz recording encoded in the worker equals the native encoding of the same samples:
  // those the browser decoded (its scale of 16-bit values is its own), as a float WAV.
  const wav = recording();
  const file = `new File([Uint8Array.from(atob("${wav.toString("base64")}"), (c) => c.charCodeAt(0))], "speech.wav", { type: "audio/wav" })`;
  const decoded = await page.evaluate(`import("./page_encode.js").then(async (m) => [...await m.speechSamples(${file})])`);
  const floatPath = join(work, "speech.wav");
  writeFileSync(floatPath, floatWav(decoded));
  native("encode", "--chip", "tms5220", floatPath, join(work, "speech.lpc"));
  await page.evaluate(`(() => { const c = document.getElementById("chip"); c.value = brantholm.catalogue.chips.find((x) => x.name === "tms5220").id;
    c.dispatchEvent(new Event("change")); return true; })()`);
  const t0 = Date.now();
  await page.evaluate(`brantholm.encodeFrom(${file}).then(() => true)`);
  check(decoded.length === 8000 && (await bytes()).equals(readFileSync(join(work, "speech.lpc"))),
    `the encoding in the worker equals the native one (${Date.now() - t0} ms)`);

  // A chain made for a 5-bit chip, opened as the TMS5220: the editor's chip question, answered
  // yes, reads it as that chip, and the choice is kept for the next visit.
  const rec16 = join(work, "speech16.wav"), c5100 = join(work, "made-for-5100.lpc");
  writeFileSync(rec16, recording());
  native("encode", "--chip", "tms5100", rec16, c5100);
  page.answers.push({ accept: true });
  const asked = page.dialogs.length;
  await give(c5100);
  check(page.dialogs.slice(asked).some((d) => d.message.startsWith("Lue comme TMS5220 (hauteur sur 6 bits)")) &&
    (await chipName()) === "tms5100" && (await rowsShown()) === nativeText("list", "--chip", "tms5100", c5100).replace(/\n$/, "") &&
    (await page.evaluate("localStorage.getItem('brantholm.chip')")) === "tms5100",
    "a chain made for the TMS5100 is offered as the editor offers it and read as that chip");

  if (shots) {
    writeFileSync(join(shots, "page-wide.png"), await page.screenshot());
    const narrow = await browser.page(server.url, 420, 900);
    await narrow.waitFor("globalThis.brantholm?.ready === true");
    writeFileSync(join(shots, "page-narrow.png"), await narrow.screenshot());
  }
} catch (e) {
  console.error(e);
  failures++;
} finally {
  browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`page: ${passes} passed, ${failures} failed`);
setTimeout(() => process.exit(failures === 0 ? 0 : 1), 400);
