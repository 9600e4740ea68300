/*
 * Turns a text script into steps and plays them against a live runtime, ending at the first
 * failure. parseScript reads the whole stream before anything runs; runScript then hands the steps
 * in order to a Runner, which looks objects up by dotted path, sends pointer and key events to the
 * stage and lets time pass through a ScriptHost. Paths are matched against the display tree when a
 * step needs them, so a step works on what the steps before it left. The last pointer position
 * carries over between steps, for a release without a target. Failures go to the error stream and
 * the trace, and come back as the exit code.
 */
#include "platform/sdl/Script.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/base/Trace.h"
#include "platform/core/Render.h"
#include "platform/core/Runtime.h"
#include "platform/sdl/Main.h"

namespace glimmer {

namespace {

// from_chars takes no leading plus, so it is skipped by hand. The number must use up the whole
// text, which refuses "12px", and isfinite refuses "inf" and "nan", which from_chars would accept.
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// "3.5" fails because reading stops at the point, "-1" is read but fails the range test, and a
// number too large for an int comes back as an error code.
bool parseCount(const std::string& s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

// Text of blanks alone gives an empty string. That case has to leave early, since substr throws
// when it starts at npos.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A comment starts at a '#' that opens the line or follows a blank and is itself followed
// by a blank or the end: "#3" stays a path part (an unnamed child).
std::string stripComment(const std::string& line) {
    // "tap #3 # third child" becomes "tap #3 ": the first '#' follows a blank but runs on into
    // "3", while the second stands alone. A '#' with nothing but blanks before it cuts the line
    // whatever follows, so "#note" is a comment too.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#') continue;
        bool startsWord = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
        if (!startsWord) continue;
        bool lineStart = trim(line.substr(0, i)).empty();
        bool alone = i + 1 >= line.size() || line[i + 1] == ' ' || line[i + 1] == '\t';
        if (lineStart || alone) return line.substr(0, i);
    }
    return line;
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Two decimals at most, without trailing zeros: 12.5 prints as "12.5" and 100 as "100". The format
// always writes a point, so the stripping of zeros halts there and cannot eat into the whole part.
// Values within 0.005 of zero are set to 0 first, or -0.004 would come out as "-0".
std::string num(double v) {
    if (std::fabs(v) < 0.005) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string pointText(Point p) { return num(p.x) + "," + num(p.y); }

std::string joinPath(const std::vector<std::string>& parts) {
    std::string out;
    for (auto& p : parts) {
        if (!out.empty()) out += '.';
        out += p;
    }
    return out;
}

// Walks the tree depth first, a parent before its children and children in index order, and adds
// each object whose path ends with `names`. For {"menu", "ok"} both "menu.ok" and "game.menu.ok"
// match. `path` holds the names from below the starting object down to the current one; each push
// is undone by a pop, so siblings start from the same prefix.
void collect(DisplayObject* o, const std::vector<std::string>& names, std::vector<std::string>& path,
             std::vector<DisplayObject*>& out) {
    auto* c = dynamic_cast<Container*>(o);
    if (!c) return;
    for (int i = 0; i < c->numChildren(); ++i) {
        DisplayObject* k = c->childAt(i);
        path.push_back(k->name().empty() ? "#" + std::to_string(i) : k->name());
        // The length test comes first because the comparison steps back names.size() places from
        // the end of the path, which must not reach before its beginning.
        if (path.size() >= names.size() &&
            std::equal(names.begin(), names.end(), path.end() - std::ptrdiff_t(names.size())))
            out.push_back(k);
        collect(k, names, path, out);
        path.pop_back();
    }
}

// Writes one line per object, in the same order and with the same "#index" names as collect, so a
// path copied from a dump can serve as a target in a script. The starting object itself gets no
// line.
void dumpTree(DisplayObject* o, std::vector<std::string>& path, std::ostream& out) {
    auto* c = dynamic_cast<Container*>(o);
    if (!c) return;
    for (int i = 0; i < c->numChildren(); ++i) {
        DisplayObject* k = c->childAt(i);
        path.push_back(k->name().empty() ? "#" + std::to_string(i) : k->name());
        out << joinPath(path);
        if (auto* clip = dynamic_cast<Clip*>(k))
            out << " frame=" << clip->currentFrame() << '/' << clip->totalFrames() << " label=" << clip->currentLabel();
        // x and y are the object's own position values, while gx and gy are its origin carried
        // through its ancestors to global coordinates.
        Point g = k->localToGlobal({0, 0});
        out << " x=" << num(k->x()) << " y=" << num(k->y()) << " gx=" << num(g.x) << " gy=" << num(g.y)
            << " scaleX=" << num(k->scaleX()) << " scaleY=" << num(k->scaleY()) << " rotation=" << num(k->rotation())
            << " alpha=" << num(k->alpha()) << " visible=" << (k->visible() ? 1 : 0) << '\n';
        dumpTree(k, path, out);
        path.pop_back();
    }
}

// Why an object on the display is not shown: itself or the first hidden ancestor.
std::string hiddenBecause(const DisplayObject& o) {
    // The object's own flag is tested before its ancestors, and the walk goes outwards from the
    // nearest parent, so with several hidden ancestors the innermost one is named.
    if (!o.visible()) return "hidden itself";
    for (const DisplayObject* p = o.parent(); p && p->parent(); p = p->parent())
        if (!p->visible()) return "inside hidden " + joinPath(pathParts(*p));
    return "shown";
}

// Virtual time: the runtime steps whole frames.
class VirtualHost : public ScriptHost {
public:
    // Nothing sleeps here: both calls push the runtime forward and return when it has caught up,
    // so a long wait costs only the time its frames take to compute. The runtime is borrowed and
    // has to outlive the host.
    explicit VirtualHost(Runtime& rt) : rt_(rt) {}
    void wait(double ms) override { rt_.advance(ms); }
    void frames(int n) override { rt_.advanceFrames(n); }
    bool stopped() override { return rt_.stage().exitRequested(); }

private:
    Runtime& rt_;
};

}  // namespace

// Climbs from the object to just below the root, then reverses the parts so the outermost comes
// first. The root has no parent and is left out, as in collect; asked for the root itself, the
// result is empty.
std::vector<std::string> pathParts(const DisplayObject& o) {
    std::vector<std::string> parts;
    for (const DisplayObject* p = &o; p && p->parent(); p = p->parent())
        parts.push_back(p->name().empty() ? "#" + std::to_string(p->parent()->getChildIndex(p)) : p->name());
    return {parts.rbegin(), parts.rend()};
}

std::vector<DisplayObject*> objectsWithPath(Stage& stage, const std::vector<std::string>& names) {
    std::vector<DisplayObject*> out;
    // An empty list would match at every depth, since a path of any length ends with nothing, so
    // it is answered here with no objects.
    if (names.empty()) return out;
    std::vector<std::string> path;
    collect(&stage, names, path, out);
    return out;
}

// One hidden ancestor hides everything below it, so the whole chain up to the root must be
// visible. Only the visible flags count; an object with alpha 0 still passes.
bool shownOnDisplay(const DisplayObject& o) {
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (!p->visible()) return false;
    return true;
}

// collect lists later siblings after earlier ones and children after their parents, so the search
// from the back meets the last match first. Matches that are hidden are passed over, and null
// means that none is shown.
DisplayObject* topmostShown(Stage& stage, const std::vector<std::string>& names) {
    auto all = objectsWithPath(stage, names);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (shownOnDisplay(**it)) return *it;
    return nullptr;
}

void dumpDisplay(Stage& stage, std::ostream& out) {
    std::vector<std::string> path;
    dumpTree(&stage, path, out);
}

// Starts from a fresh Target, so nothing of an earlier parse survives, and keeps the text even on
// failure. A comma decides the form: "120,45.5" is a point and anything without a comma is a path.
// "1,2,3" fails, because "2,3" is not a number.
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
    // getline yields no empty last part for "menu.", so the closing point is caught here; the loop
    // itself catches ".ok" and "menu..ok".
    if (s.back() == '.') return false;
    return !out.names.empty();
}

// Stops at the first malformed line and leaves its number and reason in the result. Lines count
// from 1, blank and comment lines included, so errorLine 0 is free to mean that all went well.
ParsedScript parseScript(std::istream& in) {
    using K = Step::Kind;
    ParsedScript ps;
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string text = trim(stripComment(raw));
        if (text.empty()) continue;
        auto w = words(text);
        Step st;
        st.line = lineNo;
        st.text = text;
        const std::string& cmd = w[0];
        // Returns false so that it can end an || chain: the message is recorded only when the
        // check before it has failed, and the whole expression becomes false.
        auto bad = [&](const std::string& why) {
            ps.errorLine = lineNo;
            ps.error = why;
            return false;
        };
        auto target = [&](size_t i, Target& t) {
            return parseTarget(w[i], t) || bad("'" + w[i] + "' is not a target (X,Y or a dotted path of names)");
        };
        // Counts the words after the command. It must stand before target() in an && chain,
        // because target() indexes `w` without a check of its own.
        auto args = [&](size_t lo, size_t hi) {
            size_t n = w.size() - 1;
            if (n >= lo && n <= hi) return true;
            std::string range = std::to_string(lo) + (lo == hi ? "" : " to " + std::to_string(hi));
            return bad(cmd + " takes " + range + (hi == 1 ? " argument" : " arguments"));
        };
        bool ok = true;
        if (cmd == "wait") {
            st.kind = K::Wait;
            ok = args(1, 1) && ((parseDouble(w[1], st.ms) && st.ms >= 0) || bad("wait needs milliseconds"));
        } else if (cmd == "frames") {
            st.kind = K::Frames;
            ok = args(1, 1) && (parseCount(w[1], st.count) || bad("frames needs a whole number"));
        } else if (cmd == "tap" || cmd == "press" || cmd == "move") {
            st.kind = cmd == "tap" ? K::Tap : cmd == "press" ? K::Press : K::Move;
            ok = args(1, 1) && target(1, st.a);
            st.hasTarget = true;
        } else if (cmd == "release") {
            st.kind = K::Release;
            ok = args(0, 1) && (w.size() == 1 || target(1, st.a));
            st.hasTarget = w.size() == 2;
        } else if (cmd == "drag") {
            st.kind = K::Drag;
            // The time of a drag that names none; a fourth word overwrites it.
            st.ms = 300;
            ok = args(2, 3) && target(1, st.a) && target(2, st.b);
            if (ok && w.size() == 4 && !(parseDouble(w[3], st.ms) && st.ms >= 0)) ok = bad("drag time needs milliseconds");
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
                // The command word "expect" does not contain "state", so the first match in the
                // text is the keyword itself, and 5 is its length. "expect state level  3" thus
                // compares with "level  3", both blanks kept.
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
                // The word count is tested first, since w[2] and w[3] exist only when it is 4. A
                // point is refused because the check needs an object to look up, and frame 0
                // because the lowest frame accepted is 1.
                if (w.size() != 4 || !parseTarget(w[2], st.a) || st.a.isPoint || !parseCount(w[3], st.count) ||
                    st.count < 1)
                    ok = bad("expect frame needs a PATH and a frame number");
            } else {
                ok = bad("unknown expectation '" + w[1] + "'");
            }
        } else {
            ok = bad("unknown step '" + cmd + "'");
        }
        if (!ok) return ps;
        ps.steps.push_back(std::move(st));
    }
    return ps;
}

