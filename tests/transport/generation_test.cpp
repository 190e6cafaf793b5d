// Particle generation: placement patterns, numbering, and the regeneration values
// of interior cells.
#include "transport/particle_kernels.hpp"
#include "transport/transport.hpp"
#include "transport/transport_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarnix {
namespace {

using test::make_tracker;

struct SlotWant {
    int code;
    double ox, oy;
};

struct PatternCase {
    const char* name;
    int NX, NY, NPTPND;
    std::vector<SlotWant> slots; // of the first active cell, in placement order
};

const double T = 0.3333333333333333;

const PatternCase pattern_cases[] = {
    {"one", 5, 5, 1, {{5, 0, 0}}},
    {"four", 5, 5, 4, {{1, -.25, -.25}, {2, -.25, .25}, {3, .25, -.25}, {4, .25, .25}}},
    {"five", 5, 5, 5, {{1, -.3, -.3}, {2, -.3, .3}, {3, .3, -.3}, {4, .3, .3}, {5, 0, 0}}},
    {"eight",
     5,
     5,
     8,
     {{1, -.3, -.3},
      {2, -.3, .3},
      {3, .3, -.3},
      {4, .3, .3},
      {6, -.25, 0},
      {7, 0, -.25},
      {8, .25, 0},
      {9, 0, .25}}},
    {"nine",
     5,
     5,
     9,
     {{1, -T, -T},
      {2, -T, T},
      {3, T, -T},
      {4, T, T},
      {5, 0, 0},
      {6, -T, 0},
      {7, 0, -T},
      {8, T, 0},
      {9, 0, T}}},
    {"sixteen",
     5,
     5,
     16,
     {{1, -.375, -.375},
      {2, -.375, -.125},
      {3, -.125, -.375},
      {4, -.125, -.125},
      {5, -.375, .125},
      {6, -.375, .375},
      {7, -.125, .125},
      {8, -.125, .375},
      {9, .125, -.375},
      {10, .125, -.125},
      {11, .375, -.375},
      {12, .375, -.125},
      {13, .125, .125},
      {14, .125, .375},
      {15, .375, .125},
      {16, .375, .375}}},
    // a single active column or row: the particles lie on the cell's diagonal
    {"one column, four", 3, 7, 4, {{1, -.25, -.25}, {4, .25, .25}}},
    {"one column, five", 3, 7, 5, {{1, -.25, -.25}, {4, .25, .25}}},
    {"one row, five", 7, 3, 5, {{1, -.25, -.25}, {4, .25, .25}}},
    {"one column, eight", 3, 7, 8, {{1, -T, -T}, {4, T, T}, {5, 0, 0}}},
    {"one column, nine", 3, 7, 9, {{1, -T, -T}, {4, T, T}, {5, 0, 0}}},
    {"one column, sixteen",
     3,
     7,
     16,
     {{1, -.375, -.375}, {4, -.125, -.125}, {13, .125, .125}, {16, .375, .375}}},
};

TEST(Generation, PlacesEveryPatternInOrderAtItsOffsets) {
    for (const auto& pc : pattern_cases) {
        SCOPED_TRACE(pc.name);
        auto t = make_tracker(pc.NX, pc.NY, pc.NPTPND);
        Model& m = t->m();
        GENPT(m, 1);
        const int n = int(pc.slots.size());
        const int active = (pc.NX - 2) * (pc.NY - 2);
        ASSERT_EQ(m.set.NPTM(1), active * n);
        // every cell holds the same pattern; check the first cell (2,2) and the
        // next one down the column (or, in a single row, the first of the next column)
        for (int cell = 0; cell < 2; ++cell) {
            const bool one_row = pc.NY == 3;
            const int IX = 2 + (one_row ? cell : 0), IY = 2 + (one_row ? 0 : cell);
            for (int k = 0; k < n; ++k) {
                const int ip = cell * n + k + 1;
                EXPECT_EQ(m.pt.ICODE(ip, 1), pc.slots[k].code) << "particle " << ip;
                EXPECT_DOUBLE_EQ(m.pt.PART(1, ip, 1), IX + pc.slots[k].ox) << "particle " << ip;
                // resident: y stored negated
                EXPECT_DOUBLE_EQ(m.pt.PART(2, ip, 1), -(IY + pc.slots[k].oy)) << "particle " << ip;
            }
        }
    }
}

TEST(Generation, NumbersDownEachColumnSkipsInactiveCellsAndResetsTheSet) {
    auto t = make_tracker(6, 5, 9);
    Model& m = t->m();
    m.run.npset = 2;
    m.run.nsol = 3;
    m.set.nconc(2) = 2;
    m.run.NPMAX = 200;
    m.pg.THCK(3, 3) = 0.0;
    for (int ii = 1; ii <= 6; ++ii)
        for (int jj = 1; jj <= 5; ++jj) {
            m.sg.CONC(ii, jj, 2) = 10.0 * ii + jj;
            m.sg.CONC(ii, jj, 3) = -(10.0 * ii + jj);
        }
    m.sg.NPCELL(3, 3, 2) = 7; // inactive cell: kept
    m.sg.NPOLD(3, 3, 2) = 7;
    m.sg.NPCELL(4, 2, 2) = 3;   // active cell: cleared
    m.pt.PART(1, 150, 2) = 4.2; // a stale particle beyond the new table
    m.pt.IVAC(1, 2) = 150;
    m.mb.CMDIS(1) = 5.0;
    m.mb.CMDIS(2) = m.mb.CMPIN(3) = m.mb.CMNET(2) = 5.0;
    m.set.REGEN(2) = 0.0;
    GENPT(m, 2);

    EXPECT_EQ(m.set.NPTM(2), 11 * 9);
    // column 2 first (rows 2, 3, 4), then column 3 without its inactive row 3
    const int first_of_cell[][3] = {{2, 2, 1}, {2, 3, 10}, {2, 4, 19}, {3, 2, 28}, {3, 4, 37}};
    for (const auto& c : first_of_cell) {
        const int ip = c[2];
        EXPECT_DOUBLE_EQ(m.pt.PART(1, ip, 2), c[0] - T);
        EXPECT_DOUBLE_EQ(m.pt.PART(2, ip, 2), -(c[1] - T));
        EXPECT_EQ(m.pt.PCONC(1, ip, 2), 10.0 * c[0] + c[1]);
        EXPECT_EQ(m.pt.PCONC(2, ip, 2), -(10.0 * c[0] + c[1]));
    }
    for (int ip = 1; ip <= 99; ++ip) EXPECT_LT(m.pt.PART(2, ip, 2), 0.0) << ip;
    EXPECT_EQ(m.pt.PART(1, 150, 2), 0.0);
    EXPECT_EQ(m.pt.IVAC(1, 2), 0);
    EXPECT_EQ(m.sg.NPCELL(3, 3, 2), 7);
    EXPECT_EQ(m.sg.NPOLD(3, 3, 2), 7);
    EXPECT_EQ(m.sg.NPCELL(4, 2, 2), 0);
    EXPECT_EQ(m.sg.NPOLD(4, 2, 2), 9);
    // an initial generation restarts the bookkeeping of the set's own solutes
    EXPECT_EQ(m.mb.CMDIS(1), 5.0);
    EXPECT_EQ(m.mb.CMDIS(2), 0.0);
    EXPECT_EQ(m.mb.CMPIN(3), 0.0);
    EXPECT_EQ(m.mb.CMNET(2), 0.0);

    // a regeneration keeps it
    m.mb.CMDIS(2) = 5.0;
    m.set.REGEN(2) = 99.0;
    GENPT(m, 2);
    EXPECT_EQ(m.mb.CMDIS(2), 5.0);
    EXPECT_EQ(m.set.NPTM(2), 99);
}

TEST(Generation, OnlyTheLastSetsInitialGenerationPrintsTheConcentrations) {
    auto t = make_tracker(5, 5, 4);
    Model& m = t->m();
    m.run.npset = 2;
    m.run.nsol = 2;
    m.set.nconc(2) = 1;
    m.run.KPER = 0; // before the first pumping period
    m.run.N = 0;
    m.run.IMOV = 0;
    m.run.NPNTMV = 999;
    GENPT(m, 1);
    EXPECT_EQ(t->text(), "");
    GENPT(m, 2);
    EXPECT_EQ(t->text().rfind("1CONCENTRATION\n", 0), 0u);
    // a regeneration during the run prints nothing
    const std::size_t printed = t->text().size();
    m.run.KPER = 1;
    m.set.REGEN(2) = 99.0;
    GENPT(m, 2);
    EXPECT_EQ(t->text().size(), printed);
}

// Regeneration of the interior cell (4,4) of a 7 x 7 grid: its 3 x 3 block of
// concentrations and the values its listed particles must carry.
struct RegenCase {
    const char* name;
    int NPTPND;
    double centre;
    double east, west, south, north;      // (ii+1,jj), (ii-1,jj), (ii,jj+1), (ii,jj-1)
    double nw, sw, ne, se;                // (-,-), (-,+), (+,-), (+,+)
    std::vector<double> want;             // listed particles in placement order
    double rec = 0.0, leak = 0.0;         // at the cell
    int inactive_di = 0, inactive_dj = 0; // a neighbour outside the aquifer
    // instead of want: the neighbour each listed particle leans toward; its value
    // must lie between the cell's and that neighbour's
    std::vector<double> toward = {};
};

// Worked by hand for the diagonals 30, 20, 14, 2 of a cell of 10 (edges 10, or
// edges whose mean is the cell value): linear at 1/4 gives 15, 12.5, 11, 8, of
// mean 11.625; each moves toward 10 by r = 10/11.625 = 80/93 of its room below,
// (-5, -2.5, -1, -6), to 995/93, 962.5/93, 943/93, 264/93; scaled by the cell
// value over their mean, 3720/3164.5: 79600/6329, 77000/6329, 75440/6329 and
// 21120/6329.
const std::vector<double> corrected = {79600.0 / 6329, 77000.0 / 6329, 75440.0 / 6329,
                                       21120.0 / 6329};

const RegenCase regen_cases[] = {
    // linear interpolation toward each diagonal neighbour, mean already the cell value
    {"linear", 4, 10, 10, 10, 10, 10, 14, 6, 18, 2, {11, 9, 12, 8}},
    // corrected toward the mean within each particle's room, then scaled
    {"corrected", 4, 10, 10, 10, 10, 10, 30, 20, 14, 2, corrected},
    // richer neighbours on average: harmonic interpolation 2*C*Cn/(C + Cn) toward
    // 50, 40, 5, 2 gives 50/3, 16, 20/3, 10/3 of mean 32/3; each moves by
    // 1 - 10/(32/3) = 1/16 of its room below (-20/3, -6, -5/3, -4/3) to 16.25,
    // 15.625, 6.5625, 3.25 of mean 667/64, and is scaled by 640/667
    {"harmonic",
     4,
     10,
     20,
     20,
     20,
     20,
     50,
     40,
     5,
     2,
     {10400.0 / 667, 10000.0 / 667, 4200.0 / 667, 2080.0 / 667}},
    // particles without room (neighbour equal to the cell) cannot be scaled: uniform
    {"falls back", 4, 10, 10, 10, 10, 10, 30, 10, 10, 10, {10, 10, 10, 10}},
    {"equal neighbours", 4, 10, 10, 10, 10, 10, 10, 10, 10, 10, {10, 10, 10, 10}},
    {"low concentration", 4, 1e-5, 0, 0, 0, 0, 14, 6, 18, 2, {1e-5, 1e-5, 1e-5, 1e-5}},
    {"well", 4, 10, 10, 10, 10, 10, 14, 6, 18, 2, {10, 10, 10, 10}, 1.0},
    {"leak above 0.09", 4, 10, 10, 10, 10, 10, 14, 6, 18, 2, {10, 10, 10, 10}, 0.0, 0.0900001},
    {"leak exactly 0.09", 4, 10, 10, 10, 10, 10, 14, 6, 18, 2, {11, 9, 12, 8}, 0.0, 0.09},
    {"inactive diagonal", 4, 10, 10, 10, 10, 10, 14, 6, 18, 2, {10, 10, 10, 10}, 0, 0, 1, 1},
    // an inactive edge neighbour matters only to patterns with edge particles
    {"inactive edge, four", 4, 10, 10, 10, 10, 10, 14, 6, 18, 2, {11, 9, 12, 8}, 0, 0, 0, 1},
    {"inactive edge, nine", 9, 10, 12, 16, 4, 8, 30, 20, 14, 2, std::vector<double>(8, 10), 0, 0, 0,
     1},
    // neighbours richer on average (106/8 > 10): harmonic, the diagonal particles
    // first, then those toward the west, north, east and south neighbours
    {"nine", 9, 10, 12, 16, 4, 8, 30, 20, 14, 2, {}, 0, 0, 0, 0, {30, 20, 14, 2, 16, 8, 12, 4}},
    // the four particles of a quadrant share its value: the edge neighbours'
    // mean is the cell value, so the quadrants take the values worked out above
    {"sixteen",
     16,
     10,
     12,
     16,
     4,
     8,
     30,
     20,
     14,
     2,
     {corrected[0], corrected[0], corrected[0], corrected[0], corrected[1], corrected[1],
      corrected[1], corrected[1], corrected[2], corrected[2], corrected[2], corrected[2],
      corrected[3], corrected[3], corrected[3], corrected[3]}},
};

TEST(Regeneration, InteriorCellValues) {
    for (const auto& rc : regen_cases) {
        SCOPED_TRACE(rc.name);
        auto t = make_tracker(7, 7, rc.NPTPND);
        Model& m = t->m();
        auto& C = m.sg.CONC;
        C(4, 4, 1) = rc.centre;
        C(5, 4, 1) = rc.east;
        C(3, 4, 1) = rc.west;
        C(4, 5, 1) = rc.south;
        C(4, 3, 1) = rc.north;
        C(3, 3, 1) = rc.nw;
        C(3, 5, 1) = rc.sw;
        C(5, 3, 1) = rc.ne;
        C(5, 5, 1) = rc.se;
        m.pg.REC(4, 4) = rc.rec;
        m.pg.LEAK(4, 4) = rc.leak;
        if (rc.inactive_di || rc.inactive_dj) m.pg.THCK(4 + rc.inactive_di, 4 + rc.inactive_dj) = 0;
        m.set.REGEN(1) = 100.0;
        GENPT(m, 1);
        // find the particles of cell (4,4) and compare the listed (non-centre) ones
        std::vector<double> got;
        double centre_value = -1;
        for (int ip = 1; ip <= m.set.NPTM(1); ++ip) {
            if (node_of(m.pt.PART(1, ip, 1)) != 4 || node_of(-m.pt.PART(2, ip, 1)) != 4) continue;
            if (m.pt.ICODE(ip, 1) == 5 && rc.NPTPND != 16) {
                centre_value = m.pt.PCONC(1, ip, 1);
            } else {
                got.push_back(m.pt.PCONC(1, ip, 1));
            }
        }
        // whatever the values, their mean is the cell's
        ASSERT_FALSE(got.empty());
        double sum = 0;
        for (double v : got) sum += v;
        EXPECT_NEAR(sum / double(got.size()), rc.centre, 1e-12);
        if (rc.toward.empty()) {
            ASSERT_EQ(got.size(), rc.want.size());
            for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], rc.want[k], 1e-12) << k;
        } else {
            ASSERT_EQ(got.size(), rc.toward.size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_GT(got[k], std::min(rc.centre, rc.toward[k])) << k;
                EXPECT_LT(got[k], std::max(rc.centre, rc.toward[k])) << k;
            }
        }
        if (rc.NPTPND == 9) {
            EXPECT_EQ(centre_value, rc.centre);
        }
    }
}

