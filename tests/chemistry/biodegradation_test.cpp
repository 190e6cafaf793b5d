// Monod biodegradation: the per-cell kernel against rates worked out by hand, the
// edge cases of both rate laws, the subgrid operations, and batch reactors whose
// repeated explicit moves are compared with an independent high-order integration
// of the same rate laws.
#include "chemistry/biodegradation.hpp"
#include "chemistry/chemistry.hpp"
#include "chemistry/monod_reference.hpp"
#include "records/stop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tarnix {
namespace {

using namespace monod_reference;

BioCell make_cell(std::initializer_list<double> c, std::initializer_list<double> x,
                  std::initializer_list<double> x0) {
    BioCell cell{};
    int k = 0;
    for (double v : c) cell.C(++k) = v;
    k = 0;
    for (double v : x) cell.BIOM(++k) = v;
    k = 0;
    for (double v : x0) cell.BIOM0(++k) = v;
    return cell;
}

void expect_rel(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-13 * std::fabs(expected) + 1e-300) << what;
}

// One process with every modifier, a nutrient with release and self-inhibition,
// worked out by hand. Solutes: 1 hydrocarbon, 2 oxygen, 3 competitive inhibitor,
// 4 noncompetitive inhibitor (also produced), 5 nutrient.
//   ZF = 1 + 0.5*2 = 2, NIF = 1/(1 + 1/1) = 0.5, R0 = 1e-5*0.5*2/2 = 5e-6
//   CIF = 1 + 1/1 = 2 (one inhibitor, the same under both laws)
//   HIF = 2*2/4 = 1 (Haldane on the hydrocarbon itself)
//   F1 = 2/(2*2 + 2 + 1) = 2/7, F2 = 3/(1*2 + 3 + 1) = 1/2, nutrient term 1/(1 + 1) = 1/2
TEST(MonodKernel, HandWorkedCellUnderBothLaws) {
    Biodegradation bio{};
    add_process(bio, 1, 1e-5, 0.4, {{1, 2.0}, {2, 1.0}}, {1.0, 2.0, 0.0, -0.5, 0.0}, {{3, 1.0}},
                {{4, 1.0}}, {{1, 4.0}});
    add_nutrient(bio, 5, 0.1, 1.0, 0.05);
    bio.DEATH(1) = 1e-7;
    bio.zinhibfac(1) = 0.5;
    const double TIMV = 1000.0;
    const double R0 = 5e-6;

    struct Case {
        MonodLaw law;
        double R; // rate of the process after every limit
    };
    const Case cases[] = {
        {MonodLaw::Multiplicative, R0 * (2.0 / 7.0) * 0.5 * 0.5}, // all terms multiply
        {MonodLaw::Minimum, R0 * (2.0 / 7.0)},                    // the smallest governs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.law));
        BioCell cell = make_cell({2.0, 3.0, 1.0, 1.0, 1.0}, {2.0}, {1.0});
        degrade_cell(bio, c.law, 5, 1, TIMV, cell);
        const double X = 2.0 * std::exp((0.4 * c.R / 2.0 - 1e-7) * TIMV);
        expect_rel(cell.BIOM(1), X, "biomass");
        expect_rel(cell.RDEG(1), c.R, "hydrocarbon consumed");
        expect_rel(cell.RDEG(2), 2.0 * c.R, "oxygen consumed");
        EXPECT_EQ(cell.RDEG(3), 0.0);
        EXPECT_EQ(cell.RPROD(3), 0.0);
        expect_rel(cell.RPROD(4), -0.5 * c.R, "inhibitor produced");
        EXPECT_EQ(cell.RDEG(4), 0.0);
        expect_rel(cell.RDEG(5), c.R * 0.4 / 0.1, "nutrient uptake with the growth");
        expect_rel(cell.RPROD(5), -(0.05 / 0.1) * 1e-7 * X, "nutrient released by dying biomass");
    }
}

