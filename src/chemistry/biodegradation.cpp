// Monod biodegradation by immobile microbial populations. Once per particle move,
// every degradation process is evaluated in every active cell at the time-centred
// concentrations of the move: the rate of a process is the maximum uptake rate of
// its population, scaled by the biomass, by Monod terms of its substrates (all
// multiplied, or the smallest alone) and of its nutrients, and by competitive,
// noncompetitive and Haldane inhibition. The rates become the consumption RDEG and
// production RPROD of each solute, which the cell update applies explicitly over
// the move; the biomass grows with the yield of what its processes took, dies at
// its death rate, never falls below its initial value, and its dying part returns
// nutrients to the water.
#include "chemistry/biodegradation.hpp"
#include "chemistry/chemistry.hpp"
#include "records/stop.hpp"
#include "state/parallel.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace tarnix {

namespace {

// Competitive inhibition raises the apparent half-saturation constant of every
// substrate of the process by the factor CIF: the inhibitors compete for the same
// enzyme sites. The multiplicative law adds their loads, the minimum law compounds
// them.
double competitive_factor(const Biodegradation& bio, MonodLaw law, int ip,
                          const Array1<double, NSOLMAX>& C) {
    double CIF = 1.0;
    for (int k = 1; k <= bio.NCOMP(ip); ++k) {
        const double load = C(bio.ICOMP(ip, k)) / bio.XKC(ip, k);
        if (law == MonodLaw::Multiplicative)
            CIF = CIF + load;
        else
            CIF = CIF * (1.0 + load);
    }
    return CIF;
}

// Noncompetitive inhibition slows the maximum rate itself, by 1/(1 + C/K) per inhibitor.
double noncompetitive_factor(const Biodegradation& bio, int ip, const Array1<double, NSOLMAX>& C) {
    double NIF = 1.0;
    for (int k = 1; k <= bio.NNONC(ip); ++k)
        NIF = NIF * (1.0 / (1.0 + C(bio.INONC(ip, k)) / bio.XKN(ip, k)));
    return NIF;
}

// Haldane (self- or substrate) inhibition: C²/K enters the Monod denominator, so
// the rate falls again at high inhibitor concentrations.
double haldane_term(const Biodegradation& bio, int ip, const Array1<double, NSOLMAX>& C) {
    double HIF = 0.0;
    for (int k = 1; k <= bio.NHALD(ip); ++k) {
        const double c = C(bio.IHALD(ip, k));
        HIF = HIF + c * c / bio.XKH(ip, k);
    }
    return HIF;
}

// No process may take more of a solute over the move than the cell holds, less
// what the earlier processes of the cell already take from it.
double limit_to_availability(const Biodegradation& bio, int ip, int nsol, double TIMV,
                             const Array1<double, NSOLMAX>& C, const Array1<double, NSOLMAX>& RDEG,
                             const Array1<double, NSOLMAX>& RPROD, double R) {
    for (int ks = 1; ks <= nsol; ++ks) {
        const double uptk = bio.UPTK(ip, ks);
        if (!(uptk > 0.0 && uptk * R > 0.0)) continue;
        const double s = C(ks);
        if (uptk * R * TIMV > s) R = s / (uptk * TIMV);
        if (uptk * R > 0.0 && (uptk * R + RDEG(ks) + RPROD(ks)) * TIMV > s)
            R = (s - (RDEG(ks) + RPROD(ks)) * TIMV) / (uptk * TIMV);
    }
    return R;
}

// A rate taken by the biomass from a solute counts as consumption, a rate it gives
// back as production (negative).
void book_rate(Array1<double, NSOLMAX>& RDEG, Array1<double, NSOLMAX>& RPROD, int ks, double rate,
               bool consumed) {
    if (consumed)
        RDEG(ks) = RDEG(ks) + rate;
    else
        RPROD(ks) = RPROD(ks) + rate;
}

} // namespace

