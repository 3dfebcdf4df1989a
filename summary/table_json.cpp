/*
 * Builds JSON text by appending to one std::string, from a summary table, a verdict or one
 * figure's values over the rows. A member's name goes in first through key(), which hands back
 * that same string, and the caller then appends exactly one value, either a scalar or an object
 * written in place. Braces follow scope, so an inner json_object has to end before its parent gets
 * another member. Where a table or verdict part is missing, its key stays and holds null, so a
 * reader can look it up without testing whether it is there.
 */
#include "summary/table_json.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "report/real_format.h"
#include "summary/summary.h"
#include "summary/verdict.h"

namespace zetpa {
namespace {

// The shortest decimal form that reads back as the same double.
std::string json_number(double v) {
    // The longest result has a sign, 17 digits, a point and an exponent such as e-308: 24
    // characters and the terminator, within 32.
    char text[32];
    // Seventeen significant digits bring any finite double back, so the last pass needs no check
    // of its own. 0.1 stops at 15 digits as "0.1", since %g drops trailing zeros, while 0.1 + 0.2
    // goes on to 17 as "0.30000000000000004".
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

// A JSON object written member by member.
class json_object {
public:
    // The opening brace is written here and the closing one by the destructor. Copying is deleted
    // because a copy would close the same object a second time.
    explicit json_object(std::string& out) : out_(out) { out_ += '{'; }
    ~json_object() { out_ += '}'; }
    json_object(const json_object&) = delete;
    json_object& operator=(const json_object&) = delete;

    // Writes the comma, the escaped name and the colon, then returns the buffer for the value. The
    // comma depends on first_ and not on the buffer's last character, so each nested object counts
    // its own members.
    std::string& key(std::string_view name) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += json_string(name) + ':';
        return out_;
    }
    void number(std::string_view name, double v) { key(name) += json_number(v); }
    void whole(std::string_view name, long long v) { key(name) += std::to_string(v); }
    void flag(std::string_view name, bool v) { key(name) += v ? "true" : "false"; }
    void text(std::string_view name, std::string_view v) { key(name) += json_string(v); }
    void null(std::string_view name) { key(name) += "null"; }

private:
    std::string& out_;
    bool first_ = true;
};

// `each` turns one value into finished JSON text: json_number for the exact values, a lambda
// returning a quoted string for the display texts.
template <typename Each>
std::string json_array(const figure_percentiles& values, Each each) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + each(values[i]);
    return out + "]";
}

void write_heading(std::string& out, const survey_table& t) {
    json_object h(out);
    h.text("text", heading_text(t.heading, t.runs));
    h.whole("spins", t.heading.limits.spin_limit);
    h.whole("jackpots", t.heading.limits.jackpot_limit);
    h.whole("first_seed", t.heading.first_seed);
    h.whole("seeds_asked", t.heading.seeds_asked);
    h.whole("runs", static_cast<long long>(t.runs));
    h.flag("partial", t.heading.partial);
}

// Adds its members to the caller's object instead of opening one, so the spread's "runs", "mean"
// and "text" lie beside the figure's "key" and "name".
void write_spread(json_object& o, const figure_entry& e) {
    const figure_spread& s = e.spread;
    const figure f = e.f;
    o.whole("runs", static_cast<long long>(s.runs));
    o.whole("left_out", static_cast<long long>(s.left_out));
    // With no run that has the figure, there is no mean or extreme to show, so these keys are
    // written as null and the spread's fields are not read.
    if (s.runs == 0) {
        for (const char* name : {"mean", "sd", "min", "min_seed", "max", "max_seed", "percentiles"})
            o.null(name);
        o.null("text");
        return;
    }
    o.number("mean", s.mean);
    o.number("sd", s.deviation);
    o.number("min", s.min);
    o.whole("min_seed", s.min_seed);
    o.number("max", s.max);
    o.whole("max_seed", s.max_seed);
    o.key("percentiles") += json_array(e.percentiles, json_number);
    // Opened last, as nothing more may go into `o` while it is open. It closes when the function
    // returns, before write_figure adds "ranked".
    json_object text(o.key("text"));
    // A mean or a deviation of counts need not be whole, so these two pass false even for a count;
    // the minimum, the maximum and the percentiles pass is_count(f).
    text.text("mean", format_figure(f, s.mean, false));
    text.text("sd", format_figure(f, s.deviation, false));
    text.text("min", format_figure(f, s.min, is_count(f)));
    text.text("max", format_figure(f, s.max, is_count(f)));
    text.key("percentiles") += json_array(
        e.percentiles, [f](double v) { return json_string(format_figure(f, v, is_count(f))); });
}

std::string percent_text(double percent) { return format_real(percent, 0, 1) + "%"; }

void write_ranked(std::string& out, const figure_entry& e) {
    // Tested before the json_object is made, since its constructor already writes a brace and null
    // has to stand alone as the member's value.
    if (!e.ranked) {
        out += "null";
        return;
    }
    const ranked_figure& r = *e.ranked;
    json_object o(out);
    o.number("value", r.value);
    o.whole("below", static_cast<long long>(r.among_runs.below));
    o.whole("equal", static_cast<long long>(r.among_runs.equal));
    o.whole("above", static_cast<long long>(r.among_runs.above));
    o.number("percent", r.percent);
    // A run can have its rank among the runs without one on a random machine, so this is tested
    // apart from e.ranked.
    if (r.random_percent)
        o.number("random_percent", *r.random_percent);
    else
        o.null("random_percent");
    json_object text(o.key("text"));
    text.text("value", format_figure(e.f, r.value, is_count(e.f)));
    text.text("percent", percent_text(r.percent));
    if (r.random_percent)
        text.text("random_percent", percent_text(*r.random_percent));
    else
        text.null("random_percent");
}

void write_theory(std::string& out, const figure_entry& e) {
    if (!e.theory) {
        out += "null";
        return;
    }
    const theory_figure& t = *e.theory;
    const figure f = e.f;
    json_object o(out);
    auto maybe = [&o](const char* name, const std::optional<double>& v) {
        if (v)
            o.number(name, *v);
        else
            o.null(name);
    };
    maybe("mean", t.mean);
    maybe("sd", t.deviation);
    // The percentiles can be missing while the theory itself is present, so they get their own
    // test, here and again for the texts.
    if (t.percentiles)
        o.key("percentiles") += json_array(*t.percentiles, json_number);
    else
        o.null("percentiles");
    // Why a part is missing, for the page to say: "too_costly", "no_method", "stopped".
    if (t.whole())
        o.null("gap");
    else
        o.text("gap", t.gap == theory_gap::too_costly ? "too_costly"
                      : t.gap == theory_gap::stopped  ? "stopped"
                                                      : "no_method");
    json_object text(o.key("text"));
    auto maybe_text = [&text, f](const char* name, const std::optional<double>& v) {
        if (v)
            text.text(name, format_figure(f, *v, false));
        else
            text.null(name);
    };
    maybe_text("mean", t.mean);
    maybe_text("sd", t.deviation);
    if (t.percentiles)
        text.key("percentiles") += json_array(*t.percentiles, [f](double v) {
            return json_string(format_figure(f, v, is_count(f)));
        });
    else
        text.null("percentiles");
}

void write_figure(std::string& out, const figure_entry& e) {
    json_object o(out);
    o.text("key", figure_key(e.f));
    o.text("name", figure_name(e.f));
    o.text("name_ja", figure_name(e.f, language::japanese));
    o.flag("count", is_count(e.f));
    write_spread(o, e);
    // key() returns the string that `out` already refers to, so the object or null that follows
    // lands right after the colon.
    write_ranked(o.key("ranked"), e);
    write_theory(o.key("theory"), e);
}

std::string strings_json(std::span<const std::string> texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + json_string(texts[i]);
    return out + "]";
}

// `text` is used only when there is a luck; without one the member is null and the "-" that
// words_of puts in that cell is dropped.
void write_luck(std::string& out, const std::optional<luck>& l, const std::string& text) {
    if (!l) {
        out += "null";
        return;
    }
    // Indexed by the value of luck_word, so the order here must match the order of its
    // enumerators.
    static const char* const words[] = {"plain", "lucky", "unlucky", "rare"};
    json_object o(out);
    o.number("luckier_than", l->luckier_than);
    o.text("word", words[static_cast<int>(word_of(*l))]);
    // The share at least as far out on the nearer side: luckier_than 80 gives 0.2 and the word
    // "lucky", 20 gives 0.2 and "unlucky".
    o.number("tail", l->tail());
    o.text("text", text);
}

}  // namespace

