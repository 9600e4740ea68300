/*
 * Turns symbol definitions into one shape, a list of frames each holding a list of children, and
 * checks them on the way. Control descends from symbol to frame to children to child, and a group
 * sends it back to children, with a location text growing for the messages. Faults are collected
 * rather than thrown, so one pass can report many. Picture requests become numbered jobs, and
 * symbol uses are gathered per symbol for the reference and cycle checks that run last.
 * fillPictures later swaps job numbers for file names and sizes.
 */
#include "Normalise.h"

#include <algorithm>
#include <functional>

namespace glimmer::bake::detail {

namespace {

const std::set<std::string> kChildKinds = {"picture", "symbol", "text", "rect", "group"};
const std::set<std::string> kSymbolKeys = {"frames", "children", "mouseChildren", "loopFrom"};

}  // namespace

Json Normaliser::run() {
    Json out = Json::object();
    for (const auto& [name, def] : lib_.symbols.items()) {
        // child() files symbol uses under this name, however deep in groups they sit, so it must
        // be set before the walk of the definition starts.
        current_ = name;
        const std::string where = lib_.symbolFile.at(name) + ": symbol \"" + name + "\"";
        out[name] = symbol(def, where);
    }
    // Needs the uses of all symbols, so it waits until the loop is done.
    checkReferences();
    return out;
}

Json Normaliser::symbol(const Json& def, const std::string& where) {
    Json out = Json::object();
    if (!def.is_object()) {
        problems.push_back(where + ": must be an object");
        return out;
    }
    const bool hasFrames = def.contains("frames"), hasChildren = def.contains("children");
    bool shorthand = false;
    for (const auto& k : kChildKinds) shorthand = shorthand || def.contains(k);
    // Exactly one form may be given: a definition with both "children" and "picture" counts 2, one
    // with neither counts 0, and both are refused. Several kinds together, say picture and text,
    // count as one shorthand here and are caught by child().
    if (int(hasFrames) + int(hasChildren) + int(shorthand) != 1) {
        problems.push_back(where + ": needs exactly one of \"frames\", \"children\" or a single picture/symbol/text/rect/group");
        return out;
    }
    // Keys of the symbol itself; a shorthand hands every other key to its one child.
    for (const auto& [k, v] : def.items())
        if (k != "frames" && k != "children" && (!shorthand || kSymbolKeys.count(k))) out[k] = v;
    if (def.contains("mouseChildren") && !def["mouseChildren"].is_boolean())
        problems.push_back(where + ": mouseChildren must be true or false");

    Json frames = Json::array();
    if (hasFrames) {
        if (!def["frames"].is_array() || def["frames"].empty()) {
            problems.push_back(where + ": \"frames\" must be a non-empty list");
            return out;
        }
        int n = 0;
        for (const auto& f : def["frames"]) frames.push_back(frame(f, where + ", frame " + std::to_string(++n)));
    } else if (hasChildren) {
        Json f = Json::object();
        f["children"] = def["children"];
        frames.push_back(frame(f, where));
    } else {
        // The shorthand splits its keys: {"picture": "art/a.svg", "w": 40, "loopFrom": 1} keeps
        // loopFrom on the symbol, while picture and w go to the single child of a single frame.
        Json c = Json::object();
        for (const auto& [k, v] : def.items())
            if (!kSymbolKeys.count(k)) c[k] = v;
        Json f = Json::object();
        f["children"] = Json::array({c});
        frames.push_back(frame(f, where));
    }
    if (def.contains("loopFrom")) {
        const Json& lf = def["loopFrom"];
        // Frame numbers count from 1, so with three frames 1 to 3 pass while 0 and 4 are refused.
        // The integer test comes first because get would throw on a string.
        if (!lf.is_number_integer() || lf.get<long long>() < 1 || lf.get<long long>() > (long long)frames.size())
            problems.push_back(where + ": loopFrom must be a frame number from 1 to " + std::to_string(frames.size()));
    }
    out["frames"] = std::move(frames);
    return out;
}

Json Normaliser::frame(const Json& f, const std::string& where) {
    Json out = Json::object();
    if (!f.is_object()) {
        problems.push_back(where + ": a frame must be an object");
        return out;
    }
    for (const auto& [k, v] : f.items())
        if (k != "children") out[k] = v;
    if (f.contains("label") && !f["label"].is_string()) problems.push_back(where + ": label must be a string");
    if (f.contains("stop") && !f["stop"].is_boolean()) problems.push_back(where + ": stop must be true or false");
    // A frame without children is allowed and becomes an empty list, so fillPictures still finds a
    // list in it.
    out["children"] = children(f.contains("children") ? f["children"] : Json::array(), where);
    return out;
}

Json Normaliser::children(const Json& list, const std::string& where) {
    Json out = Json::array();
    if (!list.is_array()) {
        problems.push_back(where + ": \"children\" must be a list");
        return out;
    }
    int n = 0;
    for (const auto& c : list) {
        ++n;
        std::string at = where + ", child " + std::to_string(n);
        if (c.is_object() && c.contains("name") && c["name"].is_string())
            at += " \"" + c["name"].get<std::string>() + "\"";
        out.push_back(child(c, at));
    }
    return out;
}

Json Normaliser::child(const Json& c, const std::string& where) {
    if (!c.is_object()) {
        problems.push_back(where + ": must be an object");
        return Json::object();
    }
    int kinds = 0;
    for (const auto& k : kChildKinds) kinds += c.contains(k) ? 1 : 0;
    if (kinds != 1) {
        problems.push_back(where + ": needs exactly one of picture, symbol, text, rect, group");
        return c;
    }
    Json out = c;
    if (c.contains("picture")) {
        // The options move into the request, so they leave the runtime child; parsePicture still
        // reads them from the untouched c.
        for (const auto& k : kPictureKeys) out.erase(k);
        try {
            PictureRequest req = parsePicture(c);
            const std::string key = req.key();
            // jobs.size() is the index the new job is about to take, so map and list stay in step.
            // A repeated key leaves the map alone and yields the earlier index; messages about
            // that job then name the first child that asked.
            auto [it, fresh] = byKey_.emplace(key, jobs.size());
            if (fresh) {
                PictureJob j;
                j.req = req;
                j.where = where;
                jobs.push_back(std::move(j));
            }
            out["picture"] = Json{{"job", it->second}};
        } catch (const std::exception& e) {
            problems.push_back(where + ": " + e.what());
        }
    } else if (c.contains("group")) {
        out["group"] = children(c["group"], where);
    } else if (c.contains("symbol")) {
        if (!c["symbol"].is_string()) problems.push_back(where + ": symbol must be a symbol name");
        else uses[current_].insert(c["symbol"].get<std::string>());
    } else if (c.contains("text")) {
        const Json& t = c["text"];
        if (!t.is_object() || !t.contains("string")) problems.push_back(where + ": text needs at least \"string\"");
        else if (t.contains("font") && t["font"].is_string() && !fonts_.count(t["font"].get<std::string>()))
            warnings.push_back(where + ": font \"" + t["font"].get<std::string>() + "\" is not in fonts.json");
    } else if (c.contains("rect")) {
        const Json& r = c["rect"];
        if (!r.is_object() || !r.contains("w") || !r.contains("h")) problems.push_back(where + ": rect needs w and h");
    }
    return out;
}

void Normaliser::checkReferences() {
    // Undefined names only warn and the bake goes on; a cycle is a problem and stops it.
    for (const auto& [from, targets] : uses)
        for (const auto& t : targets)
            if (!lib_.symbols.contains(t))
                warnings.push_back(lib_.symbolFile.at(from) + ": symbol \"" + from + "\" uses \"" + t +
                                   "\", which no table defines (it will show nothing)");
    // A symbol that contains itself would never finish building.
    std::map<std::string, int> state;
    // Depth-first walk: 0 is unvisited, 1 entered, 2 finished with no cycle below. For a using b
    // and b using a, the walk from a meets a at 1 again, and the path a, b gives the message "a ->
    // b -> a".
    std::function<bool(const std::string&, std::vector<std::string>&)> visit =
        [&](const std::string& s, std::vector<std::string>& path) {
            state[s] = 1;
            path.push_back(s);
            if (auto it = uses.find(s); it != uses.end())
                for (const auto& t : it->second) {
                    if (!lib_.symbols.contains(t)) continue;
                    if (state[t] == 1) {
                        std::string cycle;
                        auto from = std::find(path.begin(), path.end(), t);
                        for (auto p = from; p != path.end(); ++p) cycle += *p + " -> ";
                        problems.push_back(lib_.symbolFile.at(t) + ": symbol \"" + t + "\" contains itself: " + cycle + t);
                        return true;
                    }
                    if (state[t] == 0 && visit(t, path)) return true;
                }
            path.pop_back();
            state[s] = 2;
            return false;
        };
    for (const auto& [name, _] : uses)
        if (state[name] == 0) {
            std::vector<std::string> path;
            visit(name, path);
        }
}

// Edits the tree in place, going down into groups. Run it only after rendering and after equal
// hashes have shared their sizes, since it copies each job's hash, w and h as they stand.
void fillPictures(Json& children, const std::vector<PictureJob>& jobs) {
    for (auto& c : children) {
        if (c.contains("picture") && c["picture"].is_object() && c["picture"].contains("job")) {
            const PictureJob& j = jobs.at(c["picture"]["job"].get<size_t>());
            c["picture"] = Json{{"png", "img/" + j.hash + ".webp"},
                                {"png2x", "img/" + j.hash + "@2x.webp"},
                                {"w", numJson(j.w)},
                                {"h", numJson(j.h)}};
        } else if (c.contains("group") && c["group"].is_array()) {
            fillPictures(c["group"], jobs);
        }
    }
}

}  // namespace glimmer::bake::detail
