#include "platform/sdl/Main.h"

#include <cstdio>

namespace glimmer {
int runMain(int argc, char** argv) {
    std::fprintf(stderr, "glimmerdell: the window loop is being put in place\n");
    return 1;
}
}  // namespace glimmer