std::string json_string(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char ch : text) {
        // Where char is signed, the bytes of UTF-8 text such as the Japanese names are negative
        // and would pass the test for control characters below. As unsigned they are 0x80 or more
        // and are copied unchanged.
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + '"';
}

std::string table_json(const survey_table& t) {
    std::string out;
    {
        // The enclosing block ends this object before `out` is returned, so the closing brace is
        // in the string by then. verdict_json does the same.
        json_object o(out);
        write_heading(o.key("heading"), t);
        if (t.ranked_seed)
            o.whole("ranked_seed", *t.ranked_seed);
        else
            o.null("ranked_seed");
        o.flag("theory", t.has_theory);
        std::string points = "[";
        // `points` starts as "[", so a size above 1 means that a point is already in it.
        for (int p : percentile_points)
            points += (points.size() > 1 ? "," : "") + std::to_string(p);
        o.key("percentile_points") += points + "]";
        {
            // Kept in its own block so that its brace closes before "figures" is added to `o`.
            json_object overlap(o.key("overlap"));
            overlap.whole("read", t.overlap.read);
            overlap.whole("shared", t.overlap.shared);
            overlap.number("shared_percent", t.shared_percent());
            overlap.text("text", percent_text(t.shared_percent()));
        }
        // Another name for `out`, not a separate string. The brackets are written by hand because
        // the elements are objects appended in place.
        std::string& figures = o.key("figures");
        figures += '[';
        // With no run summed up the table is its heading alone, as the text is.
        if (t.runs > 0)
            for (std::size_t i = 0; i < t.figures.size(); ++i) {
                if (i) figures += ',';
                write_figure(figures, t.figures[i]);
            }
        figures += ']';
    }
    return out;
}

