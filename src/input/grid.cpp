/*
 * Reads the grid inputs and fills Grid: the recharge zone list and zone map become one factor per
 * cell, unit 10 gives the spacing and IBOUND, then the ground surface and the conductivity are
 * read. Most blocks start with a header of a flag and a constant. A zero flag fills the whole
 * array or layer with the constant. A nonzero flag reads the values, one record per row, through
 * strided row views into the first-index-fastest arrays. Every free-format read goes through
 * read_or, which hands any failure to the handler given to it.
 */
#include "input/grid.hpp"

#include <cmath>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "textio/routines.hpp"
#include "input/read_problem.hpp"
#include "input/value_problem.hpp"
#include "textio/stop.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::ReadStatus;
using textio::Units;

namespace {

// A zone record is a 24-character name, one skipped column, then the factor.
const Format kZoneRecord{"(A24,1X,F8.0)"};

const Format kGridBanner{"(/,/,50('-'),/,' DATA READ FROM MODFLOW GRID INFORMATION FILE',/,50('-'))"};
const Format kSpacingBanner{"(/,' COLUMN WIDTH AND ROW HEIGHT')"};
const Format kGridCheck{"(/,'  Read; READING MODFLOW GRID INFORMATION FILE')"};
const Format kColumnHeading{"(/,'     WIDTH OF COLUMNS',/,5X,'COLUMN NO.   WIDTH')"};
const Format kRowHeading{"(/,'     HEIGHT OF ROWS',/,5X,'ROW NO.     HEIGHT')"};
const Format kSpacingLine{"(5X,I5,7X,E11.4)"};
const Format kActiveArea{
    "(/,' Read; Total active model area (layer 1) = ',F14.4,' acres',F14.3,' sqmi',/,'       Total active cells "
    "(layer 1)      = ',I14,' cells',F14.3,' sqmi',/)"};
const Format kIboundBanner{"(/,' IBOUND DATA FOR MODEL')"};
const Format kSeeMfgrid{"(/,'     SEE MFGRID.OUT')"};
const Format kLayerLine{"(/,' LAYER',I3)"};
const Format kIboundRow{"(80I3)"};

const Format kSurfaceBanner{"(/,/,50('-'),/,' SURFACE ELEVATION ',/,50('-'))"};
const Format kRuxProblem{"('  Read; Problem reading file ',I5,' ground elevation data via RUX provided')"};

const Format kHkBanner{"(/,/,50('-'),/,' DATA READ FROM HYDRAULIC CONDUCTIVITY DATA ','FILE',/,50('-'))"};
const Format kHkCheck{"(/,'  Read; READING HYDRAULIC CONDUCTIVITY DATA')"};
const Format kLayhkEcho{"(/,5X,'LAYER NUMBERS OF HYDRAULIC CONDUCTIVITY DATA = ',8I5)"};
const Format kHkLayer{"(/,' HYDRAULIC CONDUCTIVITY DATA FOR LAYER ',I5,/)"};
const Format kSeeHycn{"('     SEE HYCN.OUT')"};
const Format kHkRow{"(10E10.4)"};

constexpr float kSqftPerAcre = 43560.0f;
constexpr float kAcresPerSqmi = 640.0f;
// The cell-count line of the area report assumes quarter-mile cells.
constexpr float kSqmiPerCell = 0.25f;
// Zone numbers up to this many always had a table entry (factor 0.0 past the
// listed zones); anything larger must be one of the listed zones.
constexpr std::int32_t kZoneTable = 25;

// Both helpers are declared noreturn: they write their message and then call stopped_in_read, so
// callers place no code after a failed read.
[[noreturn]] void zone_file_problem(Units& u) {
  u.write_line(unit::log, "  Read; Problem reading parameter zone data (*.flg)");
  stopped_in_read(u);
}

[[noreturn]] void rux_problem(Units& u) {
  u.write(unit::log, kRuxProblem, unit::ground_02);
  stopped_in_read(u);
}

// A free-format read whose failure (end of file or a bad value) is handled by `fail`.
template <class Fail, class... A>
void read_or(Units& u, int unit_no, Fail fail, A&&... a) {
  // Any status other than ok, end of file as well as a bad value, calls fail.
  if (u.read_free(unit_no, static_cast<A&&>(a)...) != ReadStatus::ok) fail();
}

// a(i, 1..n2): one row of a two-dimensional array.
template <class T>
textio::Strided<T> row_of(Array2<T>& a, std::int32_t i) {
  // An unsized array, such as gse when no surface is needed, gives a zero-length view instead of
  // offsets into no storage.
  if (a.size() == 0) return {a.data(), 0, 1};
  // With the first index fastest, row i starts at a(i, 1) and steps one column at a time; e.g. in
  // a 3 x 4 array row 2 is offsets 1, 4, 7, 10, so one read fills that row across all columns.
  return {a.data() + (i - 1), static_cast<std::size_t>(a.extent(1)), a.stride(2)};
}

// a(k, i, 1..n3): one row of a layer of a three-dimensional array (const or not).
template <class A>
auto row_of(A& a, std::int32_t k, std::int32_t i) {
  using T = std::remove_pointer_t<decltype(a.data())>;
  // Same idea with a layer index: the view starts at a(k, i, 1) and steps per column. For example,
  // with 2 layers and 3 rows, layer 2 row 3 starts at offset 1 + 2*2 = 5 and steps 6.
  if (a.size() == 0) return textio::Strided<T>{a.data(), 0, 1};
  return textio::Strided<T>{a.data() + (k - 1) + (i - 1) * a.stride(2), static_cast<std::size_t>(a.extent(2)),
                            a.stride(3)};
}

// Sets a(k, ., .) for one k of an array whose first index is the layer.
template <class T>
void fill_layer(Array3<T>& a, std::int32_t k, T v) {
  // Every row and column of layer k gets v, and the other layers keep their values, so a constant
  // layer can sit between layers read from the file.
  for (std::int32_t j = 1; j <= a.extent(2); ++j)
    for (std::int32_t i = 1; i <= a.extent(1); ++i) a(k, i, j) = v;
}

// Column widths or row heights: header (flag, constant), then the values when
// the flag is set, scaled by a positive constant; otherwise the constant.
// The header is kept: the orographic method needs constant spacing.
void read_spacing(Units& u, Array1<float>& a, std::int32_t& flag, float& cnst) {
  const auto fail = [&] { read_problem(u, unit::grid); };
  flag = 0;
  cnst = 0.0f;
  read_or(u, unit::grid, fail, flag, cnst);
  if (flag != 0) {
    u.write(unit::check, kGridCheck);
    read_or(u, unit::grid, fail, std::span<float>(a.data(), a.size()));
    // A constant of zero or less leaves the listed values unscaled; e.g. constant 2.0 turns a
    // listed 660 into 1320.
    if (cnst > 0.0f)
      for (std::int32_t j = 1; j <= a.extent(0); ++j) a(j) = a(j) * cnst;
  } else {
    // With flag 0 every entry is the constant, so a nonpositive constant is caught later by the
    // check in read_grid.
    a.fill(cnst);
  }
}

}  // namespace

