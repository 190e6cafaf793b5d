// VTK XML image data of the final heads, concentrations and microbial masses.
#include "plot/vtk_image.hpp"

#include "plot/listing_maps.hpp"
#include "plot/svg.hpp"
#include "records/stop.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace tarnix::plot {

namespace {

// Cell value from HIDDENCELL in VTK's ghost-type array: the viewer leaves the cell out.
constexpr unsigned char hidden_cell = 32;

// A piece of image data: nx by ny cells whose lowest row in VTK order is the
// grid row j0 + ny - 1 (the map's lower edge).
struct Image {
    // Column and row of the image's upper left cell in the primary grid, both counted from 1. The
    // heads start at 1, 1 and the transport subgrid at IX1, IY1.
    int i0 = 1, j0 = 1, nx = 0, ny = 0;
};

// Cell (iv, jv) of the image, counted from the lower left, is cell (ii, jj) of the map.
int map_row(const Image& im, int jv) {
    // With ny = 3, jv = 0, 1, 2 gives map rows 3, 2, 1: the result is 1-based, while jv counts
    // from 0.
    return im.ny - jv;
}

// One inline binary data array: a 32-bit byte count, then the values, base64 together.
template <class T>
void data_array(std::string& out, const char* type, const std::string& name,
                const std::vector<T>& values) {
    // The count covers the values only, not its own four bytes, and its width must agree with
    // header_type="UInt32" in the file header. Two doubles give a count of 16 and 20 raw bytes.
    std::uint32_t bytes = std::uint32_t(values.size() * sizeof(T));
    std::vector<unsigned char> raw(sizeof bytes + values.size() * sizeof(T));
    std::memcpy(raw.data(), &bytes, sizeof bytes);
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!values.empty()) std::memcpy(raw.data() + sizeof bytes, values.data(), bytes);
    out += "        <DataArray type=\"" + std::string(type) + "\"" + attr("Name", name) +
           " NumberOfComponents=\"1\" format=\"binary\">\n          ";
    out += base64(raw.data(), raw.size());
    out += "\n        </DataArray>\n";
}

// Seventeen significant digits bring back the same double when read. attr() with a number would
// round to the two decimals of a pixel coordinate.
std::string real17(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// The cell values of a map in VTK order, NaN outside the aquifer.
std::vector<double> cell_values(const RunGeometry& g, const Image& im, const GridValues& v) {
    std::vector<double> out;
    out.reserve(std::size_t(im.nx) * im.ny);
    for (int jv = 0; jv < im.ny; ++jv)
        for (int iv = 0; iv < im.nx; ++iv) {
            int ii = iv + 1, jj = map_row(im, jv);
            // Two index systems meet here: is_active wants primary grid numbers, v.at wants
            // numbers within the map. With i0 = 5, map column 1 is grid column 5.
            out.push_back(g.is_active(im.i0 + ii - 1, im.j0 + jj - 1)
                              ? v.at(ii, jj)
                              : std::numeric_limits<double>::quiet_NaN());
        }
    return out;
}

using Arrays = std::vector<std::pair<std::string, std::vector<double>>>;

std::string image_document(const RunGeometry& g, const Image& im, const Arrays& arrays,
                           double time) {
    double dx = g.XDEL, dy = g.YDEL;
    // x grows with the column; y grows upwards, so row 1 lies at the top
    double ox = (im.i0 - 1) * dx;
    // Counts the grid rows below the image. With NY = 10, j0 = 3 and ny = 4 the last image row is
    // 6, so four rows lie below and the origin is at 4 * dy; an image of the whole grid gives 0.
    double oy = (g.NY - (im.j0 + im.ny - 1)) * dy;
    // Extents number the grid points, not the cells: nx cells need points 0 to nx. The flat 0 0 in
    // z makes the cells two-dimensional.
    std::string extent = "0 " + std::to_string(im.nx) + " 0 " + std::to_string(im.ny) + " 0 0";
    std::string out = "<?xml version=\"1.0\"?>\n";
    out += "<VTKFile type=\"ImageData\" version=\"1.0\" byte_order=\"";
    // data_array copies the values as they lie in memory, so the header has to name the byte order
    // of the machine that writes.
    out += std::endian::native == std::endian::little ? "LittleEndian" : "BigEndian";
    out += "\" header_type=\"UInt32\">\n";
    out += "  <ImageData WholeExtent=\"" + extent + "\" Origin=\"" + real17(ox) + " " + real17(oy) +
           " 0\" Spacing=\"" + real17(dx) + " " + real17(dy) + " 1\">\n";
    out += "    <FieldData>\n      <DataArray type=\"Float64\" Name=\"TimeValue\" "
           "NumberOfTuples=\"1\" format=\"ascii\">" +
           real17(time) + "</DataArray>\n    </FieldData>\n";
    out += "    <Piece Extent=\"" + extent + "\">\n";
    out += "      <PointData>\n      </PointData>\n";
    // Names the first array as the active scalars, which a viewer colours by at first: C1 for a
    // run with solutes, X1 when it has only populations.
    out += "      <CellData" + (arrays.empty() ? std::string() : attr("Scalars", arrays[0].first)) +
           ">\n";
    for (const auto& a : arrays) data_array(out, "Float64", a.first, a.second);
    std::vector<unsigned char> ghost;
    std::vector<std::int32_t> column, row;
    // Must run in the same order as cell_values, columns fastest and lowest row first, since a
    // cell's entries in the different arrays are matched by position alone.
    for (int jv = 0; jv < im.ny; ++jv)
        for (int iv = 0; iv < im.nx; ++iv) {
            // map_row starts at 1, hence the - 1: with j0 = 3 and ny = 4, jv = 0 gives grid row 6.
            // Column and row are thus primary grid numbers in the transport image too.
            int i = im.i0 + iv, j = im.j0 + map_row(im, jv) - 1;
            ghost.push_back(g.is_active(i, j) ? 0 : hidden_cell);
            column.push_back(i);
            row.push_back(j);
        }
    data_array(out, "UInt8", "vtkGhostType", ghost);
    data_array(out, "Int32", "column", column);
    data_array(out, "Int32", "row", row);
    out += "      </CellData>\n    </Piece>\n  </ImageData>\n</VTKFile>\n";
    return out;
}

} // namespace