std::string figure_values_json(std::span<const seed_row> rows, figure f) {
    std::string out = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) out += ',';
        // A run without the figure leaves a null in its place, so element i still belongs to
        // rows[i].
        std::optional<double> v = figure_value(rows[i], f);
        out += v ? json_number(*v) : "null";
    }
    return out + "]";
}

std::string verdict_json(const survey_verdict& v, language lang) {
    const verdict_words w = words_of(v, lang);
    std::string out;
    {
        json_object o(out);
        o.whole("seed", v.seed);
        o.whole("evenings", static_cast<long long>(v.evenings));
        o.number("shared_percent", v.shared_percent);
        o.flag("differs", v.any_differs);
        o.text("heading", w.heading);
        o.key("columns") += strings_json(w.columns);
        std::string& lines = o.key("lines");
        lines += '[';
        for (std::size_t i = 0; i < v.lines.size(); ++i) {
            const verdict_line& l = v.lines[i];
            // words_of makes one row of cells for each verdict line in the same order, so one
            // index serves both: name, value, rank among the runs, rank on a random machine.
            const auto& cells = w.lines[i];
            if (i) lines += ',';
            // Made anew in each pass, so its brace closes before the next pass writes the comma.
            json_object line(lines);
            line.text("key", figure_key(l.f));
            line.text("name", cells[0]);
            // The value is sent only as display text, and is "-" when the evening has no rank for
            // the figure.
            line.text("value", cells[1]);
            write_luck(line.key("runs"), l.among_runs, cells[2]);
            write_luck(line.key("random"), l.on_random, cells[3]);
            line.flag("differs", l.differs);
        }
        lines += ']';
        o.key("legend") += strings_json(w.legend);
        o.text("conclusion", w.conclusion);
    }
    return out;
}

}  // namespace zetpa
