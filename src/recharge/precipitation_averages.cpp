// Stress-period averages of the gridded precipitation methods: kriged grids
// with monthly land-use factors (PptAve2), the orographic method (PptAve3X)
// and the land-use adjusted kriged grids read in step with the stress
// periods (PPTAVE4). Rates in feet per day; depths in the inputs are inches
// per month.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "recharge/precipitation_recharge.hpp"
#include "textio/routines.hpp"
#include "textio/stop.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::kStderr;
using textio::Units;

namespace {

const Format kKrigedHeading{"(/,'  Average Krigged Precipitation data in ft/day')"};
const Format kKrigedReport{
    "(/,'  PptAve2; Krigged Ppt results',/,'                               Irrigated      ','     Non Irrigated   "
    "',/,'                         _____________________',' _____________________',/,'     # StPer   Row   Col Ave "
    "ft/day  Ave in/yr',' Ave ft/day  Ave In/yr',/,' _____ _____ _____ _____ __________ __________',' __________ "
    "__________')"};
const Format kKrigedAve{"('   Ave',1X,I5,1X,I5,1X,I5,4(1X,F10.5))"};
const Format kKrigedMin{"('   Min',1X,I5,1X,I5,1X,I5,4(1X,F10.5))"};
const Format kKrigedMax{"('   Max',1X,I5,1X,I5,1X,I5,4(1X,F10.5))"};
const Format kKrigedSand{
    "(/,'  PptAve2; Krigged Ppt results',/,'           Special Area (e.g. Sand Dunes) = ',I5,' Cells or ',F10.0,' "
    "acres',/)"};
const Format kStoppedPptAve2{"(' Stopped in PptAve2')"};

const Format kOroStart{"(' PptAve3X; Calculating average Ppt Recharge')"};
const Format kOroYearMonth{"('+',' PptAve3X; Calculating average Ppt Recharge ','for year ',I5,' month ',I3)"};

const Format kPluvixAdvance{"('Advancing Pluvix output ',I4,' months, which is ',I10,' records.  1st SP only')"};
const Format kPluvixReading{"('  ++Sub PptAve4: SP- ',I4,' Reading krigged precip data for:')"};
const Format kPluvixMonth{"(4X,I2,'-',I4)"};
const Format kPluvixBeginError{
    "('Error in PptAve4:',/,' Rainfall     Current     Rainfall     Current',/,'   Data          SP         Data   "
    "       SP',/,'Beg. Month   Beg. Month   Beg. Year    "
    "Beg. Year','-----------|------------|------------|-------------',/,4X,I2,10X,I2,12X,I4,8X,I4)"};
const Format kPluvixEndError{
    "('Error in PptAve4:',/,' Rainfall     Current     Rainfall     Current',/,'   Data          SP         Data   "
    "       SP',/,' End Month    End Month    End Year     End "
    "Year','-----------|------------|------------|-------------',/,4X,I2,10X,I2,12X,I4,8X,I4)"};
const Format kPluvixWritten{"('  Sub PptAve4: Writing SP averaged precip data',' to scratch file for SP: ',I4)"};

// Row j of the control table for stress period isp; rows 1 and 2 serve as the begin and end years
// and rows 3 and 4 as the begin and end months in every caller here.
std::int32_t sp(const RunState& st, int j, std::int32_t isp) { return st.ctl.sptab(j, isp); }

// A negative dimension counts as zero, so buffers sized from this are empty rather than wrapped to
// a huge unsigned size.
std::size_t cells_of(const RunState& st) {
  return static_cast<std::size_t>(std::max(st.nrow, 0)) * static_cast<std::size_t>(std::max(st.ncol, 0));
}

}  // namespace

