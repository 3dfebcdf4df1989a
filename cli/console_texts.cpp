/*
 * Prints the program's fixed console messages to whichever stream the caller passes. The functions
 * keep no state of their own, but they ask colour() for each sequence at the moment of printing,
 * so plain mode has to be entered before a message is printed for it to come out uncoloured. Text
 * containing Japanese carries the _sj suffix; pure ASCII formats go without it.
 */
#include "cli/console_texts.h"

#include "cli/streams.h"
#include "report/colours.h"
#include "report/format.h"
#include "report/sjis.h"

namespace zetpa {

using enum colour_slot;

void print_banner(text_stream& err) {
    // Line 1 leaves its colours running into line 2, which closes them.
    print(err, "%sＶＥＲＤＡＭ%s【乱数茶房】%s番外編２：ＣＲかぼちゃ姫２\n"_sj,
          colour(cyan_background), colour(green), colour(magenta));
    print(err, "%s1995.4.1 by the zetpa developers%s\n\n", colour(cyan), colour(reset));
}

// Yellow is switched on once before the first line and reset after the last; a line added between
// them needs no colour of its own, but an early return would leave the terminal yellow.
void print_usage(text_stream& err) {
    print(err, "%s", colour(yellow));
    print(err,
          "使い方 : zetpa [-p][-n回数][-w回数][-s数値][-m][-i][-t][-T][-b][-B][-l][<file>]\n"_sj);
    print(err, "    p : プレーン表示（出力画面の色付けなし）\n"_sj);
    print(err, "    n : 試行回数指定\n"_sj);
    print(err, "    w : 大当り回数指定\n"_sj);
    print(err, "    s : 乱数初期値指定\n"_sj);
    print(err, "    m : 大当り回数をつけて表示\n"_sj);
    print(err, "    i : 大当り毎にその時点までの情報を表示\n"_sj);
    print(err, "    t : 全試行終了後情報を表示\n"_sj);
    // The name comes from the constant that open_info_file also uses, so the help text cannot
    // drift from the file really written.
    print(err, "    T : 全試行終了後情報を %s へ出力\n"_sj, info_file_name);
    print(err, "    b : 試行中は大当り1000回毎の簡略表示のみとし終了後情報を表示\n"_sj);
    print(err, "    B : 試行中は大当り1000回毎の簡略表示のみとし終了後情報を %s へ出力\n"_sj,
          info_file_name);
    print(err, "    l : 表形式で表示（この場合-m, -i, -bの指定は無効）\n"_sj);
    print(err, " file : 指定したファイルに結果を出力（コマンドラインで最後に指定）\n"_sj);
    print(err, "%s", colour(reset));
}

void print_log_file_notice(text_stream& err, const char* name) {
    print(err, "%sログファイル %s%s%s に結果を出力します.%s\n"_sj, colour(cyan),
          colour(cyan_background), name, colour(cyan), colour(reset));
}

// For a file that did not open; print_log_file_write_error is the message for one that opened but
// could not take its output.
void print_log_file_error(text_stream& err) {
    print(err, "%sログファイルがオープンできません.%s\n"_sj, colour(red), colour(reset));
}

void print_info_file_error(text_stream& err) {
    print(err, "%s情報出力用ファイル(%s)がオープンできません.%s\n"_sj, colour(red), info_file_name,
          colour(reset));
}

// Takes the name as a parameter because the user chose it, whereas the info file's name is fixed.
void print_log_file_write_error(text_stream& err, const char* name) {
    print(err, "%sログファイル(%s)に書き込めません.%s\n"_sj, colour(red), name, colour(reset));
}

void print_info_file_write_error(text_stream& err) {
    print(err, "%s情報出力用ファイル(%s)に書き込めません.%s\n"_sj, colour(red), info_file_name,
          colour(reset));
}

void print_standard_output_write_error(text_stream& err) {
    print(err, "%s標準出力に書き込めません.%s\n"_sj, colour(red), colour(reset));
}

}  // namespace zetpa
