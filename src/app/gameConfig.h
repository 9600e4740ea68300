#pragma once
// Fixed constants of the game and the level decks (shuffled lists kept in memory for the app's
// run, refilled and reshuffled when empty). Each mini-game adds its own constants here.
#include <string>
#include <vector>

struct gameConfig {
    static inline const std::string gameId = "glimmerdell";
    static constexpr int shapesLevels = 30;
    static constexpr int congratzSounds = 12;

    // Shapes game: pictures on top, their shadows below; a drag past Y_LIMIT goes home.
    static constexpr int elementsNumber = 4;
    static constexpr double shapesPozX[4] = {162, 394, 625, 857};
    static constexpr double shapesPozY = 303;
    static constexpr double shadowPozY = 529;
    static constexpr double Y_LIMIT = 700;
    // The spoken name of catalogue item k at index k - 1.
    static constexpr const char* shapesNames[30] = {
        "mirror", "gown", "shoe", "tiara", "castle", "ring", "purse", "jewelry_box", "diary", "lipstick",
        "perfumebottle", "frog", "cariage", "umbrella", "fan", "hourglass", "throne", "gloves", "closet", "mask",
        "hairbrush", "puddle", "dress", "quiver", "cake", "tea_pot", "pony", "bow", "butterfly", "skirt"};

    // Numbers and puzzle games: the praise of the finished picture of frame k at index k - 1.
    static constexpr const char* picturePraise[30] = {
        "wowamagicalmirror", "fabulousagown", "wowbeautifylshoes", "wowatiara", "greatacastle",
        "greataring", "wowapurse", "greatajewelrybox", "perfectadiary", "greatalipstick",
        "perfumebottle", "fantasticafrog", "greatcacaridge", "fabulousanumbrella", "astonishingafan",
        "wowanhourglass", "wowathrone", "fabulousapairofgloves", "greatacloset", "fantasticamask",
        "greatahairbrush", "greatapudel", "greatadress", "greataquiver", "greatacake",
        "greatatea_pot", "greatapony", "greatabow", "greatabutterfly", "greataskirt"};

    // Numbers game: connecting lines, the hint, the wrong-tap lockout, the finishing steps.
    static constexpr double numbersLineThickness = 8;
    static constexpr unsigned numbersLineColor = 0x00CC99;
    static constexpr double numbersHintMs = 3000;
    static constexpr double numbersLockoutMs = 1000;
    static constexpr double numbersFadeDelayMs = 1000;
    static constexpr double numbersFadeSeconds = 2;
    static constexpr double finishGameTime = 2000;

    // Memory game: two rows of five cards.
    static constexpr int totalCards = 10;
    static constexpr double memoryPozX[5] = {127, 298, 469, 640, 812};
    static constexpr double memoryPoz1Y = 264;
    static constexpr double memoryPoz2Y = 514;

    // Puzzle game: the row of pieces and how near a piece must come to snap in.
    static constexpr double puzzlePozY = 570;
    static constexpr double distanceBetwenElements = 100;
    static constexpr double puzzleRange = 25;

    // Decks, shared by every game of their kind during the app's run.
    static std::vector<int> numbersArray;
    static std::vector<std::string> lettersArray;
    static std::vector<int> differenceArray;
    static std::vector<int> puzzleArray;

    // Every deck empty again (a new app run; tests).
    static void reset();
};
