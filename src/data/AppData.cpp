#include "data/AppData.h"

#include "data/PlayerData.h"
#include "data/cookieManager.h"
#include "platform/services/Url.h"

std::shared_ptr<PlayerData> AppData::myCookie = std::make_shared<PlayerData>();
std::shared_ptr<cookieManager> AppData::myCookieDecoration;
std::shared_ptr<CrossPromotion> AppData::myQuillon;
std::shared_ptr<glimmer::LinkGate> AppData::linkGate;
double AppData::wr = 1280;
double AppData::hr = 820;

void AppData::reset() {
    myCookie = std::make_shared<PlayerData>();
    myCookieDecoration.reset();
    myQuillon.reset();
    linkGate.reset();
    wr = 1280;
    hr = 820;
}
