#pragma once
// The symbols in their runtime form: frames always spelled out, every picture a job of the bake
// until the pack has its files.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Bake.h"
#include "Pictures.h"

namespace glimmer::bake::detail {

// Walks the symbols, replacing each picture by {"job": n}; equal requests share one job.
class Normaliser {
public:
    Normaliser(const Library& lib, const std::set<std::string>& fonts) : lib_(lib), fonts_(fonts) {}

    std::vector<PictureJob> jobs;
    std::vector<std::string> problems, warnings;
    std::map<std::string, std::set<std::string>> uses;  // symbol -> symbols it instantiates

    Json run();

private:
    const Library& lib_;
    const std::set<std::string>& fonts_;
    std::map<std::string, size_t> byKey_;
    std::string current_;

    Json symbol(const Json& def, const std::string& where);
    Json frame(const Json& f, const std::string& where);
    Json children(const Json& list, const std::string& where);
    Json child(const Json& c, const std::string& where);
    void checkReferences();
};

// Puts each baked job's files and size where its {"job": n} stands.
void fillPictures(Json& children, const std::vector<PictureJob>& jobs);

}  // namespace glimmer::bake::detail
