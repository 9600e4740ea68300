#pragma once
// The platform services the framework plays and stores through, chosen once by the program
// (or a test). Without them the sound manager is silent and the data manager keeps nothing.
namespace glimmer {
class SoundService;
class StoreFactory;
}  // namespace glimmer

namespace vessa {

struct FrameworkServices {
    glimmer::SoundService* sound = nullptr;
    glimmer::StoreFactory* stores = nullptr;

    static FrameworkServices& get();
    static void set(const FrameworkServices& s);
};

}  // namespace vessa
