// The .vti files read back: extent, origin and spacing of the grid, and every
// cell value equal to the result file's, row 1 at the top, NaN and hidden
// outside the aquifer.
#include "plot/fixtures.hpp"
#include "plot/vtk_image.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

namespace tarnix::test {
namespace {

std::vector<unsigned char> unbase64(const std::string& s) {
    std::vector<unsigned char> out;
    unsigned v = 0;
    int bits = 0;
    for (char c : s) {
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+')
            d = 62;
        else if (c == '/')
            d = 63;
        else
            continue; // padding and line breaks
        v = (v << 6) | unsigned(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((v >> bits) & 0xff));
        }
    }
    return out;
}

// The values of a named inline binary array: a 32-bit byte count, then the data.
template <class T> std::vector<T> array_values(const XmlElement& doc, const std::string& name) {
    for (const auto* a : doc.all("DataArray")) {
        if (a->attr("Name") != name) continue;
        EXPECT_EQ(a->attr("format"), "binary");
        auto raw = unbase64(a->text);
        std::uint32_t n = 0;
        EXPECT_GE(raw.size(), 4u);
        std::memcpy(&n, raw.data(), 4);
        EXPECT_EQ(raw.size(), 4u + n) << name;
        std::vector<T> v(n / sizeof(T));
        std::memcpy(v.data(), raw.data() + 4, v.size() * sizeof(T));
        return v;
    }
    ADD_FAILURE() << "no array " << name;
    return {};
}

TEST(VtkImage, HeadsAndSubgridValuesMatchTheResultFiles) {
    TempDir dir;
    write_small_results(dir);
    plot::RunResults run = plot::read_results(dir.path(), small_geometry());
    const auto& g = run.geometry;

    XmlElement heads = parse_or_fail(plot::heads_vti(g, run.heads));
    const XmlElement* image = heads.all("ImageData")[0];
    EXPECT_EQ(heads.attr("type"), "ImageData");
    EXPECT_EQ(image->attr("WholeExtent"), "0 7 0 6 0 0");
    EXPECT_EQ(image->attr("Origin"), "0 0 0");
    EXPECT_EQ(image->attr("Spacing"), "100 50 1");
    auto h = array_values<double>(heads, "head");
    auto ghost = array_values<unsigned char>(heads, "vtkGhostType");
    auto row = array_values<std::int32_t>(heads, "row");
    ASSERT_EQ(h.size(), 42u);
    ASSERT_EQ(ghost.size(), 42u);
    // VTK counts rows upwards: the first VTK row is the grid's row NY
    for (int jv = 0; jv < 6; ++jv)
        for (int iv = 0; iv < 7; ++iv) {
            int i = iv + 1, j = 6 - jv;
            std::size_t n = std::size_t(iv + 7 * jv);
            EXPECT_EQ(row[n], j);
            if (g.is_active(i, j)) {
                EXPECT_EQ(h[n], run.heads.at(i, j));
                EXPECT_NEAR(h[n], head_at(i, j), 1e-2);
                EXPECT_EQ(ghost[n], 0);
            } else {
                EXPECT_TRUE(std::isnan(h[n]));
                EXPECT_EQ(ghost[n], 32); // hidden
            }
        }
    EXPECT_EQ(number(heads.all("DataArray")[0]->text), 2 * 31557600.0); // TimeValue

    XmlElement tr = parse_or_fail(plot::transport_vti(g, run.conc, run.biomass));
    image = tr.all("ImageData")[0];
    EXPECT_EQ(image->attr("WholeExtent"), "0 4 0 4 0 0");
    // subgrid columns 2..5 and rows 2..5 of a 6-row grid: lower edge one row above the bottom
    EXPECT_EQ(image->attr("Origin"), "100 50 0");
    const char* names[] = {"C1", "C2", "X1"};
    for (int k = 0; k < 3; ++k) {
        auto v = array_values<double>(tr, names[k]);
        ASSERT_EQ(v.size(), 16u);
        for (int jv = 0; jv < 4; ++jv)
            for (int iv = 0; iv < 4; ++iv) {
                int ii = iv + 1, jj = 4 - jv;
                double expect =
                    k < 2 ? run.conc[std::size_t(k)].at(ii, jj) : run.biomass[0].at(ii, jj);
                double x = v[std::size_t(iv + 4 * jv)];
                if (ii == 3 && jj == 2)
                    EXPECT_TRUE(std::isnan(x));
                else
                    EXPECT_EQ(x, expect) << names[k] << " " << ii << "," << jj;
            }
    }
}

TEST(VtkImage, Base64) {
    const unsigned char text[] = "any carnal pleas";
    struct Case {
        std::size_t n;
        const char* expect;
    } cases[] = {{0, ""}, {1, "YQ=="}, {2, "YW4="}, {3, "YW55"}, {16, "YW55IGNhcm5hbCBwbGVhcw=="}};
    for (const auto& c : cases) EXPECT_EQ(plot::base64(text, c.n), c.expect) << c.n;
}

} // namespace
} // namespace tarnix::test
