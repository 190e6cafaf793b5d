// Element writer and number formats of the pictures.
#include "plot/svg.hpp"

#include <cmath>
#include <cstdio>

namespace tarnix::plot {

namespace {

// Length of the valid UTF-8 sequence starting at s[k], or 0 when it is not one.
std::size_t utf8_length(std::string_view s, std::size_t k) {
    unsigned char c = static_cast<unsigned char>(s[k]);
    std::size_t n = c < 0x80                  ? 1
                    : (c >= 0xc2 && c < 0xe0) ? 2
                    : (c >= 0xe0 && c < 0xf0) ? 3
                    : (c >= 0xf0 && c < 0xf5) ? 4
                                              : 0;
    if (n == 0 || k + n > s.size()) return 0;
    for (std::size_t m = 1; m < n; ++m)
        if ((static_cast<unsigned char>(s[k + m]) & 0xc0) != 0x80) return 0;
    return n;
}

} // namespace

std::string xml_escape(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (std::size_t k = 0; k < s.size();) {
        char c = s[k];
        std::size_t n = utf8_length(s, k);
        if (n == 0) {
            // a deck written in an 8-bit code page: the byte is taken as Latin-1, so
            // the picture stays valid UTF-8 and the letter most likely meant appears
            unsigned char b = static_cast<unsigned char>(c);
            r += char(0xc0 | (b >> 6));
            r += char(0x80 | (b & 0x3f));
            ++k;
            continue;
        }
        if (n > 1) {
            r.append(s.substr(k, n));
            k += n;
            continue;
        }
        ++k;
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        case '\'':
            r += "&apos;";
            break;
        default:
            // control characters are not allowed in XML 1.0 text; a title read from a
            // deck could carry one, so it becomes a blank
            r += (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') ? ' ' : c;
        }
    }
    return r;
}

std::string px(double v) {
    if (!std::isfinite(v)) return "0";
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s(b);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string attr(std::string_view name, std::string_view value) {
    std::string r = " ";
    r += name;
    r += "=\"";
    r += xml_escape(value);
    r += '"';
    return r;
}

std::string attr(std::string_view name, double value) {
    return attr(name, px(value));
}

SvgWriter::SvgWriter(double width, double height, std::string_view title) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"" +
        attr("width", width) + attr("height", height) +
        attr("viewBox", "0 0 " + px(width) + " " + px(height)) +
        attr("font-family", "Helvetica, Arial, sans-serif") + attr("font-size", "12") + ">\n";
    open_.push_back("svg");
    element("title", {}, title);
}

void SvgWriter::open(std::string_view tag, std::string_view attrs) {
    out_ += '<';
    out_ += tag;
    out_ += attrs;
    out_ += ">\n";
    open_.emplace_back(tag);
}

void SvgWriter::close() {
    if (open_.empty()) return;
    out_ += "</" + open_.back() + ">\n";
    open_.pop_back();
}

void SvgWriter::element(std::string_view tag, std::string_view attrs) {
    out_ += '<';
    out_ += tag;
    out_ += attrs;
    out_ += "/>\n";
}

void SvgWriter::element(std::string_view tag, std::string_view attrs, std::string_view content) {
    out_ += '<';
    out_ += tag;
    out_ += attrs;
    out_ += '>';
    out_ += xml_escape(content);
    out_ += "</";
    out_ += tag;
    out_ += ">\n";
}

void SvgWriter::text(double x, double y, std::string_view content, std::string_view attrs) {
    element("text", attr("x", x) + attr("y", y) + std::string(attrs), content);
}

std::string SvgWriter::finish() {
    while (!open_.empty()) close();
    return std::move(out_);
}

} // namespace tarnix::plot
