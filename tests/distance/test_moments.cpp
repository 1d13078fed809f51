// Power moments of the transform table against a direct computation over
// the points of PG(k-1, q): for every point u, entry j of the transformed
// indicator table counts the code's points v with u.v = j, and the moment
// table holds s(u)^r, s(u) = sum over j >= 1 of (entry 0 - entry j).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/records.h"
#include "distance/moments.h"
#include "distance/transform.h"
#include "support/codes.h"
#include "support/gf_linear.h"
#include "support/death_output.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using kodra_test::Rows;
using Vec = std::vector<int>;

// Every point of PG(k-1, q) as its vector with last non-zero entry 1, at
// the row the transform numbers it: theta_(k-p+1) + sum_{i<p} u_i theta_(k-i)
// for the last non-zero position p (1-based).
std::map<int64_t, Vec> points_by_row(int k, int q) {
  std::vector<int64_t> theta(static_cast<std::size_t>(k) + 1, 0);
  for (int i = 1; i <= k; ++i) theta[static_cast<std::size_t>(i)] = theta[i - 1] * q + 1;
  std::map<int64_t, Vec> rows;
  for (int p = 1; p <= k; ++p) {
    // Entries before p free, entry p = 1, entries after p zero.
    Vec u(static_cast<std::size_t>(k), 0);
    u[static_cast<std::size_t>(p - 1)] = 1;
    for (;;) {
      int64_t index = theta[static_cast<std::size_t>(k - p + 1)];
      for (int i = 1; i < p; ++i) index += u[static_cast<std::size_t>(i - 1)] * theta[k - i];
      rows[index] = u;
      int i = 0;
      while (i < p - 1 && ++u[static_cast<std::size_t>(i)] == q) u[static_cast<std::size_t>(i++)] = 0;
      if (i == p - 1) break;
    }
  }
  return rows;
}

int dot(const Vec& u, const Vec& v) {
  int s = 0;
  for (std::size_t i = 0; i < u.size(); ++i) s = gf_add[s][gf_mul[u[i]][v[i]]];
  return s;
}

// The code's distinct non-zero columns, each scaled to last non-zero entry 1.
std::set<Vec> column_points(const Rows& G) {
  std::set<Vec> points;
  for (std::size_t j = 0; j < G[0].size(); ++j) {
    Vec v;
    for (const auto& row : G) v.push_back(row[j]);
    int last = static_cast<int>(v.size()) - 1;
    while (last >= 0 && v[static_cast<std::size_t>(last)] == 0) --last;
    if (last < 0) continue;
    const int inv = gf_inv[v[static_cast<std::size_t>(last)]];
    for (int& x : v) x = gf_mul[inv][x];
    points.insert(v);
  }
  return points;
}

// Row u of a transform of a function on the points: entry j = the sum of
// f(v) over the points v with u.v = j.
using Table = std::map<int64_t, std::vector<uint64_t>>;
Table transform_of(const std::map<int64_t, Vec>& pg, const std::map<Vec, uint64_t>& f, int q) {
  Table t;
  for (const auto& [row, u] : pg) {
    std::vector<uint64_t> entries(static_cast<std::size_t>(q), 0);
    for (const auto& [v, value] : f) entries[static_cast<std::size_t>(dot(u, v))] += value;
    t[row] = entries;
  }
  return t;
}

uint64_t difference_sum(const std::vector<uint64_t>& e) {
  uint64_t s = 0;
  for (std::size_t j = 1; j < e.size(); ++j) s += e[0] - e[j];
  return s;
}

uint64_t power(uint64_t s, int r) {
  uint64_t p = 1;
  for (int i = 0; i < r; ++i) p *= s;
  return r <= 1 ? s : p;
}

std::vector<uint64_t> row_of(const lmat& t, int64_t u) {
  return std::vector<uint64_t>(t.a[static_cast<int>(u)], t.a[static_cast<int>(u)] + t.q);
}

struct small_code {
  const char* name;
  Rows G;
  int q;
};

