#pragma once
// Parsing documents fetched over the network, over pugixml.
//
//   XmlParse p = parseXml(text);
//   if (!p) { trace(p.error); return; }
//   for (pugi::xml_node b : xmlChildren(p.root(), "banner")) use(xmlAttr(b, "image"));
//
// Whitespace-only text is dropped (written as references too), DOCTYPE and entity declarations
// are skipped and never fetched, and a character reference to NUL is refused. A document that
// does not parse is a result with an error text, never an exception.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace glimmer {

struct XmlParse {
    std::shared_ptr<pugi::xml_document> doc;  // null when parsing failed
    std::string error;                        // why, with the byte offset

    explicit operator bool() const { return doc != nullptr; }
    // The document element (the root's name is the caller's concern).
    pugi::xml_node root() const { return doc ? doc->document_element() : pugi::xml_node(); }
};

XmlParse parseXml(std::string_view text);

// An absent attribute reads as the empty text.
std::string xmlAttr(pugi::xml_node node, const char* name);
// Element children of that name, in document order.
std::vector<pugi::xml_node> xmlChildren(pugi::xml_node node, const char* name);

}  // namespace glimmer
