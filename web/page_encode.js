// SPDX-License-Identifier: GPL-3.0-or-later
// A recording into a chain: the browser decodes it and brings it to 8000 samples/s
// (decodeAudioData in an 8000 Hz offline context), the channels are mixed to mono, and the
// core's encoder runs on one thread in a worker, which reports its progress.
export const SPEECH_RATE = 8000;

export async function speechSamples(blob) {
  const data = await blob.arrayBuffer();
  const context = new OfflineAudioContext(1, 1, SPEECH_RATE);
  let buffer;
  try {
    buffer = await context.decodeAudioData(data);
  } catch {
    throw new Error((blob.name || "") + " : le navigateur ne sait pas lire cet enregistrement.");
  }
  const mono = new Float32Array(buffer.length);
  for (let c = 0; c < buffer.numberOfChannels; c++) {
    const ch = buffer.getChannelData(c);
    for (let i = 0; i < mono.length; i++) mono[i] += ch[i] / buffer.numberOfChannels;
  }
  return mono;
}

export function encodeSamples(samples, chip, target, progress) {
  return new Promise((resolve, reject) => {
    const worker = new Worker("encode_worker.js");
    worker.onmessage = (e) => {
      if ("progress" in e.data) return progress(e.data.progress);
      worker.terminate();
      if (e.data.error) reject(new Error(e.data.error));
      else resolve(e.data.bytes);
    };
    worker.onerror = (e) => {
      worker.terminate();
      reject(new Error(e.message));
    };
    worker.postMessage({ samples, chip, target }, [samples.buffer]);
  });
}

export async function encodeRecording(blob, chip, target, progress) {
  return encodeSamples(await speechSamples(blob), chip, target, progress);
}

// Records from the microphone until the button is pressed again; the recording as a blob.
export async function recordMicrophone(button) {
  const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
  const recorder = new MediaRecorder(stream);
  const parts = [];
  recorder.ondataavailable = (e) => parts.push(e.data);
  const label = button.textContent;
  button.textContent = "■ " + label;
  recorder.start();
  await new Promise((resolve) => button.addEventListener("click", resolve, { once: true, capture: true }));
  const stopped = new Promise((resolve) => (recorder.onstop = resolve));
  recorder.stop();
  await stopped;
  stream.getTracks().forEach((t) => t.stop());
  button.textContent = label;
  return new Blob(parts, { type: recorder.mimeType });
}