// A repeated and a scaled column, a zero column, and codes of the other
// transform fields.
std::vector<small_code> small_codes() {
  return {
      {"binary [6,3] with a repeated column", {{1, 0, 0, 1, 1, 0}, {0, 1, 0, 1, 1, 0}, {0, 0, 1, 0, 0, 0}}, 2},
      {"tetracode", {{1, 0, 1, 1}, {0, 1, 1, 2}}, 3},
      {"hexacode", kodra_test::hexacode_generator(), 4},
      {"GF(5) [5,3] with a zero and a scaled column", {{1, 0, 0, 2, 0}, {0, 1, 0, 4, 0}, {0, 0, 1, 3, 0}}, 5},
      {"GF(7) [4,2]", {{1, 0, 1, 1}, {0, 1, 1, 3}}, 7},
  };
}

TEST(MomentTables, PowersOfTheDifferenceSumsAndTheirTransformAgreeWithTheDirectSums) {
  for (const small_code& c : small_codes()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(set_field(c.q));
    const int k = static_cast<int>(c.G.size());
    const qmat code = kodra_test::code_from_rows(c.G, c.q);
    const std::map<int64_t, Vec> pg = points_by_row(k, c.q);
    std::map<Vec, uint64_t> indicator;
    for (const Vec& v : column_points(c.G)) indicator[v] = 1;
    const Table T1_want = transform_of(pg, indicator, c.q);

    lmat T1, T2, scratch;
    ASSERT_TRUE(charvec_table64_shape(T1, scratch, k, c.q));
    ASSERT_TRUE(charvec_table64_shape(T2, scratch, k, c.q));
    ASSERT_EQ(T1.m, static_cast<int>(pg.size()));
    charvec_indicator64(code, T1);
    ASSERT_TRUE(charvec64_transform(T1, scratch));
    for (const auto& [u, want] : T1_want) EXPECT_EQ(row_of(T1, u), want) << "row " << u;

    for (int r = 1; r <= 8; ++r) {
      SCOPED_TRACE("r = " + std::to_string(r));
      std::map<Vec, uint64_t> moment;
      uint64_t total = 0;
      for (const auto& [u, v] : pg) {
        moment[v] = power(difference_sum(T1_want.at(u)), r);
        total += moment[v];
      }
      const int32_t sum = moment_power_table(T1, T2, r);
      EXPECT_EQ(sum, static_cast<int32_t>(static_cast<uint32_t>(total)));
      for (const auto& [u, v] : pg) {
        std::vector<uint64_t> want(static_cast<std::size_t>(c.q), 0);
        want[1] = moment[v];
        EXPECT_EQ(row_of(T2, u), want) << "row " << u;
      }
      // The source is left as it was.
      for (const auto& [u, want] : T1_want) EXPECT_EQ(row_of(T1, u), want);
      ASSERT_TRUE(charvec64_transform(T2, scratch));
      for (const auto& [u, want] : transform_of(pg, moment, c.q))
        EXPECT_EQ(row_of(T2, u), want) << "row " << u;
    }
    lmat_free(T1);
    lmat_free(T2);
    lmat_free(scratch);
  }
}

TEST(MomentTables, SumsOverTheRowsOfAHandTable) {
  // Rows 1..2 over GF(3): (5, 2, 1) and (1, 3, 0); s = 7 and -1.
  lmat t;
  lmat_init(t, 2, 2, 3);
  t.q = 3;
  auto fill = [&] {
    const uint64_t rows[2][3] = {{5, 2, 1}, {1, 3, 0}};
    for (int u = 1; u <= 2; ++u)
      for (int j = 0; j < 3; ++j) t.a[u][j] = rows[u - 1][j];
  };
  const uint64_t minus1 = ~uint64_t{0};
  fill();
  EXPECT_EQ(moment_sum1(t), 6);  // 3 + 4 + 0 + (-2) + 1
  EXPECT_EQ(row_of(t, 1), (std::vector<uint64_t>{5, 3, 4}));
  EXPECT_EQ(row_of(t, 2), (std::vector<uint64_t>{1, minus1 - 1, 1}));
  fill();
  EXPECT_EQ(moment_sum2(t), 50);  // 7^2 + (-1)^2
  fill();
  EXPECT_EQ(moment_row_sums(t), 6u);
  EXPECT_EQ(row_of(t, 1), (std::vector<uint64_t>{0, 7, 0}));
  EXPECT_EQ(row_of(t, 2), (std::vector<uint64_t>{0, minus1, 0}));
  const int powers[] = {2, 3, 4, 5};
  const uint64_t sums[] = {49 + 1, 343 + minus1, 2401 + 1, 7 + minus1};
  for (int i = 0; i < 4; ++i) {
    fill();
    EXPECT_EQ(moment_power_sum(t, powers[i]), sums[i]) << powers[i];
  }
  lmat_free(t);
}

