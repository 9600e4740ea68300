/*
 * Owns the module's single connection monitor and sends its document and picture requests.
 * linkToNet creates the controller, listens to the monitor and ticks it from a frame hook; status
 * turns the monitor's codes into connect and disconnect events. Work that needs a connection runs
 * at once or waits for the connect event. The loaders refuse to start while offline and leave
 * their request handles with the controller, so unlink drops them together.
 */
#include "more_games/Z_NetworkController.h"

#include <algorithm>

#include "more_games/PromoServices.h"
#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"
#include "platform/services/Reachability.h"
#include "platform/services/Settings.h"
#include "platform/services/Xml.h"

using glimmer::HttpFailure;
using glimmer::HttpResponse;

std::shared_ptr<Z_NetworkController> Z_NetworkController::instance;
std::string Z_NetworkController::BASE_URL;

namespace {
// Owners may let go of their listeners after the controller itself, at the end of the process.
bool g_controllerGone = false;
// Defined after `instance` in this unit, so it is destroyed first and the flag is set before the
// controller goes.
struct ControllerGone {
    ~ControllerGone() { g_controllerGone = true; }
} g_controllerGuard;
}  // namespace

namespace {
glimmer::HttpLimits limitsOf(std::size_t maxBytes) {
    glimmer::HttpLimits l;
    l.maxBodyBytes = maxBytes;
    return l;
}

std::string failureText(const std::string& url, const HttpFailure& f) {
    return "IO error @:" + url + " ?\?>" + f.description + " " + f.message;
}
}  // namespace

// Does not set `instance` itself; linkToNet stores the result.
std::shared_ptr<Z_NetworkController> Z_NetworkController::create() {
    if (instance) {
        glimmer::trace("A new instance was created, could generate errors");
        return nullptr;
    }
    return glimmer::make<Z_NetworkController>(Passkey{});
}

Z_NetworkController::Z_NetworkController(Passkey) {
    auto& sv = PromoServices::get();
    if (sv.settings) BASE_URL = sv.settings->getText(BASE_URL_SETTING, "");
    // A monitor supplied by the services wins over the one built here on their HTTP client. With
    // neither, `monitor_` stays null and netStatus is always false.
    if (sv.makeMonitor) {
        monitor_ = sv.makeMonitor(BASE_URL);
    } else if (sv.http) {
        glimmer::ReachabilityMonitor::Options o;
        o.url = BASE_URL;
        monitor_ = std::make_unique<glimmer::ReachabilityMonitor>(*sv.http, [] { return glimmer::Runtime::get().now(); }, o);
    }
}

Z_NetworkController::~Z_NetworkController() = default;

// Does nothing when already linked, so callers use it freely before they touch `instance`. The
// listener is attached before the monitor starts, so the first result is not missed. The callbacks
// hold the controller weakly because it owns the monitor, and a strong reference would keep both
// alive.
void Z_NetworkController::linkToNet() {
    if (instance) return;
    instance = create();
    if (!instance->monitor_) return;  // nothing to probe with: the module stays offline
    std::weak_ptr<Z_NetworkController> w = instance;
    instance->monitorToken_ = instance->monitor_->listen([w](const std::string& code) {
        if (auto self = w.lock()) self->status(code);
    });
    if (glimmer::Runtime::exists()) {
        glimmer::Runtime::get().onFrameHook(instance->life_, [w] {
            if (auto self = w.lock(); self && self->monitor_) self->monitor_->tick();
        });
    }
    instance->monitor_->start();
}

// The controller is moved out first, so code called during the teardown finds no instance and
// counts as offline. The listener token goes before the monitor stops, so stopping raises no event
// here. The parts are released by hand because a callback in progress may still hold the
// controller and delay its destructor.
void Z_NetworkController::unlink() {
    if (g_controllerGone || !instance) return;
    auto gone = std::move(instance);
    instance.reset();
    gone->monitorToken_.reset();
    if (gone->monitor_) gone->monitor_->stop();
    gone->fetches_.clear();
    gone->removeAllEventListeners();
}

// Any other code is ignored and raises no event.
void Z_NetworkController::status(const std::string& code) {
    if (code == glimmer::Reachability::kAvailable)
        fireEvent(EVENT_CONNECT);
    else if (code == glimmer::Reachability::kUnavailable)
        fireEvent(EVENT_DISCONNECT);
}

// The monitor still belongs to the controller, so the pointer must not be kept past unlink.
glimmer::Reachability* Z_NetworkController::netMonitor() { return instance ? instance->monitor_.get() : nullptr; }

