// What a run writes, kept by its worker in bounded memory however long the run: each file
// (standard output, standard error, the log, ZETPA.INF) as an exact prefix of at most
// `file_cap` bytes, and the console's last lines, which are all the page's view shows.
import {plain_style, select, sequence} from './sgr.js';

// The most of a file that the page keeps to be saved. Past it the file is an exact prefix
// of what the run wrote, as a file is when the disk fills, and the page says so.
export const file_cap = 16 * 1024 * 1024;
// The lines that the console keeps, as a terminal keeps its scroll-back.
export const console_lines_kept = 5000;
// About the most that the page's console is given at once while a run goes on: as many
// lines as it draws in some tens of milliseconds, whatever the layout (some 5000 lines
// of a list, 1200 rows of a table), so that it keeps up and Stop is heard at once.
export const screen_budget = 96 * 1024;

const smallest_chunk = 64 * 1024;
const largest_chunk = 1024 * 1024;

// One file's bytes in chunks that grow to a megabyte, up to `cap` bytes in all.
export class kept_file {
  constructor(cap = file_cap) {
    this.cap = cap;
    this.empty();
  }

  empty() {
    this.chunks = [];
    this.used = 0;     // bytes in the last chunk
    this.kept = 0;
    this.written = 0;  // what the run wrote, the bytes past the cap too
  }

  write(bytes) {
    this.written += bytes.length;
    let from = 0;
    while (from < bytes.length && this.kept < this.cap) {
      let chunk = this.chunks[this.chunks.length - 1];
      if (!chunk || this.used === chunk.length) {
        const size = Math.min(largest_chunk, Math.max(smallest_chunk, this.kept), this.cap - this.kept);
        chunk = new Uint8Array(size);
        this.chunks.push(chunk);
        this.used = 0;
      }
      const n = Math.min(chunk.length - this.used, bytes.length - from);
      chunk.set(bytes.subarray(from, from + n), this.used);
      this.used += n;
      this.kept += n;
      from += n;
    }
  }

  cut() {
    return this.written > this.kept;
  }

  blob() {
    const parts = this.chunks.slice();
    if (parts.length) parts[parts.length - 1] = parts[parts.length - 1].subarray(0, this.used);
    return new Blob(parts);
  }
}

const ring_size = 2 * 1024 * 1024;
const line_feed = 10, escape = 27;
const is_letter = (b) => (b >= 65 && b <= 90) || (b >= 97 && b <= 122);

// The console's last bytes in a ring, with where each of the last `lines` lines begins and
// the colours in force there, so that the view can be given the last lines alone, with
// their colours, however much came before. The escape sequences and lines are found as
// the view finds them (console_view.js): a sequence runs from ESC to its first letter.
export class console_tail {
  constructor(lines = console_lines_kept) {
    this.lines_kept = lines;
    this.ring = new Uint8Array(ring_size);
    this.written = 0;
    this.starts = new Float64Array(lines + 1);  // line n begins at starts[n % (lines + 1)]
    this.styles = new Array(lines + 1);
    this.line = 0;                              // the line being written
    this.styles[0] = plain_style;
    this.style = plain_style;
    this.sequence = null;                       // an escape sequence's text not yet ended
    this.shown = 0;                             // the bytes the view has
    this.shown_line = 0;                        // the line being written when it took them
    this.view_lines = 1;                        // the lines the view holds, up to the last
  }

  write(bytes) {
    this.keep(bytes);
    const base = this.written;
    for (let i = 0; i < bytes.length; ++i) {
      const b = bytes[i];
      if (this.sequence !== null) {
        if (!is_letter(b)) {
          this.sequence += String.fromCharCode(b);
        } else {
          if (b === 109 && this.sequence.startsWith('[')) this.style = select(this.style, this.sequence.slice(1));
          this.sequence = null;
        }
      } else if (b === escape) {
        this.sequence = '';
      } else if (b === line_feed) {
        const n = ++this.line % (this.lines_kept + 1);
        this.starts[n] = base + i + 1;
        this.styles[n] = this.style;
      }
    }
    this.written += bytes.length;
  }

  keep(bytes) {
    let from = bytes.length > ring_size ? bytes.length - ring_size : 0;
    let at = (this.written + from) % ring_size;
    while (from < bytes.length) {
      const n = Math.min(ring_size - at, bytes.length - from);
      this.ring.set(bytes.subarray(from, from + n), at);
      from += n;
      at = 0;
    }
  }

  // The ring's bytes from `start` to the end, `start` no further back than the ring holds.
  bytes_from(start) {
    const out = new Uint8Array(this.written - start);
    const at = start % ring_size;
    const first = Math.min(out.length, ring_size - at);
    out.set(this.ring.subarray(at, at + first));
    out.set(this.ring.subarray(0, out.length - first), first);
    return out;
  }

  // The first of the last lines (up to `lines_kept`) that begins no more than `most`
  // bytes back (no further than the ring holds), and where the bytes from it begin: at
  // its start, or `most` bytes back when the line under way is longer than that.
  last_lines(most) {
    const limit = Math.min(most, ring_size);
    let n = Math.max(0, this.line - this.lines_kept + 1);
    while (n < this.line && this.written - this.starts[n % (this.lines_kept + 1)] > limit) ++n;
    const at = n % (this.lines_kept + 1);
    return {line: n, start: Math.max(this.starts[at], this.written - limit), style: this.styles[at]};
  }

  // The last lines from `from` (last_lines) with their colours set first.
  coloured_bytes(from) {
    const colours = new TextEncoder().encode(sequence(from.style));
    const tail = this.bytes_from(from.start);
    const bytes = new Uint8Array(colours.length + tail.length);
    bytes.set(colours);
    bytes.set(tail, colours.length);
    this.view_lines = this.line - from.line + 1;
    return bytes;
  }

  // What the view is to be given now, at most about `budget` bytes, or null when it has it
  // all: {replace: false, bytes} to be added to what it shows, or {replace: true, bytes}
  // to be shown instead, the last lines that the budget holds, their colours set first.
  take(budget) {
    const new_bytes = this.written - this.shown;
    const new_lines = this.line - this.shown_line;
    if (new_bytes === 0) return null;
    let out;
    if (new_bytes <= budget && new_lines < this.lines_kept) {
      out = {replace: false, bytes: this.bytes_from(this.shown)};
      this.view_lines = Math.min(this.lines_kept, this.view_lines + new_lines);
    } else {
      out = {replace: true, bytes: this.coloured_bytes(this.last_lines(budget))};
    }
    this.shown = this.written;
    this.shown_line = this.line;
    return out;
  }

  // Every one of the last lines that the ring holds, with their colours set first, to be
  // shown in place of what the view has (at the end, so that its scroll-back has no gap);
  // null when the view has them all. Called after take, with nothing written between.
  whole() {
    const from = this.last_lines(ring_size);
    if (this.view_lines >= this.line - from.line + 1) return null;
    return this.coloured_bytes(from);
  }
}
