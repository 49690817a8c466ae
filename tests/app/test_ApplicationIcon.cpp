#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <algorithm>
#include <vector>

#include "ApplicationIcon.h"

namespace {

// Every size of the hicolor theme comes from the resources, drawn for that size (not scaled
// from another), on a transparent ground with the opaque rounded square inside.
TEST(ApplicationIcon, HasEverySizeOfTheIconThemeFromTheResources) {
  const QIcon icon = ApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  const std::vector<int> expected{16, 22, 24, 32, 48, 64, 128, 256};
  std::vector<int> sizes;
  for (const QSize& size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sizes.push_back(size.width());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, expected);
  for (const int size : expected) {
    const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
    ASSERT_EQ(image.width(), size);
    ASSERT_EQ(image.height(), size);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
  }
}

}  // namespace
