// The console as zetpa's DOS console shows its bytes: Shift-JIS text, the colour
// sequences (ESC [ n ; ... m) as colours, CR LF as a line end. The bell is not shown.
// Bytes arrive in pieces that may cut a character or a sequence anywhere. The run's exit
// status is the console's data-status.
import {plain_style, select} from './sgr.js';
import {console_lines_kept} from './run_output.js';


function is_letter(c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

export class console_view {
  constructor(element) {
    this.element = element;
    this.clear_screen();
  }

  // A new run: an empty screen and no status.
  clear() {
    delete this.element.dataset.status;
    this.clear_screen();
  }

  clear_screen() {
    this.element.textContent = '';
    this.decoder = new TextDecoder('shift_jis');
    this.pending = '';          // a sequence not yet ended
    this.style = plain_style;
    this.line = this.new_line();
    this.lines = 1;
  }

  new_line() {
    const line = document.createElement('span');
    line.className = 'line';
    this.element.appendChild(line);
    return line;
  }

  // Bytes written by the program to standard output or standard error, in order.
  write(bytes) {
    const text = this.pending + this.decoder.decode(bytes, {stream: true});
    this.pending = '';
    let run = '';
    for (let i = 0; i < text.length; ++i) {
      const c = text[i];
      if (c === '\x1b') {
        let end = i + 1;  // the sequence ends with its first letter
        while (end < text.length && !is_letter(text[end])) ++end;
        if (end === text.length) {  // the rest of the sequence is still to come
          this.pending = text.slice(i);
          break;
        }
        this.append(run);
        run = '';
        if (text[i + 1] === '[' && text[end] === 'm') this.select(text.slice(i + 2, end));
        i = end;
      } else if (c === '\n') {
        this.append(run);
        run = '';
        this.line.appendChild(document.createTextNode('\n'));
        this.line = this.new_line();
        if (++this.lines > console_lines_kept) {
          this.element.firstChild.remove();
          --this.lines;
        }
      } else if (c !== '\r' && c !== '\x07') {
        run += c;
      }
    }
    this.append(run);
  }

  // Bytes to be shown in place of what the console shows.
  replace(bytes) {
    this.clear_screen();
    this.write(bytes);
  }

  show_status(status) {
    this.element.dataset.status = String(status);
  }

  // At the next frame, once for all the writes before it: reading the height lays the
  // console out, and a slice's write that waited for it would hold up the run's end.
  scroll_to_end() {
    if (this.scroll_pending) return;
    this.scroll_pending = true;
    requestAnimationFrame(() => {
      this.scroll_pending = false;
      this.element.scrollTop = this.element.scrollHeight;
    });
  }

  select(parameters) {
    this.style = select(this.style, parameters);
  }

  append(text) {
    if (text === '') return;
    const {fg, bg, underline} = this.style;
    if (fg === null && bg === null && !underline) {
      this.line.appendChild(document.createTextNode(text));
      return;
    }
    const span = document.createElement('span');
    const classes = [];
    if (fg !== null) classes.push('fg' + fg);
    if (bg !== null) classes.push('bg' + bg);
    if (underline) classes.push('ul');
    span.className = classes.join(' ');
    span.textContent = text;
    this.line.appendChild(span);
  }
}
