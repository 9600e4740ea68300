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

    // Letters game: the letter deck's letters, the word table (picture "lettersElem" + row + 1),
    // the row of three pictures.
    static constexpr const char* lettersTable[14] = {"m", "g", "s", "t", "c", "r", "p",
                                                     "j", "d", "l", "f", "u", "h", "q"};
    struct LettersWord {
        const char* word;
        const char* sound;  // said on a right tap; not always the word itself
    };
    static constexpr LettersWord lettersWords[21] = {
        {"mirror", "mirror"}, {"gown", "gown"}, {"shoe", "shoe"}, {"tiara", "tiara"},
        {"castle", "castle"}, {"ring", "ring"}, {"purse", "purse"}, {"jewelry box", "jewelry_box"},
        {"diary", "diary"}, {"lipstick", "lipstick"}, {"perfume", "perfumebottle"}, {"frog", "frog"},
        {"carriage", "cariage"}, {"umbrella", "umbrella"}, {"fan", "fan"}, {"hourglass", "hourglass"},
        {"throne", "throne"}, {"gloves", "gloves"}, {"closet", "closet"}, {"mask", "mask"},
        {"quiver", "quiver"}};
    static constexpr double pozXLetters[3] = {182, 472, 762};
    static constexpr double pozYLetters = 386;
    static constexpr double lettersWrongSoundMs = 1000;

    // Difference game: four pictures in the shapes columns, one of them odd.
    static constexpr double differencePozY = 384;
    static constexpr double differenceLockoutMs = 1500;
    static constexpr double differenceFinishMs = 1800;

    // Logic game: pattern A B A and a gap on the shapes rows; choices below.
    static constexpr double logicLockoutMs = 1500;
    static constexpr double logicFinishMs = 1500;

    // Box game: three boxes, five pieces of each box's shape, five pieces shown at a time.
    static constexpr double boxPositionX[3] = {257, 530, 807};
    static constexpr double boxPositionY = 620;
    static constexpr int randomElementsNr = 5;
    static constexpr double pozXBox[5] = {214, 382, 550, 718, 886};
    static constexpr double pozYBox = 339;
    static constexpr double dragLimitX[2] = {50, 1037};
    static constexpr double dragLimitY[2] = {50, 680};
    static constexpr double boxLabelScale = 0.35;
    static constexpr double boxPieceScale = 0.7;
    static constexpr double boxPieceGrowSeconds = 0.5;

    // Math game: shape + shape = shadow, four answers below.
    static constexpr double number1BoxX = 159, number1BoxY = 330;
    static constexpr double plusX = 327, plusY = 330;
    static constexpr double number2BoxX = 503, number2BoxY = 330;
    static constexpr double equalX = 687, equalY = 330;
    static constexpr double resultBoxX = 880, resultBoxY = 330;
    static constexpr double answerPozX[4] = {151, 395, 639, 884};
    static constexpr double answerPozY = 574;
    static constexpr double mathLockoutMs = 1500;

    // Decks, shared by every game of their kind during the app's run.
    static std::vector<int> numbersArray;
    static std::vector<std::string> lettersArray;
    static std::vector<int> differenceArray;
    static std::vector<int> puzzleArray;
    static std::vector<int> mathArray;

    // Every deck empty again (a new app run; tests).
    static void reset();
};
