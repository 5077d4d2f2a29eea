// The run state the driver owns: switches, grid size, counts, stress periods.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/array.hpp"
#include "base/unit_numbers.hpp"

#include "textio/items.hpp"

namespace varnock {

/// Program name, version and version date (banner and log header).
inline const textio::FString<12> kProgramName{"Varnock"};
inline constexpr float kVersion = 2.33f;
inline const textio::FString<10> kVersionDate{"2008/12/24"};

/// Days per year, read by the averaging and recharge stages.
inline constexpr float DAYSYR = 365.25f;
/// Cubic feet per acre-foot (and square feet per acre).
inline constexpr float kAcreFt = 43560.0f;

/// The control switches, in control-file order (all 0 until they are read).
struct Switches {
  std::int32_t ievt = 0;
  std::int32_t iflw = 0;
  std::int32_t irch = 0;
  std::int32_t ipmp = 0;
  std::int32_t isir = 0;
  std::int32_t iprin = 0;
  std::int32_t iwegc = 0;
  std::int32_t ibflx = 0;
  std::int32_t igr = 0;
  std::int32_t iswgw = 0;
  std::int32_t isand = 0;
  std::int32_t ippt = 0;
  std::int32_t im2k = 0;
  std::int32_t iwadj = 0;
  std::int32_t isw2gw = 0;
  std::int32_t irchfac = 0;
  std::int32_t mnwflag = 0;
  std::int32_t mnw_iunw1 = 0;
  std::int32_t mnw_iunby = 0;
  std::int32_t mnw_iunqs = 0;
  std::int32_t no_alloc_rech = 0;
  std::int32_t alloc_pump_max = 0;
};

/// Dimensions of the inputs: from the record counters, the header records
/// that ALLOC reads, and the count section of the control file. A count whose
/// counter does not run stays 0. The nhd* values are the leading "#" lines.
struct Dims {
  std::int32_t ndl = 0, nccmax = 0, nhdcan = 0;          // DIVCNT: canal structures, largest cell list
  std::int32_t nda = 0, nacmax = 0, nhdirl = 0;          // IRLCNT: irrigated-land structures
  std::int32_t nrz = 0, nrzcel = 0, nhdrma = 0;          // RMACNT: rim-inflow zones, their cells
  std::int32_t ndc = 0, nyrs = 0;                        // CUCNT: CU structures, years
  std::int32_t ndw = 0, ndpa = 0, nwell = 0, nhdwel = 0;  // WELCNT: structures, parcels, wells
  std::int32_t net = 0, netcel = 0, nhdetv = 0;          // ETVCNT: vegetation blocks, their cells
  std::int32_t nfw = 0, nhdflw = 0;                      // FLWCNT: flowing wells
  std::int32_t nch = 0, npcl = 0, nhdpcp = 0;            // PCPCNT: precipitation zones, their cells
  std::int32_t npi = 0, npn = 0, nhdpi = 0, nhdpn = 0;   // PPTCNT: county/HUC records
  std::int32_t ndm = 0, ndvm = 0;                        // IRMCNT over the crops
  std::array<std::int32_t, 5> ndm2{}, ndvm2{}, nhdirm{};  // IRMCNT per crop
  std::int32_t nmip = 0, nmipyr = 0;                     // M&I pumping wells and years (unit 80)
  std::int32_t nmii = 0, nmiiyr = 0;                     // M&I injection wells and years (unit 85)
  std::int32_t nez = 0, nezval2 = 0, npts = 0;           // ET zones, second header value, points (unit 60)
  std::int32_t nhk = 0;                                  // conductivity layers (unit 98)
  std::int32_t nrfac = 0, nrima = 0, nrimy = 0, ncc = 0, niv = 0, nchp = 0;  // control-file counts
};

/// The tables of the control file.
struct ControlTables {
  // Monthly kriged-precipitation recharge factors (fractions), January first.
  std::array<float, 12> pfirr{}, pfnon{}, pfsand{};
  std::int32_t nbfreg = 0;                          // boundary-flux regions read
  std::vector<textio::FString<10>> bfdir;           // direction name of each region
  std::vector<std::array<float, 5>> bfrate;         // flux by layer 1..5, acre-feet per year
  Array2<std::int32_t> sptab;                       // (4, NSP): begin year, end year, begin month, end month
  std::int32_t iyrbeg = 0, iyrend = 0;              // the period of record
  float rchmax = 0.0f;                              // maximum recharge flag, inches per year
  std::vector<textio::FString<12>> rfacid;          // structures with recharge factors
  Array2<float> rfacs;                              // (4, NRFAC)
  std::vector<textio::FString<20>> rfrimid;         // rim-inflow areas with recharge factors
  Array1<float> rimfac;                             // (NRIMA)
  std::array<float, 6> fwpar{};                     // flowing-well and drain parameters
  std::vector<textio::FString<12>> cntyab, cntynm;  // county abbreviations and names
  std::vector<textio::FString<12>> ivcode;          // irrigated vegetation type codes
};

/// The 34 input file types of the response file.
inline constexpr int kNumKeys = 34;

struct RunState {
  Switches sw;
  std::int32_t ibfdist = 0;  // boundary-flux distribution approach
  std::int32_t nlay = 0, nrow = 0, ncol = 0;
  Dims dims;
  ControlTables ctl;
  std::int32_t nsp = 0;  // stress periods
  std::int32_t isp = 0;  // current stress period
  std::string run_name;  // response-file name, the base of every built output name
  std::array<textio::FString<256>, kNumKeys> bound;  // file bound to each key (blank: none)
  textio::FString<72> control_name;                  // first 72 characters of the control file's name
  float start_time = 0.0f;                           // time of day at start, hours
  // Element positions of two work-array sections, shown by the stress-period
  // diagnostics; placed when storage is sized.
  std::int64_t lcdvwl = 1, lcspda = 1;
};

}  // namespace varnock