void degrade_cell(const Biodegradation& bio, MonodLaw law, int nsol, int npop, double TIMV,
                  BioCell& cell) {
    // reads the parameters and cell.C, cell.BIOM, cell.BIOM0; writes cell.RDEG,
    // cell.RPROD and cell.BIOM
    const auto& C = cell.C;
    auto& RDEG = cell.RDEG;
    auto& RPROD = cell.RPROD;
    auto& BIOM = cell.BIOM;

    double GRATE[NPOPMAX + 1]; // specific growth rate of each population (1/s)
    double ZF[NPOPMAX + 1];    // self-inhibition: a dense biomass slows its own uptake
    for (int p = 1; p <= npop; ++p) {
        GRATE[p] = 0.0;
        ZF[p] = 1.0 + bio.zinhibfac(p) * BIOM(p);
    }
    // every rate starts at zero (the whole arrays: a fixed count of stores)
    for (int ks = 1; ks <= NSOLMAX; ++ks) {
        RDEG(ks) = 0.0;
        RPROD(ks) = 0.0;
    }

    // Processes in deck order: a later process sees what the earlier ones take.
    for (int ip = 1; ip <= bio.NPROC; ++ip) {
        const int p = bio.IPOP(ip);
        const double X = BIOM(p);
        const double CIF = competitive_factor(bio, law, ip, C);
        const double NIF = noncompetitive_factor(bio, ip, C);
        const double HIF = haldane_term(bio, ip, C);
        const double R0 = bio.UMAX(ip) * NIF * X / ZF[p];

        double R;
        if (law == MonodLaw::Multiplicative) {
            R = R0;
            for (int k = 1; k <= bio.NSUBS(ip); ++k) {
                const double s = C(bio.ISUB(ip, k));
                R = R * (s / (bio.XKS(ip, k) * CIF + s + HIF));
            }
            R = limit_to_availability(bio, ip, nsol, TIMV, C, RDEG, RPROD, R);
            // nutrients limit the rate first, then each is taken up in proportion
            // to the biomass the process builds
            for (int n = 1; n <= bio.NNUT; ++n) {
                const double sn = C(bio.INUT(n));
                R = R * sn / (bio.KHNUT(n) + sn);
            }
            for (int n = 1; n <= bio.NNUT; ++n)
                book_rate(RDEG, RPROD, bio.INUT(n), R * bio.YIELD(ip) / bio.YNUT(n), R >= 0.0);
        } else {
            // 100·R0 stands for "no limiting term yet": the strictly smallest term wins,
            // so the choice does not depend on the order of the substrates
            R = 100.0 * R0;
            for (int k = 1; k <= bio.NSUBS(ip); ++k) {
                const double s = C(bio.ISUB(ip, k));
                const double term = R0 * (s / (bio.XKS(ip, k) * CIF + s + HIF));
                if (term < R) R = term;
            }
            for (int n = 1; n <= bio.NNUT; ++n) {
                const double sn = C(bio.INUT(n));
                const double term = R0 * sn / (bio.KHNUT(n) + sn);
                if (term < R) R = term;
                book_rate(RDEG, RPROD, bio.INUT(n), R * bio.YIELD(ip) / bio.YNUT(n), R >= 0.0);
            }
        }

        // substrates and electron acceptors are consumed, products released, in
        // proportion to their uptake coefficients
        for (int ks = 1; ks <= nsol; ++ks) {
            const double v = bio.UPTK(ip, ks) * R;
            book_rate(RDEG, RPROD, ks, v, v >= 0.0);
        }
        if (X > 0.0) GRATE[p] = GRATE[p] + bio.YIELD(ip) * R / X;
    }

    // The biomass follows its net specific growth rate exactly over the move, but
    // never falls below the initial (background) population.
    bool above_floor[NPOPMAX + 1];
    for (int p = 1; p <= npop; ++p) {
        BIOM(p) = BIOM(p) * cell.growth[p - 1]((GRATE[p] - bio.DEATH(p)) * TIMV);
        above_floor[p] = true;
        if (BIOM(p) < cell.BIOM0(p)) {
            BIOM(p) = cell.BIOM0(p);
            above_floor[p] = false;
        }
    }

    // Dying biomass returns its nutrients to the water; a population held at its
    // floor is taken as not dying.
    for (int n = 1; n <= bio.NNUT; ++n)
        for (int p = 1; p <= npop; ++p)
            if (above_floor[p])
                RPROD(bio.INUT(n)) =
                    RPROD(bio.INUT(n)) - bio.RELNUT(n) / bio.YNUT(n) * bio.DEATH(p) * BIOM(p);
}

void check_biodegradation_indices(const Biodegradation& bio, int nsol, int npop) {
    auto reject = [](const std::string& what) {
        throw Stop(Status::Input, "input.dat: biodegradation records: " + what, true);
    };
    auto check_count = [&](const char* name, int ip, int count, int cap) {
        if (count > cap)
            reject(std::string(name) + " of process " + std::to_string(ip) + " is " +
                   std::to_string(count) + ", more than the " + std::to_string(cap) + " allowed");
    };
    auto check_solute = [&](const char* role, int ip, int ks) {
        if (ks < 1 || ks > nsol)
            reject(std::string(role) + " of process " + std::to_string(ip) + " is solute " +
                   std::to_string(ks) + ", but the run has solutes 1 to " + std::to_string(nsol));
    };
    if (nsol > NSOLMAX)
        reject("nsol = " + std::to_string(nsol) + " exceeds " + std::to_string(NSOLMAX));
    if (npop > NPOPMAX)
        reject("npop = " + std::to_string(npop) + " exceeds " + std::to_string(NPOPMAX));
    if (bio.NPROC > NPROCMAX)
        reject("NPROC = " + std::to_string(bio.NPROC) + " exceeds " + std::to_string(NPROCMAX));
    if (bio.NNUT > NNUTMAX)
        reject("NNUT = " + std::to_string(bio.NNUT) + " exceeds " + std::to_string(NNUTMAX));
    for (int ip = 1; ip <= bio.NPROC; ++ip) {
        if (bio.IPOP(ip) < 1 || bio.IPOP(ip) > npop)
            reject("process " + std::to_string(ip) + " is performed by population " +
                   std::to_string(bio.IPOP(ip)) + ", but the run has populations 1 to " +
                   std::to_string(npop));
        check_count("NSUBS", ip, bio.NSUBS(ip), NSUBSMAX);
        check_count("NCOMP", ip, bio.NCOMP(ip), NINHMAX);
        check_count("NNONC", ip, bio.NNONC(ip), NINHMAX);
        check_count("NHALD", ip, bio.NHALD(ip), NINHMAX);
        for (int k = 1; k <= bio.NSUBS(ip); ++k) check_solute("substrate", ip, bio.ISUB(ip, k));
        for (int k = 1; k <= bio.NCOMP(ip); ++k)
            check_solute("competitive inhibitor", ip, bio.ICOMP(ip, k));
        for (int k = 1; k <= bio.NNONC(ip); ++k)
            check_solute("noncompetitive inhibitor", ip, bio.INONC(ip, k));
        for (int k = 1; k <= bio.NHALD(ip); ++k)
            check_solute("Haldane inhibitor", ip, bio.IHALD(ip, k));
    }
    for (int n = 1; n <= bio.NNUT; ++n)
        if (bio.INUT(n) < 1 || bio.INUT(n) > nsol)
            reject("nutrient " + std::to_string(n) + " is solute " + std::to_string(bio.INUT(n)) +
                   ", but the run has solutes 1 to " + std::to_string(nsol));
}

