#include "input/read.hpp"

#include "control/control_file.hpp"
#include "input/grid.hpp"

namespace varnock {

void read_input(textio::Units& u, RunState& st, InputModel& model) {
  const Switches& s = st.sw;
  read_tables(u, st);
  // Every cell's global recharge factor is 1.0 unless a zone map says otherwise.
  model.grid.rchfac.fill(1.0f);
  if (s.irchfac > 0) read_recharge_zones(u, st, model.grid);
  read_grid(u, st, model.grid);
  if (surface_needed(s)) read_surface(u, st, model.grid);
  if (s.iflw > 0) read_conductivity(u, st, model.grid);
}

}  // namespace varnock
