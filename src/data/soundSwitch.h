#pragma once
// The sound switch of the intro and pre-game screens, kept across launches in a store of its
// own: a parent who turned the sound off finds it off at the next launch. The child's two
// progress stores keep exactly their own keys. A first launch has the sound on.
#include <string>

namespace soundSwitch {

inline const std::string STORE_NAME = "glimmerdellSound";
inline const std::string KEY = "soundOn";

// The stored switch, true when nothing is stored or no store can be had.
bool load();
void save(bool on);

}  // namespace soundSwitch
