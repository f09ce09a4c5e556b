// SPDX-License-Identifier: GPL-3.0-or-later
// The core (brantholm_core.wasm) as JavaScript calls it: bytes in, bytes or text out. The
// same wrapper serves the page, its encoder worker and the tests under Node.

const utf8 = new TextEncoder();
const text = new TextDecoder();

export async function loadCore(factory, options = {}) {
  const m = await factory(options);
  // Copies of the core's answers: its memory may move on the next call.
  const resultBytes = (n) => m.HEAPU8.slice(m._bh_result(), m._bh_result() + n);
  const resultText = (n) => text.decode(resultBytes(Math.max(n, 0) || m._bh_result_size()));
  const extra = () => {
    const p = m._bh_extra() >> 2;
    return m.HEAP32.slice(p, p + m._bh_extra_size());
  };
  // Runs `call` with each argument of `bufs` copied into the core's memory.
  const withBuffers = (bufs, call) => {
    const ptrs = bufs.map((b) => {
      const p = m._malloc(Math.max(b.byteLength, 1));
      m.HEAPU8.set(new Uint8Array(b.buffer, b.byteOffset, b.byteLength), p);
      return p;
    });
    try {
      return call(...ptrs);
    } finally {
      ptrs.forEach((p) => m._free(p));
    }
  };
  const cstr = (s) => {
    const b = utf8.encode(s);
    const z = new Uint8Array(b.length + 1);
    z.set(b);
    return z;
  };
  const failure = (n) => {
    if (n < 0) throw new Error(m._bh_result_size() > 0 ? resultText(m._bh_result_size()) : "refused");
    return n;
  };

  return {
    module: m,
    catalogue() {
      return JSON.parse(resultText(m._bh_catalogue()));
    },
    // A file's content read in any format: {format, names_chip, chip, warnings, notes, chains}.
    // `size`: the whole file's, when `bytes` is only its start. A refusal throws an Error
    // whose `notes` say why.
    read(bytes, label, chip, size = bytes.length) {
      return withBuffers([bytes, cstr(label)], (p, l) => {
        const n = m._bh_read(p, bytes.length, l, chip, size);
        const answer = JSON.parse(resultText(m._bh_result_size()));
        if (n < 0) throw Object.assign(new Error(answer.error), { notes: answer.notes });
        return answer;
      });
    },
    // {reversed, other_chip}: the questions the editor asks on opening.
    openChecks(bytes, chip) {
      return withBuffers([bytes], (p) => JSON.parse(resultText(failure(m._bh_open_checks(p, bytes.length, chip)))));
    },
    chain(index) {
      return resultBytes(failure(m._bh_chain(index)));
    },
    list(bytes, chip) {
      return withBuffers([bytes], (p) => resultText(failure(m._bh_list(p, bytes.length, chip)))).replace(/\n$/, "").split("\n");
    },
    render(bytes, chip, model, volume) {
      return withBuffers([bytes], (p) => {
        const n = failure(m._bh_render(p, bytes.length, chip, model, volume));
        return { samples: resultBytes(n), frameStart: extra() };
      });
    },
    // `check`'s text and, per frame, 1 when it clips and 2 when it wraps.
    check(bytes, chip, model) {
      return withBuffers([bytes], (p) => {
        const n = failure(m._bh_check(p, bytes.length, chip, model));
        return { text: resultText(n), marks: extra() };
      });
    },
    write(bytes, format, name, chip) {
      return withBuffers([bytes, cstr(name)], (p, s) => resultBytes(failure(m._bh_write(p, bytes.length, format, s, chip))));
    },
    // `file` (read as `format`) with its word `word` (chain `index`) holding `bytes`, the rest
    // of the file as it was.
    writeBack(file, format, word, index, bytes, chip) {
      return withBuffers([file, cstr(word), bytes], (f, w, b) =>
        resultBytes(failure(m._bh_write_back(f, file.length, format, w, index, b, bytes.length, chip))));
    },
    edit(bytes, chip, op, first, last, value = 0, fields = new Int32Array(13)) {
      const f = new Int32Array(13);
      f.set(fields.slice(0, 13));
      return withBuffers([bytes, new Uint8Array(f.buffer)], (p, v) =>
        resultBytes(failure(m._bh_edit(p, bytes.length, chip, op, first, last, value, v))));
    },
    // Float samples at 8000 samples/s into a chain for `chip` and a target (0 brantholm,
    // 1 chip, 2 talkie).
    encode(samples, chip, target, trim = false) {
      const f = new Float32Array(samples);
      return withBuffers([new Uint8Array(f.buffer)], (p) =>
        resultBytes(failure(m._bh_encode(p, f.length, chip, target, trim ? 1 : 0))));
    },
  };
}

export const EDIT = { remove: 0, duplicate: 1, energy: 2, fields: 3, speed: 4, pitch: 5, monotone: 6, soften: 7,
  energyEvery: 8 };
