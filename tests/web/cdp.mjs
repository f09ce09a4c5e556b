// SPDX-License-Identifier: GPL-3.0-or-later
// A static server for the built page and Debian's headless Chromium driven through its
// DevTools protocol over a pipe (--remote-debugging-pipe: no WebSocket, no npm package).
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";

const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css",
  ".wasm": "application/wasm", ".png": "image/png" };

// Serves the files of `root` on 127.0.0.1 (a free port); resolves to {url, close}.
export function serve(root) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    let file = join(root, path);
    try {
      if (statSync(file).isDirectory()) file = join(file, "index.html");
      const body = readFileSync(file);
      res.writeHead(200, { "Content-Type": TYPES[extname(file)] || "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () =>
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })));
}

export const CHROMIUM_FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--autoplay-policy=no-user-gesture-required"];

// Starts Chromium with a fresh profile; resolves to a browser whose `page(url)` opens a tab.
export async function launch(executable = "/usr/bin/chromium", extra = []) {
  const profile = mkdtempSync(join(tmpdir(), "bh-chromium-"));
  const flags = [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`, "--remote-debugging-pipe", ...extra];
  // The sandbox cannot run as root (CI); users keep it.
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  const child = spawn(executable, [...flags, "about:blank"], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const out = child.stdio[3], inp = child.stdio[4];
  let id = 0, buffer = "";
  const waiting = new Map();
  const listeners = [];
  inp.on("data", (chunk) => {
    buffer += chunk.toString("utf8");
    let end;
    while ((end = buffer.indexOf("\0")) >= 0) {
      const message = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      if (message.id !== undefined && waiting.has(message.id)) {
        const { resolve, reject } = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else {
        for (const l of listeners) l(message);
      }
    }
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const message = { id: ++id, method, params };
    if (sessionId) message.sessionId = sessionId;
    waiting.set(message.id, { resolve, reject });
    out.write(JSON.stringify(message) + "\0");
  });
  const version = await send("Browser.getVersion");

  return {
    version,
    async page(url, width = 1200, height = 900) {
      const { targetId } = await send("Target.createTarget", { url: "about:blank" });
      const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
      const call = (method, params) => send(method, params, sessionId);
      const answers = [];  // what prompt(), confirm() and alert() are answered, in turn
      const dialogs = [];
      listeners.push((m) => {
        if (m.sessionId !== sessionId || m.method !== "Page.javascriptDialogOpening") return;
        const a = answers.length ? answers.shift() : { accept: true };
        dialogs.push({ type: m.params.type, message: m.params.message });
        call("Page.handleJavaScriptDialog", a);
      });
      await call("Page.enable");
      await call("Runtime.enable");
      await call("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: false });
      const evaluate = async (expression) => {
        const r = await call("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
        if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
        return r.result.value;
      };
      const waitFor = async (expression, ms = 20000) => {
        const until = Date.now() + ms;
        for (;;) {
          try {
            if (await evaluate(expression)) return;
          } catch {
            // the page is still loading
          }
          if (Date.now() > until) throw new Error("timed out waiting for " + expression);
          await new Promise((r) => setTimeout(r, 20));
        }
      };
      const go = async (to) => {
        await call("Page.navigate", { url: to });
      };
      await go(url);
      return {
        call, evaluate, waitFor, answers, dialogs,
        reload: () => call("Page.reload", { ignoreCache: true }),
        async screenshot() {
          const { data } = await call("Page.captureScreenshot", { format: "png", captureBeyondViewport: true });
          return Buffer.from(data, "base64");
        },
      };
    },
    close() {
      try {
        send("Browser.close").catch(() => {});
      } finally {
        setTimeout(() => {
          child.kill();
          rmSync(profile, { recursive: true, force: true });
        }, 300);
      }
    },
    stderr: () => stderr,
  };
}
