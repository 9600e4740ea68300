#include "platform/sdl/Main.h"

int main(int argc, char** argv) { return glimmer::runMain(argc, argv); }
