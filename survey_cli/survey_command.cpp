#include "survey_cli/survey_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "platform/descriptors.h"
#include "platform/system.h"
#include "platform/task_pool.h"
#include "summary/csv.h"
#include "summary/summary.h"
#include "survey/survey_run.h"
#include "survey_cli/progress.h"
#include "survey_cli/survey_process.h"
#include "survey_cli/survey_texts.h"

namespace zetpa {

namespace {

// The columns the histogram may fill: the terminal's width, 80 off a terminal.
int output_width() {
    int columns = terminal_columns(1);
    return columns > 0 ? columns : 80;
}

void say(const std::string& text) { survey_errors().write("zetpa-survey: " + text + "\n"); }

// The output while the runs are under way: the progress bar and the CSV rows of the seeds
// done so far in seed order.
class survey_output_so_far {
public:
    survey_output_so_far(survey_run& run, text_stream* csv)
        : run_(run),
          csv_(csv),
          progress_(is_terminal(2),
                    run.walks_path() ? progress_of::draws_walked : progress_of::runs_made,
                    survey_language()),
          rows_on_terminal_(csv_ == &survey_output() && is_terminal(1)) {
        if (csv_) csv_->write(csv_header());
    }

    void update() {
        std::int32_t stretch = run_.complete_stretch();
        std::span<const seed_row> done = run_.rows(stretch);
        // The rows go out in pieces of about 64 KiB, each in one write.
        std::string text;
        for (; csv_ && written_ < stretch && !csv_->broken_pipe(); ++written_) {
            text += csv_row(done[static_cast<std::size_t>(written_)]);
            if (text.size() >= 65536 || written_ + 1 == stretch) {
                // Rows on the progress line's terminal start where the line was, not after it.
                if (rows_on_terminal_) progress_.clear(survey_errors());
                csv_->write(text);
                text.clear();
            }
        }
        if (run_.path_given_up() && !path_given_up_told_) {
            progress_.clear(survey_errors());
            say(survey_says::path_given_up(run_.path_short_of_memory(), survey_language()));
            path_given_up_told_ = true;
        }
        progress_.show(survey_errors(), run_.share_done());
    }
    void finish() {
        update();
        progress_.clear(survey_errors());
    }

private:
    survey_run& run_;
    text_stream* csv_;
    progress_bar progress_;
    bool rows_on_terminal_;
    std::int32_t written_ = 0;
    bool path_given_up_told_ = false;
};

// The seeds whose runs began and ended as asked, each with its commands, and how many
// they are; false when none did. Whether a run ended as asked takes a few rows at other
// limits: their tasks look at `stop` between seeds.
bool print_found(text_stream& out, const survey_options& o, const survey_run& run,
                 std::span<const seed_row> rows, const run_limits& limits, task_pool& pool) {
    std::vector<char> ends(rows.size(), 1);
    if (o.find_end.asked()) {
        row_source row_at = [&run](const run_limits& l, std::int32_t seed) {
            return run.row_at(l, seed);
        };
        // Side by side on the pool: each task takes a stretch of the seeds.
        task_group search(pool);
        for (std::function<void()>& task :
             end_search_tasks(rows, limits, o.find_end, row_at, ends, survey_stop))
            search.run(std::move(task));
        search.wait();
    }
    const language lang = survey_language();
    std::string found;
    std::size_t count = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (ends[i] && (o.find.empty() || rows[i].begins_as_asked)) {
            found += found_line(o, rows[i].seed, lang);
            ++count;
        }
    if (count > 0) found += found_count_text(o, count, lang);
    out.write(found);
    return count > 0;
}

// Says which outputs lost text; true when any did. A closed pipe is not a loss: the
// process ends by SIGPIPE instead.
bool report_lost_output(text_stream* csv, const survey_options& o) {
    bool lost = false;
    if (csv && csv != &survey_output()) {
        csv->close();
        if (csv->lost_output()) {
            say(survey_says::write_failed(quoted(*o.csv), survey_language()));
            lost = true;
        }
    }
    return standard_output_lost() || lost;
}

// False, said, when the CSV file is standard output or standard error under another name,
// which the rows and the summary or the messages would each write over, or the pipe or
// FIFO of standard output, which would carry the rows and the summary as one stream; true
// once it is emptied.
bool empty_if_own_file(int fd, const std::string& name) {
    for (int standard : {1, 2}) {
        bool same =
            standard == 1 ? same_file_or_pipe(fd, standard) : same_regular_file(fd, standard);
        if (same) {
            say(survey_says::also_standard(quoted(name), standard == 1, survey_language()));
            return false;
        }
    }
    if (empty_file(fd)) return true;
    say(quoted(name) + ": " + std::strerror(errno));
    return false;
}

// The summary of `rows` from its `parts`, as text; without the theory when none is given,
// and then `theory_missing` says why.
void print_summary(text_stream& out, const survey_options& o, std::span<const seed_row> rows,
                   bool partial, const row_figures& parts, const std::optional<seed_row>& ranked,
                   const survey_theory* theory, theory_gap theory_missing = theory_gap::none) {
    survey_heading heading{o.limits, o.first_seed, o.seed_count(), partial};
    survey_table table = table_of(heading, rows, parts, ranked, theory);
    if (!theory) table.theory_missing = theory_missing;
    out.write(summary_text(table, rows, output_width(), ranked,
                           theory ? chances_of(*theory) : histogram_chances{}, survey_language()));
}

}  // namespace

bool standard_output_lost() {
    text_stream& out = survey_output();
    out.flush();
    if (!out.lost_output()) return false;
    say(survey_says::write_failed(in(survey_language(), "standard output", "標準出力"),
                                  survey_language()));
    return true;
}

namespace {

// The theory at the survey's limits, when a summary is to show it: its parts worked out
// side by side on the pool while the runs are made, each writing its own figures, and the
// steps of their long loops handed to the pool as well. A signal stops it as it stops the
// runs.
class theory_meanwhile {
public:
    theory_meanwhile(task_pool& pool, const run_limits& limits, bool wanted)
        : spread_([&pool](std::size_t n, const theory_spread::step& step) {
              parallel_for(pool, n, step);
          }),
          work_(pool) {
        if (!wanted) return;
        plan_ = plan_theory(limits);
        for (theory_part part : all_theory_parts)
            work_.run([this, part] {
                work_out(plan_, part, theory_, theory_stop(survey_stop), spread_);
            });
    }
    /// Once the runs are made. A part short of memory on a thread of the pool is made
    /// again here; a want of memory here is told as the runs' is.
    const survey_theory& get() {
        work_.wait();
        return theory_;
    }

private:
    theory_plan plan_;
    survey_theory theory_;
    theory_spread spread_;
    task_group work_;  // after what its tasks use: ends before it goes
};

// The theory alone, its parts side by side on threads of their own; a signal stops it,
// and then what it had is printed, "-" for the rest.
[[noreturn]] void print_theory_alone(const survey_options& o) {
    task_pool pool(o.threads > 0 ? o.threads : processors_available());
    theory_meanwhile worked_out(pool, o.limits, true);
    const survey_theory& theory = worked_out.get();
    survey_output().write(theory_lines(theory));
    if (standard_output_lost()) end_survey(survey_status::output_lost);
    if (!theory.stopped()) end_survey_whole(survey_status::done);
    say(survey_says::theory_stopped(true, survey_language()));
    end_survey(survey_status::done);
}

// Where the CSV rows go: standard output, `file` opened on the name given, or nowhere.
// A file that cannot be had ends the survey.
text_stream* open_csv(const survey_options& o, std::optional<text_stream>& file) {
    if (o.csv_on_standard_output()) return &survey_output();
    if (!o.csv) return nullptr;
    // Emptied only once it is known to be a file of its own.
    int fd = open_for_writing_unemptied(o.csv->c_str());
    // An opening that a signal cut short (a FIFO that no one reads) is no failure: the
    // survey ends as the signal has it end.
    if (fd < 0 && interrupt_caught()) end_survey(survey_status::done);
    if (fd < 0 || !empty_if_own_file(fd, *o.csv)) {
        if (fd < 0) say(quoted(*o.csv) + ": " + std::strerror(errno));
        end_survey(survey_status::bad_usage);
    }
    return &file.emplace(fd, text_stream::buffering::per_print, line_ends::lf);
}

// The method the options ask for, or the one the limits choose.
survey_method method_of(const survey_options& o, const run_limits& limits) {
    if (o.method != survey_method::by_limits) return o.method;
    return method_for(limits, o.seed_count(),
                      thread_count(o.threads, o.seed_count(), survey_method::shared_path));
}

// The runs, their CSV rows and the progress line written while they are made; then what
// a stop left out said. The rows of the complete stretch are the survey's.
struct made_runs {
    std::span<const seed_row> rows;
    bool partial;
};
made_runs make_runs(survey_run& run, const survey_options& o, text_stream* csv) {
    survey_output_so_far so_far(run, csv);
    // Rows written as they come, so that few are left to write when the runs end.
    while (!run.wait(std::chrono::milliseconds(10))) so_far.update();
    so_far.finish();
    std::int32_t stretch = run.complete_stretch();
    bool partial = stretch < o.seed_count();
    // A closed pipe ends the process quietly, as it ends any other.
    if (partial && !survey_pipe_closed())
        say(survey_says::stopped_after(stretch, o.seed_count(), survey_language()));
    return {run.rows(stretch), partial};
}

// What followed the runs on standard output.
struct after_runs {
    bool found = false;       // a search found some seed
    bool theory_cut = false;  // a signal stopped the theory before it was worked out
};

// The summary's parts that read every row, side by side on the pool; then the summary,
// its theory left out when a signal stopped it (standard error then says so).
void make_summary(const survey_options& o, survey_run& run, const made_runs& made,
                  theory_meanwhile& theory_made, task_pool& pool, after_runs& after) {
    row_figures parts;
    {
        // A part short of memory on a thread of the pool is made again here, where a want
        // of memory is told as the runs' is.
        task_group figures(pool);
        for (std::function<void()>& task : row_figures_tasks(made.rows, parts))
            figures.run(std::move(task));
        figures.wait();
    }
    std::optional<seed_row> ranked;
    if (o.rank_seed && !made.rows.empty()) ranked = run.row_of(*o.rank_seed);
    const survey_theory& theory = theory_made.get();
    after.theory_cut = theory.stopped();
    if (after.theory_cut && !survey_pipe_closed())
        say(survey_says::theory_stopped(false, survey_language()));
    print_summary(survey_output(), o, made.rows, made.partial, parts, ranked,
                  after.theory_cut ? nullptr : &theory, theory_gap::stopped);
}

// What follows the runs on standard output: the seeds found, or the summary (none when
// the rows took standard output).
after_runs print_after_runs(const survey_options& o, survey_run& run, const made_runs& made,
                            const run_limits& limits, theory_meanwhile& theory_made,
                            task_pool& pool) {
    after_runs after;
    text_stream& out = survey_output();
    if (o.searches())
        after.found = print_found(out, o, run, made.rows, limits, pool);
    else if (!o.csv_on_standard_output() && !out.broken_pipe())
        make_summary(o, run, made, theory_made, pool, after);
    return after;
}

// Ends the survey with the status its output has earned. A signal that came once every
// run was made and the theory worked out cut nothing short: the output is whole, and the
// status 0. One that cut something ends it with the signal's status, the output having
// said what is missing.
[[noreturn]] void end_as_made(const survey_options& o, text_stream* csv, const made_runs& made,
                              const after_runs& after) {
    if (report_lost_output(csv, o)) end_survey(survey_status::output_lost, csv);
    // A search cut short by a signal or a closed pipe has not looked everywhere: it ends as
    // the signal or the pipe has it end, not as one that found nothing.
    if (o.searches() && !after.found && !made.partial) {
        for (const std::string& text : nothing_found_texts(o, survey_language())) say(text);
        end_survey(survey_status::nothing_found, csv);
    }
    if (made.partial || after.theory_cut) end_survey(survey_status::done, csv);
    end_survey_whole(survey_status::done, csv);
}

// Says when the pool has fewer threads than the survey asked of it: those asked for on the
// command line, or as many of them as there is work for.
void say_if_short_of_threads(const task_pool& pool, int threads, const survey_options& o) {
    const int had = std::max(pool.threads(), 1);  // with none, the main thread makes the runs
    if (had < threads)
        say(survey_says::short_of_threads(had, threads, o.threads == threads, survey_language()));
}

}  // namespace

void run_survey_command(const survey_options& o) {
    if (o.theory) print_theory_alone(o);
    std::optional<text_stream> file;
    text_stream* csv = open_csv(o, file);
    // A search by the first dry spells without rows needs only the runs' first jackpots;
    // one by the end, the runs up to where it is.
    run_limits limits = o.find_end.asked()        ? end_search_limits(o.limits, o.find_end)
                        : o.find.empty() || o.csv ? o.limits
                                                  : opening_limits(o.limits, o.find.size());
    survey_method method = method_of(o, limits);
    // The threads of the whole survey, started once: those the runs can use, and one for
    // each part of the theory, within the threads asked for or the cores.
    const bool theory_wanted = !o.searches() && !o.csv_on_standard_output();
    const int threads =
        std::min(o.threads > 0 ? o.threads : processors_available(),
                 thread_count(o.threads, o.seed_count(), method) +
                     (theory_wanted ? static_cast<int>(all_theory_parts.size()) : 0));
    task_pool pool(threads);
    say_if_short_of_threads(pool, threads, o);
    theory_meanwhile theory(pool, o.limits, theory_wanted);
    survey_run run(limits, o.first_seed, o.seed_count(), o.find, method, pool, survey_stop);
    const made_runs made = make_runs(run, o, csv);
    end_as_made(o, csv, made, print_after_runs(o, run, made, limits, theory, pool));
}

}  // namespace zetpa
