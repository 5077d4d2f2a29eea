#include "input/read.hpp"

#include "input/grid.hpp"

namespace varnock {

namespace {

// The inputs of the precipitation method the control file selects.
void read_precipitation(textio::Units& u, const RunState& st, InputModel& model) {
  const Switches& s = st.sw;
  PrecipInputs& p = model.precip;
  // The kriged method places its recharge over the county/HUC zones too.
  if (precip_zones_wanted(s)) read_precip_zones(u, st, p.zones);
  switch (s.ippt) {
    case 1:
      read_county_huc_ppt(u, st, p.countyhuc);
      break;
    case 2:
      readppt1(u, st, p.kriged);
      if (s.isand == 1) readsand(u, st, p.sand);
      break;
    case 3: {
      readppt3(u, st, p.oro);
      const Grid& g = model.grid;
      finish_orographic(u, st, {g.delr_flag, g.delc_flag, g.delr_const, g.delc_const}, p.oro);
      break;
    }
    case 4:
      p.pluvix_unit = readppt4(u, st);
      break;
    default:
      break;
  }
}

}  // namespace

void read_input(textio::Units& u, const RunState& st, InputModel& model) {
  const Switches& s = st.sw;
  // Every cell's global recharge factor is 1.0 unless a zone map says otherwise.
  model.grid.rchfac.fill(1.0f);
  if (s.irchfac > 0) read_recharge_zones(u, st, model.grid);
  read_grid(u, st, model.grid);
  if (surface_needed(s)) read_surface(u, st, model.grid);
  if (s.isir > 0) read_subirrigated_crops(u, st, model.et);
  if (s.ievt == 1 || s.isir > 0) {
    read_et_data(u, st, model.et);
    read_native_vegetation(u, st, model.grid, model.et);
  }
  if (s.iflw > 0) read_flowing_wells(u, st, model.et);
  if (s.iflw > 0) read_conductivity(u, st, model.grid);
  // Always: when the data are not needed only the header of the .swr file is
  // written. The native-vegetation areas are 0 when that file was not read.
  read_cu(u, st, model.cu, {model.grid.active_acres, model.et.et_area_active, model.et.et_area_fac});
  if (s.irch > 0) read_precipitation(u, st, model);
  // The surface-water returns follow the precipitation inputs (orographic path only).
  if (sw_returns_wanted(s)) read_sw_returns(u, st, model.rimflux.returns);
  if (s.irch > 0) {
    read_canals(u, st, model.overlays);
    read_irrigated_land(u, st, model.overlays);
  }
  if (rim_inflow_wanted(st, u)) read_rim_inflow(u, st, model.rimflux.rim);
  if (rim_areas_wanted(st, u)) read_rim_areas(u, st, model.rimflux.areas);
  if (s.ipmp > 0) {
    if (s.iwadj == 1) read_well_adjustments(u, st, model.wells.adj);
    read_irrigation_wells(u, st, model.wells);
    // The M&I readers go on from where sizing left units 80 and 85.
    read_mi_pumping(u, st, model.wells);
    read_mi_injection(u, st, model.wells);
  }
  if (boundary_flux_wanted(s)) read_boundary_flux(u, st, model.rimflux.boundary);
}

}  // namespace varnock
