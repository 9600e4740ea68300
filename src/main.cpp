/*
 * Installs the app factory and the reminder delivery before runMain takes over.
 */
#include "AppMain.h"
#include "platform/sdl/Main.h"

int main(int argc, char** argv) {
    glimmer::setAppFactory(makeGlimmerdell);
    glimmer::setDeliveryMode(deliverGlimmerdellReminders);
    return glimmer::runMain(argc, argv);
}
