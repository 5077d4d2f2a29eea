// Consumptive-use files for the reader's tests, written column by column.
//
// A structure block for the years F..L (n = L - F + 1) has 21 n + 41 records:
//   the ID record         ID in columns 12-23, name in 24-47
//   6 title records
//   the year span         F in columns 17-20, L in 24-27
//   n + 31 summary records
//   per year, 20 records:
//     the year            columns 1-4
//     P1                  columns 33-40 (% of the land with wells)
//     P2                  columns 33-40 (% of that land under sprinklers)
//     a text record
//     the area label      columns 15-21
//     a text record
//     ten areas           columns 8-117, 11 columns each
//     12 months           requirement 39-49, diversion 73-83, loss 90-97,
//                         SW return 144-152, pumping 164-175, GW return 194-202,
//                         then from column 256, 9 columns each: GW by sprinkler,
//                         GW by other methods, deficit, the crop pairs, one more
//     a trailing record
//   2 closing records
// Every column the reader does not take holds letters, so a field read one
// column off fails or reads the wrong digits, and every record the reader
// passes over holds text that no numeric field accepts.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace varnock::cu_fixture {

/// A monthly record, acre-feet (crop pairs: requirement, acres).
struct Month {
  float req = 0, div = 0, loss = 0, swrf = 0, gwdv = 0, gwrf = 0;
  float gwsp = 0, gwns = 0, defs = 0;
  std::vector<float> crops{};  // IWR(1), area(1), IWR(2), area(2), ...
  float extra = 0;             // the value after the pairs, read and ignored
};

struct Year {
  std::int32_t year = 0;
  float p1 = 0, p2 = 0;            // % of the land with wells; % of that under sprinklers
  std::string label = "CUMUL";     // the area label (7 columns)
  std::array<float, 10> areas{};   // running totals of the crop areas
  std::array<Month, 12> months{};  // January first
};

struct Block {
  std::string id;    // up to 12 characters
  std::string name;  // up to 24 characters
  std::int32_t first = 0, last = 0;
  std::vector<Year> years;  // first..last
};

inline constexpr std::size_t kRecordsPerYear = 20;

/// Records of a block: 21 n + 41.
inline std::size_t block_records(const Block& b) {
  const auto n = static_cast<std::size_t>(b.last - b.first + 1);
  return 21 * n + 41;
}

/// Index (0-based, within the block) of the year record of `year`.
inline std::size_t year_record(const Block& b, std::int32_t year) {
  const auto n = static_cast<std::size_t>(b.last - b.first + 1);
  return 1 + 6 + 1 + (n + 31) + kRecordsPerYear * static_cast<std::size_t>(year - b.first);
}

/// A value right-justified in w columns: with two decimals, or three or four
/// when the value needs them, when that fits; else without decimals; else
/// with an exponent.
inline std::string field(float v, int w) {
  char buf[64];
  for (int d = 2; d <= 4; ++d) {
    const int n = std::snprintf(buf, sizeof buf, "%*.*f", w, d, static_cast<double>(v));
    if (n == w && (std::strtof(buf, nullptr) == v || d == 4)) return buf;
    if (n > w) break;
  }
  {
    const int n = std::snprintf(buf, sizeof buf, "%*.0f", w, static_cast<double>(v));
    if (n == w) return buf;
  }
  for (int d = 3; d >= 0; --d) {
    const int n = std::snprintf(buf, sizeof buf, "%*.*E", w, d, static_cast<double>(v));
    if (n == w) return buf;
  }
  return std::string(static_cast<std::size_t>(w), '?');
}

/// Text of exactly w columns (cut or blank-padded on the right).
inline std::string cols(const std::string& s, std::size_t w) {
  std::string t = s.substr(0, w);
  t.resize(w, ' ');
  return t;
}

/// Filler for columns the reader skips.
inline std::string letters(std::size_t w) {
  std::string t;
  for (std::size_t i = 0; i < w; ++i) t += static_cast<char>('a' + i % 26);
  return t;
}

