/*
 * Forwards screen views, events and errors to one tracker, made by a process-wide factory that
 * start calls. Until start has succeeded there is no tracker and reports are dropped. Once it
 * runs, a frame hook tied to a lifetime token pumps the tracker. The hook holds only a raw pointer
 * to it, so the token has to go before the tracker is replaced or destroyed.
 */
#include "more_games/TrackManager.h"

#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"
#include "platform/services/Analytics.h"
#include "platform/services/Settings.h"

namespace {
// A function-local static is built on first use, so a factory may be set from another unit's
// static initialiser.
TrackManager::TrackerFactory& factory() {
    static TrackManager::TrackerFactory f;
    return f;
}
}  // namespace

void TrackManager::setTrackerFactory(TrackerFactory f) { factory() = std::move(f); }

std::string TrackManager::moduleTrackingId(const glimmer::Settings& settings) {
    return settings.getText(TRACKING_ID_SETTING, "");
}

TrackManager::TrackManager() = default;

TrackManager::~TrackManager() { life_.reset(); }

void TrackManager::start(glimmer::Stage*, std::string track_id) {
    if (!factory()) {
        glimmer::trace("#CrossPromotion# no analytics service for the promotion tracker");
        return;
    }
    auto tracker = factory()();
    if (!tracker) return;
    // Ends the previous tracker's hook before the next line destroys that tracker. A start that
    // got no tracker has already returned and leaves the old one running.
    life_.reset();
    analyser = std::move(tracker);
    current_id = std::move(track_id);
    analyser->start(current_id);
    life_ = std::make_shared<int>(0);
    if (glimmer::Runtime::exists()) {
        glimmer::Analytics* a = analyser.get();
        glimmer::Runtime::get().onFrameHook(life_, [a] { a->pump(); });
    }
}

void TrackManager::trackScreen(const std::string& screenName) {
    if (!analyser) return;
    glimmer::trace("-- track screen: " + screenName);
    analyser->screenView(screenName);
}

void TrackManager::trackAction(const std::string& type, const std::string& action) {
    if (analyser) analyser->event(type, action, std::string("event"));
}

void TrackManager::trackAction(const std::string& type, int64_t action) { trackAction(type, std::to_string(action)); }

void TrackManager::trackGameAccess(const std::string& game_name, const std::string& origin_game,
                                   const std::string& location) {
    if (analyser) analyser->event(game_name, origin_game, location);
}

void TrackManager::trackError(const std::string& msg) {
    if (analyser) analyser->event("ERROR", msg, std::string("error"));
}
