// zetpa: a CR pachinko machine with kakuhen, spun with exact odds.

#include <ctime>
#include <span>

#include "cli/command_line.h"
#include "cli/console_texts.h"
#include "cli/run_watch.h"
#include "cli/streams.h"
#include "platform/process.h"
#include "report/colours.h"
#include "report/console_report.h"
#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/stop_request.h"

using namespace zetpa;

namespace {

bool lost_output(const text_stream* stream) { return stream && stream->lost_output(); }

// Says which streams lost output; true when any did. Standard error has nowhere to say
// it: end_process gives its loss the status alone.
bool report_write_failures(text_stream& err, const command_line& cl) {
    bool failed = false;
    if (lost_output(log_file())) {
        print_log_file_write_error(err, cl.log_file->c_str());
        failed = true;
    }
    if (lost_output(info_file())) {
        print_info_file_write_error(err);
        failed = true;
    }
    if (lost_output(&standard_output())) {
        print_standard_output_write_error(err);
        failed = true;
    }
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: a signal from now on ends the process with what it has written, before
    // the run as during it.
    catch_interrupts(request_stop);
    guard_standard_descriptors();
    end_quietly_on_broken_pipe(request_stop);
    fail_writes_past_file_size_limit();
    auto clock_seed = static_cast<std::int32_t>(std::time(nullptr));
    std::span<const char* const> arguments(argv + 1,
                                           static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    command_line cl = read_command_line(arguments, clock_seed);
    text_stream& err = standard_error();

    // -p and -T/-B take effect as they are read; nothing is printed before a bad letter
    // stops the reading, so applying them now is the same.
    if (cl.plain) enter_plain_mode();
    text_stream* report_stream = &standard_output();
    for (int i = 0; i < cl.info_file_openings; ++i) {
        report_stream = open_info_file();
        end_if_interrupted();
    }

    print_banner(err);
    if (cl.unknown_option) {
        print_usage(err);
        end_process(zetpa_status::unknown_option);
    }

    text_stream* result_stream = &standard_output();
    if (cl.log_file) {
        result_stream = open_log_file(cl.log_file->c_str());
        if (!result_stream) {
            end_if_interrupted();  // the opening waited for a FIFO's reader
            print_log_file_error(err);
            end_process(zetpa_status::log_file_failed);
        }
        cl.layout.logging = true;
        print_log_file_notice(err, cl.log_file->c_str());
    }
    if (!report_stream) {
        print_info_file_error(err);
        end_process(zetpa_status::info_file_failed);
    }

    random_source rng;
    rng.seed_random(static_cast<std::uint16_t>(cl.seed));
    console_report report(cl.layout, *result_stream, *report_stream, err);
    // A signal before the first spin ends the process here, without the run's statistics.
    end_if_interrupted();
    simulate_run(cl.limits, rng, watch_run(report, cl.limits, rng));

    close_outputs();
    // Lost output outranks both a signal and a closed pipe.
    if (report_write_failures(err, cl)) end_process(zetpa_status::write_failed);
    end_process(zetpa_status::success);
}
