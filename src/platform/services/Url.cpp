/*
 * Turns a link from the game into one a desktop browser can open, or refuses it with a reason.
 * Both openers go through accept, which calls desktopUrl and traces the outcome; they differ only
 * in what they do with the result, one handing it to SDL and the other keeping it in lists. Web
 * links keep their shape and get unsafe bytes escaped, while store links are taken apart into
 * parameters and rebuilt as a web address.
 */
#include "platform/services/Url.h"

#include <cctype>

#include <SDL.h>

#include "platform/base/Trace.h"

namespace glimmer {

namespace {

constexpr size_t kMaxUrl = 8192;
constexpr std::string_view kStoreWeb = "https://play.google.com/store/";

// Only `s` is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Query text as its bytes: '+' is a blank, %XX a byte; a stray '%' stands for itself.
std::string formDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // "a+b%2Fc%" comes out as "a b/c%": the last '%' has no two hex digits after it and is
        // copied as it is.
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}


struct Param {
    std::string key, value;
};

// Splits before decoding, so an escaped '&' or '=' stays inside its value. Empty parts are skipped
// and the first '=' divides: "a=1&&b&k=x=y" gives a with "1", b with an empty value and k with
// "x=y".
std::vector<Param> parseQuery(std::string_view q) {
    std::vector<Param> out;
    size_t pos = 0;
    while (pos <= q.size()) {
        size_t end = q.find('&', pos);
        if (end == std::string_view::npos) end = q.size();
        std::string_view part = q.substr(pos, end - pos);
        if (!part.empty()) {
            size_t eq = part.find('=');
            if (eq == std::string_view::npos)
                out.push_back({formDecode(part), {}});
            else
                out.push_back({formDecode(part.substr(0, eq)), formDecode(part.substr(eq + 1))});
        }
        pos = end + 1;
    }
    return out;
}

std::string buildQuery(const std::vector<Param>& params) {
    std::string out;
    for (auto& p : params) {
        if (!out.empty()) out += '&';
        out += formEncode(p.key, ":") + "=" + formEncode(p.value, ":");
    }
    return out;
}

// With duplicate keys the first one counts. The pointer leads into the vector and does not outlive
// a push_back that reallocates it.
const Param* findParam(const std::vector<Param>& params, std::string_view key) {
    for (auto& p : params)
        if (p.key == key) return &p;
    return nullptr;
}

std::optional<std::string> refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
}

// A store link as the store's web page.
std::optional<std::string> marketUrl(std::string_view rest, std::string* why) {
    std::string_view page = rest.substr(0, rest.find('?'));
    std::string_view query = page.size() < rest.size() ? rest.substr(page.size() + 1) : std::string_view();
    // A fragment would otherwise end up in the last parameter's value.
    query = query.substr(0, query.find('#'));
    auto params = parseQuery(query);
    struct Route {
        std::string_view page, required, web;
    };
    static constexpr Route routes[] = {
        {"details", "id", "apps/details"},
        {"search", "q", "search"},
        {"dev", "id", "apps/dev"},
    };
    for (auto& r : routes) {
        if (page != r.page) continue;
        const Param* p = findParam(params, r.required);
        if (!p || p->value.empty()) return refuse(why, "store link without " + std::string(r.required));
        // Limits a search to apps unless the link names a category itself. p is not used after
        // this, since the vector may have moved.
        if (r.page == "search" && !findParam(params, "c")) params.push_back({"c", "apps"});
        return std::string(kStoreWeb) + std::string(r.web) + "?" + buildQuery(params);
    }
    return refuse(why, "unknown store link");
}

// A web link with its unsafe bytes escaped; control characters refuse it.
std::optional<std::string> webUrl(std::string_view url, size_t schemeLen, std::string* why) {
    std::string_view rest = url.substr(schemeLen);
    size_t hostEnd = rest.find_first_of("/?#");
    if (rest.substr(0, hostEnd).empty()) return refuse(why, "link without a host");
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7F) return refuse(why, "control character in link");
        // '%' is not in this list, so escapes already in the link are not escaped twice. Bytes
        // above 0x7E are escaped one by one: a two-byte UTF-8 letter becomes two %XX groups.
        if (c > 0x7E || c == ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

// The limit applies to the link as given; escaping may make the result longer. The numbers passed
// on are the lengths of the schemes just matched.
std::optional<std::string> desktopUrl(std::string_view url, std::string* why) {
    if (url.size() > kMaxUrl) return refuse(why, "link too long");
    if (startsWithNoCase(url, "https://")) return webUrl(url, 8, why);
    if (startsWithNoCase(url, "http://")) return webUrl(url, 7, why);
    if (startsWithNoCase(url, "market://")) {
        for (unsigned char c : url)
            if (c < 0x20 || c == 0x7F) return refuse(why, "control character in link");
        return marketUrl(url.substr(9), why);
    }
    return refuse(why, "scheme not allowed");
}

namespace {
// Accepts or refuses `url` as both openers do; the desktop link when accepted.
std::optional<std::string> accept(std::string_view url) {
    std::string why;
    auto target = desktopUrl(url, &why);
    if (!target) {
        // Cut to 200 bytes so that an overlong link does not flood the trace. An accepted link is
        // recorded in full and as given, not in its desktop form.
        trace("url refused (" + why + "): " + std::string(url.substr(0, 200)));
        return std::nullopt;
    }
    Trace::get().record("url", {{"url", std::string(url)}});
    return target;
}
}  // namespace

bool DesktopUrlOpener::open(std::string_view url) {
    auto target = accept(url);
    if (!target) return false;
    // True means that SDL took the request, not that a page was loaded.
    if (SDL_OpenURL(target->c_str()) != 0) {
        trace(std::string("url not opened: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool RecordingUrlOpener::open(std::string_view url) {
    auto target = accept(url);
    if (!target) return false;
    // Both lists grow together, so the same index holds a link as given and its desktop form.
    // Refused links enter neither.
    opened_.emplace_back(url);
    desktop_.push_back(*target);
    return true;
}

// The counterpart of formDecode: "a b&c" becomes "a+b%26c". Bytes in `keep` are tested before the
// blank and pass unchanged, which is how buildQuery leaves ':' readable.
std::string formEncode(std::string_view value, std::string_view keep) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (alnum || c == '-' || c == '_' || c == '.' || c == '~' || keep.find(char(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace glimmer
