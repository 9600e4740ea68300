#pragma once
// Opening links in the browser or the app store.
//
//   DesktopUrlOpener urls;
//   urls.open("market://search?q=pub:Quillon+media");
//
// Only http, https and market links are opened; anything else is refused with a trace line.
// A desktop has no store app, so "market://details?id=X" opens the store's web page
// "https://play.google.com/store/apps/details?id=X" and "market://search?q=Y" opens
// "https://play.google.com/store/search?q=Y&c=apps", their query values encoded afresh.
// The link goes to the desktop through SDL_OpenURL as one argument, never through a shell.
// Each accepted link is a trace record {"kind":"url","url":<the link as asked>}.
// RecordingUrlOpener is the twin for tests: the same checks and records, nothing opened.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

// A value in application/x-www-form-urlencoded form: letters, digits, "-._~" and the bytes of
// `keep` stay as they are, a blank becomes '+', every other byte is %XX. Store links keep ':'.
std::string formEncode(std::string_view value, std::string_view keep = {});

// The link the desktop opens for `url`, or nullopt with `why` set when it is refused.
std::optional<std::string> desktopUrl(std::string_view url, std::string* why = nullptr);

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the link was refused or could not be handed over.
    virtual bool open(std::string_view url) = 0;
};

// What stands before every link out of the game: a request is carried out only once an adult
// has passed the gate, and is dropped otherwise. The game's screens and the cross-promotion
// module hand every URL here, never to a UrlOpener of their own.
class LinkGate {
public:
    virtual ~LinkGate() = default;
    virtual void request(const std::string& url) = 0;
    // The same gate before anything else that leaves the game (launching another app): `action`
    // runs once an adult has passed, and never otherwise. `what` names it in the trace.
    virtual void requestAction(const std::string& what, std::function<void()> action) = 0;
};

class DesktopUrlOpener : public UrlOpener {
public:
    bool open(std::string_view url) override;
};

class RecordingUrlOpener : public UrlOpener {
public:
    bool open(std::string_view url) override;
    // Accepted links as asked, and what the desktop would have opened for them.
    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& openedOnDesktop() const { return desktop_; }

private:
    std::vector<std::string> opened_;
    std::vector<std::string> desktop_;
};

}  // namespace glimmer
