#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/Shape.h"
#include "platform/sdl/Script.h"

namespace drivertest {

using namespace glimmer;

// A tappable square: a container holding a filled shape, centred on its origin.
inline std::shared_ptr<Container> square(const std::string& name, double x, double y, double size = 100,
                                         uint32_t rgb = 0xFF0000) {
    auto c = make<Container>();
    c->setName(name);
    auto s = make<Shape>();
    s->beginFill(Color::rgb(rgb)).drawRect(-size / 2, -size / 2, size, size).endFill();
    c->addChild(s);
    c->setPosition(x, y);
    return c;
}

// A runtime with a script runner whose messages are kept.
class ScriptTest : public ::testing::Test {
protected:
    int run(const std::string& text) {
        std::istringstream in(text);
        err.str("");
        out.str("");
        ScriptEnv env;
        env.name = "t.script";
        env.err = &err;
        env.out = &out;
        env.state = state;
        return runScript(rt, in, env);
    }
    Stage& stage() { return rt.stage(); }

    Runtime rt;
    std::ostringstream err, out;
    std::function<std::string()> state;
};

}  // namespace drivertest
