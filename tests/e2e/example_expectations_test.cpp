// The bundled example (examples/small) against values worked out here from
// its input files alone: for two stress periods, canal leakage, rim inflow
// and county/HUC precipitation recharge of every cell, compared with their
// RARRAY.OUT blocks, the RCH file's rates on every cell that no structure
// irrigates (where these three sources are the whole recharge), and the
// M&I records of the WEL file.
// The example's switches: Iwegc 1 (canal weights above 0.001 count as 1),
// IrchFac 1 (global recharge zones), Ippt 1, Isw2gw 0, no_alloc_rech 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "e2e/model_files.hpp"
#include "test_util.hpp"

namespace varnock {
namespace {

using e2e::field;
using e2e::number;
using e2e::Values;
using testing::lines_of;
using testing::read_file;
using testing::run_binary;
using testing::TempDir;
namespace fs = std::filesystem;

const fs::path kExample = fs::path(VARNOCK_TEST_DATA) / ".." / "examples" / "small";

double days_of(int month) {
  return month == 2 ? 28.25 : (month == 4 || month == 6 || month == 9 || month == 11) ? 30.0 : 31.0;
}

// The records of the control file that follow the comment line `heading`, up
// to the next comment line.
std::vector<std::string> section(const std::vector<std::string>& ctl, const std::string& heading) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : ctl) {
    if (!l.empty() && l[0] == '#') {
      if (in) break;
      in = l.rfind(heading, 0) == 0;
      continue;
    }
    if (in) out.push_back(l);
  }
  EXPECT_FALSE(out.empty()) << heading;
  return out;
}

// Canal leakage (acre-feet) of each structure in (year, month), from the
// consumptive-use blocks: ID "(11X,A12,A24)", 6 records, years F and L
// "(16X,I4,3X,I4)", n + 31 summary records, 20 records per year (the year,
// 6 records, 12 months, 1 more), 2 closing records. LOSS is columns 90-97
// of a monthly record.
std::map<std::string, double> canal_loss(const std::string& text, int year, int month) {
  const auto recs = lines_of(text);
  std::map<std::string, double> out;
  for (std::size_t b = 0; b + 7 < recs.size();) {
    const std::string id = field(recs[b], 12, 12);
    const int first = static_cast<int>(number(recs[b + 7], 17, 4)), last = static_cast<int>(number(recs[b + 7], 24, 4));
    const int n = last - first + 1;
    const std::size_t year_at = b + 8 + static_cast<std::size_t>(n + 31 + 20 * (year - first));
    if (year < first || year > last || year_at + 19 >= recs.size()) {
      ADD_FAILURE() << id << " has no year " << year;
      break;
    }
    EXPECT_EQ(static_cast<int>(number(recs[year_at], 1, 4)), year) << id;
    out[id] = number(recs[year_at + 7 + static_cast<std::size_t>(month - 1)], 90, 8);
    b += static_cast<std::size_t>(21 * n + 41);
  }
  return out;
}

struct Expected {
  Values can, rim, ppt;
};

