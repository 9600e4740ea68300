/*
 * Reads a step script from a stream into a ParsedScript, touching neither the display nor the
 * runtime. Each line loses its comment and outer blanks, is split into words and becomes one Step,
 * with its arguments checked on the way. Parsing ends at the first malformed line, whose number
 * and reason are put into the result, so a caller must look at errorLine before using the steps.
 * Times and frame counts have upper limits, which bound how long a single step can ask to run.
 */
#include "platform/sdl/ScriptParse.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <sstream>

namespace glimmer {

namespace {

// One set of blanks for every step: what a line holds never depends on how it was typed.
constexpr const char* kBlanks = " \t\n\v\f\r";

// 6 is the number of characters in kBlanks and has to change along with it.
bool isBlank(char c) { return c != '\0' && std::char_traits<char>::find(kBlanks, 6, c) != nullptr; }

// Used for coordinates and times alike, so the sign is left to the caller: "-5" is a fine
// coordinate, and parseMs refuses it as a time.
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// `out` may be written even when the result is false, as with "-1", so it counts only after a
// true.
bool parseCount(const std::string& s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

// A comment starts at a '#' that opens the line or follows a blank and is itself followed
// by a blank or the end: "#3" stays a path part (an unnamed child).
std::string stripComment(const std::string& line) {
    // In "tap menu.#2 # second" the first '#' follows a point and stays, and the line is cut
    // before the second.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#') continue;
        bool startsWord = i == 0 || isBlank(line[i - 1]);
        if (!startsWord) continue;
        bool lineStart = trim(line.substr(0, i)).empty();
        bool alone = i + 1 >= line.size() || isBlank(line[i + 1]);
        if (lineStart || alone) return line.substr(0, i);
    }
    return line;
}

// Splits on runs of blanks, so neighbouring blanks yield no empty words, and text of blanks alone
// yields an empty list. The last word has no blank after it and ends with the text.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    size_t pos = 0;
    while ((pos = s.find_first_not_of(kBlanks, pos)) != std::string::npos) {
        size_t end = s.find_first_of(kBlanks, pos);
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// Goes through an integer so that the messages show the limit without decimals.
const std::string kDayMs = std::to_string(int64_t(kMaxStepMs));

// Both limits are included, so 0 is a valid time: a wait of nothing, or a drag in the fewest
// moves.
bool parseMs(const std::string& s, double& out) { return parseDouble(s, out) && out >= 0 && out <= kMaxStepMs; }

}  // namespace

// "menu.ok" gives the names "menu" and "ok", and "10,-4" gives a point. Callers that need an
// object must test isPoint themselves, as the expect steps do.
bool parseTarget(const std::string& s, Target& out) {
    out = Target{};
    out.text = s;
    if (s.empty()) return false;
    if (auto comma = s.find(','); comma != std::string::npos) {
        double x = 0, y = 0;
        if (!parseDouble(s.substr(0, comma), x) || !parseDouble(s.substr(comma + 1), y)) return false;
        out.isPoint = true;
        out.point = {x, y};
        return true;
    }
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, '.')) {
        if (part.empty()) return false;
        out.names.push_back(part);
    }
    // Splitting "menu." gives just "menu", so without this test the stray point would go
    // unnoticed.
    if (s.back() == '.') return false;
    return !out.names.empty();
}

