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

  // The search's limits as zetpa's options, and zetpa-survey's words when it refuses them.
  // `handler(args)` hears a found seed's run to be ranked among every evening.
  bind_rank(handler) {
    $('find-results').addEventListener('click', (e) => {
      const button = e.target.closest('button[data-rank]');
      if (button) handler(JSON.parse(button.dataset.rank));
    });
  }

  show_limits(text, refused) {
    $('find-limits').textContent = text;
    $('find-refused').textContent = refused;
  }

  // What zetpa-survey says of the dry spells typed in, when it refuses them.
  show_refusal(text) {
    const results = $('find-results');
    results.textContent = '';
    const p = document.createElement('p');
    p.className = 'refused';
    p.textContent = text;
    results.append(p);
    results.dataset.refused = text;
  }

  show_can_find(can) {
    $('find-start').disabled = !can;
  }

  show_started() {
    const results = $('find-results');
    results.textContent = '';
    delete results.dataset.done;
    delete results.dataset.refused;
    $('find-start').disabled = true;
  }

  show_progress(done) {
    $('find-progress').value = done;
  }

  // `found`: {seed, command, args, link} each, in seed order, each seed's run as a link
  // and a button that ranks it; `answer` what zetpa-survey says of them (how many, or why
  // none).
  show_found(found, answer) {
    const results = $('find-results');
    results.textContent = '';
    const p = document.createElement('p');
    p.className = 'found-count';
    p.textContent = answer;
    results.append(p);
    const list = document.createElement('ul');
    list.className = 'found';
    for (const {seed, command, args, link} of found) {
      const item = document.createElement('li');
      const a = document.createElement('a');
      a.href = link;
      a.textContent = command;
      a.dataset.seed = seed;
      const rank = document.createElement('button');
      rank.type = 'button';
      rank.dataset.rank = JSON.stringify(args);
      rank.textContent = this.label('rank');
      rank.title = this.label('rank_title', seed);
      rank.setAttribute('aria-label', rank.title);
      item.append(a, ' ', rank);
      list.append(item);
    }
    results.append(list);
    results.dataset.done = String(found.length);
  }
}
