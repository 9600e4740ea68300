// A document from the network: it parses or fails with a reason, and what parses holds no
// whitespace-only text and can be walked to the last node without recursion.
#include <cstring>
#include <string_view>
#include <vector>

#include "Check.h"
#include "platform/services/Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    XmlParse p = parseXml(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!p) {
        FUZZ_CHECK(!p.error.empty());
        return 0;
    }
    FUZZ_CHECK(p.root());
    std::vector<pugi::xml_node> todo{p.root()};
    while (!todo.empty()) {
        pugi::xml_node n = todo.back();
        todo.pop_back();
        if (n.type() == pugi::node_pcdata) {
            const char* v = n.value();
            FUZZ_CHECK(std::strspn(v, " \t\r\n") < std::strlen(v));
        }
        for (pugi::xml_attribute a : n.attributes()) (void)xmlAttr(n, a.name());
        if (n.type() == pugi::node_element) (void)xmlChildren(n, n.name());
        for (pugi::xml_node c : n.children()) todo.push_back(c);
    }
    return 0;
}