// Zero substrate: the process has rate 0 and neither solutes nor biomass get anything.
TEST(MonodKernel, NoSubstrateNoRate) {
    Biodegradation bio{};
    add_process(bio, 1, 1e-4, 0.5, {{1, 1.0}, {2, 1.0}}, {1.0, 3.0, -1.0});
    add_nutrient(bio, 2, 1.0, 1.0, 0.0);
    for (MonodLaw law : {MonodLaw::Multiplicative, MonodLaw::Minimum}) {
        SCOPED_TRACE(int(law));
        BioCell cell = make_cell({0.0, 8.0, 1.0}, {3.0}, {1.0});
        degrade_cell(bio, law, 3, 1, 100.0, cell);
        for (int ks = 1; ks <= 3; ++ks) {
            EXPECT_EQ(cell.RDEG(ks), 0.0) << ks;
            EXPECT_EQ(cell.RPROD(ks), 0.0) << ks;
        }
        EXPECT_EQ(cell.BIOM(1), 3.0);
    }
}

// A process may take no more of a solute over the move than the cell holds: with
// UPTK = 1, R*TIMV = 3 and C = 2 the rate is cut to 2/TIMV, and a second process on
// the same solute gets nothing. The minimum law has no such cut.
TEST(MonodKernel, AvailabilityCutAndSecondProcessOnTheSameSolute) {
    const double TIMV = 1024.0; // a power of two keeps 2/TIMV*TIMV exact
    Biodegradation bio{};
    // R = UMAX*X*s/(XKS + s) = (3/1024)*2*(1/2) = 3/TIMV
    add_process(bio, 1, 3.0 / 1024.0, 0.5, {{1, 2.0}}, {1.0, 0.0, -1.0});
    add_process(bio, 1, 1e-3, 0.5, {{1, 2.0}, {2, 1.0}}, {1.0, 1.0, 0.0});

    BioCell cell = make_cell({2.0, 5.0, 0.0}, {2.0}, {0.0});
    degrade_cell(bio, MonodLaw::Multiplicative, 3, 1, TIMV, cell);
    EXPECT_EQ(cell.RDEG(1), 2.0 / TIMV);   // exactly what the cell holds
    EXPECT_EQ(cell.RPROD(3), -2.0 / TIMV); // the product follows the cut rate
    EXPECT_EQ(cell.RDEG(2), 0.0);          // the second process got nothing
    EXPECT_EQ(cell.BIOM(1), 2.0 * std::exp(0.5 * (2.0 / TIMV) / 2.0 * TIMV));

    BioCell uncut = make_cell({2.0, 5.0, 0.0}, {2.0}, {0.0});
    degrade_cell(bio, MonodLaw::Minimum, 3, 1, TIMV, uncut);
    EXPECT_EQ(uncut.RPROD(3), -3.0 / TIMV);
    EXPECT_GT(uncut.RDEG(2), 0.0);
}

// The minimum law picks the smallest Monod term whatever the order of the substrates,
// and with neither substrates nor nutrients runs at 100*R0.
TEST(MonodKernel, MinimumChoiceIndependentOfOrder) {
    const double R0 = 1e-5 * 2.0; // UMAX * X
    struct Case {
        Pairs subs;
        double R;
    };
    // s = 1 with XKS = 4 gives 0.2, with XKS = 1 gives 0.5
    const Case cases[] = {
        {{{1, 4.0}, {2, 1.0}}, 0.2 * R0},
        {{{2, 1.0}, {1, 4.0}}, 0.2 * R0},
        {{}, 100.0 * R0},
    };
    for (const Case& c : cases) {
        Biodegradation bio{};
        add_process(bio, 1, 1e-5, 0.0, c.subs, {0.0, 0.0, 1.0});
        BioCell cell = make_cell({1.0, 1.0, 1e9}, {2.0}, {0.0});
        degrade_cell(bio, MonodLaw::Minimum, 3, 1, 1.0, cell);
        expect_rel(cell.RDEG(3), c.R, "rate");
    }
}

