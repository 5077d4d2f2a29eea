// The file writers of a generated model, one per input family. Each writes
// its files into the model folder and binds them to their response-file keys.
#pragma once

#include "synth/output.hpp"
#include "synth/scenario.hpp"

namespace varnock::synth {

/// The response file (model.rsp), listing every bound file in key order.
void write_response(const Scenario& s, Model& m);
/// The control file.
void write_control(const Scenario& s, Model& m);
/// Grid, ground surface (both forms), conductivity, recharge zone map.
void write_grid_files(const Scenario& s, Model& m);
/// Consumptive-use data.
void write_cu(const Scenario& s, Model& m);
/// Canal and irrigated-land overlays.
void write_overlays(const Scenario& s, Model& m);
/// Irrigation wells, well adjustments, M&I pumping and injection.
void write_wells(const Scenario& s, Model& m);
/// Precipitation inputs of every method.
void write_precipitation(const Scenario& s, Model& m);
/// Rim inflow data and areas, constant boundary flux cells, surface-water returns.
void write_rim_flux_returns(const Scenario& s, Model& m);
/// Sub-irrigated crops, ET data, native vegetation, flowing-well locations.
void write_et_files(const Scenario& s, Model& m);
/// Springs and initial drains.
void write_drains(const Scenario& s, Model& m);

/// Writes the whole model into m.dir.
void write_model(const Scenario& s, Model& m);

}  // namespace varnock::synth
