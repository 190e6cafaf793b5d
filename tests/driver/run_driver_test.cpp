// The driver's period loop on its own: the state is set up here and every
// operation is replaced by a recorder of what the driver asked for.
#include "driver/driver.hpp"
#include "records/stop.hpp"
#include "state/parallel.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarnix {
namespace {

struct Call {
    std::string op;
    int kper, n, ilast, arg;
    double sumt, tim;
};

std::vector<Call> calls;

void record(const Model& m, const char* op, int arg = 0) {
    calls.push_back({op, m.run.KPER, m.run.N, m.run.ILAST, arg, m.time.SUMT,
                     m.run.N >= 1 ? m.time.TIM(m.run.N) : 0.0});
}

void rec_check(const Model& m) {
    record(m, "CHECK");
}
// The redefinition step of a later period keeps the time-step table.
void rec_rddeck(Model& m) {
    record(m, "RDDECK");
}
void rec_genpt(Model& m, int kp) {
    record(m, "GENPT", kp);
}
void rec_sipflo(Model& m) {
    record(m, "SIPFLO");
}
void rec_hedout(Model& m) {
    record(m, "HEDOUT");
}
void rec_veldsp(Model& m, int kpsel) {
    record(m, "VELDSP", kpsel);
}
void rec_movpts(Model& m) {
    record(m, "MOVPTS");
}
void rec_final(Model& m) {
    record(m, "FINAL");
}

const Operations recorders{rec_check,  rec_rddeck, rec_genpt,  rec_sipflo,
                           rec_hedout, rec_veldsp, rec_movpts, rec_final};

std::vector<Call> only(const char* op) {
    std::vector<Call> out;
    for (const auto& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

// One mobile particle set, a period of `perlen` seconds and equal steps of `step`.
std::unique_ptr<Model> setup(int ntim, double perlen, double step, int npmp = 1) {
    calls.clear();
    auto m = make_model();
    m->run.NTIM = ntim;
    m->run.NPMP = npmp;
    m->run.npset = 1;
    m->set.RF(1) = 1.0;
    m->set.RF2MIN(1) = 1.0;
    m->time.PERLEN = perlen;
    for (int k = 1; k <= ntim; ++k) m->time.TIM(k) = step;
    return m;
}

TEST(PeriodLoop, ShortensTheStepThatReachesTheEndOfThePeriod) {
    auto m = setup(10, 1000.0, 300.0);
    run_periods(*m, recorders);
    auto steps = only("SIPFLO");
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[3].n, 4);
    EXPECT_DOUBLE_EQ(steps[3].tim, 100.0); // TIM(N) holds the length actually used
    EXPECT_DOUBLE_EQ(steps[3].sumt, 1000.0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(steps[k].ilast, 0);
    EXPECT_EQ(steps[3].ilast, 1);
    // the last step of the period prints the heads even without NPNT
    auto heads = only("HEDOUT");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].n, 4);
    // every step calls flow, velocities and moves in this order
    ASSERT_EQ(calls.size(), 4u * 3 + 1);
    EXPECT_EQ(calls[0].op, "SIPFLO");
    EXPECT_EQ(calls[1].op, "VELDSP");
    EXPECT_EQ(calls[2].op, "MOVPTS");
    EXPECT_EQ(m->run.KPER, 2);
}

TEST(PeriodLoop, HeadPrintoutSteps) {
    struct Case {
        int npnt;
        std::vector<int> steps;
    } cases[] = {{0, {7}}, {3, {3, 6, 7}}, {1, {1, 2, 3, 4, 5, 6, 7}}, {-2, {7}}};
    for (const auto& c : cases) {
        auto m = setup(7, 1.0e9, 10.0);
        m->run.NPNT = c.npnt;
        run_periods(*m, recorders);
        std::vector<int> got;
        for (const auto& h : only("HEDOUT")) got.push_back(h.n);
        EXPECT_EQ(got, c.steps) << "NPNT = " << c.npnt;
        EXPECT_EQ(only("SIPFLO").size(), 7u);
        EXPECT_EQ(only("SIPFLO").back().ilast, 0); // the period is not used up
    }
}

TEST(PeriodLoop, ChoosesTheMobileSetWithTheSmallestRetardation) {
    struct Case {
        double r1, r2;
        int immob1, immob2;
        int kpsel;
    } cases[] = {
        {1.5, 1.2, 0, 0, 2}, {1.2, 1.2, 0, 0, 1},
        {1.5, 1.2, 0, 1, 1}, {2.0e4, 3.0e4, 0, 0, 1}, // no product below 1.0E4: the first set
        {1.2, 1.5, 1, 0, 2}, {1.2, 1.5, -1, 0, 2},    // a negative IMMOB is not chosen either
    };
    for (const auto& c : cases) {
        auto m = setup(1, 100.0, 100.0);
        m->run.npset = 2;
        m->set.RF(1) = c.r1;
        m->set.RF(2) = 1.0;
        m->set.RF2MIN(2) = c.r2;
        m->set.IMMOB(1) = c.immob1;
        m->set.IMMOB(2) = c.immob2;
        run_periods(*m, recorders);
        auto v = only("VELDSP");
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].arg, c.kpsel) << c.r1 << " " << c.r2 << " " << c.immob1 << c.immob2;
    }
}

