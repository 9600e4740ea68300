#pragma once
// One game of the panel's grid: its icon, its title, an install or a play button and, for a
// new game, a ribbon. A finger lifted on the box (not at the end of a slide of the list)
// asks the parental gate; once an adult passes, an installed game is launched and any other
// opens its store page, each with its report.
#include <memory>
#include <string>

#include "platform/core/Display.h"

class MoreGames;
class Z_SlideList;

class GameBox : public glimmer::Clip {
public:
    static constexpr double $width = 190, $height = 290, iconSize = 140;

    // `picture` is the fetched icon (or the built-in one), origin top-left.
    GameBox(glimmer::DisplayPtr picture, const std::string& title, std::string url, std::weak_ptr<MoreGames> moreGames,
            std::string apk);

    void checkInstalled();
    void trackView();
    bool isInstalled() const { return _isInstalled; }
    std::string toString() const;

    std::string url, apk;
    int index = 0;
    std::weak_ptr<MoreGames> moreGames;
    std::weak_ptr<Z_SlideList> slideList;
    std::shared_ptr<glimmer::TextField> titleText;
    glimmer::DisplayPtr image;
    glimmer::ClipPtr button;
    glimmer::ClipPtr new_ribbon;

private:
    void tapped();
    void leave();
    bool _isInstalled = false;
};
