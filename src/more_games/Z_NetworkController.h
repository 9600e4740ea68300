#pragma once
// The module's one connection monitor and its loaders: every fetch of the module goes through
// here. The controller emits "event_connect" and "event_disconnect" as the reachability monitor
// reports the maker's link service (`BASE_URL`, the setting "reachability.url").
//
//   Z_NetworkController::linkToNet();
//   Z_NetworkController::atConnection([w](const vessa::Params&) { ... }, {});
//   Z_NetworkController::loadXML(url, onDocument, onFail);    // false while offline
//
// Loaders call `onComplete(result, complete_params)`; a failure calls `fail(fail_params)` when
// a list was given, else `fail({failure text})`. A fetch is dropped with the controller, so
// no callback runs after unlink().
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "more_games/Z_CoreClip.h"
#include "platform/services/HttpClient.h"

namespace glimmer {
class Reachability;
}

class Z_NetworkController : public Z_CoreClip {
public:
    static inline const std::string EVENT_CONNECT = "event_connect";
    static inline const std::string EVENT_DISCONNECT = "event_disconnect";
    static inline const std::string BASE_URL_SETTING = "reachability.url";
    // A configuration document is small; anything larger is refused unread.
    static constexpr std::size_t MAX_DOCUMENT_BYTES = 256u << 10;
    static constexpr std::size_t MAX_PICTURE_BYTES = 4u << 20;

    using Params = vessa::Params;
    using Fun = std::function<void(const Params&)>;
    using DocumentDone = std::function<void(std::shared_ptr<pugi::xml_document>, const Params&)>;
    using PictureDone = std::function<void(std::shared_ptr<glimmer::DecodedPicture>, const Params&)>;

    // The single controller, or null before the first linkToNet.
    static std::shared_ptr<Z_NetworkController> instance;
    static std::string BASE_URL;

    // A second controller is refused: the error is traced and nothing is made.
    static std::shared_ptr<Z_NetworkController> create();
    static void linkToNet();
    // Drops the controller, its monitor and its fetches (the end of the process, or of a test).
    static void unlink();

    static glimmer::Reachability* netMonitor();
    static bool netStatus();

    static void atConnection(Fun fun, Params args = {});
    static glimmer::ListenerId addConnectionListener(glimmer::Listener fun);
    static void removeConnectionListener(glimmer::ListenerId fun);
    static glimmer::ListenerId addDisconnectionListener(glimmer::Listener fun);
    static void removeDisconnectionListener(glimmer::ListenerId fun);

    static bool loadXML(const std::string& url, DocumentDone onComplete, Fun fail, Params complete_params = {},
                        std::optional<Params> fail_params = std::nullopt);
    static bool loadImage(const std::string& url, PictureDone onComplete, Fun fail, Params complete_params = {},
                          std::optional<Params> fail_params = std::nullopt);

    ~Z_NetworkController() override;

private:
    struct Passkey {};

public:
    explicit Z_NetworkController(Passkey);

private:
    void status(const std::string& code);
    // Keeps the fetch handle with the controller; finished ones are dropped as new ones start.
    void keep(glimmer::HttpRequest req);

    std::unique_ptr<glimmer::Reachability> monitor_;
    std::shared_ptr<void> monitorToken_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::vector<glimmer::HttpRequest> fetches_;
};
