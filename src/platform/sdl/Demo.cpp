/*
 * A complete scene is built in one call: background, title, six moving pictures, a turning star
 * and a button that counts taps. Art comes from the library when the symbol exists and is drawn in
 * code otherwise. Motion is set going during the build, by tweens that restart themselves and by
 * EnterFrame handlers. The callbacks hold the runtime by reference, so it must outlive them, and
 * they hold scene objects by weak or raw pointers so as not to keep them alive.
 */
#include "platform/sdl/Demo.h"

#include <cmath>
#include <string>

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"

namespace glimmer {

namespace {

// The library's symbol when there is one, else a stand-in of the same role.
DisplayPtr pictureOr(Library& lib, const std::string& symbol, const std::function<DisplayPtr()>& fallback) {
    if (lib.has(symbol)) return lib.create(symbol);
    return fallback();
}

// The pale highlight sits up and to the left: for r = 70 its centre is (-21, -21) and its radius
// 17.5.
std::shared_ptr<Shape> disc(double r, uint32_t fill, uint32_t line) {
    auto s = make<Shape>();
    s->lineStyle(6, Color::rgb(line)).beginFill(Color::rgb(fill)).drawCircle(0, 0, r).endFill();
    s->noLine().beginFill(Color::rgb(0xFFFFFF, 0.6)).drawCircle(-r * 0.3, -r * 0.3, r * 0.25).endFill();
    return s;
}

// The outer container takes the name and the later position, scale and rotation, so the inner
// picture keeps the transform it came with.
ContainerPtr wrap(const std::string& name, DisplayPtr inner) {
    auto c = make<Container>();
    c->setName(name);
    c->addChild(std::move(inner));
    return c;
}

// Back and forth for ever: each leg starts the next while the object lives.
void swing(Runtime& rt, const std::weak_ptr<DisplayObject>& w, double x0, double x1, double seconds, bool out) {
    // The chain holds the object weakly, so it ends here once the object is gone. It also ends if
    // a leg is killed, since the next leg starts from onComplete.
    auto o = w.lock();
    if (!o) return;
    TweenProps p;
    p.x = out ? x1 : x0;
    p.easing = ease::sineInOut;
    p.onComplete = [&rt, w, x0, x1, seconds, out] { swing(rt, w, x0, x1, seconds, !out); };
    rt.tweens().to(o, seconds, p);
}

void pulse(Runtime& rt, const std::weak_ptr<DisplayObject>& w, double seconds, bool fadeOut) {
    auto o = w.lock();
    if (!o) return;
    TweenProps p;
    // Alpha turns back at 0.15, so the picture never fades out fully.
    p.alpha = fadeOut ? 0.15 : 1.0;
    p.easing = ease::quadInOut;
    p.onComplete = [&rt, w, seconds, fadeOut] { pulse(rt, w, seconds, !fadeOut); };
    rt.tweens().to(o, seconds, p);
}

}  // namespace

ContainerPtr makeDemoScene(Runtime& rt) {
    Library& lib = rt.library();
    auto scene = make<Container>();
    scene->setName("demo");

    auto bg = pictureOr(lib, "skie1", [] {
        auto s = make<Shape>();
        // Drawn around its own origin, so that placed at (640, 410) it covers the stage from 0 to
        // 1280 and 0 to 820.
        s->beginFill(Color::rgb(0xBFE3FF)).drawRect(-640, -410, 1280, 820).endFill();
        s->beginFill(Color::rgb(0xD8F0FF)).drawRect(-640, -410, 1280, 300).endFill();
        return s;
    });
    auto background = wrap("background", bg);
    background->setPosition(640, 410);
    scene->addChild(background);
    auto ground = pictureOr(lib, "ground1", [] {
        auto s = make<Shape>();
        // Reaches 60 units past each side of the stage, which puts the rounded corners out of
        // view.
        s->beginFill(Color::rgb(0x8ED081)).drawRoundRect(-700, -130, 1400, 300, 120).endFill();
        return s;
    });
    ground->setName("ground");
    background->addChild(ground);
    // Relative to the background's centre: 277 here is 687 on the stage, so the drawn ground runs
    // from 557 to 857, past the bottom edge.
    ground->setPosition(0, 410 - 133);

    TextField::Style ts;
    ts.font = "display";
    ts.size = 72;
    ts.color = Color::rgb(0xFFFFFF);
    ts.outline = 5;
    ts.outlineColor = Color::rgb(0x8A2BE2);
    auto title = make<TextField>("Glimmerdell", ts);
    title->setName("title");
    // Makes the position below the middle of the text instead of its top-left corner.
    title->setCentred(true);
    title->setPosition(640, 90);
    scene->addChild(title);

    // Six pictures: three swing across, three fade; all of them turn.
    auto pictures = make<Container>();
    pictures->setName("pictures");
    scene->addChild(pictures);
    const char* symbols[] = {"shapesElem1", "castle1", "zana", "shapesElem5", "tiara1", "pet1"};
    const uint32_t fills[] = {0xFF8FC8, 0xFFD54F, 0x9FA8DA, 0x80DEEA, 0xCE93D8, 0xA5D6A7};
    for (int i = 0; i < 6; ++i) {
        auto art = pictureOr(lib, symbols[i], [&] { return DisplayPtr(disc(70, fills[i], 0x6B3FA0)); });
        auto pic = wrap("pic" + std::to_string(i + 1), art);
        // The columns run from x = 200 to 1080, in turn at heights 300 and 470.
        double x = 200 + i * 176, y = i % 2 ? 470 : 300;
        pic->setPosition(x, y);
        pic->setScale(0.8);
        pic->setMouseEnabled(false);
        pictures->addChild(pic);
        // The picture starts in the middle, so the first leg covers 80 units and later ones 160 in
        // the same time. Durations of 1.6, 1.9 and 2.2 seconds keep the three out of step.
        if (i < 3) swing(rt, pic, x - 80, x + 80, 1.6 + 0.3 * i, true);
        else pulse(rt, pic, 1.2 + 0.2 * i, true);
        // Gives 20, -32, 44, -56, 68 and -80, so neighbours turn opposite ways.
        double speed = (i % 2 ? -1 : 1) * (20 + 12 * i);  // degrees per second
        // A shared pointer captured here would let the picture keep itself alive through its own
        // handler.
        pic->onOwned(ev::EnterFrame, pic, [&rt, raw = pic.get(), speed](Event&) {
            // Scaling by the frame time keeps the speed the same at any frame rate: 20 degrees per
            // second over 16 ms is 0.32 degrees. The fmod stops the angle from growing without
            // end.
            raw->setRotation(std::fmod(raw->rotation() + speed * rt.frameMs() / 1000.0, 360.0));
        });
    }

    // A small star made in code, turning steadily.
    auto spinner = make<Shape>();
    spinner->setName("spinner");
    spinner->lineStyle(4, Color::rgb(0xFFFFFF)).beginFill(Color::rgb(0xFFC107));
    // Points lie 36 degrees apart, radius 50 for even k and 22 for odd, which makes five tips with
    // the first straight up. k = 10 returns to the first point and closes the outline.
    for (int k = 0; k <= 10; ++k) {
        double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 22 : 50;
        if (k == 0) spinner->moveTo(r * std::cos(a), r * std::sin(a));
        else spinner->lineTo(r * std::cos(a), r * std::sin(a));
    }
    spinner->endFill();
    auto spin = wrap("spin", spinner);
    spin->setPosition(1180, 100);
    scene->addChild(spin);
    spin->onOwned(ev::EnterFrame, spin, [&rt, raw = spin.get()](Event&) {
        raw->setRotation(std::fmod(raw->rotation() + 90 * rt.frameMs() / 1000.0, 360.0));
    });

    // The button counts its taps; a tap also makes it bounce.
    auto button = pictureOr(lib, "uiPlayBtn", [] {
        auto c = make<Clip>();
        auto s = make<Shape>();
        s->lineStyle(6, Color::rgb(0xFFFFFF)).beginFill(Color::rgb(0xE0509A)).drawCircle(0, 0, 70).endFill();
        s->noLine().beginFill(Color::rgb(0xFFFFFF)).moveTo(-22, -34).lineTo(38, 0).lineTo(-22, 34).lineTo(-22, -34).endFill();
        c->addChild(s);
        c->setMouseChildren(false);
        return c;
    });
    // A library symbol need not be a container; one that isn't gets wrapped, because
    // setMouseChildren() is called on the result.
    auto btn = std::dynamic_pointer_cast<Container>(button);
    if (!btn) btn = wrap("button", button);
    btn->setName("button");
    btn->setMouseChildren(false);
    btn->setPosition(640, 640);
    scene->addChild(btn);

    TextField::Style cs = ts;
    cs.size = 44;
    cs.outline = 4;
    auto counter = make<TextField>("Taps: 0", cs);
    counter->setName("counter");
    counter->setCentred(true);
    counter->setPosition(640, 760);
    scene->addChild(counter);

    // Shared so that the count lives on in the handler after this function returns.
    auto taps = std::make_shared<int>(0);
    // The button is captured weakly for the same reason as the raw pointers above, and the counter
    // may be gone when a tap comes.
    btn->onOwned(ev::Click, btn, [&rt, taps, wc = std::weak_ptr<TextField>(counter), wb = btn->weak()](Event&) {
        ++*taps;
        if (auto c = wc.lock()) c->setText("Taps: " + std::to_string(*taps));
        if (auto b = wb.lock()) {
            // Jumps to 1.25 first, because the tween reads its start value at its first update. On
            // a quick second tap the new tween takes both scales over from the running one, so the
            // two bounces don't fight.
            b->setScale(1.25);
            TweenProps p;
            p.scaleX = 1.0;
            p.scaleY = 1.0;
            p.easing = ease::elasticOut;
            rt.tweens().to(b, 0.6, p);
        }
    });
    return scene;
}

}  // namespace glimmer