// Two competitive inhibitors at C/K = 1 each: CIF = 1 + 1 + 1 = 3 when their loads
// add, (1 + 1)(1 + 1) = 4 when they compound. With s = XKS = 1, F = 1/(CIF + 1).
TEST(MonodKernel, CompetitiveFactorOfBothLaws) {
    Biodegradation bio{};
    add_process(bio, 1, 1e-5, 0.0, {{1, 1.0}}, {1.0, 0.0, 0.0}, {{2, 2.0}, {3, 0.5}});
    struct Case {
        MonodLaw law;
        double CIF;
    };
    for (Case c : {Case{MonodLaw::Multiplicative, 3.0}, Case{MonodLaw::Minimum, 4.0}}) {
        BioCell cell = make_cell({1.0, 2.0, 0.5}, {1.0}, {0.0});
        degrade_cell(bio, c.law, 3, 1, 1.0, cell);
        expect_rel(cell.RDEG(1), 1e-5 / (c.CIF + 1.0), "rate");
    }
}

// Two nutrients: the multiplicative law scales the rate by both before either is
// taken up; the minimum law takes up each nutrient at the rate as limited so far.
// Substrate term 1/2, nutrient terms 0.8 (first) and 0.25 (second).
TEST(MonodKernel, NutrientLimitAndUptakeOfBothLaws) {
    Biodegradation bio{};
    add_process(bio, 1, 1e-5, 0.5, {{1, 1.0}}, {1.0, 0.0, 0.0});
    add_nutrient(bio, 2, 0.1, 0.25, 0.0); // 1/(0.25 + 1) = 0.8
    add_nutrient(bio, 3, 0.2, 3.0, 0.0);  // 1/(3 + 1) = 0.25
    const double R0 = 1e-5;
    struct Case {
        MonodLaw law;
        double R, uptake_rate_2, uptake_rate_3;
    };
    const Case cases[] = {
        {MonodLaw::Multiplicative, R0 * 0.5 * 0.8 * 0.25, R0 * 0.1, R0 * 0.1},
        {MonodLaw::Minimum, R0 * 0.25, R0 * 0.5, R0 * 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.law));
        BioCell cell = make_cell({1.0, 1.0, 1.0}, {1.0}, {0.0});
        degrade_cell(bio, c.law, 3, 1, 1.0, cell);
        expect_rel(cell.RDEG(1), c.R, "substrate");
        expect_rel(cell.RDEG(2), c.uptake_rate_2 * 0.5 / 0.1, "first nutrient");
        expect_rel(cell.RDEG(3), c.uptake_rate_3 * 0.5 / 0.2, "second nutrient");
    }
}

// Death without growth: a population that would fall below its initial mass stops
// there and then releases no nutrient; one still above it releases in proportion
// to its new mass. Two populations in the same cell, one of each.
TEST(MonodKernel, FloorStopsDeathAndNutrientRelease) {
    Biodegradation bio{};
    add_nutrient(bio, 1, 0.5, 1.0, 0.2);
    bio.DEATH(1) = 1e-3;
    bio.DEATH(2) = 1e-3;
    const double TIMV = 100.0;
    for (MonodLaw law : {MonodLaw::Multiplicative, MonodLaw::Minimum}) {
        // population 1 starts at its floor, population 2 well above it
        BioCell cell = make_cell({1.0}, {1.0, 4.0}, {1.0, 1.0});
        degrade_cell(bio, law, 1, 2, TIMV, cell);
        const double X2 = 4.0 * std::exp(-1e-3 * TIMV);
        EXPECT_EQ(cell.BIOM(1), 1.0);
        expect_rel(cell.BIOM(2), X2, "population 2");
        expect_rel(cell.RPROD(1), -(0.2 / 0.5) * 1e-3 * X2, "release by population 2 alone");
        EXPECT_EQ(cell.RDEG(1), 0.0);
    }
}

