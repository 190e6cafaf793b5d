// A small XML reader for the tests: it checks that a document is well-formed
// (one root, matching tags, quoted and unique attributes, known entities, no
// markup characters loose in text) and hands back the element tree so tests can
// look at what a picture contains.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tarnix::test {

struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attrs; // values with entities resolved
    std::vector<XmlElement> children;
    std::string text; // character data directly inside, entities resolved

    const std::string& attr(const std::string& a) const; // "" when absent
    bool has_class(const std::string& c) const;          // c is a word of class=""
    // Every element below this one (depth first) with the tag name, or with the class.
    std::vector<const XmlElement*> all(const std::string& tag) const;
    std::vector<const XmlElement*> with_class(const std::string& cls) const;
    // The first element (depth first) with the class; nullptr when none.
    const XmlElement* first_with_class(const std::string& cls) const;
};

// Parses the document; on a fault returns false and says where and what in *error.
bool parse_xml(const std::string& doc, XmlElement& root, std::string* error);

} // namespace tarnix::test
