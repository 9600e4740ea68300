/*
 * Runs the steps of a parsed script one after another against the live stage and turns the outcome
 * into an exit code. runScript turns down a malformed script before any step, looks for a stop
 * before each step, and hands the step to Runner, which finds the target on the display and then
 * sends the stage input or compares what is there. Time passes through a ScriptHost, either the
 * one in env or a VirtualHost that steps the runtime without waiting. A stop signal is only noted
 * in a shared flag, so it takes effect when the run next looks at it.
 */
#include "platform/sdl/Script.h"

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/base/Trace.h"
#include "platform/core/Render.h"
#include "platform/core/Runtime.h"
#include "platform/sdl/Main.h"

namespace glimmer {

namespace {

// 0 means no signal. A handler may write this type while the main code reads it, and volatile
// makes each poll read it afresh.
volatile std::sig_atomic_t g_stopSignal = 0;

// Little else may be done inside a handler, so the number is stored and the stopping is left to
// the code that polls it.
extern "C" void onStopSignal(int sig) { g_stopSignal = sig; }

// Virtual time: the runtime steps whole frames.
class VirtualHost : public ScriptHost {
public:
    explicit VirtualHost(Runtime& rt) : rt_(rt) {}
    void wait(double ms) override {
        // A long wait goes in slices so that a stop signal ends it; short ones go whole.
        while (ms > kSliceMs && !stopped()) {
            // A wait of 25000 goes as 10000, 10000 and then the 5000 left over, with a look at
            // stopped() before each part.
            rt_.advance(kSliceMs);
            ms -= kSliceMs;
        }
        if (!stopped()) rt_.advance(ms);
    }
    void frames(int n) override {
        // Frames go one by one so that an exit or signal during a long count ends it after the
        // current frame. A count of zero or less runs none.
        for (int i = 0; i < n && !stopped(); ++i) rt_.advanceFrames(1);
    }
    bool stopped() override { return rt_.stage().exitRequested() || stopSignal() != 0; }

    static constexpr double kSliceMs = 10000;

private:
    Runtime& rt_;
};

}  // namespace

// The zeroed struct leaves the flags empty: the handler stays installed after the first signal,
// and a blocking system call that is interrupted may return early instead of being restarted.
void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

int stopSignal() { return g_stopSignal; }
// Setting 0 clears an earlier stop; otherwise a later run in the same process would end at its
// first step.
void setStopSignal(int sig) { g_stopSignal = sig; }

namespace {

// Carries out one step per call of run. All touches are pointer 0, and last_ is kept between steps
// so that press, move and release can be separate steps of one touch. It holds references only, so
// the runtime, env and host must outlive it.
class Runner {
public:
    Runner(Runtime& rt, const ScriptEnv& env, ScriptHost& host) : rt_(rt), env_(env), host_(host) {}

    // A finger that goes down waits, as a person does, until the screen that just came takes
    // touches (the stage holds them briefly after a screen change). False: the run was stopped.
    bool awaitTouches() {
        // The hold ends as the runtime moves on, so each turn has to run a frame. When nothing is
        // held, no time passes at all.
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
                // A stop is not a failed step: 0 goes back, and runScript settles the exit code.
                if (!awaitTouches()) return 0;
                // The target is looked up after the wait, because the frames run there can move or
                // replace it.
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
                // Without a target the finger lifts where the last touch step left it.
                p = last_;
                if (st.hasTarget && !where(st, st.a, p)) return 1;
                stage.pointerUp(0, p.x, p.y);
                last_ = p;
                return 0;
            case K::Drag: {
                if (!awaitTouches()) return 0;
                // Both ends are found before the finger goes down, so a missing target fails the
                // step without starting a touch. The end point is fixed here and does not follow
                // an object that moves during the drag.
                if (!where(st, st.a, p) || !where(st, st.b, q)) return 1;
                // With frames of 25 ms, a drag of 500 ms makes 20 moves. A time under half a frame
                // rounds to 0 and is raised to 1, since with no move the finger would never reach
                // the target.
                int n = std::max(1, int(std::lround(st.ms / rt_.frameMs())));
                stage.pointerDown(0, p.x, p.y);
                for (int i = 1; i <= n; ++i) {
                    host_.frames(1);
                    if (host_.stopped()) return 0;
                    // With n = 4 the moves lie at 0.25, 0.5, 0.75 and 1 of the way, so the last
                    // one is on the target.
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
                // The cast gives null both for no object and for an object of another type; the
                // message looks at o to tell them apart.
                auto* c = dynamic_cast<Clip*>(o);
                if (!c) return fail(st, o ? st.a.text + " is not a clip" : "no shown object " + st.a.text);
                if (c->currentFrame() == st.count) return 0;
                return fail(st, st.a.text + " is on frame " + std::to_string(c->currentFrame()));
            }
        }
        return 0;
    }

