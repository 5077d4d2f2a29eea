// The drain package file. Im2K = 0: the MODFLOW-1998 drain package (budget
// unit 40, the sixth value of a record is an auxiliary value). Otherwise the
// MODFLOW-2000 drain-with-return-flow package: each record names the cell that
// receives the returned share of its flow (a spring returns nothing, a
// flowing well returns FWPAR(1) to layer 1 of its column).
#include "textio/items.hpp"
#include "wells/flwell.hpp"

namespace varnock {

using textio::Format;
using textio::FString;

namespace {

const Format kHeaderMf98{"(3I10)"};
const Format kHeaderMf2k{"(I10,3I2,1X,A10,1X,A10)"};
const Format kCount{"(I10)"};
const Format kRecordMf98{"(3I10,3F10.2)"};
const Format kRecordMf2k{"(3I10,2F10.2,3I10,F10.2,1X,A12,I5)"};
const Format kReuseMf98{"('        -1')"};
const Format kReuseMf2k{"('        -1',I10)"};

}  // namespace

void write_drain_file(textio::Units& u, const RunState& st, std::int32_t nh, const std::vector<DrainRecord>& records) {
  constexpr int drn = unit::drn;
  const bool mf98 = st.sw.im2k == 0;
  const auto count = static_cast<std::int32_t>(records.size());
  if (mf98) {
    u.write(drn, kHeaderMf98, nh, 40, 24);
    if (st.nsp >= 1) u.write(drn, kCount, count);
  } else {
    static const FString<10> kReturnFlow("RETURNFLOW");
    static const FString<9> kNoPrint("NOPRINT");
    u.write(drn, kHeaderMf2k, nh, 0, 0, 0, kReturnFlow, kNoPrint);
    u.write(drn, kCount, count);
  }
  static const FString<12> kSpring("Spring"), kFlowingWell("FlowingWell");
  std::int32_t n = 0;
  for (const DrainRecord& d : records) {
    ++n;
    const bool spring = d.kind == DrainRecord::Kind::spring;
    if (mf98) {
      u.write(drn, kRecordMf98, d.lay, d.row, d.col, d.elev, d.cond, d.last);
    } else if (spring) {
      u.write(drn, kRecordMf2k, d.lay, d.row, d.col, d.elev, d.cond, d.lay, d.row, d.col, 0.0f, kSpring, n);
    } else {
      u.write(drn, kRecordMf2k, d.lay, d.row, d.col, d.elev, d.cond, 1, d.row, d.col, d.last, kFlowingWell, n);
    }
  }
  for (std::int32_t isp = 2; isp <= st.nsp; ++isp) {
    if (mf98) u.write(drn, kReuseMf98);
    else u.write(drn, kReuseMf2k, nh);
  }
}

}  // namespace varnock
