/*
 * Checks settings against one table of keys, types, defaults and ranges before storing them under
 * dotted names. File text is parsed within size and depth limits, flattened and handed key by key
 * to set; command-line text is first converted to its key's type, then goes through set too.
 * Getters read the stored values and fall back to the table or the caller's default.
 * FileSettings::load empties the stored values first, so overrides must be applied after it.
 */
#include "platform/services/Settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include "platform/base/BoundedJson.h"
#include "platform/base/Trace.h"
#include "platform/services/StoreFile.h"

namespace glimmer {

namespace {

// Columns are key, type, text default, integer default, minimum and maximum. The range is enforced
// for Integer keys only; a Boolean keeps its default in the integer column, nonzero meaning true.
constexpr SettingKey kKeys[] = {
    {"analytics.trackingId", SettingType::Text, "", 0, 0, 0},
    {"analytics.collectorUrl", SettingType::Text, "", 0, 0, 0},
    {"promo.trackingId", SettingType::Text, "", 0, 0, 0},
    {"promo.configUrl", SettingType::Text, "", 0, 0, 0},
    {"promo.configHost", SettingType::Text, "", 0, 0, 0},
    {"promo.brandHost", SettingType::Text, "", 0, 0, 0},
    {"reachability.url", SettingType::Text, "", 0, 0, 0},
    {"frameRate", SettingType::Integer, "", 60, 1, 240},
    {"documentsDir", SettingType::Text, "", 0, 0, 0},
    // Off only for a deployment that puts its own adult check before every link out.
    {"parentalGate", SettingType::Boolean, "", 1, 0, 1},
};

// Nesting is bounded before this runs, so the recursion and the keys it builds are too.
void flatten(const nlohmann::json& j, const std::string& prefix, std::map<std::string, nlohmann::json>& out) {
    // {"promo": {"configHost": "x"}} yields "promo.configHost" = "x", and an empty object yields
    // nothing. If a file spells a key both ways, the later visit wins: nlohmann sorts object keys,
    // so "promo" comes before "promo.configHost" and the flat spelling stays.
    for (auto& [k, v] : j.items()) {
        std::string key = prefix.empty() ? k : prefix + "." + k;
        if (v.is_object())
            flatten(v, key, out);
        else
            out[key] = v;
    }
}

// Why a typed value does not suit its key, or "".
std::string misfit(const SettingKey& k, const nlohmann::json& value) {
    // nlohmann holds 30.0 as a float, so it fails the Integer test although 30 passes.
    bool typeOk = (k.type == SettingType::Text && value.is_string()) ||
                  (k.type == SettingType::Integer && value.is_number_integer()) ||
                  (k.type == SettingType::Boolean && value.is_boolean());
    if (!typeOk) return std::string(k.key) + " has the wrong type: " + value.dump();
    if (k.type == SettingType::Integer) {
        // Numbers above INT64_MAX are held unsigned and would turn negative when read as int64_t:
        // 18446744073709551615 would become -1. Clamping to INT64_MAX keeps them on the high side
        // of the range check, so frameRate refuses this one as above 240.
        int64_t v = value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX
                                                                                              : value.get<int64_t>();
        if (v < k.min || v > k.max) return std::string(k.key) + " out of range: " + value.dump();
    }
    return {};
}

// Command-line text as the key's type.
std::optional<nlohmann::json> parseTyped(const SettingKey& k, std::string_view text) {
    switch (k.type) {
        case SettingType::Text: return nlohmann::json(std::string(text));
        case SettingType::Boolean:
            if (text == "true") return nlohmann::json(true);
            if (text == "false") return nlohmann::json(false);
            return std::nullopt;
        case SettingType::Integer: {
            int64_t v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // from_chars stops quietly at the first character it can't use, so "30fps" gives 30
            // with end at the "f". Requiring end to reach the end of the text refuses such
            // leftovers.
            if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
            return nlohmann::json(v);
        }
    }
    return std::nullopt;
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
    // With HOME unset or empty the path is relative to the working directory.
    if (home.empty()) home = ".";
    return home + "/.config/glimmerdell/settings.json";
}

std::optional<std::map<std::string, nlohmann::json>> parseSettingsText(std::string_view text, std::string* why) {
    auto no = [why](std::string reason) -> std::optional<std::map<std::string, nlohmann::json>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (text.size() > kMaxSettingsBytes) return no("larger than " + std::to_string(kMaxSettingsBytes) + " bytes");
    std::string parseWhy;
    auto doc = parseBoundedJson(text, kMaxSettingsDepth, &parseWhy, true);
    if (!doc) return no(parseWhy);
    if (!doc->is_object()) return no("not a JSON object");
    std::map<std::string, nlohmann::json> flat;
    flatten(*doc, "", flat);
    return flat;
}

std::string checkOverride(std::string_view assignment) {
    // Only the first "=" splits, so "promo.trackingId=a=b" sets the value "a=b". An empty value is
    // accepted for a Text key but fails to parse for the other types.
    auto eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) return "not key=value: " + std::string(assignment);
    std::string_view key = assignment.substr(0, eq);
    const SettingKey* k = findSettingKey(key);
    if (!k) return "unknown key " + std::string(key);
    auto v = parseTyped(*k, assignment.substr(eq + 1));
    if (!v) return std::string(key) + " has the wrong type: " + std::string(assignment.substr(eq + 1));
    return misfit(*k, *v);
}

bool Settings::set(std::string_view key, const nlohmann::json& value) {
    const SettingKey* k = findSettingKey(key);
    if (!k) {
        trace("settings: unknown key " + std::string(key));
        return false;
    }
    if (std::string why = misfit(*k, value); !why.empty()) {
        trace("settings: " + why);
        return false;
    }
    // Reached only after both checks, so a refused value leaves an earlier one in place.
    values_[std::string(key)] = value;
    return true;
}

bool Settings::applyOverride(std::string_view assignment) {
    if (std::string why = checkOverride(assignment); !why.empty()) {
        trace("settings: " + why);
        return false;
    }
    auto eq = assignment.find('=');
    std::string_view key = assignment.substr(0, eq);
    // Both dereferences rely on checkOverride having found the key and parsed the same text;
    // loosening its checks would break this line.
    return set(key, *parseTyped(*findSettingKey(key), assignment.substr(eq + 1)));
}

std::string Settings::getText(std::string_view key, std::string fallback) const {
    auto it = values_.find(key);
    // A stored value of another type counts as not set: reading frameRate as text gives the
    // fallback, not "60".
    return it != values_.end() && it->second.is_string() ? it->second.get<std::string>() : std::move(fallback);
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
    // Boolean keys need getBool: with parentalGate stored as false, this would still return the
    // table's 1, because a JSON boolean is not an integer.
    return getInt(key, k ? k->intDefault : 0);
}

bool Settings::getBool(std::string_view key) const {
    const SettingKey* k = findSettingKey(key);
    // An unknown key reads as false.
    bool fallback = k && k->intDefault != 0;
    auto it = values_.find(key);
    return it != values_.end() && it->second.is_boolean() ? it->second.get<bool>() : fallback;
}

bool FileSettings::load() {
    // Cleared before reading, so a missing or refused file also discards what an earlier load or
    // override had set.
    values_.clear();
    FileRead r = readFileBounded(path_, kMaxSettingsBytes);
    if (r.status == FileRead::Status::Missing) return false;
    std::string why = r.status == FileRead::Status::Failed ? "cannot be read: " + r.error
                      : r.status == FileRead::Status::TooLarge
                          ? "larger than " + std::to_string(kMaxSettingsBytes) + " bytes"
                          : std::string();
    std::optional<std::map<std::string, nlohmann::json>> flat;
    if (why.empty()) flat = parseSettingsText(r.bytes, &why);
    if (!flat) {
        // A parent edits this file by hand: say so where they will look, once.
        std::string line = "settings file " + path_ + " ignored (" + why + "), using the defaults";
        std::fprintf(stderr, "glimmerdell: %s\n", line.c_str());
        trace("settings: " + line);
        return false;
    }
    bool whole = true;
    // set stands left of && so that it runs for every key. With the operands swapped, the first
    // refusal would short-circuit the rest and drop good settings after it.
    for (auto& [k, v] : *flat) whole = set(k, v) && whole;
    return whole;
}

MemorySettings::MemorySettings(const nlohmann::json& values) {
    std::map<std::string, nlohmann::json> flat;
    // Anything but an object leaves the settings empty, and refused entries are dropped just as
    // they are from a file.
    if (values.is_object()) flatten(values, "", flat);
    for (auto& [k, v] : flat) set(k, v);
}

}  // namespace glimmer
