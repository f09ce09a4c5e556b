// SPDX-License-Identifier: GPL-3.0-or-later
// The README's picture of the web page (docs/web.png): a demo chain opened on the chip model,
// a frame chosen. Needs the page built (sh tools/bootstrap.sh web, or its build step) and
// Debian's chromium.
// Usage: node tools/make_web_picture.mjs [WEB_DIR] [CHAIN] [OUT]
import { readFileSync, writeFileSync } from "node:fs";
import { basename } from "node:path";
import { launch, serve } from "../tests/web/cdp.mjs";

const [webDir = "build/web", chain = "lpc/numbers.lpc", out = "docs/web.png"] = process.argv.slice(2);
const server = await serve(webDir);
const browser = await launch();
try {
  const page = await browser.page(server.url, 1100, 760);
  await page.waitFor("globalThis.brantholm?.ready === true");
  await page.evaluate("localStorage.clear(), true");
  await page.evaluate(`brantholm.openFile(new File([Uint8Array.from(atob("${readFileSync(chain).toString("base64")}"),
    (c) => c.charCodeAt(0))], ${JSON.stringify(basename(chain))})).then(() => true)`);
  await page.evaluate(`(() => { const m = document.getElementById("model"); m.value = 1; m.dispatchEvent(new Event("change"));
    brantholm.select(6); return true; })()`);
  writeFileSync(out, await page.screenshot());
  console.log(`wrote ${out}`);
} finally {
  browser.close();
  server.close();
  setTimeout(() => process.exit(0), 400);
}
