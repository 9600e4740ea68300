/*
 * Shows that clearing children's events on a Z_CoreClip strips the listeners of a Z_CoreClip child
 * but leaves those of a vessa::CoreClip child, so of two pings only one is counted.
 */
#include <gtest/gtest.h>

#include "more_games/Z_CoreClip.h"
#include "platform/core/Runtime.h"

using namespace glimmer;

TEST(Z_CoreClip, ClearingChildrenReachesOnlyTheModulesOwnClips) {
    Runtime rt;
    auto panel = make<Z_CoreClip>();
    auto list = make<Z_CoreClip>();
    auto framework = make<vessa::CoreClip>();
    panel->addChild(list);
    panel->addChild(framework);
    int calls = 0;
    list->attachEvent("ping", [&](Event&) { ++calls; });
    framework->attachEvent("ping", [&](Event&) { ++calls; });
    panel->clearChildrenEvents();
    list->fireEvent("ping");
    framework->fireEvent("ping");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(list->eventList.empty());
    EXPECT_EQ(framework->eventList.size(), 1u);
}
