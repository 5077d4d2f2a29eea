/*
 * Reads the two GIS overlay files, canals and irrigated land, which share one layout: a structure
 * record with ID, cell count and two totals, followed by one record per cell. read_canals and
 * read_irrigated_land only fill an OverlayFile with their unit, echo unit, formats and weight
 * rule. They then hand it to read_overlay, which rewinds the unit, skips the counted leading
 * records and fills the ID, totals and cell arrays. allocate_overlays must size those arrays
 * first, because the structure count and the cell limit are taken from their extents.
 */
#include "input/overlays.hpp"

#include <string_view>

#include "input/read_problem.hpp"
#include "textio/stop.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::ReadStatus;
using textio::Units;

namespace {

// Both files: a structure record (ID, cell count, total, total x factor),
// then one record per cell (layer, row, column, feet or acres, factor).
const Format kStructureRecord{"(A12,I12,2F12.0)"};
const Format kCellRecord{"(3I12,2F12.0)"};

const Format kCanalBanner{"(/,/,50('-'),/,' CANAL LENGTH DATA',/,' LENGTH IS IN FEET',/,50('-'))"};
const Format kSeeCanals{"(/,5X,'SEE CANALS.OUT')"};
const Format kCanalCheck{"(/,' Read; READING CANAL AND DITCH GIS DATA')"};
const Format kCanalHeading{"(/,' STRUCTURE ID   SEQ NO.   NO. CELLS   ','TOT LENGTH  TOT LNTH*FC')"};
const Format kCanalStructure{"(A12,I8,I12,3X,2F12.2)"};
const Format kCanalCellHeading{"('  LAYER   ROW   COLUMN      LENGTH       FACTOR')"};
const Format kCanalCell{"(I5,2I8,4F13.3)"};

const Format kIrrBanner{"(/,/,50('-'),/,' IRRIGATED LAND DATA',/,50('-'))"};
const Format kSeeIrrland{"(/,'     SEE IRRLAND.OUT')"};
const Format kIrrCheck{"(/,'  Read; READING IRRIGATED LAND GIS DATA')"};
const Format kIrrHeading{"(/,' IRR. LAND ID   SEQ NO.   NO. CELLS   ','TOT ACRES  TOT AC*FAC')"};
const Format kIrrStructure{"(A12,I8,I12,3X,2F11.2)"};
const Format kIrrCellHeading{"('  LAYER   ROW   COLUMN   ACRES    FACTOR')"};
const Format kIrrCell{"(I5,2I8,2F9.2)"};

// With canal weight adjustment every canal cell above this factor weighs 1.0.
constexpr float kWeightFloor = 0.001f;

// What differs between the two overlay files.
struct OverlayFile {
  int unit;
  int echo;
  // These are references to the namespace-scope formats, which outlive each OverlayFile built
  // during a read call.
  const Format& banner;
  const Format& see_echo;
  const Format& check;
  std::string_view progress;
  const Format& heading;
  const Format& structure;
  const Format& cell_heading;
  const Format& cell;
  bool adjust_weights;  // canal weight adjustment (Iwegc = 1)
};

// Reads the structures after `ncomments` leading records into id, tot and
// cel, as many as the arrays were sized for (the counted structures). A cell
// count larger than the counted cell dimension means the file no longer
// matches its count: reported as a read problem.
void read_overlay(Units& u, const RunState& st, const OverlayFile& f, std::int32_t ncomments,
                  Array1<FString<12>>& id, Array2<float>& tot, Array3<float>& cel) {
  const bool echo = st.sw.iprin > 0;
  // The rewind makes reading start at the file's first record, whatever was read from the unit
  // before. Then exactly ncomments records are skipped, and a file shorter than that is reported
  // as a read problem.
  u.rewind(f.unit);
  u.write(unit::listing, f.banner);
  if (echo) {
    u.write(f.echo, f.banner);
    u.write(unit::listing, f.see_echo);
  }
  u.write(unit::check, f.check);
  for (const int to : {kScreen, unit::log}) u.write_line(to, f.progress);

  std::string_view rec;
  for (std::int32_t n = 0; n < ncomments; ++n)
    if (!u.next_record(f.unit, rec)) read_problem(u, f.unit);

  // The structure count and the cell limit come from the extents set by allocate_overlays: ndl and
  // nccmax for canals, nda and nacmax for irrigated land.
  const std::int32_t nstruct = id.extent(0);
  const std::int32_t max_cells = cel.extent(1);
  for (std::int32_t i = 1; i <= nstruct; ++i) {
    // Column 1 holds the sequence number i and column 2 the count as read. Columns 3 and 4 keep
    // the stated totals, which are not recomputed from the cells.
    tot(1, i) = static_cast<float>(i);
    std::int32_t n = 0;
    u.read_checked(f.unit, kStructureRecord, id(i), n, tot(3, i), tot(4, i));
    tot(2, i) = static_cast<float>(n);
    if (echo) {
      u.write(f.echo, f.heading);
      u.write(f.echo, f.structure, id(i), i, n, tot(3, i), tot(4, i));
      u.write(f.echo, f.cell_heading);
    }
    // This is checked before any cell is stored; e.g. with nccmax = 50, a count of 51 is rejected
    // instead of overrunning structure i's column of cel. A negative count reads no cells.
    if (n > max_cells) read_problem(u, f.unit);

    for (std::int32_t c = 1; c <= n; ++c) {
      std::int32_t lay = 0, row = 0, col = 0;
      float size = 0.0f, factor = 0.0f;
      if (u.read(f.unit, kCellRecord, lay, row, col, size, factor) != ReadStatus::ok) read_problem(u, f.unit);
      check_cell(u, st, f.unit, lay, row, col);
      // With weight adjustment a factor of 0.4 becomes 1.0, while 0.0005 or 0.0 keep their value.
      // The stated total in tot(4) is left as read.
      if (f.adjust_weights && factor > kWeightFloor) factor = 1.0f;
      // Layer, row and column are stored as floats beside the size and factor, five values per
      // cell.
      cel(1, c, i) = static_cast<float>(lay);
      cel(2, c, i) = static_cast<float>(row);
      cel(3, c, i) = static_cast<float>(col);
      cel(4, c, i) = size;
      cel(5, c, i) = factor;
      if (echo) u.write(f.echo, f.cell, lay, row, col, size, factor);
    }
  }
}

}  // namespace