std::string base64(const unsigned char* data, std::size_t n) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    std::size_t k = 0;
    // Three bytes become four digits of six bits each. The loop stops with zero, one or two bytes
    // left, which the branches below pad to a full group of four.
    for (; k + 2 < n; k += 3) {
        unsigned v = unsigned(data[k]) << 16 | unsigned(data[k + 1]) << 8 | data[k + 2];
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += digits[v & 63];
    }
    // One byte fills the first digit and two bits of the second, whose other four bits are zero.
    // The single byte 0 gives "AA==".
    if (k + 1 == n) {
        unsigned v = unsigned(data[k]) << 16;
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += "==";
    } else if (k + 2 == n) {
        unsigned v = unsigned(data[k]) << 16 | unsigned(data[k + 1]) << 8;
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += '=';
    }
    return out;
}

std::string heads_vti(const RunGeometry& g, const GridValues& heads) {
    return heads_vti(g, heads, g.final_time);
}

std::string heads_vti(const RunGeometry& g, const GridValues& heads, double time) {
    // The size comes from the heads map itself, while the origin in image_document uses NY, so the
    // map has to cover the whole primary grid.
    Image im{1, 1, heads.nx, heads.ny};
    return image_document(g, im, {{"head", cell_values(g, im, heads)}}, time);
}

std::string transport_vti(const RunGeometry& g, const std::vector<GridValues>& conc,
                          const std::vector<GridValues>& biomass) {
    return transport_vti(g, conc, biomass, g.final_time);
}

std::string transport_vti(const RunGeometry& g, const std::vector<GridValues>& conc,
                          const std::vector<GridValues>& biomass, double time) {
    // Each map in conc and biomass must be NMX by NMY, as cell_values looks up every active cell
    // of that rectangle.
    Image im{g.IX1, g.IY1, g.NMX, g.NMY};
    Arrays arrays;
    for (std::size_t k = 0; k < conc.size(); ++k)
        arrays.push_back(
            {std::string(1, 'C') + std::to_string(k + 1), cell_values(g, im, conc[k])});
    for (std::size_t k = 0; k < biomass.size(); ++k)
        arrays.push_back(
            {std::string(1, 'X') + std::to_string(k + 1), cell_values(g, im, biomass[k])});
    return image_document(g, im, arrays, time);
}

