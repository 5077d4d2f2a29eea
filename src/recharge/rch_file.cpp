// The recharge outputs of a stress period: every component array to
// RARRAY.OUT, the cells above the flag rate to RCHCHK.OUT, and the stress
// period's block of the RCH file (recharge option 3: recharge goes to the
// highest active cell of each column of cells).
#include <string_view>

#include "recharge/recharge.hpp"
#include "textio/buffer.hpp"
#include "textio/routines.hpp"

namespace varnock {

using textio::Format;
using textio::kScreen;
using textio::Units;

namespace {

const Format kRarrayRow{"(7E14.7)"};
const Format kCanHeader{"(' STRESS PERIOD',I3,' RECHARGE-CANAL LEAKAGE ',' IN FT/DAY')"};
const Format kDpsHeader{"(' STRESS PERIOD',I3,' RECHARGE-DEEP PERC FROM SW',' IN FT/DAY')"};
const Format kDpgHeader{"(' STRESS PERIOD',I3,' RECHARGE-DEEP PERC FROM GW',' IN FT/DAY')"};
const Format kNgsHeader{"(' STRESS PERIOD',I3,' RECHARGE-SW NOT APPLIED ARRAY',' IN FT/DAY')"};
const Format kRimHeader{"(' STRESS PERIOD',I3,' RECHARGE-RIM INFLOW',' IN FT/DAY')"};
const Format kPptHeader{"(' STRESS PERIOD',I3,' RECHARGE-PRECIPITATION',' IN FT/DAY')"};
const Format kFinalHeader{"(/,'STRESS PERIOD',I3,' FINAL RECHARGE ARRAY',' IN FT/DAY')"};

const Format kChkHeader{
    "(/,'  STRESS PERIOD',I4,/,'  RECHARGE IN EXCESS OF=',E12.5,' IN/YR',/,/,'  ROW   COL   RATE      CAN LEAK   SW "
    "DEEP PERC  ','GW DEEP PERC   RIM INFLOW  CAN W/NO GIS   PRECIP')"};
const Format kChkLine{"(2I5,7E13.5)"};

const Format kItem1Mf98{"('         3        40')"};
const Format kItem1Mf2k{"('         3         0')"};
const Format kItem5{"('         1         0')"};
const Format kControlMf98{"(8X,'20       1.0            (7G12.5)        -2','       STR PER ',I3)"};
const Format kControlFree{"('Internal    1.0            (FREE)      -2','       STR PER ',I3)"};
const Format kRchRow{"(7E12.5)"};

// One write per row: the row's NCOL values.
void write_rows(Units& u, int to, const Format& fmt, const Array2<float>& a) {
  const std::int32_t nrow = a.extent(0), ncol = a.extent(1);
  for (std::int32_t i = 1; i <= nrow; ++i)
    u.write(to, fmt, textio::strided(&a(i, 1), static_cast<std::size_t>(ncol), a.stride(2)));
}

// The same records into a buffer.
void format_rows(textio::TextBuffer& out, const Format& fmt, const Array2<float>& a) {
  const std::int32_t nrow = a.extent(0), ncol = a.extent(1);
  for (std::int32_t i = 1; i <= nrow; ++i) {
    const auto items = textio::out_items(textio::strided(&a(i, 1), static_cast<std::size_t>(ncol), a.stride(2)));
    textio::write_records(fmt, items, out);
  }
}

}  // namespace

void write_recharge_files(Units& u, const RunState& st, std::int32_t isp, const RechargeArrays& a,
                          textio::SideWorker* worker, RechargeBuffers* buffers) {
  struct Block {
    const char* progress;
    const Format& header;
    const Array2<float>& arr;
  };
  const Block blocks[] = {
      {"Recharge; writing canal leakage 1/6", kCanHeader, a.rchcan},
      {"Recharge; writing deep percolation 2/6", kDpsHeader, a.rchdps},
      {"Recharge; writing GW Return flows 3/6", kDpgHeader, a.rchdpg},
      {"Recharge; writing RCH from canals with no GIS data 4/6", kNgsHeader, a.rchngs},
      {"Recharge; writing rim inflows 5/6", kRimHeader, a.rchrim},
      {"Recharge; writing precipitation 6/6", kPptHeader, a.rchppt},
      {nullptr, kFinalHeader, a.rech},
  };
  constexpr int kBlocks = 7, kFirstAside = 3;
  static_assert(kBlocks - kFirstAside == RechargeBuffers::kAside);
  // With a helper thread the last four arrays are formatted on it while
  // this thread writes the first three; every block is written in order.
  // The buffers live as long as the stage, so their memory is reused.
  if (buffers == nullptr) worker = nullptr;
  const auto aside = [&](int k) -> textio::TextBuffer& { return buffers->aside[static_cast<std::size_t>(k - kFirstAside)]; };
  // The job uses this function's blocks: it ends before they do, also when
  // a failed write stops the run while the first three are written.
  const textio::JobGuard guard(worker);
  if (worker != nullptr)
    worker->post([&] {
      for (int k = kFirstAside; k < kBlocks; ++k) {
        aside(k).clear();
        format_rows(aside(k), kRarrayRow, blocks[k].arr);
      }
    });
  for (int k = 0; k < kBlocks; ++k) {
    if (worker != nullptr && k == kFirstAside) worker->wait();
    if (blocks[k].progress != nullptr) u.print(kScreen, blocks[k].progress);
    u.write(unit::rarray, blocks[k].header, isp);
    if (worker != nullptr && k >= kFirstAside) u.write_text(unit::rarray, aside(k).view());
    else write_rows(u, unit::rarray, kRarrayRow, blocks[k].arr);
  }

  // Cells at or above the flag rate, all in inches per year.
  const float flag = st.ctl.rchmax;
  u.write(unit::rchchk, kChkHeader, isp, flag);
  const auto in_yr = [](float ft_day) { return ft_day * 12.0f * DAYSYR; };
  for (std::int32_t i = 1; i <= st.nrow; ++i) {
    for (std::int32_t j = 1; j <= st.ncol; ++j) {
      const float rate = in_yr(a.rech(i, j));
      if (!(rate >= flag)) continue;
      u.write(unit::rchchk, kChkLine, i, j, rate, in_yr(a.rchcan(i, j)), in_yr(a.rchdps(i, j)), in_yr(a.rchdpg(i, j)),
              in_yr(a.rchrim(i, j)), in_yr(a.rchngs(i, j)), in_yr(a.rchppt(i, j)));
    }
  }

  u.print(kScreen, "%Rechafge; Writing RCH file, line 1266, SP=", isp);
  const std::int32_t im2k = st.sw.im2k;
  if (isp == 1) {
    if (im2k == 0) u.write(unit::rch, kItem1Mf98);
    else if (im2k == 1) u.write(unit::rch, kItem1Mf2k);
  }
  u.write(unit::rch, kItem5);
  if (im2k == 0) {
    u.write(unit::rch, kControlMf98, isp);
    write_rows(u, unit::rch, kRchRow, a.rech);
  } else {
    u.write(unit::rch, kControlFree, isp);
    const std::int32_t ncol = a.rech.extent(1);
    for (std::int32_t i = 1; i <= st.nrow; ++i)
      u.print(unit::rch, textio::strided(&a.rech(i, 1), static_cast<std::size_t>(ncol), a.rech.stride(2)));
  }
}

}  // namespace varnock
