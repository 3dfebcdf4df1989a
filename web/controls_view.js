// The run's controls: the command line, the choices that make it, the hint under it, Run
// and Stop, and the saves of the last run with its link.

const $ = (id) => document.getElementById(id);

export class controls_view {
  // `label(key, ...args)`: a label in the page's language of the moment.
  constructor(label) {
    this.label = label;
  }

  // `handler(controls)` hears a change of any choice but the command line.
  bind_controls(handler) {
    $('controls').addEventListener('change', (e) => {
      if (e.target.id !== 'command') handler(this.controls());
    });
  }

  // `handler(text)` hears the command line as it is typed.
  bind_command(handler) {
    $('command').addEventListener('input', () => handler($('command').value));
  }

  bind_run(handler) {
    $('controls').addEventListener('submit', (e) => {
      e.preventDefault();
      handler();
    });
  }

  bind_stop(handler) {
    $('stop-button').addEventListener('click', handler);
  }

  command() {
    return $('command').value;
  }

  controls() {
    return {
      plain: $('plain').checked,
      limit_kind: document.querySelector('[name=limit_kind]:checked').value,
      limit: $('limit').value === '' ? 0 : Number($('limit').value),
      clock: $('clock').checked,
      seed: $('seed').value === '' ? 0 : Number($('seed').value),
      layout: document.querySelector('[name=layout]:checked').value,
      count: $('count').checked,
      average: $('average').checked,
      statistics: document.querySelector('[name=statistics]:checked').value,
      log_file: $('log-file').value.trim(),
    };
  }

  show_command(text) {
    $('command').value = text;
  }

  show_seed_from_clock(clock) {
    $('seed').disabled = clock;
  }

  show_controls(c) {
    $('plain').checked = c.plain;
    document.querySelector(`[name=limit_kind][value=${c.limit_kind}]`).checked = true;
    $('limit').value = c.limit;
    $('clock').checked = c.clock;
    if (!c.clock) $('seed').value = c.seed;
    $('seed').disabled = c.clock;
    document.querySelector(`[name=layout][value=${c.layout}]`).checked = true;
    $('count').checked = c.count;
    $('average').checked = c.average;
    document.querySelector(`[name=statistics][value=${c.statistics}]`).checked = true;
    $('log-file').value = c.log_file;
  }

  show_hint(text) {
    $('hint').textContent = text;
  }

  show_running(running) {
    $('run-button').disabled = running;
    $('stop-button').disabled = !running;
  }

  // Whether the saves are of the command line shown: null, or the last run's command line
  // when another is typed.
  show_saves_of(command) {
    const heading = $('saves').querySelector('.save-heading');
    if (!heading) return;
    if (command === null) {
      heading.textContent = this.label('save');
      delete $('saves').dataset.stale;
    } else {
      heading.textContent = this.label('save_last', command);
      $('saves').dataset.stale = command;
    }
  }

  // `saves`: {name, blob, key} each, a link that saves the blob as `name`, its text the
  // label `key` or the name itself; `link` the address of the run.
  show_saves(saves, link) {
    const box = $('saves');
    box.textContent = '';
    delete box.dataset.stale;
    if (!saves) return;
    const heading = document.createElement('span');
    heading.className = 'save-heading';
    heading.textContent = this.label('save');
    box.append(heading, ' ');
    for (const {name, blob, key} of saves) {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      if (key) {
        a.dataset.label = key;
        a.textContent = this.label(key);
      } else {
        a.textContent = name;
      }
      box.append(a);
    }
    const a = document.createElement('a');
    a.href = link;
    a.dataset.label = 'link';
    a.textContent = this.label('link');
    a.id = 'run-link';
    box.append(a);
  }

  // A note for each file of `files` ({name, kept, written}) of which the page kept only
  // the first `kept` of `written` bytes.
  show_cut_notes(files) {
    const notes = $('save-notes');
    notes.textContent = '';
    for (const {name, kept, written} of files) {
      if (kept === written) continue;
      const note = document.createElement('span');
      note.className = 'cut';
      note.dataset.file = name;
      note.textContent = this.label('cut_note', name, kept, written);
      notes.append(note, ' ');
    }
  }
}