// Per cell, each month's kriged depth in the stress period's years is turned into feet per day,
// weighted by the month's length and its irrigated or non-irrigated factor blended with the sand
// factor, and averaged over the days that had data; the rates land in av.kpi and av.kpn at column
// isp.
void pptave2(Units& u, const RunState& st, std::int32_t isp, const InputModel& m, Averages& av) {
  const KrigedPpt& k = m.precip.kriged;
  const SandCells& sand = m.precip.sand;
  const ControlTables& c = st.ctl;
  const std::int32_t b_year = sp(st, 1, isp), e_year = sp(st, 2, isp);
  // Clamping to 1..12 keeps the month-factor index mo - 1 inside the twelve monthly entries.
  const std::int32_t b_month = std::max(sp(st, 3, isp), 1), e_month = std::min(sp(st, 4, isp), 12);
  u.write(unit::listing, kKrigedHeading);

  // The year table entries of the stress period's years: entry Y0 + 1 onwards.
  std::int32_t y0 = 0;
  // y0 counts the positive table years before the first year, and the stress period's years are
  // taken to follow consecutively, so year y sits at entry y0 + 1 + (y - b_year); for example,
  // table years A, A+1, A+2 with b_year A+1 give y0 = 1 and entry 2.
  for (const std::int32_t y : k.krgyrs)
    if (y > 0 && y < b_year) ++y0;
  std::vector<std::int32_t> entries;  // per year of the stress period: the year's position in the table (1-based)
  for (std::int32_t y = b_year; y <= e_year; ++y) {
    const std::int32_t entry = y0 + 1 + (y - b_year);
    const std::int32_t table_year =
        entry >= 1 && entry <= static_cast<std::int32_t>(k.krgyrs.size()) ? k.krgyrs[static_cast<std::size_t>(entry - 1)] : 0;
    // The entry's year must only fall inside the stress period, not equal y; an entry past the
    // table's end reads as year 0 and stops the run.
    if (table_year < b_year || table_year > e_year) {
      u.print(unit::log, "  PptAve2; Problem with array");
      u.print(unit::log, "  PptAve2;", table_year, b_year, e_year);
      u.print(kScreen, "  PptAve2; Problem with year array");
      u.write(kStderr, kStoppedPptAve2);
      u.write(unit::log, kStoppedPptAve2);
      stop_run();
    }
    entries.push_back(entry);
  }

  // Sand-dune cells: the last entry of a cell gives its share.
  std::unordered_map<std::int64_t, std::vector<std::int32_t>> sand_at;
  // row * 1000003 + col packs a cell into one key, distinct for any column below 1000003; a cell
  // listed several times keeps all its entries.
  if (st.sw.isand == 1)
    for (std::int32_t e = 0; e < sand.nsand; ++e)
      sand_at[static_cast<std::int64_t>(sand.sandrow[static_cast<std::size_t>(e)]) * 1000003 +
              sand.sandcol[static_cast<std::size_t>(e)]]
          .push_back(e);

  std::int32_t count = 0, sand_cells = 0;
  float sum_i = 0.0f, sum_n = 0.0f, min_i = 99999.0f, min_n = 99999.0f, max_i = 0.0f, max_n = 0.0f;
  float sand_acres = 0.0f;
  for (std::int32_t i = 1; i <= st.nrow; ++i) {
    for (std::int32_t j = 1; j <= st.ncol; ++j) {
      float f = 0.0f;
      if (!sand_at.empty()) {
        const auto it = sand_at.find(static_cast<std::int64_t>(i) * 1000003 + j);
        if (it != sand_at.end()) {
          // Sand entries count toward the report only when the second kriged record exists and is
          // non-negative at this cell.
          const bool has_data = k.nrec >= 2 && k(2, i, j) > -0.0001f;
          for (const std::int32_t e : it->second) {
            // The sand share is acres over 160, capped at 1, so 40 acres gives 0.25; with
            // duplicate entries the last share wins, while every entry's acres are summed.
            f = std::min(1.0f, sand.sandac[static_cast<std::size_t>(e)] / 160.0f);
            if (has_data) {
              ++sand_cells;
              sand_acres += sand.sandac[static_cast<std::size_t>(e)];
            }
          }
        }
      }
      float d = 0.0f, si = 0.0f, sn = 0.0f;
      for (std::size_t y = 0; y < entries.size(); ++y) {
        for (std::int32_t mo = b_month; mo <= e_month; ++mo) {
          // Each table year holds 12 records, so entry 2, month 3 is record 15; records past nrec
          // read as zero, which counts as no data.
          const std::int32_t rec = 12 * (entries[y] - 1) + mo;
          const float v = rec <= k.nrec ? k(rec, i, j) : 0.0f;
          std::int32_t mm = mo;
          const float dm = textio::daysmon(mm);
          const std::size_t mi = static_cast<std::size_t>(mo - 1);
          if (v > 0.0f) {
            // x turns inches per month into feet per day; multiplied back by dm, the sums hold
            // factor-weighted feet. Example: 3 inches in a 30-day month with factor 1 gives x =
            // 0.008333, si += 0.25, d += 30, and a rate of 0.00833 ft/day.
            const float x = v / dm / 12.0f;
            si += x * (c.pfirr[mi] * (1.0f - f) + c.pfsand[mi] * f) * dm;
            sn += x * (c.pfnon[mi] * (1.0f - f) + c.pfsand[mi] * f) * dm;
            d += dm;
          } else {
            // No data: the cell is marked, later months add to the mark.
            d = 1.0f;
            si = -1.0f;
            sn = -1.0f;
          }
        }
      }
      const float kpi = d != 0.0f ? si / d : 0.0f;
      // Only the non-irrigated rate takes the cell's recharge factor; d stays zero only when the
      // month range is empty, which leaves both rates zero.
      const float kpn = d != 0.0f ? sn / d * m.grid.rchfac(i, j) : 0.0f;
      av.kpi(i, j, isp) = kpi;
      av.kpn(i, j, isp) = kpn;
      // Only cells with a positive irrigated rate feed the statistics; with none, the report shows
      // the starting minimum 99999 and maximum 0.
      if (kpi > 0.0f) {
        ++count;
        sum_i += kpi;
        sum_n += kpn;
        min_i = std::min(min_i, kpi);
        min_n = std::min(min_n, kpn);
        max_i = std::max(max_i, kpi);
        max_n = std::max(max_n, kpn);
      }
    }
  }
  // Feet per day times DAYSYR days and 12 inches per foot gives inches per year.
  const float in_yr = DAYSYR * 12.0f;
  // Dividing by count + 1 keeps a grid without data at zero instead of dividing by zero.
  const float ave_i = sum_i / static_cast<float>(count + 1), ave_n = sum_n / static_cast<float>(count + 1);
  for (const int to : {unit::listing, unit::log}) {
    u.write(to, kKrigedReport);
    // Row and column print as -1 because these lines summarise the whole grid.
    u.write(to, kKrigedAve, isp, -1, -1, ave_i, ave_i * in_yr, ave_n, ave_n * in_yr);
    u.write(to, kKrigedMin, isp, -1, -1, min_i, min_i * in_yr, min_n, min_n * in_yr);
    u.write(to, kKrigedMax, isp, -1, -1, max_i, max_i * in_yr, max_n, max_n * in_yr);
  }
  for (const int to : {unit::listing, unit::log}) u.write(to, kKrigedSand, sand_cells, sand_acres);
}