TEST(MomentTablesDeathTest, PowerAboveEightIsABrokenInvariant) {
  const scratch_dir dir = enter_scratch_dir();
  ASSERT_TRUE(set_field(2));
  lmat T1, T2, scratch;
  ASSERT_TRUE(charvec_table64_shape(T1, scratch, 2, 2));
  ASSERT_TRUE(charvec_table64_shape(T2, scratch, 2, 2));
  EXPECT_EXIT(TO_STDERR(moment_power_table(T1, T2, 9)), ::testing::ExitedWithCode(1), "8 < U");
  EXPECT_NE(read_file("ERRORq.txt").find("kodra file dist_int: line "), std::string::npos);
  leave_scratch_dir(dir);
}

// ---- The run of item 12 over the file EXAM ----

// Everything after `marker` up to the next line end that follows it.
std::string line_after(const std::string& text, const std::string& marker, std::size_t from = 0) {
  const std::size_t at = text.find(marker, from);
  if (at == std::string::npos) return "";
  const std::size_t start = at + marker.size();
  return text.substr(start, text.find('\n', start) - start);
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What step f gives for power r: the 32-bit difference sums of the
// transformed moment table, and whether no point has s + c^r = 0.
struct power_step {
  std::vector<int32_t> s;
  bool passes = true;
};
power_step direct_step(const small_code& c, int r) {
  EXPECT_TRUE(set_field(c.q));
  const int k = static_cast<int>(c.G.size());
  const std::map<int64_t, Vec> pg = points_by_row(k, c.q);
  std::map<Vec, uint64_t> indicator;
  for (const Vec& v : column_points(c.G)) indicator[v] = 1;
  const Table T1 = transform_of(pg, indicator, c.q);
  std::map<Vec, uint64_t> moment;
  for (const auto& [u, v] : pg) moment[v] = power(difference_sum(T1.at(u)), r);
  uint32_t cr = 1;
  for (int i = 0; i < r; ++i) cr *= static_cast<uint32_t>(indicator.size() * (c.q - 1));
  power_step step;
  for (const auto& [u, e] : transform_of(pg, moment, c.q)) {
    const uint32_t s = static_cast<uint32_t>(difference_sum(e));
    step.s.push_back(static_cast<int32_t>(s));
    if (s + cr == 0) step.passes = false;
  }
  return step;
}

std::string block_of(const small_code& c) {
  std::string s = "\n? " + std::to_string(c.G.size()) + " " + std::to_string(c.G[0].size()) + " " +
                  std::to_string(c.q) + "\n";
  for (const auto& row : c.G) {
    for (int x : row) s += static_cast<char>('0' + x);
    s += "\n";
  }
  return s;
}

using ExamRun = scratch_dir_test;

TEST_F(ExamRun, StopsAtTheFirstPowerThatPassesAndWritesItsSums) {
  std::vector<small_code> codes = small_codes();
  // The simplex code [7,3]: every s(u) is -1, so r = 2 passes at once. A
  // code of zero columns has c = 0 and every sum 0: every power fails.
  codes.push_back({"simplex [7,3]", kodra_test::simplex_generator(3, 2), 2});
  codes.push_back({"zero columns", {{0, 0, 0}, {0, 0, 0}}, 2});
  std::string exam = "codes\n";
  for (const small_code& c : codes) exam += block_of(c);
  write_file("EXAM", exam);
  write_file("RES1", "old");
  ::testing::internal::CaptureStdout();
  run_exam_experiment();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file("RES1"), "");

  const std::string res = read_file("RES");
  // One part per code, each opened by the dump of the code.
  std::vector<std::size_t> parts;
  for (std::size_t at = res.find(" information sets:\n"); at != std::string::npos;
       at = res.find(" information sets:\n", at + 1))
    parts.push_back(at);
  ASSERT_EQ(parts.size(), codes.size());
  parts.push_back(res.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(codes[i].name);
    const std::string part = res.substr(parts[i], parts[i + 1] - parts[i]);
    // The run sets up no information sets: every position is listed free.
    std::string free = " information sets:\n ";
    for (std::size_t j = 1; j <= codes[i].G[0].size(); ++j) free += " " + std::to_string(j);
    EXPECT_EQ(part.rfind(free, 0), 0u);
    int stop = 0;
    for (int r = 2; r <= 8 && stop == 0; ++r)
      if (direct_step(codes[i], r).passes) stop = r;
    EXPECT_EQ(count_of(part, "\n YY i="), stop == 0 ? 7 : stop - 1);
    if (stop == 0) {
      EXPECT_EQ(part.find("\n r="), std::string::npos);
      continue;
    }
    EXPECT_EQ(line_after(part, "\n r="), std::to_string(stop));
    std::string h;
    for (int32_t s : direct_step(codes[i], stop).s) h += " H " + std::to_string(s);
    EXPECT_EQ(line_after(part, "\n r=" + std::to_string(stop) + "\n"), h);
  }
}

