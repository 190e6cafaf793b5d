// Writing SVG pictures: a small element writer that keeps the nesting of the
// elements it opens, so every picture it produces is well-formed XML, and the
// number formats shared by all pictures (coordinates, axis labels, data values).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnix::plot {

// Text with the five XML special characters replaced by entities.
std::string xml_escape(std::string_view s);

// A coordinate in pixels: at most two decimals, no trailing zeros, never "-0".
std::string px(double v);

// name="value" with a leading blank; the value is escaped.
std::string attr(std::string_view name, std::string_view value);
std::string attr(std::string_view name, double value); // value as a coordinate

class SvgWriter {
  public:
    // Starts a picture of the given size in pixels; the title is its accessible name.
    SvgWriter(double width, double height, std::string_view title);
    // <tag attrs> ... until the matching close().
    void open(std::string_view tag, std::string_view attrs = {});
    void close();
    // <tag attrs/>
    void element(std::string_view tag, std::string_view attrs);
    // <tag attrs>escaped content</tag>
    void element(std::string_view tag, std::string_view attrs, std::string_view content);
    // <text x y attrs>content</text>
    void text(double x, double y, std::string_view content, std::string_view attrs = {});
    // Closes every open element and the picture; the writer is spent afterwards.
    std::string finish();

  private:
    std::string out_;
    std::vector<std::string> open_;
};

} // namespace tarnix::plot
