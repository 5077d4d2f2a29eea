// A small model for the pumping stage: the recharge fixture's grid and CU
// structures, plus an irrigation well file (structures, parcels, wells) and
// M&I tables built in memory, and the units the stage writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../recharge/stage_fixture.hpp"
#include "wells/pumping.hpp"

namespace varnock::testing {

struct PumpModel : StageModel {
  PumpModel(std::int32_t nrow, std::int32_t ncol, std::int32_t first_year, std::int32_t last_year)
      : StageModel(nrow, ncol, first_year, last_year) {
    st.sw.ipmp = 1;
    EXPECT_TRUE(u.open_new(unit::wel, "run.wel"));
    EXPECT_TRUE(u.open_new(unit::pump_trace, "temp"));
    u.open_scratch(unit::inactive_wells_scratch);
    u.open_scratch(unit::no_capacity_scratch);
  }

  /// nlay layers of active cells (IBOUND 1).
  void layers(std::int32_t nlay) {
    st.nlay = nlay;
    m.grid.ibound.resize(nlay, st.nrow, st.ncol);
    m.grid.ibound.fill(1);
  }

  struct WellSpec {
    std::int32_t lay, row, col;
    float cfd;               // capacity, ft3/day
    std::int32_t year = 1950;  // first year of operation
  };
  struct ParcelSpec {
    std::string id;
    float weighted_acres;
    std::int32_t sprinkler;
    std::vector<WellSpec> wells;
  };
  struct StructureSpec {
    std::string id;
    std::vector<ParcelSpec> parcels;
  };

  /// The irrigation well file, as the reader fills it.
  void well_structures(const std::vector<StructureSpec>& ss) {
    IrrigationWells& w = m.wells.irr;
    std::int32_t np = 0, nw = 0;
    for (const auto& s : ss) {
      np += static_cast<std::int32_t>(s.parcels.size());
      for (const auto& p : s.parcels) nw += static_cast<std::int32_t>(p.wells.size());
    }
    const auto nd = static_cast<std::int32_t>(ss.size());
    w.wdivid.resize(nd);
    w.wdivrec.resize(6, nd);
    w.parid.resize(np);
    w.parrec.resize(6, np);
    w.wellrec.resize(6, nw);
    w.wellmnw.resize(nw);
    std::int32_t P = 0, W = 0;
    for (std::int32_t d = 1; d <= nd; ++d) {
      const StructureSpec& s = ss[static_cast<std::size_t>(d - 1)];
      w.wdivid(d).assign(s.id);
      w.wdivrec(1, d) = static_cast<float>(d);
      w.wdivrec(2, d) = static_cast<float>(s.parcels.size());
      float sum = 0.0f;
      for (std::size_t ip = 0; ip < s.parcels.size(); ++ip) {
        const ParcelSpec& p = s.parcels[ip];
        ++P;
        w.parid(P).assign(p.id);
        w.parrec(1, P) = static_cast<float>(ip + 1);
        w.parrec(2, P) = static_cast<float>(p.wells.size());
        w.parrec(3, P) = p.weighted_acres;
        w.parrec(4, P) = p.weighted_acres;
        w.parrec(6, P) = static_cast<float>(p.sprinkler);
        sum += p.weighted_acres;
        for (const WellSpec& x : p.wells) {
          ++W;
          w.wellrec(1, W) = static_cast<float>(x.lay);
          w.wellrec(2, W) = static_cast<float>(x.row);
          w.wellrec(3, W) = static_cast<float>(x.col);
          w.wellrec(4, W) = x.cfd;
          w.wellrec(5, W) = static_cast<float>(x.year);
        }
      }
      w.wdivrec(3, d) = sum;
      w.wdivrec(4, d) = sum;
    }
  }

  struct MiSpec {
    std::string id;
    std::int32_t lay, row, col;
    float af_per_month;  // the same volume in every month of every year
  };
  /// An M&I table (pumping or injection) with one yearly record per run year.
  void mi(MiWells& t, const std::vector<MiSpec>& wells) {
    const std::int32_t years = st.ctl.iyrend - st.ctl.iyrbeg + 1;
    t.nwells = static_cast<std::int32_t>(wells.size());
    t.nyears = years;
    t.id.resize(t.nwells);
    t.rec.resize(5, t.nwells);
    t.dat.resize(t.nwells, years, 13);
    t.mnw.resize(t.nwells);
    for (std::int32_t i = 1; i <= t.nwells; ++i) {
      const MiSpec& x = wells[static_cast<std::size_t>(i - 1)];
      t.id(i).assign(x.id);
      t.rec(1, i) = years;
      t.rec(2, i) = x.lay;
      t.rec(3, i) = x.row;
      t.rec(4, i) = x.col;
      for (std::int32_t y = 1; y <= years; ++y) {
        t.dat(i, y, 1) = static_cast<float>(st.ctl.iyrbeg + y - 1);
        for (std::int32_t k = 2; k <= 13; ++k) t.dat(i, y, k) = x.af_per_month;
      }
    }
  }

  /// Averages, lets `tweak` set the averages the stage reads (for example
  /// the ground water of a structure), then runs the stage for every stress
  /// period; `after(isp, stage)` sees the stage after each call.
  void run_pumping(const std::function<void(Averages&)>& tweak = {},
                   const std::function<void(std::int32_t, const Pumping&)>& after = {}) {
    average();
    if (tweak) tweak(av);
    Pumping p(u, st, m, av);
    for (std::int32_t isp = 1; isp <= st.nsp; ++isp) {
      p.run(isp);
      if (after) after(isp, p);
    }
  }

  /// Sets the ground water of CU structure j in every stress period:
  /// sprinkler and other amounts, and their sum as the diversion.
  static void ground_water(Averages& a, std::int32_t j, float sprinkler, float other) {
    for (std::int32_t isp = 1; isp <= a.avgcu.extent(1); ++isp) {
      a.avgcu(avg::gwsp, isp, j) = sprinkler;
      a.avgcu(avg::gwns, isp, j) = other;
      a.avgcu(avg::gwdv, isp, j) = sprinkler + other;
    }
  }
};

}  // namespace varnock::testing
