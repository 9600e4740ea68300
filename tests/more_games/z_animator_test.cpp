/*
 * Sets the option handling of the two tween managers side by side, unknown options dropped with a
 * trace line by one and kept as extras by the other, and checks that an end function receives its
 * parameters.
 */
#include <gtest/gtest.h>

#include "framework/Animator.h"
#include "more_games/Z_Animator.h"
#include "platform/core/Runtime.h"

using namespace glimmer;

TEST(TweenOptions, TheModuleAcceptsOnlyItsFieldsAndTheFrameworkKeepsTheRest) {
    Runtime rt;
    auto clip = make<Clip>();
    Trace::get().clearHistory();
    auto z = Z_Animator::main()->create(clip, 100, {{"x", 1}}, {{"id", "box"}, {"bounce", 3}, {"ratioGrow", 0.01}});
    EXPECT_EQ(z->id, "box");
    EXPECT_EQ(z->ratioSize, 100);
    EXPECT_TRUE(z->extras.empty());
    bool traced = false;
    for (auto& r : Trace::get().history())
        if (r.value("text", "").find("bounce is no option") != std::string::npos) traced = true;
    EXPECT_TRUE(traced);

    auto f = vessa::Animator::main()->create(clip, 100, {{"x", 1}}, {{"bounce", 3}, {"label", "intro"}});
    ASSERT_NE(f->extra("bounce"), nullptr);
    // any_cast needs the exact stored type: the number written as the integer 3 is held as a
    // double, the text as a std::string.
    EXPECT_EQ(std::any_cast<double>(*f->extra("bounce")), 3);
    EXPECT_EQ(std::any_cast<std::string>(*f->extra("label")), "intro");
}

TEST(TweenOptions, EndParametersReachTheEndFunction) {
    Runtime rt;
    auto clip = make<Clip>();
    rt.stage().addChild(clip);
    std::vector<int> got;
    // A tween of length 0 is over within the first frame, so a single advance is enough to see the
    // end function run.
    Z_Animator::main()->add(clip, 0, {{"x", 1}},
                            {{"endParameters", vessa::Params{7, 9}}, {"endFunction", [&](const vessa::Params& p) {
                                  for (auto& a : p) got.push_back(std::any_cast<int>(a));
                              }}});
    rt.advanceFrames(1);
    EXPECT_EQ(got, (std::vector<int>{7, 9}));
}