// A cell taken over from the one before (as the cells of a row are: each keeps
// its populations' growth factors, and the last cell's inputs and results, for
// the next) comes out bit for bit as a fresh one: whether its growth is that of
// the cell before or not, and whether its inputs are those of the cell before or
// differ only in the sign of a zero or in its population's floor.
TEST(MonodKernel, CellAfterAnotherAsAFreshOne) {
    Biodegradation bio{};
    add_process(bio, 1, 1e-5, 0.4, {{1, 2.0}}, {1.0, 0.0});
    bio.DEATH(1) = 1e-7;
    const double TIMV = 1000.0;
    // no substrate, the same again, a negative zero, some substrate, the same
    // again, another floor, none again
    const struct {
        double s, x0;
    } cells[] = {{0.0, 0.5}, {0.0, 0.5}, {-0.0, 0.5}, {3.0, 0.5},
                 {3.0, 0.5}, {3.0, 2.5}, {0.0, 0.5}};
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    BioCell row{};
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.x0);
        BioCell fresh = make_cell({c.s, 1.0}, {2.0}, {c.x0});
        row.C = fresh.C;
        row.BIOM = fresh.BIOM;
        row.BIOM0 = fresh.BIOM0;
        degrade_cell(bio, MonodLaw::Multiplicative, 2, 1, TIMV, fresh);
        degrade_next_cell(bio, MonodLaw::Multiplicative, 2, 1, TIMV, row);
        EXPECT_EQ(bits(row.BIOM(1)), bits(fresh.BIOM(1)));
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(bits(row.RDEG(k)), bits(fresh.RDEG(k)));
            EXPECT_EQ(bits(row.RPROD(k)), bits(fresh.RPROD(k)));
        }
    }
}

// BIOMUL and BIOMIN visit the active cells of the subgrid (THCK != 0 at the primary
// node) and leave inactive cells as they were.
TEST(MonodSubgrid, ActiveCellsOnlyWithTheirOwnValues) {
    auto mp = make_model();
    Model& m = *mp;
    m.run.nsol = 2;
    m.run.npop = 1;
    m.grid.NMX = 3;
    m.grid.NMY = 2;
    m.grid.IX1 = 2; // the subgrid starts at primary node (2, 3)
    m.grid.IY1 = 3;
    add_process(m.bio, 1, 1e-5, 0.5, {{1, 1.0}, {2, 2.0}}, {1.0, 2.0});
    m.bio.DEATH(1) = 1e-7;
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) m.pg.THCK(i, j) = 3.0;
    m.pg.THCK(3, 4) = 0.0; // subgrid cell (2, 2)
    for (int ii = 1; ii <= 3; ++ii)
        for (int jj = 1; jj <= 2; ++jj) {
            m.sg.CAVG(ii, jj, 1) = 1.0 + ii;
            m.sg.CAVG(ii, jj, 2) = 2.0 * jj;
            m.sg.BIOM(ii, jj, 1) = 0.5 * ii + jj;
            m.sg.BIOM0(ii, jj, 1) = 0.1;
            m.sg.RDEG(ii, jj, 1) = m.sg.RPROD(ii, jj, 1) = -7.0; // leftovers of a former move
            m.sg.RDEG(ii, jj, 2) = m.sg.RPROD(ii, jj, 2) = -7.0;
        }
    for (MonodLaw law : {MonodLaw::Multiplicative, MonodLaw::Minimum}) {
        SCOPED_TRACE(int(law));
        double before[4][3];
        for (int ii = 1; ii <= 3; ++ii)
            for (int jj = 1; jj <= 2; ++jj) before[ii][jj] = m.sg.BIOM(ii, jj, 1);
        if (law == MonodLaw::Multiplicative)
            BIOMUL(m, 50.0, m.sg.CAVG);
        else
            BIOMIN(m, 50.0, m.sg.CAVG);
        for (int ii = 1; ii <= 3; ++ii)
            for (int jj = 1; jj <= 2; ++jj) {
                if (ii == 2 && jj == 2) {
                    EXPECT_EQ(m.sg.BIOM(ii, jj, 1), before[ii][jj]);
                    EXPECT_EQ(m.sg.RDEG(ii, jj, 1), -7.0);
                    EXPECT_EQ(m.sg.RPROD(ii, jj, 2), -7.0);
                    continue;
                }
                BioCell cell = make_cell({1.0 + ii, 2.0 * jj}, {before[ii][jj]}, {0.1});
                degrade_cell(m.bio, law, 2, 1, 50.0, cell);
                EXPECT_EQ(m.sg.BIOM(ii, jj, 1), cell.BIOM(1)) << ii << "," << jj;
                EXPECT_GT(m.sg.RDEG(ii, jj, 1), 0.0);
                EXPECT_EQ(m.sg.RDEG(ii, jj, 1), cell.RDEG(1));
                EXPECT_EQ(m.sg.RDEG(ii, jj, 2), cell.RDEG(2));
                EXPECT_EQ(m.sg.RPROD(ii, jj, 1), 0.0);
            }
    }
}

