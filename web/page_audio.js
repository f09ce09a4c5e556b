// SPDX-License-Identifier: GPL-3.0-or-later
// Playback through Web Audio: the core's whole render (unsigned 8-bit samples) as one
// buffer at 8000 or 10000 samples/s, looped when asked; `follow` learns the sample being
// heard (-1 once it stops) so the list can mark the playing frame.
export class Player {
  constructor() {
    this.context = null;
    this.source = null;
    this.playing = false;
    this.last = null;  // what was handed to Web Audio last: {samples, rate, buffer}
  }

  play(samples, rate, loop, follow) {
    this.stop();
    if (!this.context) this.context = new AudioContext();
    const buffer = this.context.createBuffer(1, Math.max(samples.length, 1), rate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; i++) data[i] = (samples[i] - 128) / 128;
    this.last = { samples, rate, buffer };
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.connect(this.context.destination);
    this.context.resume();
    const start = this.context.currentTime;
    source.start();
    this.source = source;
    this.playing = true;
    source.onended = () => {
      if (this.source !== source) return;
      this.playing = false;
      this.source = null;
      follow(-1);
    };
    const tick = () => {
      if (this.source !== source) return;
      const heard = Math.floor((this.context.currentTime - start) * rate) % Math.max(samples.length, 1);
      follow(heard);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  stop() {
    if (!this.source) return;
    const s = this.source;
    this.source = null;
    this.playing = false;
    s.stop();
  }
}