inline std::string month_record(const Month& m, int month) {
  static const char* const kNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string r = cols(kNames[month - 1], 5) + letters(33);   // columns 1-38
  r += field(m.req, 11);                                      // 39-49
  r += letters(23);                                           // 50-72
  r += field(m.div, 11);                                      // 73-83
  r += letters(6);                                            // 84-89
  r += field(m.loss, 8);                                      // 90-97
  r += letters(46);                                           // 98-143
  r += field(m.swrf, 9);                                      // 144-152
  r += letters(11);                                           // 153-163
  r += field(m.gwdv, 12);                                     // 164-175
  r += letters(18);                                           // 176-193
  r += field(m.gwrf, 9);                                      // 194-202
  r += letters(53);                                           // 203-255
  for (float v : {m.gwsp, m.gwns, m.defs}) r += field(v, 9);  // from 256
  for (float v : m.crops) r += field(v, 9);
  r += field(m.extra, 9);
  return r;
}

/// The records of one block, in file order.
inline std::vector<std::string> records(const Block& b) {
  std::vector<std::string> r;
  const std::size_t n = b.years.size();
  r.push_back("Structure: " + cols(b.id, 12) + cols(b.name, 24) + "  Water supply and CU report");
  for (int i = 1; i <= 6; ++i) r.push_back("  Title record number " + letters(static_cast<std::size_t>(i + 10)));
  char span[64];
  std::snprintf(span, sizeof span, "Years of record %4d - %4d", b.first, b.last);
  r.push_back(span);
  for (std::size_t i = 0; i < n + 31; ++i) r.push_back("  Summary ANNUAL " + letters(60));
  for (const Year& y : b.years) {
    char head[64];
    std::snprintf(head, sizeof head, "%4d  Water budget of ", y.year);
    r.push_back(head + b.id);
    r.push_back(cols("  Land with wells (%)", 32) + field(y.p1, 8));
    r.push_back(cols("  Well land under sprinklers (%)", 32) + field(y.p2, 8));
    r.push_back("  Sprinkler and flood acres " + letters(20));
    r.push_back(cols("  Crop areas: ", 14) + cols(y.label, 7) + " acres, running total");
    r.push_back("Crops: ALFALFA GRAIN POTATOES PASTURE BEETS CORN BEANS ONIONS ORCHARD TURF");
    std::string areas = " Acres ";
    for (float a : y.areas) areas += field(a, 11);
    r.push_back(areas);
    for (int m = 1; m <= 12; ++m) r.push_back(month_record(y.months[static_cast<std::size_t>(m - 1)], m));
    r.push_back("Total" + letters(40));
  }
  r.push_back(std::string(110, '='));
  r.push_back("  End of structure " + b.id);
  return r;
}

/// The records of a whole file.
inline std::vector<std::string> records(const std::vector<Block>& blocks) {
  std::vector<std::string> all;
  for (const Block& b : blocks) {
    std::vector<std::string> r = records(b);
    all.insert(all.end(), r.begin(), r.end());
  }
  return all;
}

inline std::string text(const std::vector<std::string>& recs) {
  std::string t;
  for (const std::string& r : recs) t += r + '\n';
  return t;
}

inline std::string text(const std::vector<Block>& blocks) { return text(records(blocks)); }

/// A block whose values tell where they came from: requirement = year +
/// month / 100, diversion = base + month, the other values fixed (see the
/// code); `isir` crop pairs of (j + month / 100, 10 j).
inline Block simple_block(const std::string& id, const std::string& name, std::int32_t first, std::int32_t last,
                          int isir, float base) {
  Block b{id, name, first, last, {}};
  for (std::int32_t year = first; year <= last; ++year) {
    Year y;
    y.year = year;
    y.p1 = 50.0f;
    y.p2 = 40.0f;
    y.areas = {100.0f, 200.0f};
    for (int m = 1; m <= 12; ++m) {
      Month& mo = y.months[static_cast<std::size_t>(m - 1)];
      const float fm = static_cast<float>(m);
      mo.req = static_cast<float>(year) + fm / 100.0f;
      mo.div = base + fm;
      mo.loss = 5.0f;
      mo.swrf = 3.0f + fm;
      mo.gwdv = 40.0f;
      mo.gwrf = 2.0f;
      mo.gwsp = 10.0f;
      mo.gwns = 30.0f;
      mo.defs = fm / 4.0f;
      for (int j = 1; j <= isir; ++j) {
        mo.crops.push_back(static_cast<float>(j) + fm / 100.0f);
        mo.crops.push_back(10.0f * static_cast<float>(j));
      }
      mo.extra = 99.0f;
    }
    b.years.push_back(y);
  }
  return b;
}

}  // namespace varnock::cu_fixture
