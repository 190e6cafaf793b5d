// The whole set of pictures of a run and the index page that shows them.
#include "plot/fixtures.hpp"
#include "plot/pictures.hpp"
#include "records/stop.hpp"

#include <gtest/gtest.h>

namespace tarnix::test {
namespace {

TEST(Pictures, EveryPictureWellFormedAndShownOnTheIndex) {
    TempDir dir;
    write_small_results(dir);
    plot::RunResults run = plot::read_results(dir.path(), small_geometry());
    auto pics = plot::make_pictures(run);
    std::vector<std::string> files;
    for (const auto& p : pics) {
        files.push_back(p.file);
        XmlElement svg = parse_or_fail(p.svg);
        EXPECT_EQ(svg.name, "svg") << p.file;
    }
    // Vector equality fixes count and order too: heads, then two solutes, one population and two
    // observation wells, six files. Well 2 lies outside the transport subgrid and still gets its
    // picture.
    EXPECT_EQ(files, (std::vector<std::string>{"heads.svg", "solute-1.svg", "solute-2.svg",
                                               "population-1.svg", "well-1.svg", "well-2.svg"}));

    XmlElement html = parse_or_fail(plot::index_html(run.geometry, pics));
    std::vector<std::string> shown;
    for (const auto* img : html.all("img")) shown.push_back(img->attr("src"));
    // The src values must be the bare file names, so the page finds its pictures only from the
    // same folder.
    EXPECT_EQ(shown, files);
    EXPECT_EQ(html.all("h1")[0]->text, "Small plume <test> & friends");
    const XmlElement* state = html.first_with_class("state");
    ASSERT_NE(state, nullptr);
    // Two years of 365.25 days make 730.5 days. The open bracket leaves the text after "years"
    // unchecked.
    EXPECT_NE(state->text.find("730.5 days (2 years"), std::string::npos) << state->text;
    EXPECT_NE(state->text.find("2 pumping periods"), std::string::npos) << state->text;
}

TEST(Pictures, TitleInAnEightBitCodePageStaysValid) {
    TempDir dir;
    write_small_results(dir);
    plot::RunGeometry g = small_geometry();
    // The hex escape ends at 'n', which is no hex digit, so \xfc stays a single byte.
    g.title = "Grundwasser M\xfcnster\x01"; // Latin-1 u-umlaut and a control character
    plot::RunResults run = plot::read_results(dir.path(), g);
    auto pics = plot::make_pictures(run);
    // The parsed result is dropped because parse_or_fail itself fails the test on malformed text.
    for (const auto& p : pics) parse_or_fail(p.svg);
    XmlElement html = parse_or_fail(plot::index_html(run.geometry, pics));
    // Byte 0xFC comes back as the encoded character; 0x01, which XML 1.0 cannot carry, comes back
    // as a space.
    EXPECT_EQ(html.all("h1")[0]->text, "Grundwasser M\u00fcnster ");
}

TEST(Pictures, WrittenIntoTheFolder) {
    TempDir dir;
    write_small_results(dir);
    plot::RunResults run = plot::read_results(dir.path(), small_geometry());
    // write_pictures needs input.dat; the writing half is exercised through the same files
    for (const auto& p : plot::make_pictures(run))
        plot::write_file(dir.file(p.file), p.file, p.svg);
    // This is the last picture in the list, so finding it shows the loop ran to its end.
    EXPECT_TRUE(dir.exists("well-2.svg"));
    try {
        plot::write_file(dir.file("no-such-folder/x.svg"), "x.svg", "");
        ADD_FAILURE() << "no error";
    } catch (const Stop& s) {
        // An unwritable file stops with Output, whereas faults in reading results stop with Input.
        EXPECT_EQ(s.status, Status::Output);
        EXPECT_NE(std::string(s.what()).find("x.svg"), std::string::npos);
    }
}

} // namespace
} // namespace tarnix::test
