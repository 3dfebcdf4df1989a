// Find my seed: the first dry spells of an evening typed in, every seed's run searched in
// workers for an evening that begins with them, each seed found a link to its run.
'use strict';

const find_view = (() => {
  const $ = (id) => document.getElementById(id);
  let module_name = null, label = null, pool = null;

  function spells() {
    return $('find-spells').value.split(/[^0-9]+/).filter((s) => s !== '').map(Number);
  }

  function start() {
    const asked = spells();
    const l = survey_view.limits;
    if (pool || asked.length === 0 || survey_view.endless(l)) return;
    const results = $('find-results');
    results.textContent = '';
    delete results.dataset.done;
    $('find-start').disabled = true;
    const found = [];
    let done = 0;
    pool = new survey_pool(module_name,
        (first, count) => ({type: 'find', spins: l.spins, jackpots: l.jackpots, first, count,
                            spells: asked.join(',')}),
        (m) => {
          for (const line of m.text.split('\n'))
            if (line !== '') found.push(line.split(','));
          done += m.count;
          $('find-progress').value = done;
        });
    pool.on_end = () => {
      pool = null;
      $('find-start').disabled = false;
      found.sort((a, b) => Number(a[0]) - Number(b[0]));
      const p = document.createElement('p');
      p.dataset.label = found.length ? 'found' : 'found_none';
      p.textContent = label(p.dataset.label);
      results.append(p);
      for (const [seed, command] of found) {
        const a = document.createElement('a');
        a.href = command_line.to_fragment(command.split(' ').slice(1));
        a.textContent = command;
        a.dataset.seed = seed;
        results.append(a, ' ');
      }
      results.dataset.done = String(found.length);
    };
  }

  function init(name, label_of) {
    module_name = name;
    label = label_of;
    $('find-form').addEventListener('submit', (e) => {
      e.preventDefault();
      start();
    });
  }

  return {init};
})();