Expected work_out(const fs::path& dir, const e2e::GridFile& g, int year, int month) {
  const auto ctl = lines_of(read_file(dir / "control.dat"));
  const double d = days_of(month);
  const auto active = [&](int k, int i, int j) { return g.ib(k, i, j) > 0; };

  // Global recharge factors: the zone's factor, -1 where the zone is 0.
  std::map<int, double> zone_factor;
  int zone = 0;
  for (const std::string& r : section(ctl, "# global recharge zones")) zone_factor[++zone] = number(r, 26, 8);
  Values rchfac = Values::zeros(g.nrow, g.ncol);
  {
    const auto recs = e2e::after_comments(read_file(dir / "recharge_zones.dat"));
    std::istringstream in;
    std::string rows;
    for (std::size_t k = 1; k < recs.size(); ++k) rows += recs[k] + "\n";  // after the names record
    in.str(rows);
    for (int i = 1; i <= g.nrow; ++i)
      for (int j = 1; j <= g.ncol; ++j) {
        int z = 0;
        in >> z;
        rchfac(i, j) = z > 0 ? zone_factor.at(z) : -1.0;
      }
    EXPECT_TRUE(in);
  }

  Expected e{Values::zeros(g.nrow, g.ncol), Values::zeros(g.nrow, g.ncol), Values::zeros(g.nrow, g.ncol)};

  // Canal leakage: the structure's monthly loss as ft3/day times its canal
  // factor "(A12,4F10.0)", over the active canal cells by feet x weight.
  std::map<std::string, double> canal_factor;
  for (const std::string& r : section(ctl, "# recharge factors: structure"))
    canal_factor[field(r, 1, 12)] = number(r, 13, 10);
  const auto loss = canal_loss(read_file(dir / "cu_data.dat"), year, month);
  for (const e2e::Feature& f : e2e::read_overlay(read_file(dir / "canals.dat"))) {
    const auto l = loss.find(f.id);
    if (l == loss.end()) continue;
    const double v = canal_factor.count(f.id) ? canal_factor[f.id] * l->second * 43560.0 / d : l->second * 43560.0 / d;
    const auto weight = [](double b) { return b > 0.001 ? 1.0 : b; };
    double w = 0;
    for (const auto& c : f.cells)
      if (active(c.lay, c.row, c.col)) w += c.size * weight(c.factor);
    for (const auto& c : f.cells)
      if (active(c.lay, c.row, c.col) && w > 0)
        e.can(c.row, c.col) += c.size * v * weight(c.factor) / w * rchfac(c.row, c.col) / (g.delr * g.delc);
  }

  // Rim inflow: "(40X,A20)", 8 records, then "(I10,12F10.0)" per year; the
  // zone's factor "(A20,F10.0)"; spread by acres x factor.
  std::map<std::string, double> rim_rate;
  {
    const auto recs = e2e::after_comments(read_file(dir / "rim_inflow.dat"));
    std::string id;
    for (std::size_t k = 0; k < recs.size(); ++k) {
      if (recs[k].rfind("Rim inflow zone", 0) == 0) {
        id = field(recs[k], 41, 20);
        k += 8;
        continue;
      }
      if (static_cast<int>(number(recs[k], 1, 10)) == year && !rim_rate.count(id))
        rim_rate[id] = number(recs[k], 11 + 10 * static_cast<std::size_t>(month - 1), 10) * 43560.0 / d;
    }
  }
  std::map<std::string, double> rim_factor;
  for (const std::string& r : section(ctl, "# rim inflow areas")) rim_factor[field(r, 1, 20)] = number(r, 21, 10);
  for (const e2e::Feature& f : e2e::read_overlay(read_file(dir / "rim_areas.dat"), true)) {
    const auto it = rim_rate.find(f.id);
    if (it == rim_rate.end()) continue;
    const double v = rim_factor.at(f.id) * it->second;
    double w = 0;
    for (const auto& c : f.cells)
      if (active(c.lay, c.row, c.col)) w += c.size * c.factor;
    for (const auto& c : f.cells)
      if (active(c.lay, c.row, c.col) && w > 0)
        e.rim(c.row, c.col) += c.size * v * c.factor / w * rchfac(c.row, c.col) / (g.delr * g.delc);
  }

  // Precipitation: each zone "(A8,A3,A12,1X,I12,2F12.0)" takes the depth of
  // its (county, HUC) station of its land kind, in/month / 12 / days; cells
  // "(I12,12X,2I12,2F12.0)". Irrigated land also takes the recharge factor.
  std::map<std::string, std::string> county;
  for (const std::string& r : section(ctl, "# counties")) county[field(r, 1, 12)] = field(r, 13, 12);
  std::set<std::string> irrigated;
  for (const std::string& r : section(ctl, "# irrigated vegetation types")) irrigated.insert(field(r, 1, 12));
  const int nchp = static_cast<int>(number(section(ctl, "#    NCHP")[0], 1, 10));
  const auto stations = [&](const char* file) {
    // Station s is named by record s; records of later years follow in the same order.
    const auto recs = e2e::after_comments(read_file(dir / file));
    std::map<std::pair<std::string, std::string>, double> depth;  // (county, HUC) -> ft/day
    for (std::size_t r = 0; r < recs.size(); ++r) {
      if (static_cast<int>(number(recs[r], 1, 4)) != year) continue;
      const std::string& name = recs[r % static_cast<std::size_t>(nchp)];
      depth[{field(name, 11, 10), field(name, 21, 8)}] =
          number(recs[r], 29 + 10 * static_cast<std::size_t>(month - 1), 10) / 12.0 / d;
    }
    return depth;
  };
  const auto irr = stations("ppt_county_huc_irr.dat"), non = stations("ppt_county_huc_non.dat");
  const auto zones = e2e::after_comments(read_file(dir / "precip_zones.dat"));
  for (std::size_t k = 0; k < zones.size();) {
    const std::string& z = zones[k];
    const std::string huc = field(z, 1, 8), abbr = field(z, 9, 3), veg = field(z, 12, 12);
    const int n = static_cast<int>(number(z, 25, 12));
    const bool irr_zone = irrigated.count(veg) > 0;
    const std::string name = county.count(abbr) ? county[abbr] : abbr;
    const auto& table = irr_zone ? irr : non;
    const auto st = table.find({name, huc});
    EXPECT_NE(st, table.end()) << huc << " " << name;
    for (int c = 1; c <= n; ++c) {
      const std::string& cell = zones[k + static_cast<std::size_t>(c)];
      const int lay = static_cast<int>(number(cell, 1, 12)), row = static_cast<int>(number(cell, 25, 12)),
                col = static_cast<int>(number(cell, 37, 12));
      const double acres = number(cell, 49, 12);
      if (st == table.end() || !active(lay, row, col)) continue;
      const double q = acres * 43560.0 * st->second * (irr_zone ? rchfac(row, col) : 1.0);
      e.ppt(row, col) += q / (g.delr * g.delc);
    }
    k += 1 + static_cast<std::size_t>(n);
  }
  return e;
}

