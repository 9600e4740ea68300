/*
 * Files connection listeners and retry timers under an owner's address, on top of the shared
 * network controller. A document fetch passes from forceLoadXML to attempt, which waits for the
 * connection and loads. A failure goes through retry, whose timer calls attempt again with a
 * longer wait. The address is only a map key and is not followed, so entries stay until forget or
 * reset removes them. An owner that goes away has to call forget first.
 */
#include "more_games/Z_AdvancedNetworkController.h"

#include <any>

bool Z_AdvancedNetworkController::alive = false;
std::map<Z_AdvancedNetworkController::Key, std::vector<glimmer::ListenerId>> Z_AdvancedNetworkController::listeners;
std::map<Z_AdvancedNetworkController::Key, vessa::TimerPtr> Z_AdvancedNetworkController::waits_;

namespace {
// The facade may outlive these maps at the end of the process (statics of other units go in
// no set order); once they are gone, forgetting has nothing left to do.
bool g_mapsGone = false;
// Defined after the maps in this unit, so it is destroyed before them and the flag is already set
// when they go.
struct MapsGone {
    ~MapsGone() { g_mapsGone = true; }
} g_mapsGuard;
}  // namespace

// The first use links the network controller, and reset makes the next use link again. Slot 0 is
// filled with an empty id, so the first real listener of an owner gets index 1.
std::vector<glimmer::ListenerId>& Z_AdvancedNetworkController::listOf(Key key) {
    if (!alive) {
        alive = true;
        Z_NetworkController::linkToNet();
    }
    auto& list = listeners[key];
    if (list.empty()) list.push_back(0);
    return list;
}

void Z_AdvancedNetworkController::forceLoadXML(Key key, const std::string& url, const Z_NetworkController::DocumentDone& onComplete) {
    attempt(key, url, onComplete, FIRST_WAIT_MS);
}

void Z_AdvancedNetworkController::attempt(Key key, const std::string& url, const Z_NetworkController::DocumentDone& onComplete,
                                          double wait) {
    // The current wait travels as the loader's failure parameters and comes back in p[0]. The
    // pointer form of any_cast gives null for another type instead of throwing, and the wait then
    // falls back to the first one.
    atConnection(key, [key, url, onComplete, wait](const Params&) {
        Z_NetworkController::loadXML(
            url, onComplete,
            [key, url, onComplete](const Params& p) {
                const double* w = p.empty() ? nullptr : std::any_cast<double>(&p[0]);
                retry(key, url, onComplete, w ? *w : FIRST_WAIT_MS);
            },
            {}, Params{wait});
    });
}

void Z_AdvancedNetworkController::retry(Key key, const std::string& url, const Z_NetworkController::DocumentDone& onComplete,
                                        double wait) {
    vessa::Timekeeper::summon();
    // The map holds one timer handle for an owner, and that is the one forget destroys.
    waits_[key] = vessa::Timekeeper::add(wait, 1, {{"onComplete", [key, url, onComplete, wait] {
                                                        // The limit is tested before doubling: 32000 is
                                                        // below 60000 and becomes 64000, while 64000 is not
                                                        // and repeats.
                                                        attempt(key, url, onComplete,
                                                                wait < LAST_DOUBLING_BELOW_MS ? wait * 2 : wait);
                                                    }}});
}

std::size_t Z_AdvancedNetworkController::atConnection(Key key, Fun function, Params parameters) {
    auto& list = listOf(key);
    if (Z_NetworkController::netStatus()) {
        function(parameters);
        return 0;
    }
    // The slot is reserved before the listener is registered, because the wrapper needs its own
    // index to remove itself.
    const std::size_t index = list.size();
    list.push_back(0);
    list[index] = Z_NetworkController::addConnectionListener(
        [key, index, function = std::move(function), parameters = std::move(parameters)](glimmer::Event&) {
            // Off before the call: the call may queue new work for the same owner.
            removeConnectionListenerAt(key, index);
            function(parameters);
        });
    return index;
}

std::size_t Z_AdvancedNetworkController::addConnectionListener(Key key, glimmer::Listener function) {
    auto& list = listOf(key);
    const std::size_t index = list.size();
    list.push_back(Z_NetworkController::addConnectionListener(std::move(function)));
    return index;
}

// The slot is zeroed, not erased, so the indices of the owner's other listeners stay valid.
// Removing twice does nothing, and neither does index 0, the result of work that ran at once.
void Z_AdvancedNetworkController::removeConnectionListenerAt(Key key, std::size_t index) {
    if (g_mapsGone) return;
    auto it = listeners.find(key);
    if (it == listeners.end() || index >= it->second.size() || it->second[index] == 0) return;
    Z_NetworkController::removeConnectionListener(it->second[index]);
    it->second[index] = 0;
}

// The whole list goes, and the next use starts numbering at 1 again, so indices handed out earlier
// must not be used after this.
void Z_AdvancedNetworkController::removeAllConnectionListeners(Key key) {
    if (g_mapsGone) return;
    auto it = listeners.find(key);
    if (it == listeners.end()) return;
    for (auto id : it->second)
        if (id) Z_NetworkController::removeConnectionListener(id);
    listeners.erase(it);
}

// Only the wait for a connection is added here. Unlike a document, a picture that fails is not
// fetched again: `fail` is called and that ends it.
void Z_AdvancedNetworkController::loadImageAtConnection(Key key, const std::string& url,
                                                        Z_NetworkController::PictureDone complete, Fun fail,
                                                        Params complete_params, std::optional<Params> fail_params) {
    atConnection(key, [url, complete = std::move(complete), fail = std::move(fail), complete_params = std::move(complete_params),
                       fail_params = std::move(fail_params)](const Params&) {
        Z_NetworkController::loadImage(url, complete, fail, complete_params, fail_params);
    });
}

void Z_AdvancedNetworkController::forget(Key key) {
    if (g_mapsGone) return;
    if (auto it = waits_.find(key); it != waits_.end()) {
        if (it->second) it->second->destroy();
        waits_.erase(it);
    }
    removeAllConnectionListeners(key);
}

void Z_AdvancedNetworkController::reset() {
    if (g_mapsGone) return;
    for (auto& [key, timer] : waits_)
        if (timer) timer->destroy();
    waits_.clear();
    for (auto& [key, list] : listeners)
        for (auto id : list)
            if (id) Z_NetworkController::removeConnectionListener(id);
    listeners.clear();
    alive = false;
}
