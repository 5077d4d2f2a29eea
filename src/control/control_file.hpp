// The control file (unit 15), read in three sections as the run goes: the
// switches by the driver, the counts while storage is sized, the tables at
// the start of the input stage.
#pragma once

#include "control/run_state.hpp"
#include "textio/units.hpp"

namespace varnock {

/// Switches, kriged-precipitation factors and boundary-flux regions, with
/// their echo. False after a problem (its messages written): the caller ends
/// the run.
bool read_switches(textio::Units& u, RunState& st);

/// The count section: NSP, NRFAC, NRIMA, NRIMY, NCC, NIV, NCHP. Ends the run
/// through the driver's common end on a problem.
void read_counts(textio::Units& u, RunState& st);

/// Sizes the control tables from the counts and tallies their storage.
void allocate_tables(RunState& st, PoolUsage& usage);

/// The table section: stress periods, recharge factors, flowing-well
/// parameters, counties and vegetation types. Stops the run on a problem.
void read_tables(textio::Units& u, RunState& st);

}  // namespace varnock
