#pragma once
// The symbol library: clips, pictures and sounds created by name from the baked manifest.
// A name that is not there gives an empty clip (or no sound) and one trace line, never an error.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Bitmap.h"
#include "platform/core/Display.h"
#include "platform/core/Shape.h"
#include "platform/core/TextField.h"

namespace glimmer {

struct ManifestCheck;

class Library : public std::enable_shared_from_this<Library> {
public:
    using Json = nlohmann::json;

    // The asset pack folder holding manifest.json, img/, sounds/ and fonts/. False (and
    // lastError()) when there is none or it does not check (see Manifest.h); symbols with a bad
    // field are left out with a trace line each.
    bool load(const std::string& packDir);
    // A manifest given directly (tests); relative files are under `baseDir`. One that does not
    // check leaves the library empty.
    bool loadManifest(const Json& manifest, const std::string& baseDir);
    const std::string& lastError() const { return error_; }
    const std::string& packDir() const { return base_; }

    bool has(const std::string& name) const;
    // A new instance of the symbol; an empty clip named nothing when the name is unknown.
    ClipPtr create(const std::string& name);
    std::vector<std::string> symbolNames() const;

    // Sound file of a library sound (absolute path), if the library has it.
    std::optional<std::string> soundPath(const std::string& name) const;
    std::map<std::string, std::string> sounds() const;
    // Font file for a family ("letters", "display"); empty when unknown.
    std::string fontPath(const std::string& family) const;
    // A text of the pack's named tables ("catalogue", row "3", field "sound"); empty, with one
    // trace line, when the pack has no such text.
    std::string tableText(const std::string& table, const std::string& row, const std::string& field) const;

    // A baked picture reference {"png","png2x","w","h"} as a shared picture.
    PicturePtr picture(const Json& ref);

private:
    DisplayPtr makeChild(const Json& c, int depth);
    ClipPtr build(const std::string& name, int depth);
    void applyCommon(DisplayObject& o, const Json& c);
    std::string file(const std::string& rel) const;
    bool useManifest(const ManifestCheck& checked, const std::string& baseDir);

    std::shared_ptr<const Json> symbols_ = std::make_shared<Json>(Json::object());
    std::map<std::string, std::string> sounds_;
    std::map<std::string, std::string> fonts_;
    Json tables_ = Json::object();
    std::map<std::string, PicturePtr> pictures_;
    std::string base_;
    std::string error_;
};

}  // namespace glimmer
