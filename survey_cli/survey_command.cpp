#include "survey_cli/survey_command.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "platform/descriptors.h"
#include "platform/side_by_side.h"
#include "platform/system.h"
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
          progress_(is_terminal(2)),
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
};

// The seeds whose runs began and ended as asked, each with its commands, and how many
// they are; false when none did. Whether a run ended as asked takes a few rows at other
// limits: their tasks look at `stop` between seeds.
bool print_found(text_stream& out, const survey_options& o, const survey_run& run,
                 std::span<const seed_row> rows, const run_limits& limits) {
    std::vector<char> ends(rows.size(), 1);
    if (o.find_end.asked()) {
        row_source row_at = [&run](const run_limits& l, std::int32_t seed) {
            return run.row_at(l, seed);
        };
        // Side by side: each task takes a stretch of the seeds.
        run_side_by_side(end_search_tasks(rows, limits, o.find_end, row_at, ends, survey_stop));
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

// The summary of `rows` from its `parts`, as text.
void print_summary(text_stream& out, const survey_options& o, std::span<const seed_row> rows,
                   bool partial, const row_figures& parts, const std::optional<seed_row>& ranked,
                   const survey_theory& theory) {
    survey_heading heading{o.limits, o.first_seed, o.seed_count(), partial};
    survey_table table = table_of(heading, rows, parts, ranked, &theory);
    out.write(
        summary_text(table, rows, output_width(), ranked, chances_of(theory), survey_language()));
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

void run_survey_command(const survey_options& o) {
    if (o.theory) {
        survey_output().write(theory_lines(theory_at(o.limits)));
        if (standard_output_lost()) end_survey(survey_status::output_lost);
        end_survey(survey_status::done);
    }
    std::optional<text_stream> file;
    text_stream* csv = nullptr;
    if (o.csv_on_standard_output()) {
        csv = &survey_output();
    } else if (o.csv) {
        // Emptied only once it is known to be a file of its own.
        int fd = open_for_writing_unemptied(o.csv->c_str());
        // An opening that a signal cut short (a FIFO that no one reads) is no failure: the
        // survey ends as the signal has it end.
        if (fd < 0 && interrupt_caught()) end_survey(survey_status::done);
        if (fd < 0 || !empty_if_own_file(fd, *o.csv)) {
            if (fd < 0) say(quoted(*o.csv) + ": " + std::strerror(errno));
            end_survey(survey_status::bad_usage);
        }
        csv = &file.emplace(fd, text_stream::buffering::per_print, line_ends::lf);
    }
    // A search by the first dry spells without rows needs only the runs' first jackpots;
    // one by the end, the runs up to where it is.
    run_limits limits = o.find_end.asked()        ? end_search_limits(o.limits, o.find_end)
                        : o.find.empty() || o.csv ? o.limits
                                                  : opening_limits(o.limits, o.find.size());

    survey_method method = o.method;
    if (method == survey_method::by_limits)
        method = method_for(limits, o.seed_count(),
                            thread_count(o.threads, o.seed_count(), survey_method::shared_path));
    survey_run run(limits, o.first_seed, o.seed_count(), o.find, method,
                   thread_count(o.threads, o.seed_count(), method), survey_stop);
    survey_output_so_far so_far(run, csv);
    while (!run.wait(std::chrono::milliseconds(100))) so_far.update();
    so_far.finish();

    std::int32_t stretch = run.complete_stretch();
    std::span<const seed_row> rows = run.rows(stretch);
    bool partial = stretch < o.seed_count();
    // A closed pipe ends the process quietly, as it ends any other.
    if (partial && !survey_pipe_closed())
        say(survey_says::stopped_after(stretch, o.seed_count(), survey_language()));

    bool found = false;
    text_stream& out = survey_output();
    if (o.searches()) {
        found = print_found(out, o, run, rows, limits);
    } else if (!o.csv_on_standard_output() && !out.broken_pipe()) {
        std::optional<seed_row> ranked;
        if (o.rank_seed && !rows.empty()) ranked = run.row_of(*o.rank_seed);
        // On the main thread, after the runs, where a want of memory is told as theirs is.
        survey_theory theory = theory_at(o.limits);
        row_figures parts;
        // One after another for now; each task is independent of the others.
        for (const std::function<void()>& task : row_figures_tasks(rows, parts)) task();
        print_summary(out, o, rows, partial, parts, ranked, theory);
    }

    if (report_lost_output(csv, o)) end_survey(survey_status::output_lost, csv);
    // A search cut short by a signal or a closed pipe has not looked everywhere: it ends as
    // the signal or the pipe has it end, not as one that found nothing.
    if (o.searches() && !found && !partial) {
        for (const std::string& text : nothing_found_texts(o, survey_language())) say(text);
        end_survey(survey_status::nothing_found, csv);
    }
    end_survey(survey_status::done, csv);
}

}  // namespace zetpa
