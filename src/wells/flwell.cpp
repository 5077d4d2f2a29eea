// FLWELL. A flowing well drains its cell at land surface with conductance
//   C = CF x 3.1416 x D x P x HK  (ft2/day),
// CF, D (ft) and P (ft) being the control file's conductance factor, well
// diameter and perforation length and HK (ft/day) the conductivity of the
// well's layer; wells in one cell add up into one drain. The drains of the
// initial drain file that lie on a spring's cell with nearly its conductance
// (within 1.0) are spring drains; only spring drains are written from it.
#include "wells/flwell.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "input/read_problem.hpp"
#include "textio/record.hpp"
#include "textio/routines.hpp"

namespace varnock {

using textio::Format;
using textio::ReadStatus;
using textio::Units;

namespace {

const Format kCheckHeading{"(/,' SUBROUTINE FLWELL',/)"};
const Format kInactive{"(' FLOWING WELL # ',I5,'  IN LAY ',I2,' ROW ',I3,' COL ',I3,' IS IN AN INACTIVE CELL')"};
const Format kConstantHead{"(' FLOWING WELL # ',I5,'  IN LAY ',I2,' ROW ',I3,' COL ',I3,' IS IN A CONSTANT HEAD CELL')"};
const Format kNoLayerHeading{
    "(/,' THE FOLLOWING < 50 GPM WELLS ARE LOCATED IN A LAYER ','OTHER THAN 2 OR 3',/,' THESE ARE NOT INCLUDED AS "
    "FLOWING WELLS',/,' FLOWING WELL #','       LAYER     ROW     COLUMN')"};
const Format kNoLayerLine{"(3X,I5,7X,3I10)"};
const Format kCount{"(I10)"};
const Format kDrainRecord{"(3I10,3F10.0)"};
const Format kCorrectionsHeading{
    "(' CORRECTIONS FOR DRAINS WITH ELEVATIONS HIGHER THAN',' LAND SURFACE',/,' OR DRAINS WITH ELEVATIONS GREATER',' "
    "THAN',F8.2,' FT BELOW LAND ELEVATION',/,' IF DRAIN ELEV IS ABOVE LAND ELEVATION,',/,' DRAIN ELEV SET',' TO "
    "',F8.2,' FT BELOW LAND ELEVATION',/,' IF DRAIN ELEV IS GREATER THAN',F8.2,' FT BELOW',' LAND ELEVATION,',/,' "
    "DRAIN ELEVATION SET TO ',F8.2,' FT BELOW LAND ELEVATION',/,/,' DRAIN LAY  ROW  COL   DR ELEV    ','SURF       "
    "DIFF')"};
const Format kCorrection{"(4I5,3F10.3)"};

constexpr std::int32_t kMaxSprings = 1000;

// The spring file (unit 102) after its comments: at most 1000 springs, up to
// the end of the file or a record whose layer is 0. Blank records are passed
// over; a record that is not five numbers stops the run with a read report.
std::vector<Spring> read_springs(Units& u, const RunState& st) {
  constexpr int in = unit::springs;
  textio::skipn(u, in);
  std::vector<Spring> springs;
  std::string_view rec;
  while (static_cast<std::int32_t>(springs.size()) < kMaxSprings && u.next_record(in, rec)) {
    if (rec.find_first_not_of(" \t,") == std::string_view::npos) continue;
    Spring s;
    // Layer 0 ends the list, whatever else the record holds.
    textio::RecordCursor first(rec);
    const auto lay_item = textio::in_items(s.lay);
    if (textio::read_free(first, lay_item) == ReadStatus::ok && s.lay == 0) break;
    textio::RecordCursor one(rec);
    const auto items = textio::in_items(s.lay, s.row, s.col, s.elev, s.cond);
    if (textio::read_free(one, items) != ReadStatus::ok)
      u.record_failure(in, rec, "a spring needs layer, row, column, elevation and conductance");
    check_cell(u, st, in, s.lay, s.row, s.col);
    springs.push_back(s);
  }
  return springs;
}

std::int64_t cell_key(const RunState& st, std::int32_t lay, std::int32_t row, std::int32_t col) {
  return (static_cast<std::int64_t>(lay) * st.nrow + row) * st.ncol + col;
}

}  // namespace

FlowingWellDrains flwell(Units& u, const RunState& st, const InputModel& m) {
  const Grid& g = m.grid;
  const std::array<float, 6>& fwpar = st.ctl.fwpar;
  const bool mf98 = st.sw.im2k == 0;

  const char* const reading = " FlWell; Reading Spring Data (102)";
  u.print(textio::kStderr, reading);
  u.print(unit::log, " ", reading);
  const std::vector<Spring> springs = read_springs(u, st);
  u.print(unit::log, springs.empty() ? " Varnock - Flwell; No spring data provided"
                                     : " Varnock - Flwell; Spring data provided");

  FlowingWellDrains fw;
  fw.elev.resize(st.nlay, st.nrow, st.ncol);
  fw.cond.resize(st.nlay, st.nrow, st.ncol);
  u.write(unit::check, kCheckHeading);

  // Flowing wells: the last conductivity layer of the well's layer gives HK.
  const Array2<std::int32_t>& loc = m.et.fwloc;
  const std::int32_t nfw = loc.extent(1);
  bool no_layer = false;
  const float factor = fwpar[1] * 3.1416f * fwpar[2] * fwpar[3];
  for (std::int32_t n = 1; n <= nfw; ++n) {
    const std::int32_t l = loc(1, n), r = loc(2, n), c = loc(3, n);
    const std::int32_t ib = g.ibound(l, r, c);
    if (ib == 0) {
      u.write(unit::check, kInactive, n, l, r, c);
      ++fw.left_out;
      continue;
    }
    if (ib < 0) {
      u.write(unit::check, kConstantHead, n, l, r, c);
      ++fw.left_out;
      continue;
    }
    std::int32_t k = 0;
    for (std::int32_t h = 1; h <= g.nhk && h <= g.layhk.extent(0); ++h)
      if (g.layhk(h) == l) k = h;
    if (k == 0) {
      no_layer = true;
      ++fw.left_out;
      continue;
    }
    fw.elev(l, r, c) = g.gse(r, c);
    fw.cond(l, r, c) = fw.cond(l, r, c) + factor * g.hk(k, r, c);
    ++fw.used;
  }
  if (no_layer) {
    u.write(unit::check, kNoLayerHeading);
    for (std::int32_t n = 1; n <= nfw; ++n)
      if (loc(1, n) != 2 && loc(1, n) != 3) u.write(unit::check, kNoLayerLine, n, loc(1, n), loc(2, n), loc(3, n));
  }

  std::int32_t nfc = 0;
  for (std::size_t i = 0; i < fw.cond.size(); ++i)
    if (fw.cond.data()[i] > 0.0f) ++nfc;
  constexpr int in = unit::drains_initial;
  std::int32_t mxactd = 0;
  u.read_checked(in, kCount, mxactd);
  const auto nspring = static_cast<std::int32_t>(springs.size());
  std::int32_t nh = (st.sw.iflw == 1 ? mxactd : nspring) + nfc;

  std::vector<DrainRecord> records;
  if (st.nsp >= 1) {
    std::int32_t itmp = 0;
    u.read_checked(in, kCount, itmp);
    u.write(unit::check, kCorrectionsHeading, fwpar[5], fwpar[4], fwpar[5], fwpar[5]);
    // The springs of each cell, in file order.
    std::unordered_map<std::int64_t, std::vector<std::int32_t>> at_cell;
    for (std::int32_t s = 0; s < nspring; ++s) {
      const Spring& x = springs[static_cast<std::size_t>(s)];
      at_cell[cell_key(st, x.lay, x.row, x.col)].push_back(s);
    }
    for (std::int32_t d = 1; d <= itmp; ++d) {
      std::int32_t l = 0, r = 0, c = 0;
      float e = 0.0f, k = 0.0f, v = 0.0f;
      u.read_checked(in, kDrainRecord, l, r, c, e, k, v);
      check_cell(u, st, in, l, r, c);
      const float land = g.gse(r, c);
      const float diff = e - land;
      if (diff > 0.0f) {
        u.write(unit::check, kCorrection, d, l, r, c, e, land, diff);
        e = land - fwpar[4];
      }
      if (diff < -fwpar[5]) e = land - fwpar[5];
      const Spring* spring = nullptr;
      if (const auto it = at_cell.find(cell_key(st, l, r, c)); it != at_cell.end()) {
        for (const std::int32_t s : it->second)
          if (std::fabs(springs[static_cast<std::size_t>(s)].cond - k) <= 1.0f) v = -1.0f;
        spring = &springs[static_cast<std::size_t>(it->second.back())];
      }
      if (v > -0.9f) continue;
      // The MODFLOW-1998 record takes the spring's own elevation and
      // conductance; a record marked as a spring drain with no spring at its
      // cell keeps its own (corrected) values.
      if (mf98 && spring != nullptr) records.push_back({DrainRecord::Kind::spring, l, r, c, spring->elev, spring->cond, v});
      else records.push_back({DrainRecord::Kind::spring, l, r, c, e, k, v});
    }
    for (std::int32_t l = 1; l <= st.nlay; ++l)
      for (std::int32_t r = 1; r <= st.nrow; ++r)
        for (std::int32_t c = 1; c <= st.ncol; ++c)
          if (fw.cond(l, r, c) > 0.0f)
            records.push_back({DrainRecord::Kind::flowing_well, l, r, c, fw.elev(l, r, c), fw.cond(l, r, c), fwpar[0]});
  }
  // MODFLOW reads as many records as the count says and stops when the
  // count exceeds the header's largest: both follow the records written.
  nh = std::max(nh, static_cast<std::int32_t>(records.size()));
  write_drain_file(u, st, nh, records);
  return fw;
}

}  // namespace varnock
