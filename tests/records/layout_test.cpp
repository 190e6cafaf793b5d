// Layout interpreter and free-form reader. Every expected text below is written
// out by hand from the formatting rules, never copied from the program's output.
#include "records/layout.hpp"
#include "records/stop.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarnix {
namespace {

struct FieldCase {
    char kind; // I, F, E, G
    int w, d, scale;
    double v;
    const char* expected;
};

std::string format_one(const FieldCase& c) {
    std::string s;
    switch (c.kind) {
    case 'I':
        format_int(s, c.w, int(c.v));
        break;
    case 'F':
        format_f(s, c.w, c.d, c.v);
        break;
    case 'E':
        format_e(s, c.w, c.d, c.scale, c.v);
        break;
    case 'G':
        format_g(s, c.w, c.d, c.scale, c.v);
        break;
    }
    return s;
}

TEST(FieldOutput, EveryRuleAndCorner) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FieldCase cases[] = {
        {'I', 4, 0, 0, -12, " -12"},
        {'I', 5, 0, 0, 0, "    0"},
        {'I', 2, 0, 0, 123, "**"},
        {'I', 3, 0, 0, -12, "-12"},
        {'F', 10, 3, 0, 0.5, "     0.500"},
        {'F', 6, 3, 0, 9.9996, "10.000"}, // rounding carries into a new digit
        {'F', 5, 3, 0, 9.9996, "*****"},  // ... and no longer fits
        {'F', 5, 2, 0, 0.125, " 0.12"},   // a tie goes to even
        {'F', 5, 2, 0, 0.375, " 0.38"},
        {'F', 6, 2, 0, -0.001, " -0.00"},  // a negative value rounding to zero keeps its sign
        {'F', 6, 2, 0, -0.0, "  0.00"},    // minus zero has none
        {'F', 8, 0, 0, 100.0, "    100."}, // Fw.0 writes its decimal point
        {'F', 4, 1, 0, 123.4, "****"},
        {'F', 4, 2, 0, 0.5, "0.50"},
        {'F', 3, 2, 0, 0.5, ".50"}, // the leading zero goes when the width is short
        {'F', 4, 2, 0, -0.5, "-.50"},
        {'F', 12, 7, 0, 12.5, "  12.5000000"},
        {'F', 12, 7, 0, 10000.0, "************"},
        {'F', 12, 7, 0, -999.5, "-999.5000000"},
        {'E', 10, 3, 0, 12.5, " 0.125E+02"},
        {'E', 12, 4, 1, 12.5, "  1.2500E+01"},
        {'E', 9, 2, 1, 12.5, " 1.25E+01"},
        {'E', 10, 4, 0, 0.99996, "0.1000E+01"},
        {'E', 12, 5, 0, 0.0, " 0.00000E+00"},
        {'E', 12, 4, 1, 0.0, "  0.0000E+00"},
        {'E', 12, 5, 0, 1e-100, " 0.10000E-99"},
        {'E', 12, 5, 0, 1e-101, " 0.10000-100"}, // three-digit exponent without the letter
        {'E', 12, 4, 1, 1e100, "  1.0000+100"},
        {'E', 12, 4, 1, -999.0, " -9.9900E+02"},
        {'E', 9, 3, 0, -12.5, "-.125E+02"},
        {'E', 8, 3, 0, -12.5, "********"},
        {'E', 12, 5, 0, -0.0, " 0.00000E+00"},
        {'E', 12, 5, 0, inf, "    Infinity"},
        {'E', 5, 0, 2, 1.5, "*****"}, // a scale factor beyond the digits (found by fuzzing)
        {'E', 12, 5, 0, -inf, "   -Infinity"},
        {'E', 5, 2, 0, inf, "*****"},
        {'G', 12, 4, 0, 156.25, "   156.2    "},
        {'G', 12, 5, 0, 12.5, "  12.500    "},
        {'G', 12, 5, 0, 12345.0, "  12345.    "},
        {'G', 12, 5, 0, 123456.0, " 0.12346E+06"},
        {'G', 12, 4, 0, 0.099996, "  0.1000    "}, // rounds up into [0.1, 1)
        {'G', 12, 4, 0, 0.099994, "  0.9999E-01"},
        {'G', 12, 4, 0, 9999.6, "  0.1000E+05"}, // rounds up past the decade
        {'G', 12, 4, 0, 9999.4, "   9999.    "},
        {'G', 12, 4, 0, 0.5, "  0.5000    "},
        {'G', 12, 5, 0, -7889400.0, "-0.78894E+07"},
        {'G', 20, 6, 0, 0.0, "         0.00000    "},
        {'G', 12, 5, 0, 0.0, "  0.0000    "},
        {'G', 12, 5, 1, 1.0e-3, " 1.00000E-03"}, // exponent form takes the scale factor
        {'G', 10, 3, 0, nan, "       NaN"},
        {'G', 12, 5, 0, 7889400.0, " 0.78894E+07"},
        {'G', 12, 5, 0, 31557600.0 / 4, " 0.78894E+07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_one(c), c.expected)
            << c.kind << c.w << "." << c.d << " scale " << c.scale << " value " << c.v;
    }
}

struct LayoutCase {
    const char* layout;
    std::vector<double> reals;
    const char* expected;
};

TEST(LayoutOutput, WalkingRepeatsGroupsAndRestarts) {
    // (1P 8E12.4) with ten values: two lines, the scale factor kept on the second
    EXPECT_EQ(
        format_lines(Layout("(1P 8E12.4)"),
                     {Out::reals(std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}.data(), 10)}),
        "  1.0000E+00  2.0000E+00  3.0000E+00  4.0000E+00  5.0000E+00  6.0000E+00"
        "  7.0000E+00  8.0000E+00\n"
        "  9.0000E+00  1.0000E+01\n");
    // a zero under G in fixed form with d-1 decimals and four trailing blanks
    EXPECT_EQ(format_lines(Layout("('   ' G20.6)"), {0.0}), "            0.00000    \n");
    // a layout of text only writes its line
    EXPECT_EQ(format_lines(Layout("(' Col.' '  Solute Conc. (mg/L) C1 to Cnsol,' '  Biomass Conc. "
                                  "(mg/L) X1 to Xnpop')"),
                           {}),
              " Col.  Solute Conc. (mg/L) C1 to Cnsol,  Biomass Conc. (mg/L) X1 to Xnpop\n");
    // text, X and / met before a field without a variable are produced
    EXPECT_EQ(format_lines(Layout("('0' 2X 'NPCELL' /)"), {}), "0  NPCELL\n\n");
    double ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(format_lines(Layout("(1X 'A' 20(/ 1X 10F6.1))"), {Out::reals(ten, 10)}),
              " A\n    1.0   2.0   3.0   4.0   5.0   6.0   7.0   8.0   9.0  10.0\n \n");
    // fewer variables than fields: the line ends after the last one
    EXPECT_EQ(format_lines(Layout("(3I4 ' end')"), {1, 2}), "   1   2\n");
    // an empty run of values is no value at all
    EXPECT_EQ(format_lines(Layout("(' A' 3I4)"), {Out::ints(nullptr, 0), 5}), " A   5\n");
    // restart at the last top-level group, which starts every further line
    double twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(
        format_lines(Layout("('0' 7X I2 7X 9E10.3 / (26X 9E10.3))"), {3, Out::reals(twelve, 12)}),
        "0" + std::string(7, ' ') + " 3" + std::string(7, ' ') +
            " 0.100E+01 0.200E+01 0.300E+01 0.400E+01 0.500E+01 0.600E+01"
            " 0.700E+01 0.800E+01 0.900E+01\n" +
            std::string(26, ' ') + " 0.100E+02 0.110E+02 0.120E+02\n");
    // without a group the walk resumes at the first item, the scale factor still in force
    double three[3] = {1, 2, 3};
    EXPECT_EQ(format_lines(Layout("(' ' 1P 2E10.2)"), {Out::reals(three, 3)}),
              "   1.00E+00  2.00E+00\n   3.00E+00\n");
    // a group repeated with its count, a row of integers, text with an embedded quote
    EXPECT_EQ(format_lines(Layout("(' N=' I2 2(' [' I1 ']'))"), {7, 1, 2, 3}),
              " N= 7 [1] [2]\n [3] [\n");
    EXPECT_EQ(format_lines(Layout("('it''s' I2)"), {5}), "it's 5\n");
    EXPECT_EQ(format_lines(Layout("(8X 'TIME(SECONDS) = ' E12.5)"), {86400.0}),
              "        TIME(SECONDS) =  0.86400E+05\n");
    // text variables: right-justified when the field is wider, cut when narrower
    EXPECT_EQ(format_lines(Layout("(A6 '|' A2)"), {"abc", "xyz"}), "   abc|xy\n");
    char title[17] = "TITLE ONE   TWO ";
    EXPECT_EQ(format_lines(Layout("('0' 2A8)"), {Out::text(title, 2, 8)}), "0TITLE ONE   TWO \n");
}