std::string collection_pvd(const std::vector<std::pair<double, std::string>>& datasets) {
    std::string out = "<?xml version=\"1.0\"?>\n";
    out += "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"";
    out += std::endian::native == std::endian::little ? "LittleEndian" : "BigEndian";
    out += "\">\n  <Collection>\n";
    // Times go through real17 because a pixel number would turn 0.004 s into 0 and let close print
    // points coincide.
    for (const auto& [time, file] : datasets)
        out += "    <DataSet" + attr("timestep", real17(time)) + " group=\"\" part=\"0\"" +
               attr("file", file) + "/>\n";
    out += "  </Collection>\n</VTKFile>\n";
    return out;
}

std::vector<std::string> write_vtk_files(const std::string& dir, const std::string& out_dir) {
    // Read before the output folder is created, so a run that fails to read leaves no new folder
    // behind.
    RunResults run = read_run(dir);
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec) throw Stop(Status::Output, "cannot create the folder " + out_dir + ": " + ec.message());
    std::vector<std::string> written;
    std::string heads = in_folder(out_dir, "heads.vti");
    write_file(heads, "heads.vti", heads_vti(run.geometry, run.heads));
    written.push_back(heads);
    if (!run.conc.empty() || !run.biomass.empty()) {
        std::string transport = in_folder(out_dir, "transport.vti");
        write_file(transport, "transport.vti", transport_vti(run.geometry, run.conc, run.biomass));
        written.push_back(transport);
    }
    // every print point of the listing, one collection for the heads and one for
    // the transport subgrid, for the time controls of a viewer
    // (a folder kept without its listing has only the final state)
    const RunGeometry& g = run.geometry;
    const std::string listing = in_folder(dir, "tarnix.out");
    // With an error code passed, a listing that cannot be examined counts as absent too, and only
    // the final state is returned.
    if (!std::filesystem::exists(listing, ec)) return written;
    ListingMaps maps = read_listing_maps(listing, g.NX, g.NY, g.NMX, g.NMY, g.nsol, g.npop);
    std::string series = in_folder(out_dir, "series");
    std::filesystem::create_directories(series, ec);
    if (ec) throw Stop(Status::Output, "cannot create the folder " + series + ": " + ec.message());
    // Numbers start at 1 and are padded to four digits, so names sort in print order up to 9999.
    // The same string serves as the path below out_dir and as the reference inside the collection,
    // which lies in out_dir itself.
    auto numbered = [](const char* stem, std::size_t k) {
        char b[64];
        std::snprintf(b, sizeof b, "series/%s-%04zu.vti", stem, k + 1);
        return std::string(b);
    };
    std::vector<std::pair<double, std::string>> heads_list, transport_list;
    for (std::size_t k = 0; k < maps.heads.size(); ++k) {
        std::string file = numbered("heads", k);
        write_file(in_folder(out_dir, file), file,
                   heads_vti(g, maps.heads[k].heads, maps.heads[k].seconds));
        heads_list.push_back({maps.heads[k].seconds, file});
    }
    std::string heads_pvd = in_folder(out_dir, "heads.pvd");
    // Written after its members: if one of them fails, write_file throws and no collection naming
    // a missing file is written.
    write_file(heads_pvd, "heads.pvd", collection_pvd(heads_list));
    written.push_back(heads_pvd);
    if (g.nsol + g.npop > 0) {
        // Numbered apart from the heads, so files of the two series belong together by their
        // times, not by equal numbers.
        for (std::size_t k = 0; k < maps.conc.size(); ++k) {
            const ListingConcentrations& c = maps.conc[k];
            std::string file = numbered("transport", k);
            write_file(in_folder(out_dir, file), file,
                       transport_vti(g, c.conc, c.biomass, c.seconds));
            transport_list.push_back({c.seconds, file});
        }
        std::string transport_pvd = in_folder(out_dir, "transport.pvd");
        write_file(transport_pvd, "transport.pvd", collection_pvd(transport_list));
        written.push_back(transport_pvd);
    }
    return written;
}

} // namespace tarnix::plot