ParsedScript parseScript(std::istream& in) {
    using K = Step::Kind;
    ParsedScript ps;
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string text = trim(stripComment(raw));
        auto w = words(text);
        // Leaves blank and comment lines out before w[0] is read below, which needs at least one
        // word.
        if (w.empty()) continue;
        Step st;
        st.line = lineNo;
        st.text = text;
        const std::string& cmd = w[0];
        // Always false, so it can stand last in an || chain and both record the reason and fail
        // the check.
        auto bad = [&](const std::string& why) {
            ps.errorLine = lineNo;
            ps.error = why;
            return false;
        };
        auto target = [&](size_t i, Target& t) {
            return parseTarget(w[i], t) || bad("'" + w[i] + "' is not a target (X,Y or a dotted path of names)");
        };
        // Upper and lower limit are the same for a fixed count. For drag the message reads "drag
        // takes 2 to 3 arguments".
        auto args = [&](size_t lo, size_t hi) {
            size_t n = w.size() - 1;
            if (n >= lo && n <= hi) return true;
            std::string range = std::to_string(lo) + (lo == hi ? "" : " to " + std::to_string(hi));
            return bad(cmd + " takes " + range + (hi == 1 ? " argument" : " arguments"));
        };
        bool ok = true;
        if (cmd == "wait") {
            st.kind = K::Wait;
            ok = args(1, 1) && (parseMs(w[1], st.ms) || bad("wait needs milliseconds, at most " + kDayMs + " (a day)"));
        } else if (cmd == "frames") {
            st.kind = K::Frames;
            ok = args(1, 1) && ((parseCount(w[1], st.count) && st.count <= kMaxStepFrames) ||
                                bad("frames needs a whole number, at most " + std::to_string(kMaxStepFrames) +
                                    " (a day at 240 frames a second)"));
        } else if (cmd == "tap" || cmd == "press" || cmd == "move") {
            st.kind = cmd == "tap" ? K::Tap : cmd == "press" ? K::Press : K::Move;
            ok = args(1, 1) && target(1, st.a);
            st.hasTarget = true;
        } else if (cmd == "release") {
            st.kind = K::Release;
            ok = args(0, 1) && (w.size() == 1 || target(1, st.a));
            // Tells the runner whether to lift the finger at a target or where it last was.
            st.hasTarget = w.size() == 2;
        } else if (cmd == "drag") {
            st.kind = K::Drag;
            st.ms = 300;
            ok = args(2, 3) && target(1, st.a) && target(2, st.b);
            // The optional time is read after the targets, and only if they were good, so an
            // earlier message is not replaced by this one.
            if (ok && w.size() == 4 && !parseMs(w[3], st.ms))
                ok = bad("drag time needs milliseconds, at most " + kDayMs + " (a day)");
        } else if (cmd == "back" || cmd == "deactivate" || cmd == "activate") {
            st.kind = cmd == "back" ? K::Back : cmd == "deactivate" ? K::Deactivate : K::Activate;
            ok = args(0, 0);
        } else if (cmd == "shot") {
            st.kind = K::Shot;
            ok = args(1, 1);
            if (ok) st.arg = w[1];
        } else if (cmd == "dump") {
            st.kind = K::Dump;
            ok = args(0, 1);
            if (ok && w.size() == 2) st.arg = w[1];
        } else if (cmd == "expect") {
            if (w.size() < 2) {
                ok = bad("expect needs state, visible, hidden, exists or missing");
            } else if (w[1] == "state") {
                // The rest is cut from the text and not joined from the words, which would lose
                // the width of the blanks. The comment is gone by now, so a '#' standing alone
                // ends the value.
                st.kind = K::ExpectState;
                // The value is the rest of the line, blanks inside kept.
                std::string rest = trim(text.substr(text.find("state") + 5));
                if (rest.empty()) ok = bad("expect state needs a VALUE");
                st.arg = rest;
            } else if (w[1] == "visible" || w[1] == "hidden" || w[1] == "exists" || w[1] == "missing") {
                st.kind = w[1] == "visible" ? K::ExpectVisible
                          : w[1] == "hidden" ? K::ExpectHidden
                          : w[1] == "exists" ? K::ExpectExists
                                             : K::ExpectMissing;
                if (w.size() != 3) {
                    ok = bad("expect " + w[1] + " needs one PATH");
                } else if (!parseTarget(w[2], st.a) || st.a.isPoint) {
                    ok = bad("'" + w[2] + "' is not a dotted path of names");
                }
            } else if (w[1] == "frame") {
                // expect frame PATH N: the shown clip at PATH stands on frame N (a two-state button).
                st.kind = K::ExpectFrame;
                // The order matters: the word count guards w[2] and w[3], and the count is
                // compared only once it has been read.
                if (w.size() != 4 || !parseTarget(w[2], st.a) || st.a.isPoint || !parseCount(w[3], st.count) ||
                    st.count < 1)
                    ok = bad("expect frame needs a PATH and a frame number");
            } else {
                ok = bad("unknown expectation '" + w[1] + "'");
            }
        } else {
            ok = bad("unknown step '" + cmd + "'");
        }
        // The steps before the bad line stay in the result, but the bad one is not added.
        if (!ok) return ps;
        ps.steps.push_back(std::move(st));
    }
    return ps;
}

}  // namespace glimmer