void read_recharge_zones(Units& u, const RunState& st, Grid& g) {
  // The zone list: records of the control file up to end of file or a record
  // with a blank first column.
  u.write_line(unit::log, "  Read; Reading global recharge zone data");
  textio::skipn(u, unit::control);
  g.rzname.clear();
  g.rzfac.clear();
  for (;;) {
    FString<24> name;
    float fac = 0.0f;
    // End of file ends the list without a message, while a malformed record goes to read_failure.
    const ReadStatus s = u.read(unit::control, kZoneRecord, name, fac);
    if (s == ReadStatus::end) break;
    if (s == ReadStatus::error) u.read_failure(unit::control, s);
    // A record whose name starts with a blank ends the list even when more records follow.
    if (name[0] == ' ') break;
    g.rzname.push_back(name);
    g.rzfac.push_back(fac);
  }
  g.nrzone = static_cast<std::int32_t>(g.rzname.size());
  u.print(unit::log, "  Read; # of global recharge zones = ", g.nrzone);

  // The zone map repeats the names, in the same order, before its rows.
  const auto fail = [&] { zone_file_problem(u); };
  textio::skipn(u, unit::recharge_zones);
  // The map repeats exactly nrzone names, and each must equal the control file's name at the same
  // position, because a zone number n in the map takes the factor at position n of the
  // control-file list.
  std::vector<FString<24>> names(g.rzname.size());
  read_or(u, unit::recharge_zones, fail, std::span<FString<24>>(names));
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (!(names[n] == g.rzname[n])) {
      u.write_line(unit::log, "  Read; Problem code assumes the list order");
      u.write_line(unit::log, "        in *.ctl equals that in *.flg");
      stopped_in_read(u);
    }
  }
  // One record per row, so the map holds NROW records of NCOL zone numbers.
  for (std::int32_t i = 1; i <= st.nrow; ++i) read_or(u, unit::recharge_zones, fail, row_of(g.irzone, i));

  for (std::int32_t i = 1; i <= st.nrow; ++i) {
    for (std::int32_t j = 1; j <= st.ncol; ++j) {
      const std::int32_t z = g.irzone(i, j);
      // A zone of 0 or less keeps -1.0.
      float fac = -1.0f;
      if (z > 0) {
        // With three listed zones, zone 2 takes rzfac[1], zone 10 takes 0.0 and zone 30 stops the
        // run, naming its row and column.
        if (z <= g.nrzone) {
          fac = g.rzfac[static_cast<std::size_t>(z - 1)];
        } else if (z <= kZoneTable) {
          fac = 0.0f;
        } else {
          const std::string msg = "  Read; Problem recharge zone number " + std::to_string(z) + " at row " +
                                  std::to_string(i) + ", column " + std::to_string(j) +
                                  " has no factor; *.ctl lists " + std::to_string(g.nrzone) + " zones";
          for (const int to : {unit::log, kScreen}) u.write_line(to, msg);
          stopped_in_read(u);
        }
      }
      g.rchfac(i, j) = fac;
    }
  }
}

