// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder off the page's thread: samples at 8000 samples/s in, the chain's bytes out,
// with the encoder's progress on the way.
importScripts("brantholm_core.js");

onmessage = async (e) => {
  const { samples, chip, target } = e.data;
  const m = await BrantholmCore({ onProgress: (f) => postMessage({ progress: f }) });
  const p = m._malloc(samples.length * 4);
  m.HEAPF32.set(samples, p >> 2);
  const n = m._bh_encode(p, samples.length, chip, target, 0);
  m._free(p);
  const bytes = m.HEAPU8.slice(m._bh_result(), m._bh_result() + m._bh_result_size());
  if (n < 0) postMessage({ error: new TextDecoder().decode(bytes) });
  else postMessage({ bytes }, [bytes.buffer]);
};