// Sums station depths weighted by the orographic weights into each cell for every month of the
// stress period's range in every simulation year, converts them to feet per day through the
// land-use and recharge factors, and averages over those months' days; the grid, its volume and
// its month pair are appended to av.orog.
void pptave3x(Units& u, const RunState& st, std::int32_t isp, const InputModel& m, Averages& av, bool reuse) {
  const OrographicPpt& o = m.precip.oro;
  const Grid& g = m.grid;
  OrographicAverages& oa = av.orog;
  // The raw begin and end months are the reuse key; only the clamped copies drive the loops.
  const std::int32_t b = sp(st, 3, isp), e = sp(st, 4, isp);
  const std::int32_t first = std::max(b, 1), last = std::min(e, 12);
  const std::int32_t y_first = st.ctl.iyrbeg, y_last = st.ctl.iyrend;
  u.write(kScreen, kOroStart);
  for (std::int32_t y = y_first; y <= y_last; ++y)
    for (std::int32_t mo = first; mo <= last; ++mo) u.write(kScreen, kOroYearMonth, y, mo);

  // Every stress period with these months has the same grid.
  if (reuse) {
    // Only an exact raw (b, e) match is reused, so stress periods with the same months share one
    // grid entry, and pptrch3 reads that shared grid for each of them.
    for (std::size_t gi = 0; gi < oa.months_of.size(); ++gi) {
      if (oa.months_of[gi][0] == b && oa.months_of[gi][1] == e) {
        oa.grid_of[static_cast<std::size_t>(isp - 1)] = static_cast<std::int32_t>(gi);
        return;
      }
    }
  }

  const std::int32_t nrow = st.nrow, ncol = st.ncol, nsta = o.nsta;
  const std::size_t cells = cells_of(st);
  std::vector<float> grid(cells, 0.0f), plane(cells);
  float total = 0.0f, days = 0.0f;
  for (std::int32_t y = y_first; y <= y_last; ++y) {
    for (std::int32_t mo = first; mo <= last; ++mo) {
      std::int32_t mm = mo;
      // Days are counted before the record check, so a month without a record still lengthens the
      // divisor while adding nothing.
      days += textio::daysmon(mm);
      // Records run 12 per year from first_year, so month 2 of first_year + 1 is record 14; months
      // outside the record range are skipped.
      const std::int32_t rec = 12 * (y - o.first_year) + mo;
      if (rec < 1 || rec > o.nrec) continue;
      const std::int32_t land = mo >= 5 && mo <= 9 ? 1 : 2;  // irrigated land grid May to September
      // The month's recharge of every cell; each cell is its own.
#pragma omp parallel for schedule(static)
      for (std::int32_t j = 1; j <= ncol; ++j) {
        // plane is column-major, with column j in nrow consecutive floats, so each thread writes
        // only its own column; orwgt(1, j, s) is read as nrow consecutive values in the same way.
        float* col = plane.data() + static_cast<std::size_t>(nrow) * static_cast<std::size_t>(j - 1);
        for (std::int32_t i = 0; i < nrow; ++i) col[i] = 0.0f;
        for (std::int32_t s = 1; s <= nsta; ++s) {
          const float depth = o.ppt(rec, s);
          const float* w = &o.orwgt(1, j, s);
          for (std::int32_t i = 0; i < nrow; ++i) col[i] += depth * w[i];
        }
        for (std::int32_t i = 1; i <= nrow; ++i) {
          const float p = col[i - 1];
          // Inches over 12 give feet; land picks orland layer 1 or 2, and inactive cells or
          // non-positive sums become zero.
          col[i - 1] = p > 0.0f && g.ibound(1, i, j) != 0 ? p * o.orland(i, j, land) / 12.0f * g.rchfac(i, j) : 0.0f;
        }
      }
      // Row by row, as the volume total has always been summed.
      for (std::int32_t i = 1; i <= nrow; ++i) {
        for (std::int32_t j = 1; j <= ncol; ++j) {
          // The serial row-by-row pass fixes the order of the float additions into total, so its
          // rounding does not depend on the thread count.
          const std::size_t c = static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(nrow) * static_cast<std::size_t>(j - 1);
          const float r = plane[c];
          if (r == 0.0f) continue;
          grid[c] += r;
          total += r * o.cellarea;
        }
      }
    }
  }
  // days is zero only when no months or years are in range, and then the grid and total stay zero.
  if (days > 0.0f) {
#pragma omp parallel for schedule(static)
    for (std::int32_t j = 1; j <= ncol; ++j) {
      float* col = grid.data() + static_cast<std::size_t>(nrow) * static_cast<std::size_t>(j - 1);
      for (std::int32_t i = 0; i < nrow; ++i) col[i] /= days;
    }
    total /= days;
  }
  oa.grids.push_back(std::move(grid));
  oa.totals.push_back(total);
  oa.months_of.push_back({b, e});
  // grid_of is indexed by isp - 1, so it must already hold an entry for every stress period.
  oa.grid_of[static_cast<std::size_t>(isp - 1)] = static_cast<std::int32_t>(oa.grids.size() - 1);
}