// The cell arrays are (5, most cells, structures), so cel(., c, i) is cell c of structure i.
void allocate_overlays(Overlays& ov, const RunState& st, PoolUsage& usage) {
  const Dims& d = st.dims;
  ov.canid.resize(d.ndl);
  ov.cantot.resize(4, d.ndl);
  ov.cancel.resize(5, d.nccmax, d.ndl);
  ov.irlid.resize(d.nda);
  ov.irltot.resize(4, d.nda);
  ov.irlcel.resize(5, d.nacmax, d.nda);
  usage.add(ov.canid);
  usage.add(ov.cantot);
  usage.add(ov.cancel);
  usage.add(ov.irlid);
  usage.add(ov.irltot);
  usage.add(ov.irlcel);
}

void read_canals(Units& u, const RunState& st, Overlays& ov) {
  const OverlayFile f{unit::canals,
                      unit::canals_echo,
                      kCanalBanner,
                      kSeeCanals,
                      kCanalCheck,
                      "  Read; Reading Canal and Ditch GIS (20)",
                      kCanalHeading,
                      kCanalStructure,
                      kCanalCellHeading,
                      kCanalCell,
                      st.sw.iwegc == 1};
  // Canals skip nhdcan leading records and adjust weights only when Iwegc = 1.
  read_overlay(u, st, f, st.dims.nhdcan, ov.canid, ov.cantot, ov.cancel);
}

void read_irrigated_land(Units& u, const RunState& st, Overlays& ov) {
  const OverlayFile f{unit::irrland,
                      unit::irrland_echo,
                      kIrrBanner,
                      kSeeIrrland,
                      kIrrCheck,
                      "  Read; Reading Irrigated Land GIS Data (25)",
                      kIrrHeading,
                      kIrrStructure,
                      kIrrCellHeading,
                      kIrrCell,
                      false};
  // Irrigated land skips nhdirl leading records and never adjusts factors.
  read_overlay(u, st, f, st.dims.nhdirl, ov.irlid, ov.irltot, ov.irlcel);
}

}  // namespace varnock
