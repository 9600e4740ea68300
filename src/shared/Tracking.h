#pragma once
// Every screen view and event the app sends, under the app's own names.
#include <optional>
#include <string>

struct Tracking {
    static inline const std::string PREFIX = "com.quillonmedia.glimmerdell";
    // prefix + suffix ("/intro", "-selectGameScreen", "/decoration", "/matching-game", ...)
    static void screenView(const std::string& suffix);
    static void event(const std::string& category, const std::string& action,
                      const std::optional<std::string>& label = std::nullopt);
};
