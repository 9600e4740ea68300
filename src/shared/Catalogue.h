#pragma once
// The thirty catalogue items' spoken name and praise, as the baked pack's "catalogue" table
// holds them (assets/catalogue.json is where they are written).
#include <string>

struct Catalogue {
    // The sound of item k's name (1..30); empty, with a trace line, for an item the pack lacks.
    static std::string sound(int item);
    // The praise said when item k's picture is finished (numbers and puzzle games).
    static std::string praise(int item);
};
