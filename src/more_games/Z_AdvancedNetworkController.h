#pragma once
// Connection work kept per owner (the panel, the interstitial), so an owner can drop all of
// its waiting work at once, and the document fetch that retries until it arrives.
//
//   Z_AdvancedNetworkController::forceLoadXML(this, xml_link, onDocument);
//
// forceLoadXML waits for the connection, then tries; after a failure it waits 250 ms, 500,
// 1000, ... 32000, then 64000 for every further one, and each attempt waits for the connection
// again. It ends only when a document arrives (or one arrives that does not parse: the same
// address would give it again). The waits run on the framework's timer service.
#include <map>
#include <vector>

#include "framework/Timekeeper.h"
#include "more_games/Z_NetworkController.h"

class Z_AdvancedNetworkController {
public:
    using Key = const void*;
    using Params = vessa::Params;
    using Fun = Z_NetworkController::Fun;

    Z_AdvancedNetworkController() = delete;

    static constexpr double FIRST_WAIT_MS = 250;
    static constexpr double LAST_DOUBLING_BELOW_MS = 60000;

    static void forceLoadXML(Key key, const std::string& url, const Z_NetworkController::DocumentDone& onComplete);
    // The wrapper's index in the owner's list, 0 when `function` ran at once.
    static std::size_t atConnection(Key key, Fun function, Params parameters = {});
    static std::size_t addConnectionListener(Key key, glimmer::Listener function);
    static void removeConnectionListenerAt(Key key, std::size_t index);
    static void removeAllConnectionListeners(Key key);
    static void loadImageAtConnection(Key key, const std::string& url, Z_NetworkController::PictureDone complete,
                                      Fun fail, Params complete_params = {},
                                      std::optional<Params> fail_params = std::nullopt);

    // Stops the owner's retry wait and drops its waiting work.
    static void forget(Key key);
    // Everything dropped, as at the start of the process (with Z_NetworkController::unlink()).
    static void reset();

    static bool alive;
    // Index 0 of every list stays empty, so an index of 0 means "ran at once".
    static std::map<Key, std::vector<glimmer::ListenerId>> listeners;

private:
    static void attempt(Key key, const std::string& url, const Z_NetworkController::DocumentDone& onComplete, double wait);
    static void retry(Key key, const std::string& url, const Z_NetworkController::DocumentDone& onComplete, double wait);
    static std::vector<glimmer::ListenerId>& listOf(Key key);
    static std::map<Key, vessa::TimerPtr> waits_;
};
