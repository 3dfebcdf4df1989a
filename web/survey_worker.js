// A worker of the survey and of the search for a seed: the page hands it stretches of
// seeds, it makes their runs in the module and sends back the CSV rows, or the seeds whose
// runs begin with the dry spells asked for.
import {load_module} from './wasm.js';

let loading = null;

onmessage = async (event) => {
  const job = event.data;
  loading ||= load_module(job.module);
  const calls = await loading;
  if (job.type === 'rows') {
    const text = calls.survey_rows(job.limits, job.first, job.count);
    postMessage({type: 'rows', first: job.first, count: job.count, text});
  } else if (job.type === 'find') {
    const text = calls.find_seeds(job.limits, job.first, job.count, job.spells);
    postMessage({type: 'found', first: job.first, count: job.count, text});
  }
};