TEST(Regeneration, BorderCellsAndInitialGenerationKeepTheCellValue) {
    for (double regen : {0.0, 100.0}) {
        auto t = make_tracker(7, 7, 4);
        Model& m = t->m();
        // in a regeneration, cell (4,4) is subgrid cell (1,3) of an explicit subgrid
        if (regen > 0) test::set_subgrid(m, 4, 2, 6, 6);
        const int ii = regen > 0 ? 1 : 4, jj = regen > 0 ? 3 : 4;
        test::fill_conc(m, 1, 10.0);
        m.sg.CONC(ii + 1, jj - 1, 1) = 14.0;
        m.sg.CONC(ii + 1, jj + 1, 1) = 2.0;
        m.set.REGEN(1) = regen;
        GENPT(m, 1);
        for (int ip = 1; ip <= m.set.NPTM(1); ++ip) {
            if (node_of(m.pt.PART(1, ip, 1)) == 4 && node_of(-m.pt.PART(2, ip, 1)) == 4) {
                EXPECT_EQ(m.pt.PCONC(1, ip, 1), 10.0) << "regen " << regen << " particle " << ip;
            }
        }
    }
}

// A single active column with active border cells, so its middle cells are
// interior: the mean of the correction runs over the two particles placed.
TEST(Regeneration, OneDimensionalMeanRunsOverTheParticlesPlaced) {
    auto t = make_tracker(3, 7, 5);
    Model& m = t->m();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 7; ++j) m.pg.THCK(i, j) = 1.0;
    test::fill_conc(m, 1, 10.0);
    m.sg.CONC(1, 3, 1) = 30.0;
    m.sg.CONC(3, 5, 1) = 2.0;
    m.set.REGEN(1) = 100.0;
    GENPT(m, 1);
    std::vector<double> got;
    for (int ip = 1; ip <= m.set.NPTM(1); ++ip)
        if (node_of(m.pt.PART(1, ip, 1)) == 2 && node_of(-m.pt.PART(2, ip, 1)) == 4)
            got.push_back(m.pt.PCONC(1, ip, 1));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0], 15.857605177993529, 1e-12);
    EXPECT_NEAR(got[1], 4.142394822006473, 1e-12);
    EXPECT_NEAR((got[0] + got[1]) / 2, 10.0, 1e-12);
}

} // namespace
} // namespace tarnix