// The RCH file's array of stress period isp: after the control record that
// names the stress period, NROW rows of NCOL values in (7E12.5).
Values rch_array(const std::string& text, int isp, int nrow, int ncol) {
  const auto recs = lines_of(text);
  char tag[32];
  std::snprintf(tag, sizeof tag, "STR PER %3d", isp);
  Values out{nrow, ncol, {}};
  for (std::size_t k = 0; k < recs.size(); ++k) {
    if (recs[k].find(tag) == std::string::npos) continue;
    const std::size_t per_row = static_cast<std::size_t>((ncol + 6) / 7);
    for (std::size_t r = k + 1; r <= k + per_row * static_cast<std::size_t>(nrow) && r < recs.size(); ++r)
      for (std::size_t p = 0; p + 12 <= recs[r].size(); p += 12) out.v.push_back(std::stod(recs[r].substr(p, 12)));
    break;
  }
  EXPECT_EQ(out.v.size(), static_cast<std::size_t>(nrow * ncol)) << "stress period " << isp;
  return out;
}

void expect_grid_near(const Values& got, const Values& want, double rel, const char* what) {
  ASSERT_EQ(got.v.size(), want.v.size()) << what;
  for (int i = 1; i <= want.nrow; ++i)
    for (int j = 1; j <= want.ncol; ++j)
      EXPECT_NEAR(got(i, j), want(i, j), rel * std::fabs(want(i, j)) + 1e-12) << what << " at " << i << "," << j;
}