// Averages the kriged grids of the stress period's consecutive months, read in sequence from the
// rainfall unit, into feet per day times the recharge factor, and writes isp and the rows to the
// scratch unit. The unit's position carries over between calls, so stress periods must be
// processed 1, 2, ... in order, each reading exactly its months.
void pptave4(Units& u, const RunState& st, std::int32_t isp, const InputModel& m) {
  constexpr int in = unit::kriged_ppt;
  const int scratch = pluvix_scratch_unit(m.precip);
  const std::int32_t b_year = sp(st, 1, isp), e_year = sp(st, 2, isp), b = sp(st, 3, isp), e = sp(st, 4, isp);
  // Months from the begin month to the end month inclusive; for example, b = 10 and e = 3 one year
  // later give 12 - 10 + 1 + 3 = 6.
  const std::int32_t months = (e_year - b_year) * 12 - b + 1 + e;
  const std::int32_t nrow = st.nrow, ncol = st.ncol;

  // Only the first stress period positions the unit; each later one starts where the previous call
  // stopped.
  if (isp == 1) {
    u.rewind(in);
    textio::skipn(u, in);
    std::int32_t m0 = 0, y0 = 0, m1 = 0, y1 = 0;
    u.read_free_checked(in, m0, y0, m1, y1);
    // before counts the months from the file's first month m0 of y0 up to the stress period's
    // begin; for example, y0 = b_year, m0 = 1 and b = 4 give 3. Each month is one header line plus
    // nrow row lines, so 3 * (nrow + 1) records are skipped.
    const std::int32_t before = (b_year - y0) * 12 - m0 + b;
    const std::int32_t records = before * (nrow + 1);
    u.write(kScreen, kPluvixAdvance, before, records);
    std::string_view rec;
    for (std::int32_t r = 1; r <= records; ++r) {
      // If the file ends before the target position, read_failure is raised with end status.
      if (!u.next_record(in, rec)) u.read_failure(in, textio::ReadStatus::end);
      u.write_text(kScreen, "Record: " + std::to_string(r) + "\r");
    }
    u.write_line(kScreen, "");
    u.print(kScreen, "Finished advaning to proper place in rainfall file");
  }

  for (const int to : {unit::log, kScreen}) u.write(to, kPluvixReading, isp);
  Array2<float> acc(nrow, ncol), row_grid(nrow, ncol);
  float days = 0.0f;
  for (std::int32_t k = 1; k <= months; ++k) {
    std::int32_t month = 0, year = 0;
    u.read_free_checked(in, month, year);
    for (const int to : {unit::log, kScreen}) u.write(to, kPluvixMonth, month, year);
    // A mismatch of the first or last month is only reported; reading goes on with whatever months
    // the file holds.
    if (k == 1 && (month != b || year != b_year))
      for (const int to : {kScreen, unit::listing}) u.write(to, kPluvixBeginError, month, b, year, b_year);
    if (k == months && (month != e || year != e_year))
      for (const int to : {kScreen, unit::listing}) u.write(to, kPluvixEndError, month, e, year, e_year);
    // Days come from the month read from the file, not from the stress period's month.
    days += textio::daysmon(month);
    for (std::int32_t i = 1; i <= nrow; ++i)
      u.read_free_checked(in, textio::strided(&row_grid(i, 1), static_cast<std::size_t>(ncol), row_grid.stride(2)));
    float* a = acc.data();
    const float* v = row_grid.data();
    // Both arrays have the same shape, so adding over the whole storage matches cell to cell
    // whatever the layout.
    for (std::size_t c = 0; c < acc.size(); ++c) a[c] += v[c];
  }
  // Each cell is its own: the division may run in parallel over columns.
#pragma omp parallel for schedule(static)
  for (std::int32_t j = 1; j <= ncol; ++j)
    for (std::int32_t i = 1; i <= nrow; ++i)
      acc(i, j) = days != 0.0f ? acc(i, j) / 12.0f / days * m.grid.rchfac(i, j) : 0.0f;

  // A scratch record is the stress period number followed by nrow lines of the averaged grid.
  u.print(scratch, isp);
  for (std::int32_t i = 1; i <= nrow; ++i)
    u.print(scratch, textio::strided(&acc(i, 1), static_cast<std::size_t>(ncol), acc.stride(2)));
  for (const int to : {kScreen, unit::log}) u.write(to, kPluvixWritten, isp);
}

}  // namespace varnock