namespace {

// Plays single steps for runScript. It keeps references to the runtime, the environment and the
// host, so all three must live as long as the runner does.
class Runner {
public:
    Runner(Runtime& rt, const ScriptEnv& env, ScriptHost& host) : rt_(rt), env_(env), host_(host) {}

    // A finger that goes down waits, as a person does, until the screen that just came takes
    // touches (the stage holds them briefly after a screen change). False: the run was stopped.
    bool awaitTouches() {
        // Time has to pass inside the loop for the hold to end. The host is asked after each
        // frame, so that an app which exits during the hold does not keep the script here.
        while (rt_.stage().touchesHeld()) {
            host_.frames(1);
            if (host_.stopped()) return false;
        }
        return true;
    }

    // 0 to go on, 1 when the step failed.
    int run(const Step& st) {
        using K = Step::Kind;
        Stage& stage = rt_.stage();
        Point p, q;
        switch (st.kind) {
            case K::Wait: host_.wait(st.ms); return 0;
            case K::Frames: host_.frames(st.count); return 0;
            case K::Tap:
                // A stop during the wait is no failure, hence 0; runScript notices it before the
                // next step. The target is looked up only after the wait, as the frames that
                // passed may have moved or replaced it.
                if (!awaitTouches()) return 0;
                if (!where(st, st.a, p)) return 1;
                stage.pointerDown(0, p.x, p.y);
                stage.pointerUp(0, p.x, p.y);
                last_ = p;
                return 0;
            case K::Press:
                if (!awaitTouches()) return 0;
                if (!where(st, st.a, p)) return 1;
                stage.pointerDown(0, p.x, p.y);
                last_ = p;
                return 0;
            case K::Move:
                if (!where(st, st.a, p)) return 1;
                stage.pointerMove(0, p.x, p.y);
                last_ = p;
                return 0;
            case K::Release:
                // Without a target the finger lifts where the last pointer step left it; with one,
                // where() overwrites that position.
                p = last_;
                if (st.hasTarget && !where(st, st.a, p)) return 1;
                stage.pointerUp(0, p.x, p.y);
                last_ = p;
                return 0;
            case K::Drag: {
                if (!awaitTouches()) return 0;
                // Both ends are fixed before the finger goes down, so a target that moves during
                // the drag is not followed.
                if (!where(st, st.a, p) || !where(st, st.b, q)) return 1;
                // One move per frame. With frames of 20 ms, the default 300 ms gives 15 moves, and
                // a drag from x 100 to x 400 advances 20 each time. A time of 0 still gives one
                // move, which also keeps the division by n below sound.
                int n = std::max(1, int(std::lround(st.ms / rt_.frameMs())));
                stage.pointerDown(0, p.x, p.y);
                for (int i = 1; i <= n; ++i) {
                    host_.frames(1);
                    if (host_.stopped()) return 0;
                    // The conversion to double avoids an integer division, which would give 0
                    // until the last move. At i == n, t is exactly 1, so the last move lands on
                    // the target.
                    double t = double(i) / n;
                    stage.pointerMove(0, p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t);
                }
                // The finger rests on the target for a frame, so what tests a drop each frame sees it.
                host_.frames(1);
                if (host_.stopped()) return 0;
                stage.pointerUp(0, q.x, q.y);
                last_ = q;
                return 0;
            }
            case K::Back: stage.keyDown(key::Back); return 0;
            case K::Deactivate: stage.deactivate(); return 0;
            case K::Activate: stage.activate(); return 0;
            case K::Shot: return shot(st);
            case K::Dump: return dump(st);
            case K::ExpectState: {
                std::string now = env_.state ? env_.state() : appState();
                if (now == st.arg) return 0;
                return fail(st, "the state is \"" + now + "\"");
            }
            case K::ExpectVisible:
            case K::ExpectHidden:
            case K::ExpectExists:
            case K::ExpectMissing: return expect(st);
            case K::ExpectFrame: {
                DisplayObject* o = topmostShown(rt_.stage(), st.a.names);
                // The cast of a null object gives null as well, so one test covers both cases and
                // `o` then tells which message fits.
                auto* c = dynamic_cast<Clip*>(o);
                if (!c) return fail(st, o ? st.a.text + " is not a clip" : "no shown object " + st.a.text);
                if (c->currentFrame() == st.count) return 0;
                return fail(st, st.a.text + " is on frame " + std::to_string(c->currentFrame()));
            }
        }
        return 0;
    }

