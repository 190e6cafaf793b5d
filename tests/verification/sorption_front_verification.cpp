// Nonlinear sorption and ion-exchange fronts in a column, against the theory of
// chromatographic fronts. A strip one cell wide (NY = 3) carries steady uniform
// flow between two strongly leaky end nodes (about 1 m/day, dispersivity 10 m).
// - Step input into a clean column with a favourable isotherm (Langmuir, and
//   monovalent exchange with a selectivity above 1): the front sharpens into a
//   shock that dispersion holds at a constant pattern, travelling at the
//   velocity over the chord retardation factor at the input concentration.
//   Checked: the C0/2 point against the travelling-wave solution, the speed of
//   that point, the plateau behind the front, the whole profile, and the
//   printed water and chemical mass-balance errors.
// - The exchange column, loaded, flushed with clean water: the front spreads
//   as a simple wave in which every concentration travels at the velocity over
//   its differential retardation factor. Checked: the C0/2 point against the
//   simple wave, the whole profile and the printed mass-balance errors.
// The profiles are compared with a fine finite-volume solution of the same
// column equation (support/analytic, itself checked against the closed forms),
// which holds where the closed forms hold only in their limits. The isotherms
// are written here from their textbook forms (the mass-action law for
// exchange), not from the simulator's closed forms of the retardation factors.
#include "verification_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace tarnix::test {
namespace {

constexpr double day = 86400.0;

constexpr double strip_RHOB = 1.5; // RHOB/POROS = 6
constexpr double rhobp = strip_RHOB / strip::poros;

// The strip carrying one sorbing solute, printed every step.
Deck strip_deck(int IREACT, std::vector<double> reaction, double inflow, double initial) {
    Deck d = test::strip_deck(inflow);
    d.title = "VERIFICATION: NONLINEAR FRONT IN A COLUMN";
    d.NPNT = 1;
    d.sets[0].IREACT = IREACT;
    d.sets[0].reaction = std::move(reaction);
    d.conc = {DeckMap::constant(initial)};
    return d;
}

// Langmuir, S = CEC EKL C / (1 + EKL C), with EKL C0 = 2 and RHOB EKL CEC/POROS
// = 3: the chord factor at C0 is 2, the differential factor 4/3 at C0 and 4 at
// the foot of the front.
constexpr double EKL = 0.02, langmuir_CEC = 25;

double langmuir_total(double c) {
    return c + rhobp * langmuir_CEC * EKL * c / (1 + EKL * c);
}

// Monovalent exchange of the entering ion A against the resident ion B, the
// solution's total CTOT of both fixed: the mass-action law S/(CEC - S) = EK C /
// (CTOT - C) gives S = EK CEC C / (CTOT - C + EK C). EK = 4, CEC = 20 and C0 =
// CTOT = 100 (the entering water carries A only): the chord factor at C0 is
// 2.2, the differential factor 1.3 at C0 and 5.8 at the foot of the front.
constexpr double EK = 4, exchange_CEC = 20, CTOT = 100;

double exchange_total(double c) {
    return c + rhobp * EK * exchange_CEC * c / (CTOT - c + EK * c);
}

// Where the profile of solute 1 crosses `level` (linear between nodes): the
// first crossing from upstream, downward when `falling`; -1 when there is none.
double crossing(const ProfileBlock& p, double level, bool falling) {
    for (int ii = 2; ii < strip::NX - 1; ++ii) {
        const double a = p.c[std::size_t(ii - 1)][0], b = p.c[std::size_t(ii)][0];
        if (falling ? (a >= level && b < level) : (a < level && b >= level))
            return strip_x(ii) + strip::dx * (a - level) / (a - b);
    }
    return -1;
}

void report(const VerificationRow& row) {
    record_verification(row);
    std::printf("    %s: %s = %.3g (tolerance %.3g)\n", row.name.c_str(), row.metric.c_str(),
                row.measured, row.tolerance);
}

const char* const column_reference =
    "finite-volume solution of the same column equation, 0.5 m cells (checked against the "
    "flux-inlet, travelling-wave and simple-wave solutions)";

// The whole profile at every print point from the second step on, against the
// finite-volume solution. Measured: 1.5 to 2.5 % of C0, at the steep part of
// the front, from particle sampling with four particles a cell and the mixing
// inflow cell. A tolerance of 3 % of C0; a front one cell out of place differs
// by 15 to 25 %.
constexpr double profile_tolerance = 0.03;

void check_profiles(const std::string& name, const std::vector<ProfileBlock>& profiles,
                    std::function<double(double)> total, double inflow, double initial) {
    const double v = strip_velocity() * day; // in days, as the profile file
    ColumnSolution col(std::move(total), v, strip::beta * v, inflow, initial,
                       (strip::NX - 2) * strip::dx, 0.5);
    double worst = 0, worst_days = 0, worst_x = 0;
    int compared = 0;
    for (const ProfileBlock& p : profiles) {
        col.advance_to(p.days);
        if (p.days < 36.5) continue;
        for (int ii = 2; ii < strip::NX; ++ii, ++compared) {
            const double d =
                std::fabs(p.c[std::size_t(ii - 1)][0] - col.concentration(strip_x(ii))) / strip::C0;
            if (d > worst) worst = d, worst_days = p.days, worst_x = strip_x(ii);
        }
    }
    EXPECT_GT(compared, 5000);
    EXPECT_LE(worst, profile_tolerance) << "at " << worst_x << " m, " << worst_days << " days";
    report({name + ", profile", "concentration profile along the strip (bioprof.out)",
            column_reference, "max |C - Cref| / C0, every print point from the second step on",
            worst, profile_tolerance,
            "1.5 to 2.5 % at the steep part of the front from particle sampling and the mixing "
            "inflow cell; a front one cell out of place differs by 15 to 25 %"});
}

// The largest printed chemical mass-balance error of solute 1 from the second
// time step on (the first step's percentages divide by the little mass that has
// entered or left by then): ERR1 when mass entered, ERR2 when the column is
// flushed; and the water budget of every step.
void check_balances(const std::string& name, const std::string& listing, bool flushed) {
    double worst = 0;
    int balances = 0;
    for (const ChemicalBalance& b : read_chemical_balances(listing)) {
        if (b.ks != 1 || b.N < 2) continue;
        ++balances;
        if (flushed) {
            EXPECT_TRUE(b.has_err2) << "step " << b.N << " move " << b.IMOV;
        }
        const double e = std::fabs(flushed ? b.err2 : b.err1);
        worst = std::max(worst, e);
        EXPECT_LE(e, 2.0) << "step " << b.N << " move " << b.IMOV;
    }
    EXPECT_GT(balances, 40);
    // the water budget of the steady strip closes to the solver's tolerance
    const auto water = read_water_budget_errors(listing);
    EXPECT_EQ(water.size(), 10u); // one a step
    double worst_water = 0;
    for (double e : water) worst_water = std::max(worst_water, std::fabs(e));
    EXPECT_LE(worst_water, 0.01);
    report({name + ", water budget", "water mass-balance error of the listing",
            "conservation of volume", "max |ERROR (AS PERCENT)| of every step", worst_water, 0.01,
            "steady flow solved to TOL = 1E-4 m"});
    report({name + ", mass balance",
            flushed ? "chemical mass-balance error of the listing (the initial mass against its "
                      "change)"
                    : "chemical mass-balance error of the listing",
            "conservation of mass",
            std::string("max |ERROR (AS PERCENT)| ") + (flushed ? "(second comparison) " : "") +
                "from the second step on",
            worst, 2.0, "required of a run without wells"});
}

// The front position is compared once the front has left the inflow cell by
// three cells (before that no grid resolves it), with a tolerance of half a
// cell: the difference measured is a fifth of a cell, of which a tenth of a
// cell is the reference's own (the flux inlet holds a little less mass than the
// travelling wave behind the front, a finite-volume solution of the column
// says so); a front travelling 2 % too fast or too slow is 3.6 m off at the end
// of the year, and one at the differential instead of the chord factor 80 m.
constexpr double position_tolerance = 0.5 * strip::dx;

void check_shock(const std::string& name, const Deck& d, std::function<double(double)> total) {
    const RunFiles res = run_program(d);
    ASSERT_EQ(res.status, 0);
    const double v = strip_velocity(), D = strip::beta * v;
    const TravellingFront front(total, strip::C0, v, D);

    const auto profiles = read_profiles(res.profile, 1);
    ASSERT_EQ(profiles.size(), 61u); // the initial block, then six a step
    double worst_position = 0, worst_plateau = 0, overshoot = 0;
    double st = 0, sx = 0, stt = 0, stx = 0;
    int compared = 0;
    for (const ProfileBlock& p : profiles) {
        const double t = p.days * day;
        const double ref = front.velocity() * t + front.half_offset();
        if (ref < 3 * strip::dx) continue;
        const double x = crossing(p, strip::C0 / 2, /*falling=*/true);
        ++compared;
        worst_position = std::max(worst_position, std::fabs(x - ref));
        EXPECT_NEAR(x, ref, position_tolerance) << "at " << p.days << " days";
        st += t, sx += x, stt += t * t, stx += t * x;
        // the plateau where the travelling wave has reached 99 % of C0, and no
        // overshoot anywhere
        for (int ii = 2; ii < strip::NX; ++ii) {
            const double c = p.c[std::size_t(ii - 1)][0];
            overshoot = std::max(overshoot, c / strip::C0 - 1);
            if (front.concentration(strip_x(ii), t) < 0.99 * strip::C0) continue;
            worst_plateau = std::max(worst_plateau, std::fabs(c / strip::C0 - 1));
        }
    }
    EXPECT_GT(compared, 50);
    // least-squares speed of the C0/2 point
    const double speed = (compared * stx - st * sx) / (compared * stt - st * st);
    const double speed_error = std::fabs(speed / front.velocity() - 1);
    EXPECT_LT(speed_error, 0.01);
    EXPECT_LT(worst_plateau, 0.02);
    EXPECT_LE(overshoot, 0.0);
    std::printf("    chord factor %.4g, front speed %.4g m/day (reference %.4g), C0/2 point "
                "%.3g m behind the equal-area point\n",
                total(strip::C0) / strip::C0, speed * day, front.velocity() * day,
                -front.half_offset());

    report({name + ", front position",
            "C0/2 point of the profile (bioprof.out) at every print point",
            "travelling-wave (constant-pattern) solution of a favourable isotherm (Bolt 1982; "
            "van der Zee 1990), equal-area point at v t / RFC(C0)",
            "max |x - xref| in m once the front has travelled three cells", worst_position,
            position_tolerance,
            "half a cell; a fifth of a cell measured, half of it the reference's own inlet "
            "deficit; 2 % off in speed gives 3.6 m"});
    report({name + ", front speed", "speed of the C0/2 point, least squares over the year",
            "v / RFC(C0), the chord retardation factor at the input concentration",
            "|u / uref - 1|", speed_error, 0.01,
            "1 % is 1.8 m over the year; at the differential factor at C0 the front would run 50 "
            "to 70 % faster"});
    report({name + ", plateau", "concentration behind the front", "C0",
            "max |C/C0 - 1| where the travelling wave exceeds 0.99 C0", worst_plateau, 0.02,
            "the reference's 1 % band and the 0.1 % rounding of the profile file"});
    check_profiles(name, profiles, total, strip::C0, 0);
    check_balances(name, res.listing, /*flushed=*/false);
}

TEST(SorptionFront, LangmuirShockTravelsAtTheChordVelocity) {
    check_shock("Langmuir step input",
                strip_deck(3, {strip_RHOB, EKL, langmuir_CEC, 0}, strip::C0, 0), langmuir_total);
}

TEST(ExchangeFront, MonovalentShockTravelsAtTheChordVelocity) {
    check_shock("monovalent exchange, loading",
                strip_deck(4, {strip_RHOB, EK, exchange_CEC, CTOT, 0}, strip::C0, 0),
                exchange_total);
}

// The loaded column flushed. The C0/2 point is compared with the simple wave
// once it has travelled ten cells, with a tolerance of one cell: dispersion
// shifts it from the dispersion-free simple wave by 1.5 to 2 m (the finite-
// volume solution says so), while an error in the differential factor at C0/2
// of 5 % shifts it by 10 m at the end of the year. Away from the middle the
// dispersion of 10 m reshapes the fan, which the profile check covers.
TEST(ExchangeFront, FlushedColumnSpreadsAtTheDifferentialVelocities) {
    const std::string name = "monovalent exchange, flushing";
    const RunFiles res =
        run_program(strip_deck(4, {strip_RHOB, EK, exchange_CEC, CTOT, 0}, 0, strip::C0));
    ASSERT_EQ(res.status, 0);
    const double v = strip_velocity();
    // RFD = dT/dC, by central differences of the total mass
    auto rfd = [](double c) {
        const double h = 1e-4;
        return (exchange_total(c + h) - exchange_total(c - h)) / (2 * h);
    };
    const auto profiles = read_profiles(res.profile, 1);
    ASSERT_EQ(profiles.size(), 61u);
    double worst_position = 0;
    int compared = 0;
    for (const ProfileBlock& p : profiles) {
        const double t = p.days * day;
        const double ref = v * t / rfd(strip::C0 / 2);
        if (ref < 10 * strip::dx) continue;
        const double x = crossing(p, strip::C0 / 2, /*falling=*/false);
        ++compared;
        worst_position = std::max(worst_position, std::fabs(x - ref));
        EXPECT_NEAR(x, ref, strip::dx) << "at " << p.days << " days";
    }
    EXPECT_GT(compared, 40);
    report({name + ", C0/2 point", "C0/2 point of the profile (bioprof.out) at every print point",
            "simple wave, each C at v t / RFD(C) (dispersion-free limit; Appelo and Postma 2005)",
            "max |x - xref| in m once the point has travelled ten cells", worst_position, strip::dx,
            "one cell; dispersion shifts the exact solution by 1.5 to 2 m, a 5 % error in RFD "
            "by 10 m"});
    check_profiles(name, profiles, exchange_total, 0, strip::C0);
    check_balances(name, res.listing, /*flushed=*/true);
}

} // namespace
} // namespace tarnix::test