// M&I wells, free format after the comments: a record with the number of
// wells, then per well "ID, n, layer, row, column, code" and n records of
// year and twelve monthly volumes (acre-feet).
struct MiWell {
  std::string id;
  int lay, row, col;
  double volume;  // of the month asked for, acre-feet (0 without a record)
};
std::vector<MiWell> mi_wells(const std::string& text, int year, int month) {
  std::string rest;
  for (const std::string& l : e2e::after_comments(text)) rest += l + "\n";
  std::istringstream in(rest);
  int wells = 0, most = 0;
  in >> wells >> most;
  std::vector<MiWell> out;
  for (int w = 0; w < wells; ++w) {
    MiWell m{};
    int n = 0, code = 0;
    in >> m.id >> n >> m.lay >> m.row >> m.col >> code;
    for (int r = 0; r < n; ++r) {
      double y = 0, v[12];
      in >> y;
      for (double& x : v) in >> x;
      if (static_cast<int>(y) == year) m.volume += v[month - 1];
    }
    out.push_back(m);
  }
  EXPECT_TRUE(in) << "M&I file cut short";
  return out;
}

// The well-adjustment file (Iwadj 1): after the comments, free-format records
// of structure ID, parcel ID, old layer, row, column, new layer, row, column.
// An M&I well is looked up by its ID as the structure and parcel "99999";
// the first record with its old cell moves it.
void adjust(std::vector<MiWell>& wells, const std::string& text) {
  for (MiWell& w : wells)
    for (const std::string& rec : e2e::after_comments(text)) {
      std::istringstream in(rec);
      std::string structure, parcel;
      int old_lay = 0, old_row = 0, old_col = 0, lay = 0, row = 0, col = 0;
      if (!(in >> structure >> parcel >> old_lay >> old_row >> old_col >> lay >> row >> col)) break;
      if (structure == w.id && parcel == "99999" && old_lay == w.lay && old_row == w.row && old_col == w.col) {
        w.lay = lay;
        w.row = row;
        w.col = col;
        break;
      }
    }
}

// The WEL records of stress period isp ("(I10,20X,'STRESS PERIOD ',I5)",
// then "(3I10,F10.2,1X,A8,I5)") that carry `label`: layer, row, column, rate.
std::vector<std::tuple<int, int, int, double>> wel_records(const std::string& text, int isp, const std::string& label) {
  const auto recs = lines_of(text);
  std::vector<std::tuple<int, int, int, double>> out;
  for (std::size_t k = 1; k < recs.size(); ++k) {
    if (field(recs[k], 31, 14) != "STRESS PERIOD" || static_cast<int>(number(recs[k], 45, 5)) != isp) continue;
    const int count = static_cast<int>(number(recs[k], 1, 10));
    for (int r = 1; r <= count && k + static_cast<std::size_t>(r) < recs.size(); ++r) {
      const std::string& rec = recs[k + static_cast<std::size_t>(r)];
      EXPECT_EQ(static_cast<int>(number(rec, 50, 5)), r);
      if (field(rec, 42, 8) != label) continue;
      out.emplace_back(static_cast<int>(number(rec, 1, 10)), static_cast<int>(number(rec, 11, 10)),
                       static_cast<int>(number(rec, 21, 10)), number(rec, 31, 10));
    }
    break;
  }
  return out;
}

