/*
 * Parses JSON with a callback that drops whatever lies deeper than maxDepth, then rejects the
 * whole document if anything was dropped.
 */
#include "platform/base/BoundedJson.h"

namespace glimmer {

std::optional<nlohmann::json> parseBoundedJson(std::string_view text, int maxDepth, std::string* why,
                                               bool allowComments) {
    using Json = nlohmann::json;
    bool tooDeep = false;
    Json::parser_callback_t bound = [&](int depth, Json::parse_event_t, Json&) {
        if (depth <= maxDepth) return true;
        tooDeep = true;
        return false;
    };
    // The false turns exceptions off: a syntax error comes back as a discarded value.
    Json doc = Json::parse(text.begin(), text.end(), bound, false, allowComments);
    if (doc.is_discarded()) {
        if (why) *why = tooDeep ? "nested deeper than " + std::to_string(maxDepth) + " levels" : "not JSON";
        return std::nullopt;
    }
    // Dropping deep parts can still leave a well-formed document, which would be returned silently
    // incomplete without this check.
    if (tooDeep) {
        if (why) *why = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    return doc;
}

}  // namespace glimmer
