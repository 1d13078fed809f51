// The store's extra test in the geometry run: equal forms of coarse
// geometry structures must also correspond by a semilinear map (a linear map
// and one field automorphism for every point).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "equivalence/store.h"
#include "prepare/distw.h"
#include "support/code_classes.h"
#include "support/equivalent_codes.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using kodra_test::Rows;

class StoreGeometry : public scratch_dir_test {
 protected:
  void SetUp() override {
    scratch_dir_test::SetUp();
    init_globals();
    std::filesystem::create_directory("RES_DIR0");
    form_store_init(11, 30000);
    hash_file_count = 1;
    hash_table_size = 1;
    slot_table_reshape();
    form_store_reopen();
    keep_labels = 1;
    point_labels = 1;
    geometry_check = 1;
    tr_flag = 0;
  }
  void TearDown() override {
    geometry_check = 0;
    point_labels = 0;
    scratch_dir_test::TearDown();
  }
};

// The geometry structure of G, recorded for the extra test as the geometry
// run records it, then stored: 1 new, 0 found.
int store_geometry(const Rows& G, int q) {
  EXPECT_TRUE(set_field(q));
  qmat code;
  kodra_test::load_rows(code, G, q);
  EXPECT_NE(build_geometry_structure(code), -1);
  infsettv.geometry_k = static_cast<int>(G.size());
  infsettv.geometry_q = q;
  infsettv.geometry_count = pgn;
  invt_on = 1;
  return store_canonical_form(1);
}

TEST_F(StoreGeometry, EquivalentCodesAreFoundThroughTheLinearMapCheck) {
  std::mt19937 rng(17);
  // Hamming [7,4]: 7 of the 15 points of PG(3,2), coarse structure kept.
  const Rows coarse = kodra_test::hamming7_generator();
  EXPECT_EQ(store_geometry(coarse, 2), 1);
  ASSERT_LT(mat.n, pgn);  // the equal record goes through the linear-map check
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(store_geometry(kodra_test::equivalent_copy(coarse, 2, rng), 2), 0);
    EXPECT_EQ(stored_number, 1);
  }
  // The conic takes the finer structure: every point is a column, no check.
  const Rows conic = {{1, 1, 1, 1, 1, 0}, {0, 1, 2, 3, 4, 0}, {0, 1, 4, 4, 1, 1}};
  EXPECT_EQ(store_geometry(conic, 5), 1);
  EXPECT_EQ(mat.n, pgn);
  EXPECT_EQ(store_geometry(kodra_test::equivalent_copy(conic, 5, rng), 5), 0);
  EXPECT_EQ(NUMEQU, 2);
}

TEST_F(StoreGeometry, ConjugateCodesShareOneRecord) {
  // An [11,3] code over GF(8) whose coarse structure has a trivial group, so
  // it is kept; its images under a -> a^2 and a -> a^4 correspond to it only
  // by maps that take that field automorphism.
  const Rows G = {{3, 1, 5, 3, 2, 2, 5, 4, 3, 0, 7},
                  {1, 5, 5, 1, 5, 6, 5, 4, 7, 6, 7},
                  {3, 3, 2, 7, 4, 0, 5, 7, 0, 2, 2}};
  EXPECT_EQ(store_geometry(G, 8), 1);
  ASSERT_LT(mat.n, pgn);
  std::mt19937 rng(31);
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE(e);
    const Rows conjugate = kodra_test::frobenius_image(G, 8, e);
    EXPECT_EQ(store_geometry(conjugate, 8), 0);
    EXPECT_LT(mat.n, pgn);
    EXPECT_EQ(stored_number, 1);
    EXPECT_EQ(store_geometry(kodra_test::equivalent_copy(conjugate, 8, rng), 8), 0);
    EXPECT_EQ(stored_number, 1);
  }
  EXPECT_EQ(NUMEQU, 1);
}

TEST_F(StoreGeometry, ExtraTestRejectsANonLinearCorrespondence) {
  // Hamming [7,4]: e_1..e_4 and three points of weight 3.
  const Rows G = kodra_test::hamming7_generator();
  EXPECT_EQ(store_geometry(G, 2), 1);
  ASSERT_EQ(mat.n, 7);
  // Labels of a stored form equal to this one: the same points in place.
  imat_init(stored_labels, 1, mat.n + mat.m, 2);
  for (int j = 1; j <= mat.n; ++j) stored_labels.a[0][j] = invt.pointnum[canon_cols.elements[j]];
  EXPECT_EQ(verify_stored_if_geometry(4, 2), 1);
  // Two points of weight 3 exchanged, e_1..e_4 kept: over GF(2) a linear map
  // fixing every e_i is the identity, so nothing linear does this.
  int at5 = 0, at6 = 0;
  for (int j = 1; j <= mat.n; ++j) {
    if (canon_cols.elements[j] == 5) at5 = j;
    if (canon_cols.elements[j] == 6) at6 = j;
  }
  std::swap(stored_labels.a[0][at5], stored_labels.a[0][at6]);
  EXPECT_EQ(verify_stored_if_geometry(4, 2), 0);
  infsettv.geometry_count = mat.n;  // as if mat held every point: no check
  EXPECT_EQ(verify_stored_if_geometry(4, 2), 1);
  infsettv.geometry_count = pgn;
  geometry_check = 0;
  EXPECT_EQ(verify_stored_if_geometry(4, 2), 1);
}

}  // namespace
}  // namespace kodra
