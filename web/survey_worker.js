// A worker of the survey and of the search for a seed: the page hands it stretches of
// seeds, it makes their runs in the module and sends back their rows with their CSV lines
// (as bytes, moved rather than copied), or the seeds that a zetpa-survey search finds
// among them; or a part of the theory, which it sends back as bytes. On the shared path, it walks
// stretches of the path and sends back their bytes, makes the starts of seeds' runs and
// the ends of their rows, or it is the one worker that joins them and reads the rows off
// the path.
import {load_module} from './wasm.js';

let loading = null;

onmessage = async (event) => {
  const job = event.data;
  if (job.type === 'load') {
    // The first message: the module to load and its compiled code.
    loading = load_module(job.module, {}, job.code);
    return;
  }
  const calls = await loading;
  if (job.type === 'rows') {
    const {rows, csv} = calls.survey_rows(job.limits, job.first, job.count);
    postMessage({type: 'rows', first: job.first, count: job.count, rows, csv}, [rows.buffer, csv.buffer]);
  } else if (job.type === 'theory') {
    const bytes = calls.theory_part(job.part, job.limits);
    postMessage({type: 'theory', part: job.part, bytes}, [bytes.buffer]);
  } else if (job.type === 'walk') {
    const bytes = calls.walk_stretch(job.stretch);
    postMessage({type: 'walked', stretch: job.stretch, bytes}, [bytes.buffer]);
  } else if (job.type === 'put') {
    if (!calls.path_put(job.stretch, job.bytes)) postMessage({type: 'refused', stretch: job.stretch});
  } else if (job.type === 'close') {
    postMessage({type: 'closed', ok: calls.path_close()});
  } else if (job.type === 'starts') {
    const bytes = calls.path_starts(job.limits, job.first, job.count);
    postMessage({type: 'starts', first: job.first, count: job.count, bytes}, [bytes.buffer]);
  } else if (job.type === 'path_rows') {
    // From the seeds' starts, the rows' ends left to another worker.
    const {rows, ends} = calls.path_rows_unended(job.limits, job.first, job.count, job.starts);
    postMessage({type: 'unended', first: job.first, count: job.count, rows, ends}, [rows.buffer, ends.buffer]);
  } else if (job.type === 'end_rows') {
    const {rows, csv} = calls.path_end_rows(job.rows, job.ends);
    postMessage({type: 'rows', first: job.first, count: job.count, rows, csv}, [rows.buffer, csv.buffer]);
  } else if (job.type === 'find') {
    const {found} = calls.find_evenings(job.args, job.first, job.count, job.lang);
    postMessage({type: 'found', first: job.first, count: job.count, found});
  }
};