// Records formatted on several threads give the lines of one write_fixed per
// record, in order, also when they fill the formatting scratch more than once,
// after a line already waiting in the file's buffer, in memory and in a file.
TEST(LayoutOutput, RowsOnThreadsAsOneByOne) {
    const int n = 3000; // 40 rows: 1.45 MB of lines under (10E12.4)
    std::vector<double> v(std::size_t(n) * 40);
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = std::ldexp(double(k % 977) - 400.5, int(k % 61) - 30);
    v[5] = std::numeric_limits<double>::quiet_NaN();
    v[n + 7] = -std::numeric_limits<double>::infinity();
    v[2 * n + 1] = 1e300;
    const test::TempDir dir;
    struct Case {
        const char* layout;
        int rows, values; // the last: a block smaller than the file's buffer
    };
    for (const Case c :
         {Case{"(10E12.4)", 40, n}, Case{"(' ' 1P 10E12.3)", 40, n}, Case{"(8F10.7)", 40, n},
          Case{"(' x' 2E10.3 / 3G10.3)", 40, n}, Case{"(10E12.4)", 7, 220}}) {
        const Layout layout(c.layout);
        const auto rows = [&](TextOut& f, bool threaded) {
            f.put_line("heading");
            if (threaded)
                write_real_rows(f, layout, c.rows, c.values, 4,
                                [&](int r) { return &v[std::size_t(r) * n]; });
            else
                for (int r = 0; r < c.rows; ++r)
                    write_fixed(f, layout, {Out::reals(&v[std::size_t(r) * n], c.values)});
            f.put_line("end");
            f.close();
        };
        std::string one, threaded;
        TextOut a, b, file;
        a.capture(&one, "one");
        rows(a, false);
        b.capture(&threaded, "threaded");
        rows(b, true);
        EXPECT_EQ(threaded, one) << c.layout;
        file.open(dir.file("rows.out"), "rows.out");
        rows(file, true);
        EXPECT_EQ(dir.read("rows.out"), one) << c.layout;
    }
}