void read_grid(Units& u, const RunState& st, Grid& g) {
  const bool echo = st.sw.iprin > 0;
  u.write(unit::listing, kGridBanner);
  u.write(unit::listing, kSpacingBanner);
  if (echo) u.write(unit::grid_echo, kSpacingBanner);
  for (const int to : {kScreen, unit::log}) u.write_line(to, "  Read; Reading Modflow Grid Data (10)");

  // Widths come before heights: unit 10 holds the column block and then the row block, each with
  // its own header.
  read_spacing(u, g.delr, g.delr_flag, g.delr_const);
  read_spacing(u, g.delc, g.delc_flag, g.delc_const);
  // Every area, rate and share divides by a cell's width and height.
  static const Format kNotPositive{"('  Read; Problem: ',A,'(',I6,') =',E14.6,' in file ',I4,': it must be positive')"};
  // A NaN fails v > 0 and an infinity fails isfinite, so both are reported with their entry number
  // just like a zero or negative spacing; e.g. DELR(7) = -5.0 names column 7.
  for (const auto& [a, what] : {std::pair{&g.delr, "column width DELR"}, {&g.delc, "row height DELC"}}) {
    for (std::int32_t k = 1; k <= a->extent(0); ++k) {
      const float v = (*a)(k);
      if (v > 0.0f && std::isfinite(v)) continue;
      for (const int to : {unit::log, kScreen}) u.write(to, kNotPositive, what, k, v, unit::grid);
      read_problem(u, unit::grid);
    }
  }
  if (echo) {
    u.write(unit::grid_echo, kColumnHeading);
    for (std::int32_t j = 1; j <= st.ncol; ++j) u.write(unit::grid_echo, kSpacingLine, j, g.delr(j));
    u.write(unit::grid_echo, kRowHeading);
    for (std::int32_t i = 1; i <= st.nrow; ++i) u.write(unit::grid_echo, kSpacingLine, i, g.delc(i));
  }

  // IBOUND, layer by layer; each row starts a new record.
  const auto fail = [&] { read_problem(u, unit::grid); };
  // Each layer has its own header, so layers may mix constants and listed rows. Layer k is read
  // before layer k+1.
  for (std::int32_t k = 1; k <= st.nlay; ++k) {
    std::int32_t flag = 0, cnst = 0;
    read_or(u, unit::grid, fail, flag, cnst);
    if (flag != 0) {
      for (std::int32_t i = 1; i <= st.nrow; ++i) read_or(u, unit::grid, fail, row_of(g.ibound, k, i));
    } else {
      fill_layer(g.ibound, k, cnst);
    }
  }

  // Active area of layer 1, in acres.
  float area = 0.0f;
  std::int32_t cells = 0;
  // With no layers the totals stay zero.
  if (st.nlay >= 1) {
    for (std::int32_t i = 1; i <= st.nrow; ++i) {
      for (std::int32_t j = 1; j <= st.ncol; ++j) {
        // Any nonzero status counts, constant-head cells included. A 2640 by 2640 ft cell adds
        // 6969600 / 43560 = 160 acres, which is 0.25 square miles, the cell size at which the two
        // square-mile figures of the report agree.
        if (g.ibound(1, i, j) != 0) {
          area = area + g.delr(j) * g.delc(i) / kSqftPerAcre;
          ++cells;
        }
      }
    }
  }
  u.write(unit::log, kActiveArea, area, area / kAcresPerSqmi, cells, static_cast<float>(cells) * kSqmiPerCell);
  g.active_acres = area;

  u.write(unit::listing, kIboundBanner);
  // The IBOUND rows go only to MFGRID.OUT. The listing gets the banner and, with detailed
  // printout, a pointer to that file.
  if (echo) {
    u.write(unit::grid_echo, kIboundBanner);
    u.write(unit::listing, kSeeMfgrid);
    for (std::int32_t k = 1; k <= st.nlay; ++k) {
      u.write(unit::grid_echo, kLayerLine, k);
      for (std::int32_t i = 1; i <= st.nrow; ++i)
        u.write(unit::grid_echo, kIboundRow, row_of(std::as_const(g.ibound), k, i));
    }
  }
}