    // Returns 1, the code for a failed step, so that callers can report and return in one
    // statement.
    int fail(const Step& st, const std::string& saw) {
        err() << env_.name << ':' << st.line << ": " << st.text << ": " << saw << '\n';
        Trace::get().record("scriptFailed", {{"line", st.line}, {"text", st.text}, {"saw", saw}});
        return 1;
    }

    std::ostream& err() { return env_.err ? *env_.err : std::cerr; }

private:
    // Turns a target into a position for the pointer. A point is taken as it is, with no check
    // that anything lies there; a path gives the centre of the topmost shown match. On false the
    // failure has already been reported, so callers just return 1.
    bool where(const Step& st, const Target& t, Point& p) {
        if (t.isPoint) {
            p = t.point;
            return true;
        }
        DisplayObject* o = topmostShown(rt_.stage(), t.names);
        if (!o) {
            // A second search, hidden objects included, tells a wrong path apart from an object
            // that exists but is not shown.
            auto all = objectsWithPath(rt_.stage(), t.names);
            fail(st, all.empty() ? "no object " + t.text + " on the display"
                                 : t.text + " is on the display but not shown (" + hiddenBecause(*all.back()) + ")");
            return false;
        }
        Rect b = o->bounds(nullptr);
        if (b.empty()) {
            fail(st, joinPath(pathParts(*o)) + " has no area to touch");
            return false;
        }
        // Bounds at 100,40 with a size of 60 by 20 give the point 130,50.
        p = {b.x + b.w / 2, b.y + b.h / 2};
        return true;
    }

