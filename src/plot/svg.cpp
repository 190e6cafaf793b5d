// Element writer and number formats of the pictures.
#include "plot/svg.hpp"

#include <cmath>
#include <cstdio>

namespace tarnix::plot {

std::string xml_escape(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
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
