// The response file, the control file and the grid family of a generated
// model, and the order in which the whole model is written.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "control/response.hpp"
#include "synth/writers.hpp"

namespace varnock::synth {

using textio::Format;
using textio::FString;

// Writing is deferred until close: the whole buffer is written in one step, replacing any existing
// file. The closed_ flag makes a second call a no-op, so a file is written at most once.
void OutFile::close() {
  if (closed_) return;
  closed_ = true;
  // Binary mode writes the buffered bytes exactly as they are, with no newline translation.
  std::ofstream f(path_, std::ios::binary | std::ios::trunc);
  f.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
  f.close();
  // Testing the stream after close catches an open failure as well as a failed write or flush,
  // because a stream that failed to open ignores the write and keeps its fail state.
  if (!f) throw std::runtime_error("cannot write " + path_.string());
}

namespace {

// Streams of the files written here.
enum Stream : std::uint64_t { kControl = 101, kGround = 102, kConductivity = 103 };

const Format kKeyLine{"(A24,' = ',A)"};
const Format k2I10{"(2I10)"};
const Format kI10{"(I10)"};
const Format k4I10{"(4I10)"};
const Format kF10{"(F10.0)"};
const Format kFactors{"(A12,4F10.3)"};
const Format kRimFactor{"(A20,F10.3)"};
const Format kFwpar{"(6F10.3)"};
const Format kCounty{"(2A12)"};
const Format kVegType{"(A12,A20)"};
const Format kZone{"(A24,1X,F8.2)"};
// A flux region record: the region number, its direction name padded to 10 characters, then one
// flow for each of layers 1 to 5.
const Format kFlux{"(I4,1X,A10,5F10.1)"};

// Copies one row of IBOUND for layer k, columns 1 to ncol, through the 1-based accessor, so the
// grid file's rows follow the Scenario's storage order.
std::vector<std::int32_t> ibound_row(const Scenario& s, std::int32_t k, std::int32_t i) {
  std::vector<std::int32_t> r;
  for (std::int32_t j = 1; j <= s.ncol; ++j) r.push_back(s.ib(k, i, j));
  return r;
}

}  // namespace

// Lines come out in kFileKeys order, not in the order the files were bound. A bound key missing
// from kFileKeys is never written, and a key bound twice gives two lines.
void write_response(const Scenario& s, Model& m) {
  (void)s;
  OutFile f(m.path("model.rsp"));
  f.line("# Response file of a generated Varnock model: file type = file name");
  for (const FileKey& key : kFileKeys) {
    for (const auto& [k, file] : m.bound) {
      if (k == key.key) f.write(kKeyLine, FString<24>(key.key), file);
    }
  }
  f.close();
}

void write_control(const Scenario& s, Model& m) {
  const Options& o = s.opt;
  // Values come from the control file's own stream. Every draw below depends on the ones before
  // it: recharge factors, then flux flows, then structure factors, then rim factors. Reordering
  // these blocks changes every later value.
  Rng rng(o.seed, kControl);
  OutFile f(m.path("control.dat"));
  f.line("# Varnock control file of a generated model");
  f.line("# Ievt Iflw Irch Ipmp Isir Iprin Iwegc Ibflx Igr ISwGw ISand Ippt Im2K Iwadj Isw2gw IrchFac");
  f.line("# MNWflag MNW_iunw1 MNW_iunby MNW_iunqs no_alloc_rech alloc_pump_max");
  const std::vector<std::int32_t> sw{o.ievt,    o.iflw,      o.irch,      o.ipmp,      o.isir,          o.iprin,
                                     o.iwegc,   o.ibflx,     o.igr,       o.iswgw,     o.isand,         o.ippt,
                                     o.im2k,    o.iwadj,     o.isw2gw,    o.irchfac,   o.mnwflag,       o.mnw_iunw1,
                                     o.mnw_iunby, o.mnw_iunqs, o.no_alloc_rech, o.alloc_pump_max};
  // The 22 switches span two records, the first 16 and then the last 6, matching the two comment
  // lines above.
  f.write(Format{"(16I5)"}, std::vector<std::int32_t>(sw.begin(), sw.begin() + 16));
  f.write(Format{"(6I5)"}, std::vector<std::int32_t>(sw.begin() + 16, sw.end()));
  if (o.irch > 0) {
    // Percent of kriged precipitation that recharges, January first.
    const char* const what[3] = {"irrigated land", "non-irrigated land", "sand dunes"};
    for (int t = 0; t < 3; ++t) {
      f.line(std::string("# kriged precipitation recharge factors (%), ") + what[t]);
      std::vector<float> pf;
      for (int mo = 1; mo <= 12; ++mo) {
        const bool winter = mo <= 3 || mo >= 11;
        // Sand dunes use 60 in every month. The other land types use 35 in winter (Jan-Mar,
        // Nov-Dec) and 8 otherwise. For example, 35 × 1.1 = 38.5 rounds to 39.
        const double base = t == 2 ? 60.0 : winter ? 35.0 : 8.0;
        pf.push_back(static_cast<float>(std::round(base * rng.uniform(0.8, 1.2))));
      }
      f.free(pf);
    }
  }
  if (o.ibflx != 0) {
    f.line("# boundary flux distribution (0 by cells, 1 by conductance)");
    f.free(o.ibfdist);
    f.line("# boundary flux regions: number, direction, acre-feet per year in layers 1 to 5");
    for (std::size_t r = 0; r < s.flux_directions.size(); ++r) {
      std::vector<float> q(5, 0.0f);
      // Only the first min(5, nlay) layers get a flow; the rest stay 0. With nlay 2 a record holds
      // two flows followed by three zeros.
      for (std::int32_t k = 0; k < std::min(5, s.nlay); ++k)
        q[static_cast<std::size_t>(k)] = static_cast<float>(std::round(rng.uniform(500.0, 5000.0)));
      f.write(kFlux, static_cast<std::int32_t>(r + 1), FString<10>(s.flux_directions[r]), q);
    }
  }
  const auto nsp = static_cast<std::int32_t>(s.periods.size());
  const auto nrfac = static_cast<std::int32_t>(s.structures.size());
  f.line("#     NSP     NRFAC");
  f.write(k2I10, nsp, nrfac);
  f.line("#   NRIMA     NRIMY");
  // NRIMY is the number of run years, last_year - first_year + 1.
  f.write(k2I10, static_cast<std::int32_t>(s.rim_zones.size()), s.years());
  f.line("#     NCC");
  f.write(kI10, static_cast<std::int32_t>(s.counties.size()));
  f.line("#     NIV");
  f.write(kI10, static_cast<std::int32_t>(s.irrigated_codes.size()));
  f.line("#    NCHP");
  // NCHP is one entry per county and HUC pair; 3 counties and 4 HUCs give 12.
  f.write(kI10, static_cast<std::int32_t>(s.counties.size() * s.hucs.size()));
  f.line("# stress periods: begin year, end year, begin month, end month");
  for (const auto& p : s.periods) f.write(k4I10, p[0], p[1], p[2], p[3]);
  f.line("# maximum recharge flag, inches per year");
  f.write(kF10, 36.0f);
  f.line("# recharge factors: structure, canal leakage, excess SW, excess GW, canal leakage without GIS");
  // One record per structure, in structure order, each with four draws between the given bounds.
  for (const Structure& st : s.structures)
    f.write(kFactors, FString<12>(st.id), static_cast<float>(rng.uniform(0.6, 1.0)),
            static_cast<float>(rng.uniform(0.7, 1.0)), static_cast<float>(rng.uniform(0.7, 1.0)),
            static_cast<float>(rng.uniform(0.3, 0.8)));
  f.line("# rim inflow areas and recharge factors");
  for (const Zone& z : s.rim_zones) f.write(kRimFactor, FString<20>(z.id), static_cast<float>(rng.uniform(0.5, 1.0)));
  if (o.iflw != 0) {
    f.line("# flowing wells: recharge factor, conductance factor, diameter (ft), perforation (ft),");
    f.line("# minimum and maximum drain depth below land (ft)");
    // These values are fixed and use no draws, so switching flowing wells off leaves the stream
    // unchanged for the records after them.
    f.write(kFwpar, std::vector<float>{0.1f, 1.0f, 0.5f, 20.0f, 1.0f, 50.0f});
  }
  f.line("# counties: abbreviation, name");
  for (const County& c : s.counties) f.write(kCounty, FString<12>(c.abbrev), FString<12>(c.name));
  f.line("# irrigated vegetation types: code, name");
  for (const std::string& c : s.irrigated_codes) f.write(kVegType, FString<12>(c), FString<20>(c + " (IRR)"));
  if (o.irchfac > 0) {
    f.line("# global recharge zones: name, factor");
    // Reads the zone's factor from its first cell, so each recharge zone must have at least one
    // cell.
    for (const Zone& z : s.recharge_zones) f.write(kZone, FString<24>(z.id), static_cast<float>(z.cells[0].factor));
  }
  f.close();
  // Binding comes after close, so every key the response file lists names a file that has already
  // been written.
  m.bind("Varnock_Control", "control.dat");
}

void write_grid_files(const Scenario& s, Model& m) {
  const Options& o = s.opt;
  {
    OutFile f(m.path("grid.dat"));
    f.free(s.nlay, s.nrow, s.ncol);
    // Column widths and row heights: one constant each (flag 0).
    f.free(std::int32_t{0}, static_cast<float>(o.cell_ft));
    f.free(std::int32_t{0}, static_cast<float>(o.cell_ft));
    for (std::int32_t k = 1; k <= s.nlay; ++k) {
      // Each layer's IBOUND rows are preceded by a record of two ones.
      f.free(std::int32_t{1}, std::int32_t{1});
      for (std::int32_t i = 1; i <= s.nrow; ++i) f.free(ibound_row(s, k, i));
    }
    f.close();
    m.bind("Modflow_Grid", "grid.dat");
  }
  auto ground_row = [&](std::int32_t i) {
    std::vector<float> r;
    for (std::int32_t j = 1; j <= s.ncol; ++j) r.push_back(s.ground(i, j));
    return r;
  };
  {
    OutFile f(m.path("ground_01.dat"));
    // Both ground files carry the same elevations row by row. This one starts with a flag record,
    // and the other starts with a comment line instead.
    f.free(std::int32_t{1}, 0.0f);  // values follow (flag 1)
    for (std::int32_t i = 1; i <= s.nrow; ++i) f.free(ground_row(i));
    f.close();
    m.bind("Ground_01", "ground_01.dat");
  }
  {
    OutFile f(m.path("ground_02.dat"));
    f.line("# Land-surface elevation (ft), one row of the grid per record");
    for (std::int32_t i = 1; i <= s.nrow; ++i) f.free(ground_row(i));
    f.close();
    m.bind("Ground_02", "ground_02.dat");
  }
  {
    // Drawn from a stream of its own, so the conductivities do not depend on what the control file
    // draws. Layer 1 values lie in 18 to 180 ft/day and deeper layers in 7.5 to 75, each rounded
    // to a tenth.
    Rng rng(o.seed, kConductivity);
    OutFile f(m.path("conductivity.dat"));
    f.write(kI10, static_cast<std::int32_t>(s.layhk.size()));
    f.free(s.layhk);
    for (std::size_t k = 0; k < s.layhk.size(); ++k) {
      f.free(std::int32_t{1}, 0.0f);
      const double base = k == 0 ? 60.0 : 25.0;  // ft/day, tighter with depth
      for (std::int32_t i = 1; i <= s.nrow; ++i) {
        std::vector<float> r;
        for (std::int32_t j = 1; j <= s.ncol; ++j)
          r.push_back(static_cast<float>(std::round(base * rng.uniform(0.3, 3.0) * 10.0) / 10.0));
        f.free(r);
      }
    }
    f.close();
    m.bind("Hydraulic_Conductivity", "conductivity.dat");
  }
  {
    OutFile f(m.path("recharge_zones.dat"));
    f.line("# Global recharge zones: the names in control-file order, then the zone of every cell");
    std::string names;
    for (const Zone& z : s.recharge_zones) names += " '" + z.id + "'";
    // With no zones, a line holding a single space keeps the name record in place.
    f.line(names.empty() ? " " : names);
    const std::int32_t nz = static_cast<std::int32_t>(s.recharge_zones.size());
    for (std::int32_t i = 1; i <= s.nrow; ++i) {
      std::vector<std::int32_t> r;
      for (std::int32_t j = 1; j <= s.ncol; ++j)
        r.push_back(s.ib(1, i, j) == 0 || nz == 0 ? 0 : 1 + (j - 1) * nz / s.ncol);
      f.free(r);
    }
    f.close();
    m.bind("Recharge_Zones", "recharge_zones.dat");
  }
}

void write_model(const Scenario& s, Model& m) {
  // The directory must exist before any OutFile writes into it.
  std::filesystem::create_directories(m.dir);
  write_control(s, m);
  write_grid_files(s, m);
  write_cu(s, m);
  write_overlays(s, m);
  write_wells(s, m);
  write_precipitation(s, m);
  write_rim_flux_returns(s, m);
  write_et_files(s, m);
  write_drains(s, m);
  // The response file goes last because it lists only keys bound by the writers that ran before
  // it.
  write_response(s, m);
}

}  // namespace varnock::synth
