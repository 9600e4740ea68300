#pragma once
// Deployment choices: a settings file in the user's config folder, then `--set key=value`.
//
//   FileSettings settings;                       // or FileSettings(path)
//   settings.load();                             // a bad file is a trace line, never a failure
//   for (auto& kv : options.sets) settings.applyOverride(kv);
//   int fps = settings.getInt("frameRate");
//
// The file is a JSON object, flat ({"frameRate": 30}) or nested ({"analytics": {"trackingId": …}}).
// Keys and their defaults:
//
//   key                      type     default   meaning
//   analytics.trackingId     text     ""        the app's analytics account; empty: nothing is sent
//   analytics.collectorUrl   text     ""        where analytics hits go; empty: nothing is sent
//   promo.trackingId         text     ""        the cross-promotion module's own analytics account
//   promo.configUrl          text     ""        the cross-promotion configuration document
//   reachability.url         text     ""        the address the network monitor probes
//   frameRate                integer  60        display frames per second (1 to 240)
//   documentsDir             text     ""        pictures go under its Pictures/; empty: the
//                                               desktop's pictures folder (XDG user dirs)
//
// A value of the wrong type, out of range, or under an unknown key is dropped with a trace line.
// A file that is not a JSON object, is larger than kMaxSettingsBytes or nests deeper than
// kMaxSettingsDepth is ignored whole: one line on stderr and in the trace, and the defaults.
// MemorySettings is the twin for tests.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace glimmer {

enum class SettingType { Text, Integer, Boolean };

struct SettingKey {
    std::string_view key;
    SettingType type;
    std::string_view textDefault;
    int64_t intDefault;
    int64_t min;
    int64_t max;
};

// Every key the game reads.
std::span<const SettingKey> settingKeys();
const SettingKey* findSettingKey(std::string_view key);

inline constexpr size_t kMaxSettingsBytes = 1 << 20;
inline constexpr int kMaxSettingsDepth = 8;

// A settings file's text as dotted keys and their values (comments allowed), not yet judged
// key by key; nullopt and why when the file as a whole is refused.
std::optional<std::map<std::string, nlohmann::json>> parseSettingsText(std::string_view text, std::string* why);

// Why "key=value" from the command line is refused (malformed, unknown key, wrong type, out of
// range), or "" when it is a setting.
std::string checkOverride(std::string_view assignment);

// Environment lookups go through this so tests need not change the process environment.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> processEnv(const char* name);

// $XDG_CONFIG_HOME/glimmerdell/settings.json, else ~/.config/glimmerdell/settings.json.
std::string settingsPath(const EnvLookup& env = processEnv);

class Settings {
public:
    virtual ~Settings() = default;

    // Typed reads; a key not set (or unknown) gives its table default, or `fallback`.
    std::string getText(std::string_view key) const;
    int64_t getInt(std::string_view key) const;
    std::string getText(std::string_view key, std::string fallback) const;
    int64_t getInt(std::string_view key, int64_t fallback) const;
    // A Boolean key; its table default is intDefault != 0.
    bool getBool(std::string_view key) const;

    // "key=value" from the command line, typed by the key's table entry; false (and a trace
    // line) when it is malformed, unknown or of the wrong type.
    bool applyOverride(std::string_view assignment);
    // One setting; false when refused as above.
    bool set(std::string_view key, const nlohmann::json& value);

    const std::map<std::string, nlohmann::json, std::less<>>& values() const { return values_; }

protected:
    std::map<std::string, nlohmann::json, std::less<>> values_;
};

class FileSettings : public Settings {
public:
    explicit FileSettings(std::string path = settingsPath()) : path_(std::move(path)) {}
    // Reads the file; missing is fine, unreadable or malformed leaves the defaults. Returns
    // whether the file was read and understood whole.
    bool load();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class MemorySettings : public Settings {
public:
    MemorySettings() = default;
    explicit MemorySettings(const nlohmann::json& values);
};

}  // namespace glimmer
