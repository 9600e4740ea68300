/*
 * Draws the plain grey card with a thin outline, at the size it is given.
 */
#include "more_games/GameBoxBackground.h"

GameBoxBackground::GameBoxBackground(double width, double height) {
    auto card = glimmer::make<glimmer::Shape>();
    card->lineStyle(2, glimmer::Color::rgb(0xD7D7D7)).beginFill(glimmer::Color::rgb(0xEEEEEE));
    card->drawRect(0, 0, width, height).endFill();
    addChild(card);
}