// A process naming a population or solute the run does not have stops the run
// with an input status before anything is written.
TEST(MonodSubgrid, RejectsNumbersOutsideTheRun) {
    struct Case {
        const char* what;
        void (*spoil)(Biodegradation&);
    };
    const Case cases[] = {
        {"population", [](Biodegradation& b) { b.IPOP(2) = 3; }},
        {"population 0", [](Biodegradation& b) { b.IPOP(1) = 0; }},
        {"substrate", [](Biodegradation& b) { b.ISUB(2, 1) = 4; }},
        {"competitive inhibitor", [](Biodegradation& b) { b.ICOMP(1, 1) = 0; }},
        {"noncompetitive inhibitor", [](Biodegradation& b) { b.INONC(1, 1) = 9; }},
        {"Haldane inhibitor", [](Biodegradation& b) { b.IHALD(1, 1) = -1; }},
        {"nutrient", [](Biodegradation& b) { b.INUT(1) = 4; }},
        {"substrate count", [](Biodegradation& b) { b.NSUBS(1) = NSUBSMAX + 1; }},
        {"inhibitor count", [](Biodegradation& b) { b.NHALD(2) = NINHMAX + 1; }},
        {"process count", [](Biodegradation& b) { b.NPROC = NPROCMAX + 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mp = make_model();
        Model& m = *mp;
        m.run.nsol = 3;
        m.run.npop = 2;
        m.grid.NMX = m.grid.NMY = m.grid.IX1 = m.grid.IY1 = 1;
        m.pg.THCK(1, 1) = 1.0;
        m.sg.CAVG(1, 1, 1) = 1.0;
        m.sg.BIOM(1, 1, 1) = 1.0;
        add_process(m.bio, 1, 1e-5, 0.5, {{1, 1.0}}, {1.0, 0.0, 0.0}, {{2, 1.0}}, {{2, 1.0}},
                    {{3, 1.0}});
        add_process(m.bio, 2, 1e-5, 0.5, {{1, 1.0}}, {1.0, 0.0, 0.0});
        add_nutrient(m.bio, 3, 1.0, 1.0, 0.0);
        EXPECT_NO_THROW(BIOMUL(m, 1.0, m.sg.CAVG));
        m.sg.BIOM(1, 1, 1) = 1.0;
        c.spoil(m.bio);
        try {
            BIOMIN(m, 1.0, m.sg.CAVG);
            ADD_FAILURE() << "no stop";
        } catch (const Stop& s) {
            EXPECT_EQ(s.status, Status::Input);
            EXPECT_NE(std::string(s.what()).find("biodegradation"), std::string::npos);
        }
        EXPECT_EQ(m.sg.BIOM(1, 1, 1), 1.0);
    }
}

// ---------------------------------------------------------------------------------
// Batch reactors: one well-mixed cell without flow. The simulator's move is explicit
// in the solutes (rates at the concentrations of the start of the move, applied over
// the move, never below zero) and exponential in the biomass; the reference
// integrates the same rate laws as ordinary differential equations.

// The simulator's moves in one cell through BIOMUL or BIOMIN, sampled as the reference.
std::vector<std::vector<double>> simulate(const Reactor& r, MonodLaw law, int samples,
                                          int moves_per_sample) {
    auto mp = make_model();
    Model& m = *mp;
    m.run.nsol = r.nsol;
    m.run.npop = r.npop;
    m.grid.NMX = m.grid.NMY = m.grid.IX1 = m.grid.IY1 = 1;
    m.pg.THCK(1, 1) = 1.0;
    m.bio = r.bio;
    for (int ks = 1; ks <= r.nsol; ++ks) m.sg.CONC(1, 1, ks) = r.C0[ks - 1];
    for (int p = 1; p <= r.npop; ++p) m.sg.BIOM(1, 1, p) = m.sg.BIOM0(1, 1, p) = r.X0[p - 1];
    const double TIMV = r.T / samples / moves_per_sample;
    auto state = [&] {
        std::vector<double> y(NV, 0.0);
        for (int ks = 1; ks <= r.nsol; ++ks) y[ks - 1] = m.sg.CONC(1, 1, ks);
        for (int p = 1; p <= r.npop; ++p) y[NSOLMAX + p - 1] = m.sg.BIOM(1, 1, p);
        return y;
    };
    std::vector<std::vector<double>> out{state()};
    for (int s = 0; s < samples; ++s) {
        for (int n = 0; n < moves_per_sample; ++n) {
            for (int ks = 1; ks <= r.nsol; ++ks) m.sg.CAVG(1, 1, ks) = m.sg.CONC(1, 1, ks);
            if (law == MonodLaw::Multiplicative)
                BIOMUL(m, TIMV, m.sg.CAVG);
            else
                BIOMIN(m, TIMV, m.sg.CAVG);
            for (int ks = 1; ks <= r.nsol; ++ks) {
                const double c =
                    m.sg.CONC(1, 1, ks) - (m.sg.RDEG(1, 1, ks) + m.sg.RPROD(1, 1, ks)) * TIMV;
                m.sg.CONC(1, 1, ks) = std::max(c, 0.0);
            }
        }
        out.push_back(state());
    }
    return out;
}

// The reference itself against the closed form of a Monod batch culture without
// death: with R = UMAX·X·S/(K + S), dS/dt = -R and dX/dt = Y·R, X + Y·S = A stays
// constant and the time at which the culture reaches (S, X) is
//   t = [(1/Y + K/A)·ln(X/X0) - (K/A)·ln(S/S0)] / UMAX.
TEST(MonodBatch, ReferenceMatchesTheClosedFormOfAMonodCulture) {
    Reactor r{};
    r.name = "closed form";
    r.nsol = 1;
    r.npop = 1;
    r.T = 10.0 * 86400.0;
    add_process(r.bio, 1, 2e-5, 0.5, {{1, 3.0}}, {1.0});
    r.C0[0] = 20.0, r.X0[0] = 0.1;
    const double Y = 0.5, K = 3.0, UMAX = 2e-5, A = r.X0[0] + Y * r.C0[0];
    const int samples = 20;
    const auto ref = reference(r, MonodLaw::Multiplicative, samples, 200);
    EXPECT_LT(ref.back()[0], 1.0); // the substrate is nearly used up
    for (int s = 1; s <= samples; ++s) {
        const double S = ref[s][0], X = ref[s][NSOLMAX];
        EXPECT_NEAR(X + Y * S, A, 1e-12 * A);
        const double t =
            ((1.0 / Y + K / A) * std::log(X / r.X0[0]) - K / A * std::log(S / r.C0[0])) / UMAX;
        EXPECT_NEAR(t, r.T * s / samples, 1e-7 * r.T) << s;
    }
}

// Every reactor under both laws: the moves follow the reference within the first-order
// error of the explicit update, and halving the move roughly halves the difference.
TEST(MonodBatch, MovesConvergeToTheReferenceAtFirstOrder) {
    const int samples = 60, moves = 10; // 600 moves, then 1200
    for (const Reactor& r : reactors()) {
        for (MonodLaw law : {MonodLaw::Multiplicative, MonodLaw::Minimum}) {
            SCOPED_TRACE(std::string(r.name) +
                         (law == MonodLaw::Minimum ? ", minimum" : ", multiplicative"));
            const auto ref = reference(r, law, samples, 200);
            const double coarse = scaled_difference(simulate(r, law, samples, moves), ref);
            const double fine = scaled_difference(simulate(r, law, samples, 2 * moves), ref);
            std::printf("[ batch ] %-26s %-14s difference %.3e (TIMV) %.3e (TIMV/2) ratio %.2f\n",
                        r.name, law == MonodLaw::Minimum ? "minimum" : "multiplicative", coarse,
                        fine, coarse / fine);
            EXPECT_LT(coarse, 0.05);
            EXPECT_GT(coarse / fine, 1.7);
            EXPECT_LT(coarse / fine, 2.3);
        }
    }
}

} // namespace
} // namespace tarnix
