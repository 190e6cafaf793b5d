// The aquifer as the deck describes it: observation and pumping wells, the maps
// of transmissivity, saturated thickness, diffuse recharge and the water table
// over the primary grid, the node codes that attach leakage, source
// concentrations and recharge to groups of nodes, and the initial concentration
// of every solute over the transport subgrid. From them follow the conductances
// between neighbouring nodes, the active cells, the tolerance of cells void of
// particles, the initial dissolved and sorbed masses and each set's smallest
// nonlinear retardation of the period.
#include "chemistry/chemistry.hpp"
#include "driver/deck_parts.hpp"
#include "flow/flow.hpp"
#include "records/layout.hpp"

#include <cmath>
#include <cstdio>

namespace tarnix::deck {

namespace {

const Layout fmt_blank("(' ')");
const Layout
    fmt_obs_title("('0' 10X 'LOCATION OF OBSERVATION WELLS' / / 17X 'NO.' 5X 'X' 5X 'Y' /)");
const Layout fmt_obs_record("(2I5)");
const Layout fmt_obs_echo("(' ' 15X I3 4X I3 3X I3)");
const Layout
    fmt_well_title("('0' 10X 'LOCATION  OF  PUMPING  WELLS' / / 11X 'X   Y   RA' 'TE(IN CFS) "
                   "  SOLUTE CONC. (1,2,....,NSOL)' /)");
const Layout fmt_well_record("(2I5 (10G10.2))");
const Layout fmt_well_echo("(' ' 7X 2I4 3X 9E10.3 / (28X 9E10.3))");
const Layout fmt_cell_area("('0' 10X 'AREA OF ONE CELL = ' G12.4)");
const Layout fmt_spacing_title("('0' 10X 'X-Y SPACING:')");
const Layout fmt_spacing("(' ' 12X 10G12.5)");

const Layout fmt_array_control("(I1 G10.0)");
const Layout fmt_trans_row("(8E10.3)");
const Layout fmt_trans_title("('1' 'TRANSMISSIVITY MAP (L**2/SEC)')");
const Layout fmt_thick_row("(20G3.0)");
const Layout fmt_thick_title("('1' 'AQUIFER THICKNESS (L)')");
const Layout fmt_thick_echo("('   ' 25F5.1)");
const Layout fmt_rech_row("(20G4.1)");
const Layout fmt_rech_title("('1' 'DIFFUSE RECHARGE AND DISCHARGE (L/SEC)')");
const Layout fmt_code_row("(20I1)");
const Layout fmt_code_title("('1' 'NODE IDENTIFICATION MAP' / /)");
const Layout fmt_code_echo("(' ' 30I3)");
const Layout fmt_wt_row("(1X 10F12.0)");
const Layout fmt_wt_title("('1' 'WATER TABLE')");
const Layout fmt_wt_echo("(' ' 20F5.0)");
const Layout fmt_conc_row("(20G4.0)");
const Layout fmt_real_echo("(' ' 1P 10E10.2)");

const Layout fmt_conductivity_title("('1' 'HYDRAULIC CONDUCTIVITY MAP (L/SEC)')");
const Layout
    fmt_cells("('0' 5X 5X 'NO. OF FINITE-DIFFERENCE CELLS IN AQUIFER = ' I8 / / 10X 'AREA OF "
              "AQUIFER IN MODEL  = ' G12.5 '   L**2' / / / / 10X 'NZCRIT   (MAX. NO. OF "
              "CELLS THAT CAN BE VOID OF' / 20X 'PARTICLES;  IF EXCEEDED, PARTICLES ARE "
              "REGENERATED)   = ' I4 /)");
const Layout fmt_primary_title("('0' / / / / 2X 'FLOW MODEL (PRIMARY GRID):' /)");
const Layout
    fmt_primary_cells("('0' 5X 5X 'NO. OF FINITE-DIFFERENCE CELLS IN AQUIFER = ' I4 / / 10X "
                      "'AREA OF AQUIFER IN MODEL  = ' G12.5 '   L**2' /)");
const Layout fmt_subgrid_title("('0' / / / 2X 'TRANSPORT SUBGRID:' /)");

const Layout fmt_code_count("('0' 5X 'NO. OF NODE IDENT. CODES SPECIFIED = ' I2)");
const Layout
    fmt_code_header("('0' 10X 'THE FOLLOWING ASSIGNMENTS HAVE BEEN MADE:' / 5X 'CODE NO.     "
                    "LEAKANCE     SOURCE SOLUTE CONC.(1,2,...,NSOL)           RECHARGE')");
const Layout fmt_code_record("(I2 3G10.2 I2 9G10.2 (9G10.2))");
const Layout fmt_code_assign("('0' 7X I2 7X 9E10.3 / (26X 9E10.3))");
const Layout fmt_code_recharge("(' ' 46X E10.3)");
const Layout fmt_leakance_title("('1' 'VERTICAL HYDRAULIC CONDUCTIVITY/THICKNESS (L/' '(L*SEC))')");

// Where a map given as a constant receives it.
enum class Where { Everywhere, Transmissive, InAquifer };

bool receives(const Model& m, Where where, int i, int j) {
    switch (where) {
    case Where::Everywhere:
        return true;
    case Where::Transmissive:
        return m.pg.LEAK(i, j) != 0; // LEAK holds the transmissivity
    case Where::InAquifer:
        return m.pg.THCK(i, j) != 0;
    }
    return false;
}

// The two fields of an array-control record: 1 and a factor for a map read row
// by row, anything else and the constant of the whole map.
struct ArrayControl {
    int INPUT = 0;
    double FCTR = 0;
};

ArrayControl read_array_control(Model& m, const char* record) {
    ArrayControl c;
    read_fixed(m.io.input, fmt_array_control, record, {c.INPUT, c.FCTR});
    return c;
}

// The array-control record of a map whose values read are multiplied by FCTR.
ArrayControl read_scaled_array_control(Model& m, const char* record) {
    const ArrayControl c = read_array_control(m, record);
    warn_zero_factor(m, record, c.INPUT, c.FCTR);
    return c;
}

// A real map of the primary grid: row j is assigned, then handed to after_row
// (boundary ring, echo, porosity), row by row as the deck gives them.
template <class AfterRow>
void read_real_map(Model& m, const char* control_record, const char* row_record,
                   const Layout& row_layout, PrimaryReal& a, Where where, AfterRow after_row) {
    const int NX = m.grid.NX;
    const int NY = m.grid.NY;
    const ArrayControl c = read_scaled_array_control(m, control_record);
    for (int j = 1; j <= NY; ++j) {
        if (c.INPUT == 1) {
            read_fixed(m.io.input, row_layout, row_record, {In::reals(&a(1, j), NX)});
            for (int i = 1; i <= NX; ++i) a(i, j) = c.FCTR * a(i, j);
        } else {
            for (int i = 1; i <= NX; ++i)
                if (receives(m, where, i, j)) a(i, j) = c.FCTR;
        }
        after_row(j);
    }
}

void echo_row(Model& m, const Layout& layout, const PrimaryReal& a, int j) {
    write_fixed(m.io.listing, layout, {Out::reals(&a(1, j), m.grid.NX)});
}

// A map constant given for the integer codes: the factor truncated toward zero.
int truncated_code(double FCTR) {
    if (!(std::fabs(FCTR) < 2147483647.0)) return FCTR < 0 ? -2147483647 : 2147483647;
    return int(FCTR);
}

bool in_subgrid(const Grid& g, int i, int j, int& ii, int& jj) {
    ii = i - g.IX1 + 1;
    jj = j - g.IY1 + 1;
    return ii >= 1 && ii <= g.NMX && jj >= 1 && jj <= g.NMY;
}

void read_observation_wells(Model& m) {
    auto& obs = m.obs;
    auto& out = m.io.listing;
    write_fixed(out, fmt_blank, {});
    write_fixed(out, fmt_obs_title, {});
    for (int k = 1; k <= m.run.NUMOBS; ++k) {
        const int line = next_record_line(m);
        int ix = 0, iy = 0;
        read_fixed(m.io.input, fmt_obs_record, "observation-well record", {ix, iy});
        write_fixed(out, fmt_obs_echo, {k, ix, iy});
        check_position(m, line, "observation-well record", ix, iy);
        obs.IXOBS(k) = ix;
        obs.IYOBS(k) = iy;
    }
}

void write_cell_size(Model& m) {
    auto& g = m.grid;
    auto& out = m.io.listing;
    g.AREA = g.XDEL * g.YDEL;
    write_fixed(out, fmt_blank, {});
    write_fixed(out, fmt_cell_area, {g.AREA});
    write_fixed(out, fmt_spacing_title, {});
    write_fixed(out, fmt_spacing, {g.XDEL});
    write_fixed(out, fmt_spacing, {g.YDEL});
}

// row_line(j): the line of input.dat that completed row j of the map.
using RowLines = int[NYMAX + 1];

void read_transmissivity(Model& m, RowLines& row_line) {
    auto& pg = m.pg;
    auto& g = m.grid;
    write_fixed(m.io.listing, fmt_trans_title, {});
    write_fixed(m.io.listing, fmt_blank, {});
    read_real_map(m, "array-control record of the transmissivity map", "transmissivity map row",
                  fmt_trans_row, pg.LEAK, Where::Everywhere, [&](int j) {
                      // the outer ring of the grid carries no transmissivity: it is the boundary
                      pg.LEAK(1, j) = 0;
                      pg.LEAK(g.NX, j) = 0;
                      if (j == 1 || j == g.NY)
                          for (int i = 1; i <= g.NX; ++i) pg.LEAK(i, j) = 0;
                      echo_row(m, fmt_real_echo, pg.LEAK, j);
                      row_line[j] = m.io.input.line_number();
                  });
    if (m.par.ANFCTR == 0) warn_anisotropy(m);
}

// Harmonic-mean conductances of the faces toward the next column and the next row.
void compute_conductances(Model& m, const RowLines& row_line) {
    auto& pg = m.pg;
    auto& g = m.grid;
    const double ANFCTR = m.par.ANFCTR;
    for (int j = 2; j <= g.NY - 1; ++j) {
        for (int i = 2; i <= g.NX - 1; ++i) {
            const double T = pg.LEAK(i, j);
            if (T == 0) continue;
            const double Te = pg.LEAK(i + 1, j);
            const double Ts = pg.LEAK(i, j + 1);
            pg.TMRX(i, j, 1) = 2 * T * Te / ((T + Te) * g.XDEL);
            pg.TMRX(i, j, 2) = 2 * T * Ts / ((T + Ts) * g.YDEL) * ANFCTR;
            if (!std::isfinite(pg.TMRX(i, j, 1)) || !std::isfinite(pg.TMRX(i, j, 2))) {
                const bool x = !std::isfinite(pg.TMRX(i, j, 1));
                char what[60];
                std::snprintf(what, sizeof what, "the conductance TMRX(%d,%d,%d)", i, j, x ? 1 : 2);
                check_finite(m, row_line[x ? j : j + 1], "transmissivity map row", what,
                             pg.TMRX(i, j, x ? 1 : 2),
                             "transmissivities " + value_text(T) + " and " +
                                 value_text(x ? Te : Ts) + (x ? ", XDEL = " : ", YDEL = ") +
                                 value_text(x ? g.XDEL : g.YDEL) +
                                 (x ? std::string() : ", ANFCTR = " + value_text(ANFCTR)));
            }
        }
    }
}

// THCK * POROS of node (i, j), from the thickness b read, and the conductivity
// T * POROS / THCK the cell counts will form from it.
void check_thickness(const Model& m, int i, int j, double b) {
    const double POROS = m.par.POROS;
    const double THCK = m.pg.THCK(i, j);
    if (std::isfinite(THCK) && (THCK == 0 || std::isfinite(POROS * m.pg.LEAK(i, j) / THCK))) return;
    const int line = m.io.input.line_number();
    const std::string node = node_text(i, j);
    check_finite(m, line, "thickness map row", "THCK * POROS at node " + node, THCK,
                 "thickness " + value_text(b) + ", POROS = " + value_text(POROS));
    if (THCK != 0)
        check_finite(m, line, "thickness map row", "the conductivity at node " + node,
                     POROS * m.pg.LEAK(i, j) / THCK,
                     "transmissivity " + value_text(m.pg.LEAK(i, j)) + ", thickness " +
                         value_text(b) + ", POROS = " + value_text(POROS));
}

void read_thickness(Model& m) {
    auto& pg = m.pg;
    const double POROS = m.par.POROS;
    write_fixed(m.io.listing, fmt_thick_title, {});
    write_fixed(m.io.listing, fmt_blank, {});
    read_real_map(m, "array-control record of the thickness map", "thickness map row",
                  fmt_thick_row, pg.THCK, Where::Transmissive, [&](int j) {
                      echo_row(m, fmt_thick_echo, pg.THCK, j);
                      // from here on THCK is the pore volume per unit area
                      for (int i = 1; i <= m.grid.NX; ++i) {
                          const double b = pg.THCK(i, j);
                          pg.THCK(i, j) = b * POROS;
                          check_thickness(m, i, j, b);
                      }
                  });
}

void read_recharge(Model& m) {
    auto& pg = m.pg;
    write_fixed(m.io.listing, fmt_rech_title, {});
    write_fixed(m.io.listing, fmt_blank, {});
    read_real_map(m, "array-control record of the recharge map", "recharge map row", fmt_rech_row,
                  pg.RECH, Where::InAquifer,
                  [&](int j) { echo_row(m, fmt_real_echo, pg.RECH, j); });
}

// Active cells, the conductivity map and the number of void cells tolerated.
void count_cells(Model& m, int control_line) {
    auto& pg = m.pg;
    auto& g = m.grid;
    auto& run = m.run;
    auto& out = m.io.listing;
    const double POROS = m.par.POROS;
    int NCELL = 0;
    int NCELLS = 0;
    for (int i = 1; i <= g.NX; ++i) {
        for (int j = 1; j <= g.NY; ++j) {
            if (pg.THCK(i, j) == 0) continue;
            ++NCELL;
            // transmissivity over saturated thickness (THCK already holds the porosity)
            pg.LEAK(i, j) = POROS * pg.LEAK(i, j) / pg.THCK(i, j);
            if (g.ISUBG != 0 && i >= g.IX1 && i <= g.IX2 && j >= g.IY1 && j <= g.IY2) ++NCELLS;
        }
    }
    const double AREAQ = NCELL * g.AREA;
    const int n = g.ISUBG > 0 ? NCELLS : NCELL;
    run.NZCRIT = (n + 25) / 50;
    if (run.NZCRIT == 0) run.NZCRIT = 1;

    write_fixed(out, fmt_conductivity_title, {});
    write_fixed(out, fmt_blank, {});
    for (int j = 1; j <= g.NY; ++j) {
        echo_row(m, fmt_real_echo, pg.LEAK, j);
        for (int i = 1; i <= g.NX; ++i) pg.LEAK(i, j) = 0; // LEAK now waits for the leakance
    }
    if (g.ISUBG == 0) {
        write_fixed(out, fmt_cells, {NCELL, AREAQ, run.NZCRIT});
    } else {
        write_fixed(out, fmt_primary_title, {});
        write_fixed(out, fmt_primary_cells, {NCELL, AREAQ});
        write_fixed(out, fmt_subgrid_title, {});
        write_fixed(out, fmt_cells, {NCELLS, NCELLS * g.AREA, run.NZCRIT});
    }
    check_particle_count(m, n, control_line);
}

// Node codes: a map of codes, then one record per code with the leakance, the
// source concentrations of the entering water and, optionally, the recharge.
void read_node_codes(Model& m) {
    auto& pg = m.pg;
    auto& g = m.grid;
    auto& sg = m.sg;
    auto& set = m.set;
    auto& run = m.run;
    auto& out = m.io.listing;
    const int nsol = run.nsol;
    write_fixed(out, fmt_code_title, {});
    const ArrayControl c =
        read_array_control(m, "array-control record of the node identification map");
    for (int j = 1; j <= g.NY; ++j) {
        if (c.INPUT == 1) {
            read_fixed(m.io.input, fmt_code_row, "node identification map row",
                       {In::ints(&pg.NODEID(1, j), g.NX)});
        } else {
            const int code = truncated_code(c.FCTR);
            for (int i = 1; i <= g.NX; ++i)
                if (pg.THCK(i, j) != 0) pg.NODEID(i, j) = code;
        }
        write_fixed(out, fmt_code_echo, {Out::ints(&pg.NODEID(1, j), g.NX)});
    }

    write_fixed(out, fmt_code_count, {run.NCODES});
    if (run.NCODES > 0) write_fixed(out, fmt_code_header, {});
    for (int n = 1; n <= run.NCODES; ++n) {
        int KCODE = 0, IRCH = 0;
        double FLEAK = 0, FRECH = 0;
        double CNODE[NSOLMAX] = {};
        read_fixed(m.io.input, fmt_code_record, "node-code record",
                   {KCODE, FLEAK, In::reals(&CNODE[0], 1), FRECH, IRCH,
                    In::reals(&CNODE[1], nsol > 1 ? nsol - 1 : 0)});
        for (int i = 1; i <= g.NX; ++i) {
            for (int j = 1; j <= g.NY; ++j) {
                if (pg.NODEID(i, j) != KCODE) continue;
                pg.LEAK(i, j) = FLEAK;
                int ii, jj;
                if (in_subgrid(g, i, j, ii, jj)) {
                    for (int ks = 1; ks <= nsol; ++ks) sg.CSRC(ii, jj, ks) = CNODE[ks - 1];
                    for (int kp = 1; kp <= run.npset; ++kp) {
                        const int ns1 = first_solute(m, kp);
                        for (int ks = ns1; ks < ns1 + set.nconc(kp); ++ks)
                            if (CNODE[ks - 1] > set.CMAX(kp)) set.CMAX(kp) = CNODE[ks - 1];
                    }
                }
                if (IRCH != 0) pg.RECH(i, j) = FRECH;
            }
        }
        if (nsol > 0) {
            write_fixed(out, fmt_code_assign, {KCODE, FLEAK, Out::reals(CNODE, nsol)});
        } else {
            write_fixed(out, fmt_code_assign, {KCODE, FLEAK});
        }
        if (IRCH != 0) write_fixed(out, fmt_code_recharge, {FRECH});
    }

    write_fixed(out, fmt_leakance_title, {});
    write_fixed(out, fmt_blank, {});
    for (int j = 1; j <= g.NY; ++j) echo_row(m, fmt_real_echo, pg.LEAK, j);
}

void read_water_table(Model& m) {
    auto& pg = m.pg;
    auto& g = m.grid;
    write_fixed(m.io.listing, fmt_wt_title, {});
    write_fixed(m.io.listing, fmt_blank, {});
    read_real_map(m, "array-control record of the water-table map", "water-table map row",
                  fmt_wt_row, pg.WT, Where::InAquifer,
                  [&](int j) { echo_row(m, fmt_wt_echo, pg.WT, j); });
    // the aquifer starts at rest at the water table
    for (int j = 1; j <= g.NY; ++j) {
        for (int i = 1; i <= g.NX; ++i) {
            pg.HEAD(i, j) = pg.WT(i, j);
            pg.HEADPR(i, j) = pg.WT(i, j);
            pg.HEADIN(i, j) = pg.WT(i, j);
        }
    }
    HEDOUT(m);
}

// Initial concentration of every solute over the subgrid, with the initial
// dissolved and sorbed masses and the set's smallest retardation so far.
void read_initial_concentrations(Model& m) {
    auto& pg = m.pg;
    auto& g = m.grid;
    auto& sg = m.sg;
    auto& set = m.set;
    auto& mb = m.mb;
    const double AREA = g.AREA;
    const double POROS = m.par.POROS;
    for (int ks = 1; ks <= m.run.nsol; ++ks) {
        const int kp = set_of_solute(m, ks);
        const ArrayControl c =
            read_scaled_array_control(m, "array-control record of an initial-concentration map");
        const double RFLIN = set.RHOB * set.DK(kp) / POROS;
        const std::string solute = "solute " + std::to_string(ks);
        check_finite(m, m.io.input.line_number(),
                     "array-control record of an initial-concentration map",
                     "the linear sorption factor RHOB * DK / POROS of " + solute, RFLIN,
                     "RHOB = " + value_text(set.RHOB) + ", DK = " + value_text(set.DK(kp)) +
                         ", POROS = " + value_text(POROS));
        for (int jj = 1; jj <= g.NMY; ++jj) {
            const int j = g.IY1 + jj - 1;
            if (c.INPUT == 1)
                read_fixed(m.io.input, fmt_conc_row, "initial-concentration map row",
                           {In::reals(&sg.CONC(1, jj, ks), g.NMX)});
            for (int ii = 1; ii <= g.NMX; ++ii) {
                const int i = g.IX1 + ii - 1;
                double& C = sg.CONC(ii, jj, ks);
                if (c.INPUT == 1) {
                    C = c.FCTR * C;
                } else if (pg.THCK(i, j) != 0) {
                    C = c.FCTR;
                }
                sg.CONC0(ii, jj, ks) = C;
                // dissolved mass of the cell (THCK holds the porosity)
                const double mass = C * pg.THCK(i, j) * AREA;
                mb.CMDIS0(ks) = mb.CMDIS0(ks) + mass;
                mb.CMSRB0(ks) = mb.CMSRB0(ks) + mass * RFLIN;
                if (sorbs_nonlinearly(set.IREACT(kp)))
                    mb.CMSRB0(ks) = mb.CMSRB0(ks) + SORBED(set, kp, sg.CONC0(ii, jj, ks)) *
                                                        (set.RHOB / POROS) * AREA * pg.THCK(i, j);
                if (sg.CONC0(ii, jj, ks) > set.CMAX(kp)) set.CMAX(kp) = sg.CONC0(ii, jj, ks);
            }
            // the masses so far, so that the message names the row that made them overflow
            const int line = m.io.input.line_number();
            const std::string from = "the concentrations of the map times THCK * AREA";
            check_finite(m, line, "initial-concentration map row",
                         "the initial dissolved mass of " + solute, mb.CMDIS0(ks), from);
            check_finite(m, line, "initial-concentration map row",
                         "the initial sorbed mass of " + solute, mb.CMSRB0(ks), from);
        }
        update_rf2min(m, kp, "initial-concentration map");
        if (sorbs_nonlinearly(set.IREACT(kp))) write_rf2min(m, kp);
    }
}

} // namespace

void read_pumping_wells(Model& m) {
    // reads NREC well records; writes REC, CSRC of injection wells, CMAX, RF2MIN
    auto& pg = m.pg;
    auto& g = m.grid;
    auto& sg = m.sg;
    auto& set = m.set;
    auto& run = m.run;
    auto& out = m.io.listing;
    const int nsol = run.nsol;
    write_fixed(out, fmt_blank, {});
    write_fixed(out, fmt_well_title, {});
    for (int n = 1; n <= run.NREC; ++n) {
        const int line = next_record_line(m);
        int IXW = 0, IYW = 0;
        double QW = 0;
        double CW[NSOLMAX] = {};
        read_fixed(m.io.input, fmt_well_record, "pumping-well record",
                   {IXW, IYW, QW, In::reals(CW, nsol)});
        check_position(m, line, "pumping-well record", IXW, IYW);
        int ii, jj;
        // injected water enters the subgrid at the well's concentrations
        if (in_subgrid(g, IXW, IYW, ii, jj) && QW < 0) {
            for (int ks = 1; ks <= nsol; ++ks) {
                sg.CSRC(ii, jj, ks) = CW[ks - 1];
                const int kp = set_of_solute(m, ks);
                if (CW[ks - 1] > set.CMAX(kp)) set.CMAX(kp) = CW[ks - 1];
            }
        }
        pg.REC(IXW, IYW) = QW;
        if (nsol > 0) {
            write_fixed(out, fmt_well_echo, {IXW, IYW, pg.REC(IXW, IYW), Out::reals(CW, nsol)});
        } else {
            write_fixed(out, fmt_well_echo, {IXW, IYW, pg.REC(IXW, IYW)});
        }
    }
    for (int kp = 1; kp <= run.npset; ++kp) update_rf2min(m, kp, "pumping-well record");
}

void read_maps(Model& m, int control_line) {
    // reads the wells, maps, codes and initial concentrations of the first deck
    if (m.run.NUMOBS > 0) read_observation_wells(m);
    if (m.run.NREC > 0) read_pumping_wells(m);
    write_cell_size(m);
    RowLines trans_line = {};
    read_transmissivity(m, trans_line);
    compute_conductances(m, trans_line);
    read_thickness(m);
    read_recharge(m);
    count_cells(m, control_line);
    read_node_codes(m);
    read_water_table(m);
    read_initial_concentrations(m);
}

} // namespace tarnix::deck