    // Writes a line such as "demo:3: tap pannel.playBtn: no object pannel.playBtn on the display",
    // records the same in the trace and returns 1, so that a caller can return its result
    // directly.
    int fail(const Step& st, const std::string& saw) {
        err() << env_.name << ':' << st.line << ": " << st.text << ": " << saw << '\n';
        Trace::get().record("scriptFailed", {{"line", st.line}, {"text", st.text}, {"saw", saw}});
        return 1;
    }

    std::ostream& err() { return env_.err ? *env_.err : std::cerr; }

private:
    // Turns a target into the point to touch: a point as given, a name as the middle of the
    // object's bounds. On false the failure has already been reported, so callers just return 1.
    bool where(const Step& st, const Target& t, Point& p) {
        if (t.isPoint) {
            p = t.point;
            return true;
        }
        DisplayObject* o = topmostShown(rt_.stage(), t.names);
        if (!o) {
            // The wider search runs only after the first has failed, to tell a name that is absent
            // from an object that is there but hidden.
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
        // Bounds from x = 100 with width 40 give a touch at x = 120.
        p = {b.x + b.w / 2, b.y + b.h / 2};
        return true;
    }

    int expect(const Step& st) {
        using K = Step::Kind;
        // The four checks compare two lists: the objects with this path, and those of them that
        // are shown. With three found and one shown, visible and exists pass while hidden and
        // missing fail.
        auto all = objectsWithPath(rt_.stage(), st.a.names);
        std::vector<DisplayObject*> shown;
        for (auto* o : all)
            if (shownOnDisplay(*o)) shown.push_back(o);
        // Names at most five objects to keep the message readable; seven end with ", and 2 more".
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
                // Hidden requires the object to be on the display, so a misspelt name fails here
                // instead of passing unnoticed.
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

    // A bare file name has no parent and needs nothing made. The error_code form does not throw;
    // callers go on regardless, and a folder that could not be made shows when the file itself is
    // written.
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
        // Buffered output may reach the disk only on closing, so a full disk can first show in the
        // check after this.
        f.close();
        if (!f) return fail(st, "cannot write " + st.arg);
        return 0;
    }

    Runtime& rt_;
    const ScriptEnv& env_;
    ScriptHost& host_;
    Point last_;
};

}  // namespace

// Returns 0 when the steps ran or the app exited, 1 for a failed step, 2 for a malformed script
// and 128 plus the number for a signal, so SIGINT (2) gives 130 and SIGTERM (15) gives 143.
int runScript(Runtime& rt, const ParsedScript& script, const ScriptEnv& env) {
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
        // The signal is tested before the host, because VirtualHost also counts as stopped on a
        // signal; the other way round it would be reported as an app exit with code 0.
        if (int sig = stopSignal()) {
            runner.err() << env.name << ':' << st.line << ": stopped by signal " << sig << "; "
                         << (script.steps.size() - i) << " step(s) not run\n";
            Trace::get().record("scriptStopped", {{"line", st.line}, {"signal", sig}});
            return 128 + sig;
        }
        if (host.stopped()) {
            // The step at i has not run yet and is counted: stopping at i = 3 of 10 reports 7.
            runner.err() << env.name << ':' << st.line << ": the app has exited; " << (script.steps.size() - i)
                         << " step(s) not run\n";
            Trace::get().record("scriptStopped", {{"line", st.line}});
            return 0;
        }
        Trace::get().record("step", {{"line", st.line}, {"text", st.text}});
        if (runner.run(st) != 0) return 1;
    }
    // A signal during the last step has no further turn of the loop to find it, so it is looked
    // for once more.
    if (int sig = stopSignal()) {
        Trace::get().record("scriptStopped", {{"signal", sig}});
        return 128 + sig;
    }
    return 0;
}

int runScript(Runtime& rt, std::istream& in, const ScriptEnv& env) { return runScript(rt, parseScript(in), env); }

}  // namespace glimmer
