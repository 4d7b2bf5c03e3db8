/*
 * Checks how Tmatrix stores its cells for each kind. The Halfs and Halfd kinds keep one triangle,
 * so (i, j) and (j, i) are one cell; the other kinds keep every cell apart. CopyTo goes by row and
 * column, not by store, so it works between kinds. Rows and columns count from 1, and a wrong one
 * throws a text that ends with the comment of the matrix.
 */
#include "model/matrix.h"
#include "support/errors.h"

#include <gtest/gtest.h>

namespace marlix {
namespace {

using test::messageOf;

TEST(Matrix, CreateAndBoundMessages)
{
    Tmatrix m("my comment", Rectangular, 2, 3);
    EXPECT_EQ(m.nRows(), 2);
    EXPECT_EQ(m.nCols(), 3);
    EXPECT_EQ(m.Missing(), 999.0);
    EXPECT_FALSE(m.nc());
    EXPECT_EQ(m.RowLabs(), nullptr);
    EXPECT_EQ(m.Getij(2, 3), 0);
    m.Putij(2, 3, 4.5);
    EXPECT_EQ(m.Getij(2, 3), 4.5);

    EXPECT_EQ(messageOf([&] { m.Getij(3, 1); }), "subscript out of bounds in\nTMatrix.Getij: 3 1. comment = my comment");
    EXPECT_EQ(messageOf([&] { m.Putij(1, 0, 1); }), "subscript out of bounds in\nTMatrix.Putij: 1 0. comment = my comment");
    EXPECT_EQ(messageOf([&] { Tmatrix("", HalfsSymmetric, 3, 3).Getij(1, 4); }),
              "subscript out of bounds in\nTMatrix.Getij: 1 4. comment = ");
}

TEST(Matrix, PackedKindsShareOneCellFullKindsDoNot)
{
    Tmatrix packed("p", HalfdSymmetric, 3, 3);
    packed.Putij(1, 3, 7);
    EXPECT_EQ(packed.Getij(3, 1), 7);
    EXPECT_EQ(packed.Getij(1, 3), 7);
    packed.Putij(3, 3, 9);
    packed.Putij(2, 1, 2);
    // Cells 1..6 in packed order: (1,1) (2,1) (2,2) (3,1) (3,2) (3,3).
    std::unique_ptr<Tmatrix> other = std::make_unique<Tmatrix>("q", HalfsSymmetric, 3, 3);
    // In packed order, for row r not below column c, the cell is r(r-1)/2 + c, so (1,3) is turned
    // into (3,1), cell 4, and (3,3) is cell 6.
    packed.CopyTo(other);
    EXPECT_EQ(other->Getij(1, 3), 7);
    EXPECT_EQ(other->Getij(3, 3), 9);
    EXPECT_EQ(other->Getij(1, 2), 2);

    Tmatrix full("f", dSymmetric, 3, 3);
    full.Putij(1, 3, 7);
    // A symmetric kind with a full store does not mirror, so whoever fills it must write both
    // triangles.
    EXPECT_EQ(full.Getij(3, 1), 0);
}

TEST(Matrix, CopyTo)
{
    Tmatrix m("src", sSymmetric, 2, 2);
    m.Putij(1, 2, 3);
    m.Putij(2, 1, 4);
    m.setRowLabs(std::make_unique<TarrayString>(TarrayString{"r1", "r2"}));
    std::unique_ptr<Tmatrix> copy;
    m.CopyTo(copy);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->comment(), "src");
    EXPECT_EQ(copy->kind(), sSymmetric);
    EXPECT_EQ(copy->Getij(1, 2), 3);
    EXPECT_EQ(copy->Getij(2, 1), 4);
    ASSERT_NE(copy->RowLabs(), nullptr);
    EXPECT_EQ(*copy->RowLabs(), (TarrayString{"r1", "r2"}));
    EXPECT_EQ(copy->ColLabs(), nullptr);
    (*copy->RowLabs())[0] = "changed";
    // The labels are copied as well, not shared: the change made in the copy does not reach the
    // source.
    EXPECT_EQ((*m.RowLabs())[0], "r1");

    // A packed matrix copied into a rectangular one shows both triangles.
    Tmatrix packed("p", HalfdSymmetric, 2, 2);
    packed.Putij(2, 1, 5);
    packed.setColLabs(std::make_unique<TarrayString>(TarrayString{"a", "b"}));
    auto rect = std::make_unique<Tmatrix>("r", Rectangular, 2, 2);
    packed.CopyTo(rect);
    EXPECT_EQ(rect->Getij(1, 2), 5);
    EXPECT_EQ(rect->Getij(2, 1), 5);
    // An existing target gets the cells but not the labels; only a newly created copy has them.
    EXPECT_EQ(rect->ColLabs(), nullptr);

    auto small = std::make_unique<Tmatrix>("small", Rectangular, 1, 1);
    // 1 2 is the first cell, going along the rows, that a 1 by 1 target lacks.
    EXPECT_EQ(messageOf([&] { m.CopyTo(small); }), "subscript out of bounds in\nTMatrix.Putij: 1 2. comment = small");
}

TEST(Matrix, NonSquarePackedStaysInsideItsStore)
{
    Tmatrix m("wide", HalfdSymmetric, 2, 4);
    // (1,4) is kept as (4,1), cell 4*3/2 + 1 = 7, and (2,3) as (3,2), cell 5. A store sized by the
    // two rows alone would have 3 cells, so the larger dimension must decide.
    m.Putij(1, 4, 3);
    m.Putij(2, 3, 6);
    EXPECT_EQ(m.Getij(1, 4), 3);
    EXPECT_EQ(m.Getij(2, 3), 6);
}

}  // namespace
}  // namespace marlix