TEST(LayoutOutput, FreeFormLine) {
    std::string s;
    TextOut t;
    t.capture(&s, "mem");
    write_free(t, {"ks=", 2});
    write_free(t, {3, 12});
    t.flush();
    EXPECT_EQ(s, " ks=           2\n            3          12\n");
}

TEST(LayoutCompile, RejectsMalformedText) {
    for (const char* bad :
         {"", "(I5", "I5)", "(Q5)", "(F5)", "(E10)", "('abc)", "(I5) x", "(Iw)",
          // repeats that would walk billions of texts
          "(1000(1000(1000('x'))))", "(1221((1221(((1221('2'))'2')'2'))'2')'2'))"}) {
        EXPECT_THROW(Layout{bad}, std::invalid_argument) << bad;
    }
}

// Reads through a deck held in memory.
struct Reader {
    TextIn f;
    explicit Reader(const std::string& text) { f.assign(text, "input.dat"); }
};

TEST(FixedInput, FieldsAndLines) {
    {
        Reader r("\n");
        int v[20];
        for (int& x : v) x = 7;
        read_fixed(r.f, Layout("(20I5)"), "test", {In::ints(v, 20)});
        for (int x : v) EXPECT_EQ(x, 0);
    }
    {
        Reader r("   121 2  \n");
        int a = 0, b = 0;
        read_fixed(r.f, Layout("(2I5)"), "test", {a, b});
        EXPECT_EQ(a, 12);
        EXPECT_EQ(b, 12);
    }
    {
        // implied decimals, exponents in every form, a short line padded with blanks
        Reader r("     3.5E2       350       125      125.\n"
                 "     1.5D2     1.5+2     1.5-2      15E2\n"
                 "  2.5\n");
        double v[8] = {}, s1 = -1, s2 = -1;
        read_fixed(r.f, Layout("(4G10.2)"), "test", {In::reals(v, 4)});
        read_fixed(r.f, Layout("(4F10.2)"), "test", {In::reals(v + 4, 4)});
        read_fixed(r.f, Layout("(12G5.0)"), "test", {s1, s2});
        EXPECT_DOUBLE_EQ(v[0], 350.0);
        EXPECT_DOUBLE_EQ(v[1], 3.5);
        EXPECT_DOUBLE_EQ(v[2], 1.25);
        EXPECT_DOUBLE_EQ(v[3], 125.0);
        EXPECT_DOUBLE_EQ(v[4], 150.0);
        EXPECT_DOUBLE_EQ(v[5], 150.0);
        EXPECT_DOUBLE_EQ(v[6], 0.015);
        EXPECT_DOUBLE_EQ(v[7], 15.0);
        EXPECT_DOUBLE_EQ(s1, 2.5);
        EXPECT_DOUBLE_EQ(s2, 0.0);
    }
    {
        // a row continues over further lines; the rest of the last line is ignored
        Reader r("   1   2   3\n   4   5   6\n   7\n");
        int v[5];
        read_fixed(r.f, Layout("(3I4)"), "test", {In::ints(v, 5)});
        EXPECT_EQ(v[3], 4);
        EXPECT_EQ(v[4], 5);
        int w = 0;
        read_fixed(r.f, Layout("(I4)"), "test", {w});
        EXPECT_EQ(w, 7);
    }
    {
        // (2I5 (10G10.2)): ten reals on every further line
        std::string deck = "    3    4";
        for (int k = 0; k < 10; ++k) {
            std::string v = std::to_string(k + 1) + ".0";
            deck += std::string(10 - v.size(), ' ') + v;
        }
        deck += "\n      11.0\n";
        Reader r(deck);
        int a, b;
        double v[11];
        read_fixed(r.f, Layout("(2I5 (10G10.2))"), "test", {a, b, In::reals(v, 11)});
        EXPECT_EQ(a, 3);
        EXPECT_DOUBLE_EQ(v[9], 10.0);
        EXPECT_DOUBLE_EQ(v[10], 11.0);
    }
    {
        Reader r("A SHORT TITLE\n");
        char title[80];
        read_fixed(r.f, Layout("(10A8)"), "title record", {In::text(title, 10, 8)});
        EXPECT_EQ(std::string(title, 80), std::string("A SHORT TITLE") + std::string(67, ' '));
    }
}

