/*
 * Captures what each message function writes and compares it byte for byte with the full text,
 * escape sequences included. The expected strings are written out here instead of being built from
 * colour() or info_file_name, so a changed colour or file name shows up as a failure.
 */
#include "cli/console_texts.h"

#include <gtest/gtest.h>

#include "report/colours.h"
#include "test_support/capture.h"

namespace zetpa {
namespace {

using testing::capture;
using testing::expected_bytes;

// Colours are shared by the whole process, so each test has to leave them as it found them.
class ConsoleTexts : public ::testing::Test {
protected:
    // Runs even after a failed expectation; without it, plain mode entered by one test would strip
    // the colours that a later test in the same process expects.
    void TearDown() override { reset_colours(); }
};

TEST_F(ConsoleTexts, BannerAndNoticesAreShiftJisWithColours) {
    EXPECT_EQ(capture(print_banner),
              expected_bytes(
                  "\x1b[46mＶＥＲＤＡＭ\x1b[32m【乱数茶房】\x1b[35m番外編２：ＣＲかぼちゃ姫２\n"
                  "\x1b[36m1995.4.1 by the zetpa developers\x1b[0m\n\n"));
    // Wrapped in a lambda because this function needs a name besides the stream that capture
    // supplies.
    EXPECT_EQ(capture([](text_stream& s) { print_log_file_notice(s, "out.txt"); }),
              expected_bytes(
                  "\x1b[36mログファイル \x1b[46mout.txt\x1b[36m に結果を出力します.\x1b[0m\n"));
    EXPECT_EQ(capture(print_log_file_error),
              expected_bytes("\x1b[31mログファイルがオープンできません.\x1b[0m\n"));
    EXPECT_EQ(
        capture(print_info_file_error),
        expected_bytes("\x1b[31m情報出力用ファイル(ZETPA.INF)がオープンできません.\x1b[0m\n"));
}

TEST_F(ConsoleTexts, UsageText) {
    // Kept free of escapes so that the same text serves both the coloured and the plain
    // comparison.
    const std::string lines =
        "使い方 : zetpa [-p][-n回数][-w回数][-s数値][-m][-i][-t][-T][-b][-B][-l][<file>]\n"
        "    p : プレーン表示（出力画面の色付けなし）\n"
        "    n : 試行回数指定\n"
        "    w : 大当り回数指定\n"
        "    s : 乱数初期値指定\n"
        "    m : 大当り回数をつけて表示\n"
        "    i : 大当り毎にその時点までの情報を表示\n"
        "    t : 全試行終了後情報を表示\n"
        "    T : 全試行終了後情報を ZETPA.INF へ出力\n"
        "    b : 試行中は大当り1000回毎の簡略表示のみとし終了後情報を表示\n"
        "    B : 試行中は大当り1000回毎の簡略表示のみとし終了後情報を ZETPA.INF へ出力\n"
        "    l : 表形式で表示（この場合-m, -i, -bの指定は無効）\n"
        " file : 指定したファイルに結果を出力（コマンドラインで最後に指定）\n";
    // One yellow sequence in front and one reset behind: a colour change inside the usage text
    // would fail here.
    EXPECT_EQ(capture(print_usage), expected_bytes("\x1b[33m" + lines + "\x1b[0m"));
    // Plain mode empties every slot, yellow and reset included.
    enter_plain_mode();
    EXPECT_EQ(capture(print_usage), expected_bytes(lines));
    // A second message, using red, shows that plain mode reaches beyond the slots the usage text
    // needs.
    EXPECT_EQ(capture(print_log_file_error), expected_bytes("ログファイルがオープンできません.\n"));
}

}  // namespace
}  // namespace zetpa
