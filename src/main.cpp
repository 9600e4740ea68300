#include "AppMain.h"
#include "platform/sdl/Main.h"

int main(int argc, char** argv) {
    glimmer::setAppFactory(makeGlimmerdell);
    return glimmer::runMain(argc, argv);
}
