/*
 * Answers path, visibility and dump queries by walking the tree of display objects. The downward
 * walks recurse through containers and share one path vector as a stack, pushing a child's name
 * before descending and popping it afterwards. The upward walks follow parent links from an
 * object. Both directions spell an unnamed child as # plus its index and leave the root out, so
 * paths from one can be compared with paths from the other.
 */
#include "platform/sdl/DisplayQueries.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/core/Stage.h"

namespace glimmer {

namespace {

// Values that would round to zero become plain 0 first, so a tiny negative cannot print as -0.
// Trailing zeros then go, and a bare point after them: 12.50 gives 12.5, and 100.00 gives 100
// because the point stops the stripping.
std::string num(double v) {
    if (std::fabs(v) < 0.005) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Matches on the end of the path, so {a, b} finds both a.b and x.a.b. A match does not end the
// descent, so objects nested inside a match can be found too.
void collect(DisplayObject* o, const std::vector<std::string>& names, std::vector<std::string>& path,
             std::vector<DisplayObject*>& out) {
    auto* c = dynamic_cast<Container*>(o);
    if (!c) return;
    for (int i = 0; i < c->numChildren(); ++i) {
        DisplayObject* k = c->childAt(i);
        path.push_back(k->name().empty() ? "#" + std::to_string(i) : k->name());
        // The length test must come first: stepping back further than the path is long would be
        // undefined.
        if (path.size() >= names.size() &&
            std::equal(names.begin(), names.end(), path.end() - std::ptrdiff_t(names.size())))
            out.push_back(k);
        collect(k, names, path, out);
        path.pop_back();
    }
}

void dumpTree(DisplayObject* o, std::vector<std::string>& path, std::ostream& out) {
    auto* c = dynamic_cast<Container*>(o);
    if (!c) return;
    for (int i = 0; i < c->numChildren(); ++i) {
        DisplayObject* k = c->childAt(i);
        path.push_back(k->name().empty() ? "#" + std::to_string(i) : k->name());
        out << joinPath(path);
        if (auto* clip = dynamic_cast<Clip*>(k))
            out << " frame=" << clip->currentFrame() << '/' << clip->totalFrames() << " label=" << clip->currentLabel();
        // The object's own origin in global coordinates, so gx and gy include every ancestor's
        // transform while x and y are relative to the parent.
        Point g = k->localToGlobal({0, 0});
        out << " x=" << num(k->x()) << " y=" << num(k->y()) << " gx=" << num(g.x) << " gy=" << num(g.y)
            << " scaleX=" << num(k->scaleX()) << " scaleY=" << num(k->scaleY()) << " rotation=" << num(k->rotation())
            << " alpha=" << num(k->alpha()) << " visible=" << (k->visible() ? 1 : 0) << '\n';
        dumpTree(k, path, out);
        path.pop_back();
    }
}

}  // namespace

std::string pointText(Point p) { return num(p.x) + "," + num(p.y); }

std::string joinPath(const std::vector<std::string>& parts) {
    std::string out;
    for (auto& p : parts) {
        if (!out.empty()) out += '.';
        out += p;
    }
    return out;
}

std::string hiddenBecause(const DisplayObject& o) {
    if (!o.visible()) return "hidden itself";
    // Climbs from the parent, so with several hidden ancestors the nearest one is named.
    for (const DisplayObject* p = o.parent(); p && p->parent(); p = p->parent())
        if (!p->visible()) return "inside hidden " + joinPath(pathParts(*p));
    return "shown";
}

// Gathers names from the object upwards, then returns them reversed. An object without a parent
// gives an empty list.
std::vector<std::string> pathParts(const DisplayObject& o) {
    std::vector<std::string> parts;
    for (const DisplayObject* p = &o; p && p->parent(); p = p->parent())
        parts.push_back(p->name().empty() ? "#" + std::to_string(p->parent()->getChildIndex(p)) : p->name());
    return {parts.rbegin(), parts.rend()};
}

std::vector<DisplayObject*> objectsWithPath(Stage& stage, const std::vector<std::string>& names) {
    std::vector<DisplayObject*> out;
    // An empty list is a suffix of every path and would otherwise match the whole tree.
    if (names.empty()) return out;
    std::vector<std::string> path;
    collect(&stage, names, path, out);
    return out;
}

bool shownOnDisplay(const DisplayObject& o) {
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (!p->visible()) return false;
    return true;
}

DisplayObject* topmostShown(Stage& stage, const std::vector<std::string>& names) {
    auto all = objectsWithPath(stage, names);
    // Matches come parent before child and in child order, so the search runs from the back to
    // meet the last one first.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (shownOnDisplay(**it)) return *it;
    return nullptr;
}

void dumpDisplay(Stage& stage, std::ostream& out) {
    std::vector<std::string> path;
    dumpTree(&stage, path, out);
}

}  // namespace glimmer