TEST(PeriodLoop, LaterPeriodsStartAtTheNominalEndOfTheLastOne) {
    // three steps of 100 s cannot fill a period of 1000 s: the next period starts
    // at 1000 s regardless, so its first remaining time exceeds PERLEN by the lag
    auto m = setup(3, 1000.0, 100.0, 2);
    run_periods(*m, recorders);
    auto steps = only("SIPFLO");
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_DOUBLE_EQ(steps[2].sumt, 300.0);
    EXPECT_EQ(steps[3].kper, 2);
    EXPECT_EQ(steps[3].n, 1);
    EXPECT_DOUBLE_EQ(steps[5].sumt, 600.0);
    EXPECT_DOUBLE_EQ(m->drv.TSTART, 1000.0);
    auto decks = only("RDDECK");
    ASSERT_EQ(decks.size(), 1u);
    EXPECT_EQ(decks[0].kper, 2);
}

TEST(PeriodLoop, NoPeriodsOrNoSteps) {
    auto m = setup(5, 1000.0, 100.0, 0);
    run_periods(*m, recorders);
    EXPECT_TRUE(calls.empty());
    auto m2 = setup(0, 1000.0, 100.0, 2);
    run_periods(*m2, recorders);
    EXPECT_EQ(only("SIPFLO").size(), 0u);
    EXPECT_EQ(only("RDDECK").size(), 1u);
    EXPECT_EQ(m2->run.KPER, 3);
}

TEST(RunSequence, GeneratesEverySetThenRunsAndWritesTheFinalGrids) {
    test::TempDir dir;
    dir.write("input.dat", "\n");
    calls.clear();
    auto m = make_model();
    m->io.dir = dir.path();
    // the recorder of the first deck sets what a deck would
    Operations ops = recorders;
    ops.RDDECK = [](Model& mm) {
        record(mm, "RDDECK");
        mm.run.npset = 2;
        mm.run.NPMP = 0;
        mm.run.NUMOBS = 1;
        mm.obs.IXOBS(1) = 3;
        mm.obs.IYOBS(1) = 4;
        mm.run.nsol = 2;
    };
    run(*m, ops);
    flush_all(*m);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].op, "CHECK"); // the whole deck before anything else
    EXPECT_EQ(calls[1].op, "RDDECK");
    EXPECT_EQ(calls[1].kper, 0);
    EXPECT_EQ(calls[2].op, "GENPT");
    EXPECT_EQ(calls[2].arg, 1);
    EXPECT_EQ(calls[2].kper, 0);
    EXPECT_EQ(calls[3].arg, 2);
    EXPECT_EQ(calls[4].op, "FINAL");
    EXPECT_EQ(dir.read("bioprof.out"),
              " Col.  Solute Conc. (mg/L) C1 to Cnsol,  Biomass Conc. (mg/L) X1 to Xnpop\n");
    EXPECT_EQ(
        dir.read("bioobs1.out"),
        "0OBS.WELL NO.    X    Y\n"
        "\n"
        "      1          3    4\n"
        "\n"
        "  N  TIME (DAYS)  Solute Conc. (mg/L) C1 to Cnsol,  Biomass Conc. (mg/L) X1 to Xnpop\n");
    EXPECT_TRUE(dir.exists("biocon1.out"));
    EXPECT_TRUE(dir.exists("biocon2.out"));
    EXPECT_FALSE(dir.exists("biocon3.out"));
    EXPECT_FALSE(dir.exists("biopop1.out"));
}

TEST(RunInDirectory, StopsReportTheirStatusAndWriteNothingWithoutADeck) {
    test::TempDir dir;
    EXPECT_EQ(run_in_directory(dir.path()), int(Status::Input));
    EXPECT_FALSE(dir.exists("tarnix.out")); // nothing is written before the deck is open
    // a folder in the way of a result file
    dir.write("input.dat", "\n");
    std::filesystem::create_directory(dir.file("bioprof.out"));
    EXPECT_EQ(run_in_directory(dir.path()), int(Status::Output));
    EXPECT_TRUE(dir.exists("tarnix.out"));
}

// A small deck runs on one thread by default (without starting the program again
// for the threads' wait), a large one on threads; what cannot be read is left to
// the run, which says why.
TEST(DeckFitsOneThread, FromTheControlRecord) {
    const int before = sweep_threads();
    set_sweep_threads(4); // as on a machine with cores to spare
    const std::string title = "TITLE\n";
    const struct {
        const char* control; // the record after the title; nullptr: no deck
        bool small;
    } cases[] = {
        {"2 1 20 3 200 1 10 1 300 2 4 1 0 0 0 0 0 0 1 0 1\n", true},      // 20 x 3 strip
        {"24 1 42 10 20000 6 10 3 200 0 9 3 0 -1 0 0 0 1 3 2 1\n", true}, // plume example
        {"30 1 -220 100 84000 10 10 4 400 7 4 3 0 0 0 0 0 1 5 2 3\n", false},
        {"30 1 50 50 2000 10 10 4 400 7 4 3\n", false},   // 2,500 cells
        {"30 1 20 20 84000 10 10 4 400 7 40 3\n", false}, // 16,000 particles
        {"30, 1, 20 / 3\n", false},                       // no grid size given
        {"2 1 X 3 200\n", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        if (c.control) dir.write("input.dat", title + c.control);
        EXPECT_EQ(deck_fits_one_thread(dir.path()), c.small) << (c.control ? c.control : "no deck");
    }
    // a deck that is not a plain file is not read ahead of the run
    test::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("input.dat").c_str(), 0600), 0);
    EXPECT_FALSE(deck_fits_one_thread(dir.path()));
    set_sweep_threads(before);
}

} // namespace
} // namespace tarnix
