// Find my seed: the first dry spells of an evening typed in, the progress of the search,
// and each seed found as a link to its run.

const $ = (id) => document.getElementById(id);

export class find_view {
  // `label(key, ...args)`: a label in the page's language of the moment.
  constructor(label) {
    this.label = label;
  }

  // `handler(text)` hears the spells typed in when Find is pressed.
  bind_find(handler) {
    $('find-form').addEventListener('submit', (e) => {
      e.preventDefault();
      handler($('find-spells').value);
    });
  }

  show_limits(text) {
    $('find-limits').textContent = text;
  }

  show_can_find(can) {
    $('find-start').disabled = !can;
  }

  show_started() {
    const results = $('find-results');
    results.textContent = '';
    delete results.dataset.done;
    $('find-start').disabled = true;
  }

  show_progress(done) {
    $('find-progress').value = done;
  }

  // `found`: {seed, command, link} each, in seed order.
  show_found(found) {
    const results = $('find-results');
    const p = document.createElement('p');
    p.dataset.label = found.length ? 'found' : 'found_none';
    p.textContent = this.label(p.dataset.label);
    results.append(p);
    for (const {seed, command, link} of found) {
      const a = document.createElement('a');
      a.href = link;
      a.textContent = command;
      a.dataset.seed = seed;
      results.append(a, ' ');
    }
    results.dataset.done = String(found.length);
  }
}
