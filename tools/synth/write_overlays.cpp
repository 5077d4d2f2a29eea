// The canal and irrigated-land overlays: per structure a record with its cell
// count and totals, then one record per cell with the feet of canal (or the
// irrigated acres) in the cell and the cell's weight.
#include <string>
#include <vector>

#include "synth/writers.hpp"

namespace varnock::synth {

using textio::Format;
using textio::FString;

namespace {

// ID, cell count, total, total x factor.
const Format kStructureRecord{"(A12,I12,2F12.2)"};
// Layer, row, column, feet or acres, factor.
const Format kCellRecord{"(3I12,F12.2,F12.4)"};

void write_overlay(const std::filesystem::path& path, const std::vector<std::string>& comments,
                   const std::vector<Structure>& structures, std::vector<OverlayCell> Structure::*cells) {
  OutFile f(path);
  for (const std::string& c : comments) f.line(c);
  for (const Structure& st : structures) {
    const std::vector<OverlayCell>& list = st.*cells;
    double total = 0, weighted = 0;
    for (const OverlayCell& c : list) {
      total += c.size;
      weighted += c.size * c.factor;
    }
    f.write(kStructureRecord, FString<12>(st.id), static_cast<std::int32_t>(list.size()), total, weighted);
    for (const OverlayCell& c : list) f.write(kCellRecord, c.cell.lay, c.cell.row, c.cell.col, c.size, c.factor);
  }
  f.close();
}

}  // namespace

void write_overlays(const Scenario& s, Model& m) {
  write_overlay(m.path("canals.dat"),
                {"# Canals and ditches of the irrigation structures, from the GIS overlay of the model grid",
                 "# Structure record: ID, number of cells, feet of canal, feet of canal x factor",
                 "# Cell record: layer, row, column, feet of canal in the cell, leakage factor"},
                s.structures, &Structure::canal);
  m.bind("GIS_Canal_Data", "canals.dat");
  write_overlay(m.path("irrigated_land.dat"),
                {"# Irrigated land of the irrigation structures, from the GIS overlay of the model grid",
                 "# Structure record: ID, number of cells, irrigated acres, acres x factor",
                 "# Cell record: layer, row, column, irrigated acres in the cell, factor"},
                s.structures, &Structure::land);
  m.bind("GIS_IrrigLand_Data", "irrigated_land.dat");
}

}  // namespace varnock::synth
