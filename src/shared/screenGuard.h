#pragma once
// A touch going down this soon after a screen appeared or went away does nothing: a small
// child's double tap must not press what the next screen has under the same spot. Whoever puts
// a screen up or takes one down arms it; taps inside a game never do.
namespace screenGuard {

inline constexpr double kMs = 400;

// Holds the stage's touches for kMs from now.
void arm();

}  // namespace screenGuard
