#include "platform/services/Xml.h"

#include <cstring>

namespace glimmer {

namespace {

// Depth first over every node, without recursion: documents from the network nest as they like.
template <class Fn>
void eachNode(pugi::xml_node root, Fn&& fn) {
    pugi::xml_node n = root.first_child();
    while (n) {
        fn(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        if (!n || n == root) break;
        n = n.next_sibling();
    }
}

// Whether raw text (its references not yet replaced) refers to the character 0, which no XML
// document may hold and which would cut the text short.
bool refersToNul(const char* s) {
    for (const char* p = std::strstr(s, "&#"); p; p = std::strstr(p + 2, "&#")) {
        const char* q = p + 2;
        bool hex = *q == 'x';
        if (hex) ++q;
        const char* digits = q;
        bool zero = true;
        for (; hex ? std::isxdigit(static_cast<unsigned char>(*q)) : std::isdigit(static_cast<unsigned char>(*q)); ++q)
            zero = zero && *q == '0';
        if (q != digits && *q == ';' && zero) return true;
    }
    return false;
}

bool xmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool allBlank(const char* s) {
    for (; *s; ++s)
        if (!xmlBlank(*s)) return false;
    return true;
}

}  // namespace

XmlParse parseXml(std::string_view text) {
    XmlParse out;
    // parse_default leaves out parse_ws_pcdata and parse_doctype: no entity is ever expanded
    // from a declaration, external or not.
    constexpr unsigned kOptions = pugi::parse_default;
    {
        // First with references left as written, to refuse one to NUL before it is replaced.
        pugi::xml_document raw;
        pugi::xml_parse_result r =
            raw.load_buffer(text.data(), text.size(), kOptions & ~pugi::parse_escapes, pugi::encoding_auto);
        if (!r) {
            out.error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
            return out;
        }
        bool nul = false;
        eachNode(raw, [&](pugi::xml_node n) {
            if (n.type() == pugi::node_pcdata && refersToNul(n.value())) nul = true;
            for (pugi::xml_attribute a : n.attributes())
                if (refersToNul(a.value())) nul = true;
        });
        if (nul) {
            out.error = "a character reference to NUL";
            return out;
        }
    }
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(), kOptions, pugi::encoding_auto);
    if (!r) {
        out.error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        return out;
    }
    if (!doc->document_element()) {
        out.error = "no document element";
        return out;
    }
    // Whitespace-only text is dropped however it was written, as references too.
    std::vector<pugi::xml_node> blank;
    eachNode(*doc, [&](pugi::xml_node n) {
        if (n.type() == pugi::node_pcdata && allBlank(n.value())) blank.push_back(n);
    });
    for (auto& n : blank) n.parent().remove_child(n);
    out.doc = std::move(doc);
    return out;
}

std::string xmlAttr(pugi::xml_node node, const char* name) { return node.attribute(name).value(); }

std::vector<pugi::xml_node> xmlChildren(pugi::xml_node node, const char* name) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : node.children(name))
        if (c.type() == pugi::node_element) out.push_back(c);
    return out;
}

}  // namespace glimmer
