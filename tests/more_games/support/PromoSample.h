#pragma once
// The sample promotion configuration (tests/more_games/sample) on a loopback server: the
// document with @HOST@ replaced by the server's address, and every picture beside it.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "services/support/TestHttpServer.h"

namespace promo_sample {

inline const char* const kDocumentPath = "/moregames/moregames_config_v2.xml";

inline std::filesystem::path folder() { return std::filesystem::path(GLIMMER_TEST_SOURCE_DIR) / "tests/more_games/sample"; }

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string withHost(std::string text, const std::string& host) {
    for (std::size_t at; (at = text.find("@HOST@")) != std::string::npos;) text.replace(at, 6, host);
    return text;
}

// The sample document as served from `server`.
inline std::string document(const glimmer::testing::TestHttpServer& server) {
    return withHost(slurp(folder() / "moregames_config_v2.xml"), server.url(""));
}

inline void serve(glimmer::testing::TestHttpServer& server, const std::string& docPath = kDocumentPath) {
    server.serve(docPath, 200, document(server), "text/xml");
    for (auto& e : std::filesystem::directory_iterator(folder()))
        if (e.path().extension() == ".png")
            server.serve("/" + e.path().filename().string(), 200, slurp(e.path()), "image/png");
}

}  // namespace promo_sample