TEST_F(ExamRun, DumpsOfTwoSmallCodesWorkedByHand) {
  // The ternary [3,2] code 101/011: its columns are the points (1,0), (0,1),
  // (1,1) of PG(1,3), rows 4, 1, 2 of the numbering. Transformed, row u
  // counts the points v with u.v = 0, 1, 2. s(u) = 0, -3, 0, 0, so only row
  // 2 carries s^2 = 9, whose transform sits at u.(1,1) = 1, 2, 0, 1; the sums
  // are -9, -9, 18, -9, and with c = 3 * 2 no row has s + 36 = 0: r = 2
  // passes.
  //
  // The binary [1,1] code: one point, s = -1 and c = 1. At r = 2 the sum -1
  // meets -c^2 and fails; at r = 3 the table holds -1, its sum is 1 and the
  // run stops.
  write_file("EXAM", "? 2 3 3\n101\n011\n? 1 1 2\n1\n");
  ::testing::internal::CaptureStdout();
  run_exam_experiment();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\nStart 1\nFINISH 1\nStart 3\n\nStart 1\nFINISH 1\nStart 3\n");
  const std::string res = read_file("RES");
  const std::string ternary =
      " TT 33\n 0 1 0 I  0 1 0 I  0 0 0 I  0 1 0 I "
      " JJ 33\n 1 2 0 I  0 2 1 I  1 1 1 I  1 2 0 I "
      " J i=2\n 1 2 0 I  0 2 1 I  1 1 1 I  1 2 0 I  \n"
      "\n AA i=2\n A 0 A 9 A 0 A 0"
      "\n F i= 2\n 0 0 0 I  0 9 0 I  0 0 0 I  0 0 0 I "
      "\n T i=2\n 0 9 0 I  0 0 9 I  9 0 0 I  0 9 0 I "
      "\n YY i=2\n y -9 y -9 y 18 y -9"
      "\n r=2\n H -9 H -9 H 18 H -9";
  const std::string binary =
      " TT 33\n 0 1 I  JJ 33\n 0 1 I "
      " J i=2\n 0 1 I  \n\n AA i=2\n A 1\n F i= 2\n 0 1 I \n T i=2\n 0 1 I \n YY i=2\n y -1"
      " J i=3\n 0 1 I  \n\n AA i=3\n A -1\n F i= 3\n 0 -1 I \n T i=3\n 0 -1 I \n YY i=3\n y 1"
      "\n r=3\n H 1";
  const std::size_t second = res.find(" information sets:", 1);
  ASSERT_NE(second, std::string::npos);
  const std::string first_part = res.substr(0, second);
  const std::string second_part = res.substr(second);
  EXPECT_EQ(first_part.substr(first_part.find(" TT ")), ternary);
  EXPECT_EQ(second_part.substr(second_part.find(" TT ")), binary);
  EXPECT_EQ(first_part.rfind(" information sets:\n  1 2 3\n\n? 2 3 3 1 \n101 tt= 2  ", 0), 0u);
}

TEST_F(ExamRun, MissingExamGivesAMessage) {
  ::testing::internal::CaptureStdout();
  run_exam_experiment();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "File with name EXAM do not exist\n");
  EXPECT_FALSE(file_exists("RES"));
}

}  // namespace
}  // namespace kodra