void read_surface(Units& u, const RunState& st, Grid& g) {
  const Switches& s = st.sw;
  u.write_line(kScreen, "  Read; Reading Surface Elevation Data (14 or 141)");
  u.print(unit::log, "  Read; Reading Surface Elevation Data ", "(14 or 141)");
  // With Igr = 1, unit 14 carries the flag and constant header. Any other value selects unit 141,
  // which has no header: only skipped leading records and then one record per row.
  if (s.igr == 1) {
    u.print(unit::log, "  Read; Reading ET ground surface data # 01, igr = ", s.igr);
    const auto fail = [&] { read_problem(u, unit::ground_01); };
    std::int32_t flag = 0;
    float cnst = 0.0f;
    read_or(u, unit::ground_01, fail, flag, cnst);
    if (flag != 0) {
      for (std::int32_t i = 1; i <= st.nrow; ++i) read_or(u, unit::ground_01, fail, row_of(g.gse, i));
    } else {
      g.gse.fill(cnst);
    }
  } else {
    u.print(unit::log, "  Read; Reading ET ground surface data _02, igr = ", s.igr);
    const auto fail = [&] { rux_problem(u); };
    textio::skipn(u, unit::ground_02);
    for (std::int32_t i = 1; i <= st.nrow; ++i) read_or(u, unit::ground_02, fail, row_of(g.gse, i));
  }
  // The surface banner is written after the data, and only with detailed printout.
  if (s.iprin > 0) u.write(unit::listing, kSurfaceBanner);
}

void read_conductivity(Units& u, const RunState& st, Grid& g) {
  const bool echo = st.sw.iprin > 0;
  u.write(unit::listing, kHkBanner);
  u.write(unit::check, kHkCheck);
  for (const int to : {kScreen, unit::log}) u.write_line(to, "  Read; Reading Hydraulic Conductivity Data (98)");

  const auto fail = [&] { read_problem(u, unit::conductivity); };
  // LAYHK is one free-format list of NHK values, read before any conductivity layer.
  read_or(u, unit::conductivity, fail, std::span<std::int32_t>(g.layhk.data(), g.layhk.size()));
  // Each conductivity layer belongs to a layer of the model.
  for (std::int32_t k = 1; k <= g.layhk.extent(0); ++k) {
    if (g.layhk(k) >= 1 && g.layhk(k) <= st.nlay) continue;
    std::string what = "conductivity layer ";
    what.append(std::to_string(k)).append(" is model layer ").append(std::to_string(g.layhk(k)));
    what.append("; the model has layers 1 to ").append(std::to_string(st.nlay));
    value_problem(u, unit::conductivity, what);
  }
  const std::span<const std::int32_t> layhk(g.layhk.data(), g.layhk.size());
  u.write(unit::listing, kLayhkEcho, layhk);
  if (echo) u.write(unit::hk_echo, kLayhkEcho, layhk);

  // HK layer k holds conductivity layer k, which belongs to model layer layhk(k), not necessarily
  // to model layer k.
  for (std::int32_t k = 1; k <= g.nhk; ++k) {
    std::int32_t flag = 0;
    float cnst = 0.0f;
    read_or(u, unit::conductivity, fail, flag, cnst);
    if (flag != 0) {
      for (std::int32_t i = 1; i <= st.nrow; ++i) read_or(u, unit::conductivity, fail, row_of(g.hk, k, i));
    } else {
      fill_layer(g.hk, k, cnst);
    }
  }

  // The listing gets each layer's heading. The values go only to HYCN.OUT, and only with detailed
  // printout.
  for (std::int32_t k = 1; k <= g.nhk; ++k) {
    u.write(unit::listing, kHkLayer, g.layhk(k));
    if (!echo) continue;
    u.write(unit::hk_echo, kHkLayer, g.layhk(k));
    u.write(unit::listing, kSeeHycn);
    for (std::int32_t i = 1; i <= st.nrow; ++i) u.write(unit::hk_echo, kHkRow, row_of(std::as_const(g.hk), k, i));
  }
}

}  // namespace varnock