    // Splits the matches into all and shown. With two matches of which one is shown, "visible" and
    // "exists" pass while "hidden" and "missing" fail.
    int expect(const Step& st) {
        using K = Step::Kind;
        auto all = objectsWithPath(rt_.stage(), st.a.names);
        std::vector<DisplayObject*> shown;
        for (auto* o : all)
            if (shownOnDisplay(*o)) shown.push_back(o);
        // Names at most five objects to keep the message short: seven matches give five paths with
        // their positions and ", and 2 more".
        auto list = [](const std::vector<DisplayObject*>& v) {
            std::string s;
            for (size_t i = 0; i < v.size() && i < 5; ++i) {
                if (i) s += ", ";
                s += joinPath(pathParts(*v[i]));
                Point g = v[i]->localToGlobal({0, 0});
                s += " at " + pointText(g);
            }
            if (v.size() > 5) s += ", and " + std::to_string(v.size() - 5) + " more";
            return s;
        };
        switch (st.kind) {
            case K::ExpectVisible:
                if (!shown.empty()) return 0;
                if (all.empty()) return fail(st, "no object " + st.a.text + " on the display");
                return fail(st, std::to_string(all.size()) + " on the display, none shown: " +
                                    joinPath(pathParts(*all.back())) + " " + hiddenBecause(*all.back()));
            case K::ExpectHidden:
                // Hidden asks for an object that is there but not shown. One that has left the
                // display fails here and is a case for "missing".
                if (!all.empty() && shown.empty()) return 0;
                if (all.empty()) return fail(st, "no object " + st.a.text + " on the display");
                return fail(st, "shown: " + list(shown));
            case K::ExpectExists:
                if (!all.empty()) return 0;
                return fail(st, "no object " + st.a.text + " on the display");
            case K::ExpectMissing:
                if (all.empty()) return 0;
                return fail(st, "on the display: " + list(all));
            default: return 0;
        }
    }