namespace {

// Whether a[0..n-1] and b[0..n-1] hold the same values to the last bit (a -0
// differs from a +0, and a not-a-number equals the same not-a-number).
bool same_bits(const double* a, const double* b, int n) {
    for (int i = 0; i < n; ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
    return true;
}

void copy(const double* from, double* to, int n) {
    for (int i = 0; i < n; ++i) to[i] = from[i];
}

} // namespace

void degrade_next_cell(const Biodegradation& bio, MonodLaw law, int nsol, int npop, double TIMV,
                       BioCell& cell) {
    auto& last = cell.last;
    if (last.kept && same_bits(last.C, cell.C.data(), nsol) &&
        same_bits(last.BIOM, cell.BIOM.data(), npop) &&
        same_bits(last.BIOM0, cell.BIOM0.data(), npop)) {
        copy(last.RDEG, cell.RDEG.data(), NSOLMAX);
        copy(last.RPROD, cell.RPROD.data(), NSOLMAX);
        copy(last.BIOMout, cell.BIOM.data(), npop);
        return;
    }
    last.kept = true;
    copy(cell.C.data(), last.C, nsol);
    copy(cell.BIOM.data(), last.BIOM, npop);
    copy(cell.BIOM0.data(), last.BIOM0, npop);
    degrade_cell(bio, law, nsol, npop, TIMV, cell);
    copy(cell.RDEG.data(), last.RDEG, NSOLMAX);
    copy(cell.RPROD.data(), last.RPROD, NSOLMAX);
    copy(cell.BIOM.data(), last.BIOMout, npop);
}

namespace {

// One step of the chosen law over every active cell of the transport subgrid.
void degrade_subgrid(Model& m, MonodLaw law, double TIMV, const SoluteReal& CAVG) {
    // reads bio, the grid, THCK, CAVG, BIOM, BIOM0; writes RDEG, RPROD, BIOM of active cells
    auto& bio = m.bio;
    auto& grid = m.grid;
    auto& sg = m.sg;
    const int nsol = m.run.nsol;
    const int npop = m.run.npop;
    check_biodegradation_indices(bio, nsol, npop);

    // cells are independent of one another
    [[maybe_unused]] const int threads = threads_for_cells(grid.NMX * grid.NMY);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (int jj = 1; jj <= grid.NMY; ++jj) {
        BioCell cell;
        for (int ii = 1; ii <= grid.NMX; ++ii) {
            if (m.pg.THCK(grid.IX1 + ii - 1, grid.IY1 + jj - 1) == 0.0) continue;
            for (int ks = 1; ks <= nsol; ++ks) cell.C(ks) = CAVG(ii, jj, ks);
            for (int p = 1; p <= npop; ++p) {
                cell.BIOM(p) = sg.BIOM(ii, jj, p);
                cell.BIOM0(p) = sg.BIOM0(ii, jj, p);
            }
            degrade_next_cell(bio, law, nsol, npop, TIMV, cell);
            for (int ks = 1; ks <= nsol; ++ks) {
                sg.RDEG(ii, jj, ks) = cell.RDEG(ks);
                sg.RPROD(ii, jj, ks) = cell.RPROD(ks);
            }
            for (int p = 1; p <= npop; ++p) sg.BIOM(ii, jj, p) = cell.BIOM(p);
        }
    }
}

} // namespace

void BIOMUL(Model& m, double TIMV, const SoluteReal& CAVG) {
    degrade_subgrid(m, MonodLaw::Multiplicative, TIMV, CAVG);
}

void BIOMIN(Model& m, double TIMV, const SoluteReal& CAVG) {
    degrade_subgrid(m, MonodLaw::Minimum, TIMV, CAVG);
}

} // namespace tarnix