bool Z_NetworkController::netStatus() {
    auto* m = netMonitor();
    // A monitor with no result yet counts as offline, so work queues until the first connect
    // event.
    return m && m->available().value_or(false);
}

void Z_NetworkController::atConnection(Fun fun, Params args) {
    linkToNet();
    if (netStatus()) {
        fun(args);
        return;
    }
    // The id is known only after registration, yet the wrapper needs it to remove itself. The
    // shared box is captured empty and filled when the call returns.
    auto id = std::make_shared<glimmer::ListenerId>(0);
    *id = addConnectionListener([id, fun = std::move(fun), args = std::move(args)](glimmer::Event&) {
        // Off before the call, so a call that waits again queues a new wrapper.
        removeConnectionListener(*id);
        fun(args);
    });
}

glimmer::ListenerId Z_NetworkController::addConnectionListener(glimmer::Listener fun) {
    linkToNet();
    return instance->addEventListener(EVENT_CONNECT, std::move(fun));
}

void Z_NetworkController::removeConnectionListener(glimmer::ListenerId fun) {
    if (!g_controllerGone && instance) instance->removeEventListener(EVENT_CONNECT, fun);
}

glimmer::ListenerId Z_NetworkController::addDisconnectionListener(glimmer::Listener fun) {
    linkToNet();
    return instance->addEventListener(EVENT_DISCONNECT, std::move(fun));
}

void Z_NetworkController::removeDisconnectionListener(glimmer::ListenerId fun) {
    if (!g_controllerGone && instance) instance->removeEventListener(EVENT_DISCONNECT, fun);
}

// Finished handles are swept only when a new request comes in, so a few may stay in the list until
// then.
void Z_NetworkController::keep(glimmer::HttpRequest req) {
    std::erase_if(fetches_, [](const glimmer::HttpRequest& r) { return !r.active(); });
    fetches_.push_back(std::move(req));
}

// True means only that the request was sent. False means it was not, and neither callback will
// run, so the caller has to arrange another try itself.
bool Z_NetworkController::loadXML(const std::string& url, DocumentDone onComplete, Fun fail, Params complete_params,
                                  std::optional<Params> fail_params) {
    auto* http = PromoServices::get().http;
    if (!netStatus() || !http) return false;
    glimmer::HttpRequestParams p;
    p.url = url;
    p.limits = limitsOf(MAX_DOCUMENT_BYTES);
    auto done = [url, onComplete = std::move(onComplete), complete_params = std::move(complete_params)](const HttpResponse& r) {
        auto parsed = glimmer::parseXml(r.body);
        if (!parsed) {
            // The same address will give the same text: no callback, so no retry either.
            glimmer::trace("#CrossPromotion#!!! XML Parse Error:" + url + " " + parsed.error);
            return;
        }
        if (onComplete) onComplete(parsed.doc, complete_params);
    };
    auto failed = [url, fail = std::move(fail), fail_params = std::move(fail_params)](const HttpFailure& f) {
        const std::string text = failureText(url, f);
        glimmer::trace("#CrossPromotion#!!! XML Load Error:" + text);
        // An empty list passed on purpose still counts as given and reaches `fail` as it is; only
        // nullopt brings the failure text.
        if (fail) fail(fail_params ? *fail_params : Params{text});
    };
    // `instance` cannot be null here, since netStatus returned true and it does so only through a
    // live controller.
    instance->keep(http->send(std::move(p), std::move(done), std::move(failed)));
    return true;
}

bool Z_NetworkController::loadImage(const std::string& url, PictureDone onComplete, Fun fail, Params complete_params,
                                    std::optional<Params> fail_params) {
    auto* http = PromoServices::get().http;
    if (!netStatus() || !http) return false;
    glimmer::HttpRequestParams p;
    p.url = url;
    p.limits = limitsOf(MAX_PICTURE_BYTES);
    // Shared by a failed transfer and a picture that does not decode, so the caller sees one kind
    // of failure. The text names only the address, without the transport's description that
    // loadXML adds.
    auto failNow = [url, fail = std::move(fail), fail_params = std::move(fail_params)] {
        if (fail) fail(fail_params ? *fail_params : Params{"IO error @:" + url});
    };
    auto done = [onComplete = std::move(onComplete), complete_params = std::move(complete_params), failNow](const HttpResponse& r) {
        auto picture = std::make_shared<glimmer::DecodedPicture>(glimmer::decodePicture(r.body));
        // A picture that does not decode is a failed fetch.
        if (!*picture) return failNow();
        if (onComplete) onComplete(std::move(picture), complete_params);
    };
    instance->keep(http->send(std::move(p), std::move(done), [failNow](const HttpFailure&) { failNow(); }));
    return true;
}
