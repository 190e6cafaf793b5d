// The tests' XML checker must itself reject what is not well-formed, or the
// checks of the pictures prove nothing.
#include "plot/xml_check.hpp"

#include <gtest/gtest.h>

namespace tarnix::test {
namespace {

TEST(XmlCheck, AcceptsWellFormedAndRejectsEachFault) {
    XmlElement root;
    std::string err;
    ASSERT_TRUE(parse_xml("<?xml version=\"1.0\"?>\n<!DOCTYPE x>\n<a k='1' l=\"&lt;&amp;\">t<b/>"
                          "<!-- c --><c>&#x41;</c></a>\n",
                          root, &err))
        << err;
    EXPECT_EQ(root.attr("l"), "<&");
    EXPECT_EQ(root.children.size(), 2u);

    const char* bad[] = {
        "<a><b></a></b>",       // crossed tags
        "<a>x & y</a>",         // bare ampersand
        "<a k=\"1\" k=\"2\"/>", // attribute twice
        "<a/><b/>",             // two roots
        "<a k=1/>",             // unquoted attribute
        "<a k=\"<\"/>",         // markup in an attribute
        "<a>&nbsp;</a>",        // entity unknown to XML
        "<a>",                  // never closed
        "<a k=\"1\"l=\"2\"/>",  // attributes not separated
        "<a>\xfc</a>",          // a Latin-1 byte is not UTF-8
    };
    for (const char* doc : bad) {
        XmlElement r;
        EXPECT_FALSE(parse_xml(doc, r, &err)) << doc;
    }
}

} // namespace
} // namespace tarnix::test
