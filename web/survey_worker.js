// A worker of the survey and of the search for a seed: the page hands it stretches of
// seeds, it makes their runs in the module and sends back their rows (as records), or the
// seeds that a zetpa-survey search finds among them.
import {load_module} from './wasm.js';

let loading = null;

onmessage = async (event) => {
  const job = event.data;
  loading ||= load_module(job.module);
  const calls = await loading;
  if (job.type === 'rows') {
    const records = calls.survey_rows(job.limits, job.first, job.count);
    postMessage({type: 'rows', first: job.first, count: job.count, records});
  } else if (job.type === 'find') {
    const {found} = calls.find_evenings(job.args, job.first, job.count, job.lang);
    postMessage({type: 'found', first: job.first, count: job.count, found});
  }
};