TEST(ExampleExpectations, RechargeAndMiWellsWorkedOutFromTheInputs) {
  TempDir dir;
  const fs::path run = dir.path() / "run";
  fs::create_directories(run);
  for (const auto& e : fs::directory_iterator(kExample)) fs::copy_file(e.path(), run / e.path().filename());
  const auto r = run_binary(VARNOCK_BINARY, {"model.rsp"}, run);
  ASSERT_EQ(r.status, 0) << r.err;

  const e2e::GridFile g = e2e::read_grid(read_file(kExample / "grid.dat"));
  ASSERT_EQ(g.nrow, 20);
  ASSERT_EQ(g.ncol, 30);
  const auto blocks = e2e::read_rarray(read_file(run / "RARRAY.OUT"), g.nrow, g.ncol);
  const std::string rch = read_file(run / "model.rch");
  // Cells that some structure irrigates also take deep percolation.
  std::set<std::pair<int, int>> irrigated;
  for (const auto& f : e2e::read_overlay(read_file(kExample / "irrigated_land.dat")))
    for (const auto& c : f.cells) irrigated.insert({c.row, c.col});

  // July 2000 and June 2001 (30 days), inside the irrigation season.
  for (const auto& [isp, year, month] : {std::tuple{7, 2000, 7}, std::tuple{18, 2001, 6}}) {
    SCOPED_TRACE(isp);
    const Expected e = work_out(kExample, g, year, month);
    double can = 0, rim = 0, ppt = 0;
    for (double x : e.can.v) can += x;
    for (double x : e.rim.v) rim += x;
    for (double x : e.ppt.v) ppt += x;
    ASSERT_GT(can, 0.0);
    ASSERT_GT(rim, 0.0);
    ASSERT_GT(ppt, 0.0);
    expect_grid_near(e2e::block(blocks, isp, "RECHARGE-CANAL LEAKAGE"), e.can, 1e-5, "canal leakage");
    expect_grid_near(e2e::block(blocks, isp, "RECHARGE-RIM INFLOW"), e.rim, 1e-5, "rim inflow");
    expect_grid_near(e2e::block(blocks, isp, "RECHARGE-PRECIPITATION"), e.ppt, 1e-5, "precipitation");

    const Values final_rates = rch_array(rch, isp, g.nrow, g.ncol);
    ASSERT_EQ(final_rates.v.size(), static_cast<std::size_t>(g.nrow * g.ncol));
    int compared = 0, with_recharge = 0;
    for (int i = 1; i <= g.nrow; ++i)
      for (int j = 1; j <= g.ncol; ++j) {
        if (irrigated.count({i, j})) continue;
        const double want = e.can(i, j) + e.rim(i, j) + e.ppt(i, j);
        EXPECT_NEAR(final_rates(i, j), want, 1e-4 * std::fabs(want) + 1e-12) << i << "," << j;
        ++compared;
        if (want != 0.0 && g.ib(1, i, j) > 0) ++with_recharge;
      }
    EXPECT_GT(with_recharge, 20);
    EXPECT_GT(compared, with_recharge);  // inactive cells too: nothing there

    // WEL: each M&I well (moved by the well-adjustment file) on an active cell
    // with a volume this month, in input order; pumping at -volume x 43560 / days on its own cell, injection at
    // +volume x 43560 / days in layer 1.
    const double d = days_of(month);
    const struct {
      const char* file;
      const char* label;
      double sign;
    } kinds[] = {{"mi_pumping.dat", "M&I_Pump", -1.0}, {"mi_recharge.dat", "M&I_Rech", 1.0}};
    for (const auto& kind : kinds) {
      SCOPED_TRACE(kind.label);
      std::vector<std::tuple<int, int, int, double>> want;
      std::vector<MiWell> wells = mi_wells(read_file(kExample / kind.file), year, month);
      adjust(wells, read_file(kExample / "well_adjust.dat"));
      for (const MiWell& w : wells)
        if (w.volume != 0.0 && g.ib(w.lay, w.row, w.col) >= 1)
          want.emplace_back(kind.sign < 0 ? w.lay : 1, w.row, w.col, kind.sign * w.volume * 43560.0 / d);
      const auto got = wel_records(read_file(run / "model.wel"), isp, kind.label);
      ASSERT_EQ(got.size(), want.size());
      ASSERT_FALSE(want.empty());
      for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(std::get<0>(got[k]), std::get<0>(want[k]));
        EXPECT_EQ(std::get<1>(got[k]), std::get<1>(want[k]));
        EXPECT_EQ(std::get<2>(got[k]), std::get<2>(want[k]));
        EXPECT_NEAR(std::get<3>(got[k]), std::get<3>(want[k]), 0.006 + 1e-6 * std::fabs(std::get<3>(want[k])));
      }
    }
  }
}

}  // namespace
}  // namespace varnock