    // A bare file name has no parent and needs no folder. The error code form keeps a file system
    // error from throwing; callers ignore the result, as opening the file afterwards reports the
    // trouble.
    static bool makeParent(const std::string& file) {
        std::error_code ec;
        auto parent = std::filesystem::path(file).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        return !ec;
    }

    int shot(const Step& st) {
        auto pic = captureScreen(rt_.stage());
        std::string why;
        makeParent(st.arg);
        if (!savePng(pic.get(), st.arg, &why)) return fail(st, "cannot write the picture: " + why);
        Trace::get().record("shot", {{"file", st.arg}, {"w", rt_.stage().deviceWidth()}, {"h", rt_.stage().deviceHeight()}});
        return 0;
    }

    int dump(const Step& st) {
        if (st.arg.empty()) {
            std::ostream& out = env_.out ? *env_.out : std::cout;
            dumpDisplay(rt_.stage(), out);
            out.flush();
            return 0;
        }
        makeParent(st.arg);
        std::ofstream f(st.arg, std::ios::trunc);
        if (!f) return fail(st, "cannot write " + st.arg);
        dumpDisplay(rt_.stage(), f);
        // Buffered output may reach the disk only on closing, so the stream is tested again
        // afterwards to catch a late write error such as a full disk.
        f.close();
        if (!f) return fail(st, "cannot write " + st.arg);
        return 0;
    }

    Runtime& rt_;
    const ScriptEnv& env_;
    ScriptHost& host_;
    // Where the finger was last put, moved or lifted; a failed lookup leaves it as it was.
    Point last_;
};

}  // namespace

int runScript(Runtime& rt, const ParsedScript& script, const ScriptEnv& env) {
    // Steps parsed before the bad line are still in the script, so this test has to come before
    // the loop to keep them from running.
    if (script.errorLine) {
        (env.err ? *env.err : std::cerr) << env.name << ':' << script.errorLine << ": " << script.error << '\n';
        Trace::get().record("scriptMalformed", {{"line", script.errorLine}, {"error", script.error}});
        return 2;
    }
    VirtualHost virt(rt);
    ScriptHost& host = env.host ? *env.host : virt;
    Runner runner(rt, env, host);
    for (size_t i = 0; i < script.steps.size(); ++i) {
        const Step& st = script.steps[i];
        // Asked before each step, so a stop after the last step passes without a message. With
        // five steps and a stop before the third, i is 2 and 3 steps are reported as not run. An
        // app that exits early does not count as a failure.
        if (host.stopped()) {
            runner.err() << env.name << ':' << st.line << ": the app has exited; " << (script.steps.size() - i)
                         << " step(s) not run\n";
            Trace::get().record("scriptStopped", {{"line", st.line}});
            return 0;
        }
        Trace::get().record("step", {{"line", st.line}, {"text", st.text}});
        if (runner.run(st) != 0) return 1;
    }
    return 0;
}

int runScript(Runtime& rt, std::istream& in, const ScriptEnv& env) { return runScript(rt, parseScript(in), env); }

}  // namespace glimmer
