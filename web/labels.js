// The page's labels in Japanese and English; elements name theirs with data-label.
import {file_cap} from './run_output.js';

const file_cap_text = `${file_cap / (1024 * 1024)} MiB`;

const labels = {
  ja: {
    title: 'zetpa — CR機の一晩をブラウザで',
    about: 'zetpa は確変付きの「CR」パチンコ機を、その機械の正確な確率で一回転ずつ打ち続けるシミュレーターです。通常時の大当りは 3/1183、大当りの 3 回に 1 回が確変で、確変中は 22/1183 です。大当りごとのハマリ、連ちゃん、最後に統計を表示します。同じ乱数初期値なら同じ晩になり、一晩をリンクで送れます。すべてこのブラウザの中で動き、何もインストールしません。',
    tab_run: '一晩を打つ', tab_survey: 'すべての晩', tab_find: '自分の乱数を探す',
    command: 'コマンドライン', seed: '乱数初期値', clock: '時計から', limit: '終わり',
    spins: '回転', jackpots: '大当り', layout: '表示', list: '一覧', table: '表形式',
    brief: '簡略', count: '大当り回数をつける (-m)', average: 'その時点までの情報 (-i)',
    statistics: '統計', none: 'なし', screen: '画面へ (-t)', file: 'ZETPA.INF へ (-T)',
    plain: '色なし (-p)', log_file: 'ログファイル', run: '実行', stop: '停止 (Ctrl-C)',
    save: '保存:', save_last: (command) => `前回の晩 (zetpa ${command}) の保存:`, stdout: '標準出力', stderr: '標準エラー出力', link: 'この晩のリンク',
    endless: '注意: この晩を終わらせる制限がありません。停止ボタンで終えてください。',
    split_hint: (l, n) => `「${l} ${n}」: 空白で ${l} は 0 になり、${n} はログファイル名になります。${l}${n} と書いてください。`,
    status: '終了コード',
    nul_in_command: 'コマンドラインに NUL 文字 (U+0000) は入りません。取り除くまで実行しません。',
    link_during_run: '実行中の晩があるので、リンクは開きません。停止してから開いてください。',
    bad_link: (text) => `リンクの # の後ろ「${text}」は正しい URL エンコードではないので、何も実行しません。`,
    survey_refuses: (error) => `zetpa-survey はこれを受け付けません: ${error}`,
    cut_note: (name, kept, written) => `${name} は最初の ${kept.toLocaleString('ja')} バイトだけを保存します (書かれたのは ${written.toLocaleString('ja')} バイト)。このページは一つのファイルを ${file_cap_text} まで保存し、それより後は満杯のディスクのように書かれません。`,
    survey_intro: '同じ制限で 65536 個すべての乱数初期値の晩を打ち、この晩がどれほど珍しいかを見ます。',
    survey_start: 'すべての晩を調べる (65536 個の乱数初期値)', survey_stop: '停止', save_csv: 'CSV を保存',
    chart_jackpots: '一晩の大当り回数', chart_dry: '一晩の最長ハマリ',
    chart_note: '棒はその値の晩の数、赤い線はこの晩です。',
    theory_note: '線は完全にランダムな機械の理論値です。',
    summary_note: '百分位数の表: 各値以下の晩の割合。順位: この晩より少ない・同じ・多い晩の数。',
    find_intro: '打った晩の最初のハマリを入力すると、そう始まる乱数初期値を探します。',
    find_spells: '最初のハマリ (カンマか空白で区切る)', find_start: '探す',
    rank: '順位', rank_title: (seed) => `乱数初期値 ${seed} の晩のすべての晩の中での順位を見る`,
    runs_done: (done, total) => `${done} / ${total} 晩`,
    path_walked: (count, of) => `晩が共有する道: ${of} 区間中 ${count} 区間`,
    survey_takes: (seconds) => `このブラウザではおよそ${
      seconds < 90 ? ` ${Math.round(seconds / 5) * 5} 秒` : seconds < 5400 ? ` ${Math.round(seconds / 60)} 分`
                   : ` ${Math.round(seconds / 360) / 10} 時間`}かかります。`,
    engine: 'WebAssembly モジュールとスキャン方式:',
    no_such_module: (asked, used) => `「${asked}」はこのページのモジュールではないので読み込みません。${used} を使います。`,
  },
  en: {
    title: 'zetpa — an evening at a CR machine, in the browser',
    about: 'zetpa plays a "CR" pachinko machine with the kakuhen feature spin after spin, with the machine\'s exact odds: a jackpot comes with the chance 3 in 1183, one in three is a kakuhen jackpot, and during kakuhen the chance is 22 in 1183. It shows every jackpot with its dry spell, the chains, and statistics at the end. The same seed gives the same evening, so an evening can be sent as a link. Everything runs in this browser; nothing is installed.',
    tab_run: 'Play an evening', tab_survey: 'Every evening', tab_find: 'Find my seed',
    command: 'Command line', seed: 'Seed', clock: 'from the clock', limit: 'Ends after',
    spins: 'spins', jackpots: 'jackpots', layout: 'Layout', list: 'list', table: 'table',
    brief: 'brief', count: 'jackpot count on each line (-m)', average: 'figures so far (-i)',
    statistics: 'Statistics', none: 'none', screen: 'on the screen (-t)', file: 'into ZETPA.INF (-T)',
    plain: 'no colours (-p)', log_file: 'Log file', run: 'Run', stop: 'Stop (Ctrl-C)',
    save: 'Save:', save_last: (command) => `Save, from the last run (zetpa ${command}):`, stdout: 'standard output', stderr: 'standard error', link: 'link to this evening',
    endless: 'Warning: no limit ends this run. Press Stop to end it.',
    split_hint: (l, n) => `"${l} ${n}": the blank makes ${l} alone (0) and ${n} the log file's name. Write ${l}${n}.`,
    status: 'exit status',
    nul_in_command: 'A command line cannot hold a NUL character (U+0000); the page runs nothing until it is taken out.',
    link_during_run: 'An evening is being played, so the link is not opened: stop it first, then open the link.',
    bad_link: (text) => `The link's text after # ("${text}") is not valid URL encoding, so nothing is run.`,
    survey_refuses: (error) => `zetpa-survey refuses this: ${error}`,
    cut_note: (name, kept, written) => `${name} saves the first ${kept.toLocaleString('en')} bytes only, of ${written.toLocaleString('en')} written: the page keeps up to ${file_cap_text} of a file, and past that, as on a full disk, the rest is not kept.`,
    survey_intro: 'Plays the evening of every one of the 65536 seeds at the same limits, to show how unusual this one was.',
    survey_start: 'Survey every evening (all 65536 seeds)', survey_stop: 'Stop', save_csv: 'Save CSV',
    chart_jackpots: 'Jackpots in an evening', chart_dry: 'Longest dry spell of an evening',
    chart_note: 'Each bar counts the evenings with that value; the red line is this evening.',
    theory_note: 'The line is what a truly random machine gives.',
    summary_note: 'Percentiles: the value below which that share of evenings lies. Standing: evenings below, equal to and above this one.',
    find_intro: 'Type the first dry spells of an evening you played to find the seeds whose evenings begin that way.',
    find_spells: 'First dry spells (separated by commas or blanks)', find_start: 'Find',
    rank: 'rank', rank_title: (seed) => `rank seed ${seed}'s evening among every evening`,
    runs_done: (done, total) => `${done} / ${total} evenings`,
    path_walked: (count, of) => `the path the evenings share: ${count} of ${of} stretches`,
    survey_takes: (seconds) => `This takes about ${
      seconds < 90 ? `${Math.round(seconds / 5) * 5} seconds` : seconds < 5400 ? `${Math.round(seconds / 60)} minutes`
                   : `${Math.round(seconds / 360) / 10} hours`} in this browser.`,
    engine: 'WebAssembly module and scan path:',
    no_such_module: (asked, used) => `"${asked}" is not one of this page's modules and is not loaded; the page runs ${used}.`,
  },
};

// The label `key` in `language`, a function's label called with `args`.
export function label_in(language, key, ...args) {
  const l = labels[language][key];
  return typeof l === 'function' ? l(...args) : l;
}