TEST(FixedInput, ErrorsNameFileLineRecordAndField) {
    struct Bad {
        const char* line;
        const char* layout;
        const char* field;
    } cases[] = {
        {"  1.2.3", "(F8.2)", "\"  1.2.3\""},
        {"    abc", "(F8.2)", "abc"},
        {"   1.5X", "(G8.2)", "1.5X"},
        {"   1.5E", "(G8.2)", "1.5E"},
        {"    1.5", "(I8)", "1.5"},
        {"      -", "(I8)", "-"},
        {"99999999999", "(I11)", "99999999999"},
        {"    1e999", "(F9.0)", "1e999"},
    };
    for (const auto& c : cases) {
        Reader r(std::string("first\n") + c.line + "\n");
        std::string_view skip;
        r.f.next_line(skip);
        double d = 0;
        int i = 0;
        try {
            if (std::string(c.layout).find('I') != std::string::npos)
                read_fixed(r.f, Layout(c.layout), "control record", {i});
            else
                read_fixed(r.f, Layout(c.layout), "control record", {d});
            ADD_FAILURE() << c.line << " was accepted";
        } catch (const Stop& s) {
            std::string msg = s.what();
            EXPECT_EQ(s.status, Status::Input);
            EXPECT_NE(msg.find("input conversion error"), std::string::npos) << msg;
            EXPECT_NE(msg.find("input.dat, line 2"), std::string::npos) << msg;
            EXPECT_NE(msg.find("control record"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.field), std::string::npos) << msg;
        }
    }
    Reader r("   1\n");
    int a, b;
    try {
        read_fixed(r.f, Layout("(I4 / I4)"), "well record", {a, b});
        ADD_FAILURE();
    } catch (const Stop& s) {
        std::string msg = s.what();
        EXPECT_NE(msg.find("end-of-file during read"), std::string::npos) << msg;
        EXPECT_NE(msg.find("well record"), std::string::npos) << msg;
    }
}

