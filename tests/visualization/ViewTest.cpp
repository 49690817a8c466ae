#include <gtest/gtest.h>

#include "VisualizationControl2D.h"

TEST(View, DefaultsOnConstruction) {
  TVisualizationControl2D C;
  EXPECT_EQ(C.XMin, -10);
  EXPECT_EQ(C.YMax, 10);
}
