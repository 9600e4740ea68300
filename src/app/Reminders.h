#pragma once
// The seventeen reminders that invite the child back, renewed at every launch.
#include <array>
#include <cstdint>
#include <string>

struct ReminderEntry {
    int id;
    int days;
    const char* text;
    const char* extra;
};

struct Reminders {
    static inline const std::string TITLE = "Glimmerdell";
    static inline const std::string ACTION = "Cool!";
    // A month counts 30 days, as the extra values do.
    static constexpr std::array<ReminderEntry, 17> SERIES = {{
        {2000, 1, "Let's have more fun!", "1"},
        {3000, 2, "Discover more Princess gifts!", "2"},
        {4000, 3, "Help the Princess solve more puzzles!", "3"},
        {5000, 7, "Hooray! Let's work together!", "7"},
        {6000, 14, "Come play and get awesome items!", "14"},
        {7000, 30, "Come play and get awesome items!", "30"},
        {8000, 60, "Come play and get awesome items!", "60"},
        {9000, 90, "Come play and get awesome items!", "90"},
        {10000, 120, "Come play and get awesome items!", "120"},
        {11000, 150, "Come play and get awesome items!", "150"},
        {12000, 180, "Come play and get awesome items!", "180"},
        {13000, 210, "Come play and get awesome items!", "210"},
        {14000, 240, "Come play and get awesome items!", "240"},
        {15000, 270, "Come play and get awesome items!", "270"},
        {16000, 300, "Come play and get awesome items!", "300"},
        {17000, 330, "Come play and get awesome items!", "330"},
        {18000, 360, "Come play and get awesome items!", "360"},
    }};

    // Start-up: register, report openings from a reminder, cancel the old series, tell the
    // analytics service, schedule the series from `nowMs` (wall clock).
    static void renew(int64_t nowMs);
};
