// A worker of the survey and of the search for a seed: the page hands it stretches of
// seeds, it makes their runs in the module and sends back their rows (as records), or the
// seeds that a zetpa-survey search finds among them. On the shared path, it walks
// stretches of the path and sends back their bytes, or it is the one worker that joins
// them and makes the rows from the path.
import {load_module} from './wasm.js';

let loading = null;

onmessage = async (event) => {
  const job = event.data;
  loading ||= load_module(job.module, {}, job.code);
  const calls = await loading;
  if (job.type === 'rows') {
    const records = calls.survey_rows(job.limits, job.first, job.count);
    postMessage({type: 'rows', first: job.first, count: job.count, records});
  } else if (job.type === 'walk') {
    const bytes = calls.walk_stretch(job.stretch);
    postMessage({type: 'walked', stretch: job.stretch, bytes}, [bytes.buffer]);
  } else if (job.type === 'put') {
    if (!calls.path_put(job.stretch, job.bytes)) postMessage({type: 'refused', stretch: job.stretch});
  } else if (job.type === 'close') {
    postMessage({type: 'closed', ok: calls.path_close()});
  } else if (job.type === 'path_rows') {
    const records = calls.path_rows(job.limits, job.first, job.count);
    postMessage({type: 'rows', first: job.first, count: job.count, records});
  } else if (job.type === 'find') {
    const {found} = calls.find_evenings(job.args, job.first, job.count, job.lang);
    postMessage({type: 'found', first: job.first, count: job.count, found});
  }
};
