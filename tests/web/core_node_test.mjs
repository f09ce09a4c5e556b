// SPDX-License-Identifier: GPL-3.0-or-later
// The core compiled to WebAssembly, under Node, against the native command line: every
// chain of a folder rendered through every playback model gives the same samples (and the
// same frame list), and a written format equals `convert`'s.
// Usage: node --no-experimental-fetch core_node_test.mjs WEB_DIR BRANTHOLM_CLI CHAIN_DIR CHIP [MODELS]
// (MODELS: names separated by commas; all of them by default)
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";

const [webDir, cli, chainDir, chipName, modelList] = process.argv.slice(2);
const run = promisify(execFile);
const require = createRequire(import.meta.url);
// The page's module, imported as the source it is (the build folder is no Node package).
const source = readFileSync(join(webDir, "page_core.js"), "utf8");
const { loadCore } = await import("data:text/javascript," + encodeURIComponent(source));
const core = await loadCore(require(join(webDir, "brantholm_core.js")));
const catalogue = core.catalogue();
const chip = catalogue.chips.find((c) => c.name === chipName).id;
const work = mkdtempSync(join(tmpdir(), "bh-web-"));

// The samples of an 8-bit WAV file: the bytes of its "data" chunk.
function wavSamples(bytes) {
  let at = 12;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString("latin1", at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === "data") return new Uint8Array(bytes.subarray(at + 8, at + 8 + size));
    at += 8 + size + (size & 1);
  }
  throw new Error("no data chunk");
}

const equal = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
let failures = 0, compared = 0, samples = 0;
const fail = (what) => {
  failures++;
  if (failures <= 20) console.error("FAIL " + what);
};

// A few native runs at once.
async function pool(tasks, width) {
  let next = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < tasks.length) await tasks[next++]();
  }));
}

const files = readdirSync(chainDir).filter((f) => f.endsWith(".lpc")).sort();
if (files.length === 0) throw new Error("no chains in " + chainDir);
const tasks = [];
files.forEach((file, n) => {
  const path = join(chainDir, file);
  const bytes = new Uint8Array(readFileSync(path));
  catalogue.models.forEach((model, id) => {
    if (modelList && !modelList.split(",").includes(model)) return;
    // The Arduino player reads the tms5220 layout only.
    const on = model.startsWith("talkie") ? "tms5220" : chipName;
    tasks.push(async () => {
      const out = join(work, `${n}-${model}.wav`);
      await run(cli, ["render", "--model", model, "--chip", on, path, out]);
      const native = wavSamples(readFileSync(out));
      const web = core.render(bytes, catalogue.chips.find((c) => c.name === on).id, id, 2).samples;
      compared++;
      samples += web.length;
      if (!equal(native, web)) fail(`${file} on ${model}: ${web.length} samples, native ${native.length}`);
    });
  });
  if (n % 12 === 0) {
    tasks.push(async () => {
      const { stdout } = await run(cli, ["list", "--chip", chipName, path]);
      if (stdout.replace(/\n$/, "").split("\n").join("\n") !== core.list(bytes, chip).join("\n")) fail(`${file}: list`);
      const c = join(work, `${n}.c`);
      await run(cli, ["convert", "--chip", chipName, path, c]);
      const name = file.replace(/\.lpc$/, "");
      const native = new Uint8Array(readFileSync(c));
      if (!equal(native, core.write(bytes, catalogue.formats.find((f) => f.name === "c").id, name, chip)))
        fail(`${file}: convert to C`);
    });
  }
});
await pool(tasks, 5);
rmSync(work, { recursive: true, force: true });
console.log(`${files.length} chains, ${compared} renders, ${samples} samples compared; ${failures} differ`);
process.exit(failures === 0 && compared > 0 ? 0 : 1);
