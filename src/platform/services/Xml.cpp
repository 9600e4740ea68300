#include "platform/services/Xml.h"

namespace glimmer {

XmlParse parseXml(std::string_view text) {
    XmlParse out;
    auto doc = std::make_shared<pugi::xml_document>();
    // parse_default leaves out parse_ws_pcdata and parse_doctype: no entity is ever expanded
    // from a declaration, external or not.
    pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!r) {
        out.error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        return out;
    }
    if (!doc->document_element()) {
        out.error = "no document element";
        return out;
    }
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
