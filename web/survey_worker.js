// A worker of the survey and of the search for a seed: the page hands it stretches of
// seeds, it makes their runs in the module and sends back the CSV rows, or the seeds whose
// runs begin with the dry spells asked for.
'use strict';

let instance = null;

async function module_named(name) {
  if (!instance) {
    importScripts(name + '.js');
    instance = await zetpa_module({noInitialRun: true, print: () => {}, printErr: () => {}});
  }
  return instance;
}

function c_string(m, text) {
  const size = m.lengthBytesUTF8(text) + 1;
  const p = m._malloc(size);
  m.stringToUTF8(text, p, size);
  return p;
}

onmessage = async (event) => {
  const job = event.data;
  const m = await module_named(job.module);
  if (job.type === 'rows') {
    const text = m.UTF8ToString(m._zetpa_survey_rows(job.spins, job.jackpots, job.first, job.count));
    postMessage({type: 'rows', first: job.first, count: job.count, text});
  } else if (job.type === 'find') {
    const spells = c_string(m, job.spells);
    const text = m.UTF8ToString(
        m._zetpa_find_seeds(job.spins, job.jackpots, job.first, job.count, spells));
    m._free(spells);
    postMessage({type: 'found', first: job.first, count: job.count, text});
  }
};
