#include "platform/services/Settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include "platform/base/Trace.h"
#include "platform/services/StoreFile.h"

namespace glimmer {

namespace {

constexpr SettingKey kKeys[] = {
    {"analytics.trackingId", SettingType::Text, "", 0, 0, 0},
    {"analytics.collectorUrl", SettingType::Text, "", 0, 0, 0},
    {"promo.trackingId", SettingType::Text, "", 0, 0, 0},
    {"promo.configUrl", SettingType::Text, "", 0, 0, 0},
    {"reachability.url", SettingType::Text, "", 0, 0, 0},
    {"frameRate", SettingType::Integer, "", 60, 1, 240},
    {"documentsDir", SettingType::Text, "", 0, 0, 0},
};

void flatten(const nlohmann::json& j, const std::string& prefix, std::map<std::string, nlohmann::json>& out) {
    for (auto& [k, v] : j.items()) {
        std::string key = prefix.empty() ? k : prefix + "." + k;
        if (v.is_object())
            flatten(v, key, out);
        else
            out[key] = v;
    }
}

// Command-line text as the key's type.
std::optional<nlohmann::json> parseTyped(const SettingKey& k, std::string_view text) {
    switch (k.type) {
        case SettingType::Text: return nlohmann::json(std::string(text));
        case SettingType::Integer: {
            int64_t v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
            return nlohmann::json(v);
        }
    }
    return std::nullopt;
}

// A settings file the game cannot use is worth a line where the user looks, not only the trace.
void fileProblem(const std::string& line) {
    trace(line);
    std::fprintf(stderr, "glimmerdell: %s\n", line.c_str());
}

}  // namespace

std::span<const SettingKey> settingKeys() { return kKeys; }

const SettingKey* findSettingKey(std::string_view key) {
    for (auto& k : kKeys)
        if (k.key == key) return &k;
    return nullptr;
}

std::optional<std::string> processEnv(const char* name) {
    if (const char* v = std::getenv(name)) return std::string(v);
    return std::nullopt;
}

std::string settingsPath(const EnvLookup& env) {
    // Relative XDG paths are invalid by the XDG rules and ignored.
    if (auto x = env("XDG_CONFIG_HOME"); x && !x->empty() && (*x)[0] == '/') return *x + "/glimmerdell/settings.json";
    std::string home = env("HOME").value_or("");
    if (home.empty()) home = ".";
    return home + "/.config/glimmerdell/settings.json";
}

bool Settings::set(std::string_view key, const nlohmann::json& value) {
    const SettingKey* k = findSettingKey(key);
    if (!k) {
        trace("settings: unknown key " + std::string(key));
        return false;
    }
    bool typeOk = (k->type == SettingType::Text && value.is_string()) ||
                  (k->type == SettingType::Integer && value.is_number_integer());
    if (!typeOk) {
        trace("settings: " + std::string(key) + " has the wrong type: " + value.dump());
        return false;
    }
    if (k->type == SettingType::Integer) {
        int64_t v = value.get<int64_t>();
        if (v < k->min || v > k->max) {
            trace("settings: " + std::string(key) + " out of range: " + value.dump());
            return false;
        }
    }
    values_[std::string(key)] = value;
    return true;
}

bool Settings::applyOverride(std::string_view assignment) {
    auto eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        trace("settings: not key=value: " + std::string(assignment));
        return false;
    }
    std::string_view key = assignment.substr(0, eq);
    const SettingKey* k = findSettingKey(key);
    if (!k) {
        trace("settings: unknown key " + std::string(key));
        return false;
    }
    auto v = parseTyped(*k, assignment.substr(eq + 1));
    if (!v) {
        trace("settings: " + std::string(key) + " has the wrong type: " + std::string(assignment.substr(eq + 1)));
        return false;
    }
    return set(key, *v);
}

std::string Settings::getText(std::string_view key, std::string fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.is_string() ? it->second.get<std::string>() : fallback;
}

int64_t Settings::getInt(std::string_view key, int64_t fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.is_number_integer() ? it->second.get<int64_t>() : fallback;
}

std::string Settings::getText(std::string_view key) const {
    const SettingKey* k = findSettingKey(key);
    return getText(key, k ? std::string(k->textDefault) : std::string());
}

int64_t Settings::getInt(std::string_view key) const {
    const SettingKey* k = findSettingKey(key);
    return getInt(key, k ? k->intDefault : 0);
}

bool FileSettings::load() {
    values_.clear();
    std::string error;
    auto bytes = readWholeFile(path_, &error);
    if (!bytes) {
        struct stat st;
        if (::stat(path_.c_str(), &st) == 0) fileProblem("settings: cannot read " + path_ + ": " + error);
        return false;
    }
    auto doc = nlohmann::json::parse(*bytes, nullptr, false, true);
    if (!doc.is_object()) {
        fileProblem("settings: " + path_ + " is not a JSON object, using the defaults");
        return false;
    }
    std::map<std::string, nlohmann::json> flat;
    flatten(doc, "", flat);
    bool whole = true;
    for (auto& [k, v] : flat) whole = set(k, v) && whole;
    return whole;
}

MemorySettings::MemorySettings(const nlohmann::json& values) {
    std::map<std::string, nlohmann::json> flat;
    if (values.is_object()) flatten(values, "", flat);
    for (auto& [k, v] : flat) set(k, v);
}

}  // namespace glimmer
