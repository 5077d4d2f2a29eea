// Every unit number the program uses, in one table. Messages print these
// numbers, and modellers know the files by them, so they never change.
#pragma once

#include <array>

namespace varnock::unit {

// The run's own streams and the control inputs.
inline constexpr int response = 3;     // the response file
inline constexpr int listing = 5;      // *run*.out (standard input until it opens)
inline constexpr int log = 101;        // *run*.log
inline constexpr int check = 26;       // *run*.chk
inline constexpr int control = 15;     // Varnock_Control
inline constexpr int grid = 10;        // Modflow_Grid
inline constexpr int well_adjust = 111;  // Well_Adjustment_Data

// Grid and cell data.
inline constexpr int ground_01 = 14;        // Ground_01
inline constexpr int ground_02 = 141;       // Ground_02
inline constexpr int conductivity = 98;     // Hydraulic_Conductivity
inline constexpr int recharge_zones = 113;  // Recharge_Zones
inline constexpr int grid_echo = 11;        // MFGRID.OUT
inline constexpr int hk_echo = 99;          // HYCN.OUT

// Consumptive use.
inline constexpr int cu = 30;       // CU_Data
inline constexpr int cu_echo = 32;  // CUDATA.OUT
inline constexpr int swr = 91;      // *run*.swr

// Canal and irrigated-land overlays.
inline constexpr int canals = 20;        // GIS_Canal_Data
inline constexpr int canals_echo = 22;   // CANALS.OUT
inline constexpr int irrland = 25;       // GIS_IrrigLand_Data
inline constexpr int irrland_echo = 27;  // IRRLAND.OUT

// Wells.
inline constexpr int irr_wells = 40;       // GIS_Well_Data
inline constexpr int irr_wells_echo = 42;  // IRRWELLS.OUT
inline constexpr int mi_pumping = 80;      // M&I_Pumping_Data
inline constexpr int mi_injection = 85;    // M&I_Recharge_Data
inline constexpr int mi_echo = 90;         // MUIN.OUT
inline constexpr int well_debug = 302;     // zor_wel_debug.out, the trace of the well count

// Precipitation.
inline constexpr int precip_zones = 16;       // GIS_PrecipZone_Data
inline constexpr int ppt_irrigated = 17;      // CountyHucPpt_Irr
inline constexpr int ppt_nonirrigated = 18;   // CountyHucPpt_Non
inline constexpr int precip_zones_echo = 19;  // GISPRCH.OUT
inline constexpr int ppt_echo = 21;           // PRCPRCH.OUT
inline constexpr int kriged_ppt = 103;        // Krigged_Precipitation
inline constexpr int sand_dunes = 105;        // GIS_Sand_Dunes
inline constexpr int oro_ground = 106;        // Orographic_Ground_Data
inline constexpr int oro_data = 107;          // Orographic_Ppt_Data
inline constexpr int oro_weights = 108;       // Orographic_Ppt_Weights
inline constexpr int oro_irrigated = 109;     // Orographic_Irrig_Land
inline constexpr int oro_nonirrigated = 110;  // Orographic_NonIrr_Land
inline constexpr int pluvix_scratch = 163;    // stress-period averages of the adjusted kriged grids (fort.163)

// Rim inflow, boundary flux, surface-water returns.
inline constexpr int rim_inflow = 50;       // Rim_Inflow_Data
inline constexpr int rim_inflow_echo = 51;  // RIMFLOW.OUT
inline constexpr int rim_area = 45;         // GIS_RimInflow_Data
inline constexpr int rim_area_echo = 46;    // RIMAREA.OUT
inline constexpr int boundary_flux = 104;   // Constant_Boundary_Data
inline constexpr int sw_returns = 112;      // SurfaceWater_GroundWater

// ET, sub-irrigated crops, flowing wells, springs and drains.
inline constexpr std::array<int, 5> crop_inputs{52, 522, 523, 524, 525};  // SubIrrigated_Crop_01.., crops 1..5
inline constexpr int crop_echo = 53;           // CROP.OUT
inline constexpr int native_veg = 55;          // GIS_NativeLand_Data
inline constexpr int native_veg_echo = 56;     // ETVEG.OUT
inline constexpr int et_data = 60;             // Et_Data
inline constexpr int flowing_wells = 95;       // GIS_FlowingWell_Data
inline constexpr int flowing_wells_echo = 96;  // FLWELLS.OUT
inline constexpr int springs = 102;            // Spring_Location_Data
inline constexpr int drains_initial = 88;      // Drain_Initial
inline constexpr int irm_avg = 23;             // IRMAVG.OUT

// Averaging.
inline constexpr int cu_avg = 31;  // CUAVG.OUT
inline constexpr int mi_avg = 24;  // MIAVG.OUT

// Recharge.
inline constexpr int rch = 65;              // *run*.rch
inline constexpr int rarray = 35;           // RARRAY.OUT
inline constexpr int rchchk = 36;           // RCHCHK.OUT
inline constexpr int no_land_scratch = 72;  // structures without irrigated land, one stress period

// Pumping, boundary flux and the well file.
inline constexpr int wel = 71;                   // *run*.wel
inline constexpr int fhb = 711;                  // *run*.fhb (MODFLOW 2000)
inline constexpr int mnw = 10001;                // *run*.mnw
inline constexpr int wel_scratch = 70;           // the well list of every stress period
inline constexpr int inactive_wells_scratch = 86;  // wells in inactive or constant-head cells, one stress period
inline constexpr int no_capacity_scratch = 87;   // structures without pumping capacity, one stress period
inline constexpr int pump_trace = 700;           // "temp"
inline constexpr int structure_trace = 2045;     // fort.2045: amount and capacity of each structure

// ET and sub-irrigation outputs.
inline constexpr int ets = 75;                 // *run*.evt, or *run*.ets for MODFLOW 2000
inline constexpr int drn = 89;                 // *run*.drn, or *run*.drt for MODFLOW 2000
// One entry per sub-irrigated crop; only crops 1 and 2 are connected by name,
// so crops 3 to 5 write to fort.543, fort.573, ... in the working folder.
inline constexpr std::array<int, 5> sub_data{54, 542, 543, 544, 545};   // *run*.su1, *run*.su2
inline constexpr std::array<int, 5> sub_acres{57, 572, 573, 574, 575};  // *run*.ir1, *run*.ir2
inline constexpr std::array<int, 5> et_scratch{58, 582, 583, 584, 585};  // sub-irrigated cells of stress period 1

}  // namespace varnock::unit
