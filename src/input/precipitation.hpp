// Readers of the precipitation inputs of the four precipitation methods:
// the precipitation zones (unit 16) with the county/HUC recharge tables
// (units 17 and 18), the kriged monthly grids and the sand-dune cells
// (units 103 and 105), the orographic inputs (units 106 to 110) and the
// period check of the land-use adjusted kriged grids (unit 103). Each writes
// its progress to the screen and the log, echoes to the listing and, with
// detailed printout, to GISPRCH.OUT / PRCPRCH.OUT, and ends the run with its
// own message when an input cannot be read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/array.hpp"
#include "base/unit_numbers.hpp"
#include "control/run_state.hpp"
#include "textio/items.hpp"
#include "textio/units.hpp"

namespace varnock {

/// The precipitation zones: (HUC, county, vegetation code) with their cells.
struct PrecipZones {
  std::int32_t nch = 0;                  // zones
  Array2<textio::FString<12>> pzname;    // (3, NCH): HUC, county name (or the abbreviation), vegetation code
  Array2<float> pztot;                   // (3, NCH): cell count, acres, acres x factor
  Array1<std::int32_t> pzirr;            // (NCH): 1 on an irrigated vegetation code, else 0
  std::int32_t npcl = 0;                 // cells of all zones
  Array2<float> pzcel;                   // (5, npcl): layer, row, column, acres, factor; zone by zone
};

/// County/HUC precipitation recharge, inches per month.
struct CountyHucPpt {
  Array2<textio::FString<12>> ppiid, ppnid;  // (2, NPI / NPN): county name, HUC
  Array2<float> ppidat, ppndat;              // (13, NPI / NPN): year, January..December
};

/// Kriged monthly precipitation grids, inches per month.
struct KrigedPpt {
  std::int32_t nrow = 0, ncol = 0;
  std::int32_t nrec = 0;             // monthly records read
  // One grid of nrow x ncol per record, row index fastest; each grid is
  // allocated at its exact size, so the storage is the floats it holds.
  std::vector<std::vector<float>> grids;
  std::vector<std::int32_t> krgyrs;  // distinct years, in order of first appearance
  /// Depth of record n (1-based) at row i, column j.
  float operator()(std::int32_t n, std::int32_t i, std::int32_t j) const {
    return grids[static_cast<std::size_t>(n - 1)]
                [static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(nrow) * static_cast<std::size_t>(j - 1)];
  }
};

/// Special precipitation (sand dune) cells.
struct SandCells {
  std::int32_t nsand = 0;
  std::vector<std::int32_t> sandrow, sandcol;
  std::vector<float> sandac;  // acres
};

/// Inputs of the orographic method.
struct OrographicPpt {
  Array2<float> orgse;                            // (NROW, NCOL) ground elevation, feet
  Array3<float> orland;                           // (NROW, NCOL, 3): irrigated, non-irrigated, 5/12 p1 + 7/12 p2
  std::array<float, 3> orcoef{};                  // c0, c1, c2 of f(z) = (c2 z + c1) z + c0
  std::array<textio::FString<10>, 20> orstnam{};  // station names as read
  std::int32_t nsta = 0;                          // non-blank station names
  Array1<float> orstel;                           // (NSTA) station elevations, feet
  Array3<float> orwgt;                            // (NROW, NCOL, NSTA) elevation-adjusted weights
  std::int32_t nrec = 0;                          // monthly records kept
  std::vector<float> orppt;                       // nrec records of NSTA values: orppt[(n-1)*NSTA + s-1]
  std::int32_t first_year = 0, last_year = 0;     // years of the records kept (9999 / 0 when none)
  std::vector<float> orsum;                       // (NSTA) sum of each station's kept values
  float cellarea = 0.0f;                          // uniform cell area, square feet
  /// Depth of record n (1-based) at station s (1-based).
  float ppt(std::int32_t n, std::int32_t s) const {
    return orppt[static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(nsta) + static_cast<std::size_t>(s - 1)];
  }
};

/// The header records of the grid file's spacing arrays (flag, constant).
struct SpacingHeaders {
  std::int32_t delr_flag = 0, delc_flag = 0;
  float delr_const = 0.0f, delc_const = 0.0f;
};

/// Everything this family fills.
struct PrecipInputs {
  PrecipZones zones;
  CountyHucPpt countyhuc;
  KrigedPpt kriged;
  SandCells sand;
  OrographicPpt oro;
  std::int32_t pluvix_unit = 0;  // scratch unit of the adjusted kriged averages (Ippt = 4)
};

/// The scratch unit the adjusted kriged averages go through (unit 163 until READ names it).
inline int pluvix_scratch_unit(const PrecipInputs& p) {
  return p.pluvix_unit != 0 ? p.pluvix_unit : unit::pluvix_scratch;
}

/// The zones are read when Irch > 0 and Ippt is 1 or 2 (the kriged recharge
/// is placed over the same zones).
bool precip_zones_wanted(const Switches& s);

/// Sizes the zone tables from nch / npcl (Ippt 1 or 2), the county/HUC tables
/// from npi / npn (Ippt 1) and the orographic grids from the grid size
/// (Ippt 3), and tallies them. The kriged grids, the sand cells, the station
/// weights and records grow with their files.
void allocate_precipitation(PrecipInputs& d, const RunState& st, PoolUsage& usage);

/// Unit 16: rewinds it, skips its nhdpcp leading records and reads nch zones
/// with their cells; echoes to GISPRCH.OUT.
void read_precip_zones(textio::Units& u, const RunState& st, PrecipZones& z);

/// Units 17 and 18: the irrigated and non-irrigated county/HUC records, each
/// followed by its period-of-record check; echoes to PRCPRCH.OUT.
void read_county_huc_ppt(textio::Units& u, const RunState& st, CountyHucPpt& p);

/// Unit 103 (ReadPpt1): monthly kriged grids up to end of file or the first
/// unreadable record, then the period-of-record check ("pptKrigged_Data").
void readppt1(textio::Units& u, const RunState& st, KrigedPpt& k);

/// Unit 105 (ReadSand): row, column, acres up to end of file, an unreadable
/// record or a row of 0; no cell at all, or a cell outside the grid, stops
/// the run.
void readsand(textio::Units& u, const RunState& st, SandCells& s);

/// Units 106, 109, 110, 108 and 107 (ReadPpt3): ground, land grids, station
/// weights scaled by the elevation function, station records of the period
/// of record. A station whose elevation gives f = 0 stops the run.
void readppt3(textio::Units& u, const RunState& st, OrographicPpt& o);

/// After ReadPpt3: the period-of-record check ("Ppt_Orographic") and the
/// uniform cell area; the grid must have constant column widths and row heights.
void finish_orographic(textio::Units& u, const RunState& st, const SpacingHeaders& h, OrographicPpt& o);

/// Unit 103 (ReadPpt4): the first and last month and year of the adjusted
/// kriged grids must cover the period of record. On success opens the
/// scratch unit 163 and returns its number; otherwise stops the run.
int readppt4(textio::Units& u, const RunState& st);

}  // namespace varnock
