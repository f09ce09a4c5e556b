// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the benchmark page (bench.html) in headless Chromium and prints its figures, with the
// size of the page's WebAssembly and JavaScript. Not a test: figures for the notes.
// Usage: node bench.mjs WEB_DIR
import { readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { launch, serve } from "./cdp.mjs";

const webDir = process.argv[2];
const sizes = {};
for (const f of readdirSync(webDir)) if (/\.(wasm|js)$/.test(f)) sizes[f] = statSync(join(webDir, f)).size;
const server = await serve(webDir);
const browser = await launch();
try {
  const page = await browser.page(server.url + "bench.html");
  await page.waitFor("globalThis.results?.done === true", 120000);
  const results = await page.evaluate("globalThis.results");
  results.wasm_and_js_bytes = Object.values(sizes).reduce((a, b) => a + b, 0);
  console.log(JSON.stringify({ browser: browser.version.product, sizes, ...results }, null, 1));
} finally {
  browser.close();
  server.close();
  setTimeout(() => process.exit(0), 400);
}
