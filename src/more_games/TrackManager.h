#pragma once
// The cross-promotion module's own reports: page views and events to the maker's promotion
// account, apart from the app's usage tracking. It wraps a tracker of the platform's analytics
// service, made by the program (setTrackerFactory) and started with the module's tracking id,
// the setting "promo.trackingId". The tracker sends its hits itself, once a frame; whether a
// hit leaves the machine is the service's concern. Reports made before start are dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace glimmer {
class Analytics;
class Settings;
class Stage;
}  // namespace glimmer

class TrackManager {
public:
    static inline const std::string TRACKING_ID_SETTING = "promo.trackingId";
    using TrackerFactory = std::function<std::unique_ptr<glimmer::Analytics>()>;

    // How the program makes a tracker of its analytics service (none: the module reports nothing).
    static void setTrackerFactory(TrackerFactory factory);
    // The module's tracking id as the deployment set it.
    static std::string moduleTrackingId(const glimmer::Settings& settings);

    TrackManager();
    ~TrackManager();
    TrackManager(const TrackManager&) = delete;
    TrackManager& operator=(const TrackManager&) = delete;

    void start(glimmer::Stage* stage, std::string track_id);
    bool started() const { return analyser != nullptr; }

    void trackScreen(const std::string& screenName);
    void trackAction(const std::string& type, const std::string& action);
    void trackAction(const std::string& type, int64_t action);
    void trackGameAccess(const std::string& game_name, const std::string& origin_game, const std::string& location);
    void trackError(const std::string& msg);

    std::unique_ptr<glimmer::Analytics> analyser;
    std::string current_id;

private:
    // Owns the per-frame send of the tracker; dropped before the tracker.
    std::shared_ptr<int> life_;
};