TEST(FreeInput, SeparatorsNullsRepeatsAndSlash) {
    {
        Reader r("3*0.5, ,2\n");
        double v[5] = {9, 9, 9, 9, 9};
        read_free(r.f, "test", {In::reals(v, 5)});
        EXPECT_EQ(v[0], 0.5);
        EXPECT_EQ(v[2], 0.5);
        EXPECT_EQ(v[3], 9.0); // null leaves it unchanged
        EXPECT_EQ(v[4], 2.0);
    }
    {
        // a comma first is a null value; r* alone gives r nulls; tabs are blanks
        Reader r(",2*,\t4 5\n");
        int v[5] = {1, 1, 1, 1, 1};
        read_free(r.f, "test", {In::ints(v, 5)});
        EXPECT_EQ(v[0], 1);
        EXPECT_EQ(v[1], 1);
        EXPECT_EQ(v[2], 1);
        EXPECT_EQ(v[3], 4);
        EXPECT_EQ(v[4], 5);
    }
    {
        // a comma first on a continuation line only separates, even after a
        // first line with nothing on it
        Reader r("  \n,2 3 4\n");
        int v[3] = {9, 9, 9};
        read_free(r.f, "test", {In::ints(v, 3)});
        EXPECT_EQ(v[0], 2);
        EXPECT_EQ(v[1], 3);
        EXPECT_EQ(v[2], 4);
    }
    {
        // a record over several lines; a slash ends it; the rest of a line is discarded
        Reader r("1 2\n  3, 4 comment\n5 /\n7 8\n");
        int a[4];
        read_free(r.f, "test", {In::ints(a, 4)});
        EXPECT_EQ(a[3], 4);
        int b = 0, c = 6;
        read_free(r.f, "test", {b, c});
        EXPECT_EQ(b, 5);
        EXPECT_EQ(c, 6);
        int d = 0;
        read_free(r.f, "test", {d});
        EXPECT_EQ(d, 7);
    }
    {
        // a whole number for a real; an exponent; a read with no variable takes one line
        Reader r("25 1.5e-3 2D1\nskipped\n9\n");
        double x, y, z;
        read_free(r.f, "test", {x, y, z});
        EXPECT_EQ(x, 25.0);
        EXPECT_DOUBLE_EQ(y, 1.5e-3);
        EXPECT_EQ(z, 20.0);
        read_free(r.f, "test", {});
        int n = 0;
        read_free(r.f, "test", {n});
        EXPECT_EQ(n, 9);
    }
    for (const char* bad : {"1.0", "1e2", "x", "2*x", "0*3", "-2*3"}) {
        Reader r(std::string(bad) + "\n");
        int n;
        EXPECT_THROW(read_free(r.f, "control record", {n}), Stop) << bad;
    }
    Reader r("1 2\n");
    int a, b, c;
    try {
        read_free(r.f, "control record", {a, b, c});
        ADD_FAILURE();
    } catch (const Stop& s) {
        EXPECT_NE(std::string(s.what()).find("end-of-file during read"), std::string::npos);
    }
}

} // namespace
} // namespace tarnix
