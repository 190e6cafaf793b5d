/*
 * Parses by recursive descent over one shared cursor, after a first pass has checked the bytes as
 * UTF-8. Each step either moves the cursor past what it accepted or records a fault and returns
 * false, which callers hand straight up. The caller's tree is filled during the walk, so a failed
 * parse leaves it partly built. The queries return pointers into that tree, which stay good only
 * while it lives and its child vectors are unchanged.
 */
#include "plot/xml_check.hpp"

#include <cctype>
#include <set>

namespace tarnix::test {

namespace {

struct Parser {
    const std::string& s;
    std::size_t p = 0;
    // Empty means no fault so far.
    std::string err;

    bool fail(const std::string& what) {
        if (err.empty()) {
            int line = 1;
            for (std::size_t k = 0; k < p && k < s.size(); ++k)
                if (s[k] == '\n') ++line;
            err = "line " + std::to_string(line) + ": " + what;
        }
        return false;
    }
    // Needs p <= s.size(), since compare throws beyond that; at the very end it just yields false.
    bool at(const char* t) const { return s.compare(p, std::char_traits<char>::length(t), t) == 0; }
    void skip_space() {
        while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
    }
    static bool name_start(char c) {
        // Bytes from 0x80 up are accepted one by one, so a multi-byte letter passes whole. The
        // casts matter because a negative char is undefined for isalpha.
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    static bool name_char(char c) {
        return name_start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    }
    bool name(std::string& out) {
        if (p >= s.size() || !name_start(s[p])) return fail("a name was expected");
        std::size_t b = p;
        while (p < s.size() && name_char(s[p])) ++p;
        out = s.substr(b, p - b);
        return true;
    }
    // Character data up to `stop`, with entities resolved; '<' and a bare '&' are faults.
    bool chars(char stop, std::string& out) {
        // Stops on the stop character without consuming it and also returns true at the end of the
        // text, so the caller must tell the two apart. Text is appended to out, which lets an
        // element gather pieces from around its children.
        while (p < s.size() && s[p] != stop) {
            char c = s[p];
            if (c == '<') return fail("'<' inside character data");
            if (c == '&') {
                std::size_t e = s.find(';', p);
                // Limits the search to nine characters between '&' and ';', so a stray '&' is not
                // paired with a semicolon far away.
                if (e == std::string::npos || e - p > 10) return fail("'&' that starts no entity");
                std::string ent = s.substr(p + 1, e - p - 1);
                if (ent == "amp")
                    out += '&';
                else if (ent == "lt")
                    out += '<';
                else if (ent == "gt")
                    out += '>';
                else if (ent == "quot")
                    out += '"';
                else if (ent == "apos")
                    out += '\'';
                else if (ent.size() > 1 && ent[0] == '#') {
                    // For "&#x41;" ent is "#x41", hexa is true and digits is "41"; for "&#65;"
                    // only the '#' is dropped.
                    bool hexa = ent[1] == 'x';
                    std::string digits = ent.substr(hexa ? 2 : 1);
                    if (digits.empty()) return fail("empty character reference");
                    for (char d : digits)
                        if (!(hexa ? std::isxdigit(static_cast<unsigned char>(d))
                                   : std::isdigit(static_cast<unsigned char>(d))))
                            return fail("bad character reference");
                    // The reference is checked for form only; a single '?' stands in the text
                    // whatever its number.
                    out += '?';
                } else {
                    return fail("unknown entity &" + ent + ";");
                }
                p = e + 1;
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t')
                return fail("control character");
            out += c;
            ++p;
        }
        return true;
    }
    bool misc() { // comments and processing instructions between elements
        for (;;) {
            skip_space();
            if (at("<!--")) {
                // The search starts after the opening four characters, so the dashes of "<!-->"
                // cannot also close it.
                std::size_t e = s.find("-->", p + 4);
                if (e == std::string::npos) return fail("unterminated comment");
                p = e + 3;
            } else if (at("<?")) {
                std::size_t e = s.find("?>", p + 2);
                if (e == std::string::npos) return fail("unterminated processing instruction");
                p = e + 2;
            } else {
                return true;
            }
        }
    }
    // Expects p on '<' and on success leaves it just past the element, whether that ended in "/>"
    // or a closing tag.
    bool element(XmlElement& el) {
        if (!at("<")) return fail("'<' expected");
        ++p;
        if (!name(el.name)) return false;
        std::set<std::string> seen;
        for (;;) {
            // Remembers where the blanks began, so that k="1"l="2" is caught: nothing was skipped
            // and the tag has not ended.
            std::size_t before = p;
            skip_space();
            if (at("/>")) {
                p += 2;
                return true;
            }
            if (at(">")) {
                ++p;
                break;
            }
            if (p == before) return fail("blank expected before an attribute of <" + el.name + ">");
            std::string a;
            if (!name(a)) return false;
            skip_space();
            if (!at("=")) return fail("'=' expected after attribute " + a);
            ++p;
            skip_space();
            if (p >= s.size() || (s[p] != '"' && s[p] != '\''))
                return fail("unquoted attribute " + a);
            char q = s[p++];
            std::string v;
            // The opening quote is the stop character, so the other kind of quote may appear
            // inside the value.
            if (!chars(q, v)) return false;
            if (p >= s.size()) return fail("unterminated attribute " + a);
            ++p;
            if (!seen.insert(a).second) return fail("attribute " + a + " given twice");
            el.attrs[a] = v;
        }
        for (;;) {
            // After this p is at the end or on '<'. The special forms are tested first, because
            // whatever remains is taken for a child element.
            if (!chars('<', el.text)) return false;
            if (p >= s.size()) return fail("<" + el.name + "> is never closed");
            if (at("</")) {
                p += 2;
                std::string n;
                if (!name(n)) return false;
                if (n != el.name) return fail("</" + n + "> closes <" + el.name + ">");
                skip_space();
                if (!at(">")) return fail("'>' expected");
                ++p;
                return true;
            }
            if (at("<!--") || at("<?")) {
                if (!misc()) return false;
                continue;
            }
            if (at("<![CDATA[")) {
                std::size_t e = s.find("]]>", p);
                if (e == std::string::npos) return fail("unterminated CDATA");
                // The opening mark is nine characters long; what follows is copied raw, with no
                // entities resolved.
                el.text += s.substr(p + 9, e - p - 9);
                p = e + 3;
                continue;
            }
            el.children.emplace_back();
            // The reference to the new child stays valid during the recursion, which only grows
            // vectors further down.
            if (!element(el.children.back())) return false;
        }
    }
};

// Lists a parent before its descendants and never tests e itself. An empty tag or cls switches
// that test off, so each query passes just one of them.
void collect(const XmlElement& e, const std::string& tag, const std::string& cls,
             std::vector<const XmlElement*>& out) {
    for (const auto& c : e.children) {
        if ((!tag.empty() && c.name == tag) || (!cls.empty() && c.has_class(cls)))
            out.push_back(&c);
        collect(c, tag, cls, out);
    }
}

} // namespace

const std::string& XmlElement::attr(const std::string& a) const {
    // Static, so the reference returned for a missing attribute outlives the call.
    static const std::string none;
    auto it = attrs.find(a);
    return it == attrs.end() ? none : it->second;
}

bool XmlElement::has_class(const std::string& c) const {
    const std::string& v = attr("class");
    std::size_t p = 0;
    // Takes the words between single spaces: "axis tick" gives [0, 4) and [5, 9), and a word must
    // match in full.
    while (p < v.size()) {
        std::size_t e = v.find(' ', p);
        if (e == std::string::npos) e = v.size();
        if (v.compare(p, e - p, c) == 0 && e - p == c.size()) return true;
        p = e + 1;
    }
    return false;
}

std::vector<const XmlElement*> XmlElement::all(const std::string& tag) const {
    std::vector<const XmlElement*> out;
    collect(*this, tag, "", out);
    return out;
}

std::vector<const XmlElement*> XmlElement::with_class(const std::string& cls) const {
    std::vector<const XmlElement*> out;
    collect(*this, "", cls, out);
    return out;
}

const XmlElement* XmlElement::first_with_class(const std::string& cls) const {
    auto v = with_class(cls);
    return v.empty() ? nullptr : v.front();
}

// Every byte sequence must be valid UTF-8, the encoding the documents declare.
bool valid_utf8(const std::string& s, std::size_t& bad) {
    for (std::size_t k = 0; k < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[k]);
        // The lead byte gives the sequence length; 0 marks one that cannot start a sequence, such
        // as 0xfc or a lone continuation byte.
        std::size_t n = c < 0x80                  ? 1
                        : (c >= 0xc2 && c < 0xe0) ? 2
                        : (c >= 0xe0 && c < 0xf0) ? 3
                        : (c >= 0xf0 && c < 0xf5) ? 4
                                                  : 0;
        // Checked before the loop so that a sequence cut off by the end is never read past it.
        bool ok = n > 0 && k + n <= s.size();
        for (std::size_t m = 1; ok && m < n; ++m)
            ok = (static_cast<unsigned char>(s[k + m]) & 0xc0) == 0x80;
        if (!ok) {
            bad = k;
            return false;
        }
        k += n;
    }
    return true;
}

// The root should come in fresh, because text and children are added to what it holds. *error is
// written only on failure and may be null.
bool parse_xml(const std::string& doc, XmlElement& root, std::string* error) {
    Parser ps{doc, 0, {}};
    std::size_t bad = 0;
    if (!valid_utf8(doc, bad)) {
        // Moves the cursor to the bad byte so that fail reports its line.
        ps.p = bad;
        ps.fail("not UTF-8");
        if (error) *error = ps.err;
        return false;
    }
    bool ok = ps.misc();
    if (ok && ps.at("<!DOCTYPE")) {
        std::size_t e = doc.find('>', ps.p);
        ok = e != std::string::npos;
        if (ok) ps.p = e + 1;
        ok = ok && ps.misc();
    }
    ok = ok && ps.element(root) && ps.misc();
    // Trailing blanks and comments are already consumed, so anything left is a second root or
    // loose text.
    if (ok && ps.p != doc.size()) ok = ps.fail("content after the root element");
    if (!ok && error) *error = ps.err;
    return ok;
}

} // namespace tarnix::test
