// SPDX-License-Identifier: GPL-3.0-or-later
// The document: the chain's bytes, the chip it is read with, its name and format, and the
// steps to undo and redo. Every change is kept in the browser's storage at once, so a
// reload or a closed tab gives it back; saving (the download) ends that.
import { EDIT } from "./page_core.js";

const KEY = "brantholm.document";
const UNDO_STEPS = 100;

const toBase64 = (bytes) => {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
};
const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

export class Document {
  constructor(core, storage) {
    this.core = core;
    this.storage = storage;
    this.bytes = null;
    this.chip = core.catalogue().chips.find((c) => c.name === "tms5220").id;
    this.name = "";
    this.format = 0;
    this.saved = true;
    this.undoSteps = [];
    this.redoSteps = [];
  }

  open(bytes, chip, name, format) {
    Object.assign(this, { bytes, chip, name, format, saved: true, undoSteps: [], redoSteps: [] });
    this.storage.removeItem(KEY);
  }

  state() {
    return { bytes: this.bytes, chip: this.chip };
  }

  change(next) {
    this.undoSteps.push(this.state());
    if (this.undoSteps.length > UNDO_STEPS) this.undoSteps.shift();
    this.redoSteps = [];
    Object.assign(this, next);
    this.saved = false;
    this.keep();
  }

  // An edit of frames first..last through the core (EDIT's names); throws with the core's
  // reason when it cannot be made, the document unchanged.
  edit(op, first, last, value = 0, fields) {
    const bytes = this.core.edit(this.bytes, this.chip, EDIT[op], first, last, value, fields);
    this.change({ bytes });
  }

  setChip(chip) {
    if (chip !== this.chip) this.change({ chip });
  }

  canUndo() {
    return this.undoSteps.length > 0;
  }
  canRedo() {
    return this.redoSteps.length > 0;
  }
  undo() {
    if (!this.canUndo()) return;
    this.redoSteps.push(this.state());
    Object.assign(this, this.undoSteps.pop());
    this.saved = false;
    this.keep();
  }
  redo() {
    if (!this.canRedo()) return;
    this.undoSteps.push(this.state());
    Object.assign(this, this.redoSteps.pop());
    this.saved = false;
    this.keep();
  }

  markSaved() {
    this.saved = true;
    this.storage.removeItem(KEY);
  }

  // An unsaved document into the storage (nothing when it is saved).
  keep() {
    if (this.bytes === null || this.saved) return;
    this.storage.setItem(KEY, JSON.stringify({ bytes: toBase64(this.bytes), chip: this.chip, name: this.name,
      format: this.format }));
  }

  // The unsaved document of the last visit, when there is one.
  restore() {
    const text = this.storage.getItem(KEY);
    if (!text) return false;
    try {
      const d = JSON.parse(text);
      Object.assign(this, { bytes: fromBase64(d.bytes), chip: d.chip, name: d.name, format: d.format, saved: false });
      return true;
    } catch {
      return false;
    }
  }
}
