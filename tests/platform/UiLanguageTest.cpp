#include "platform/UiLanguage.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qz {
namespace {

// Qt's own dialog buttons read in Chinese once the translation is in.
TEST(UiLanguage, QtDialogButtonsReadInChinese) {
  ASSERT_TRUE(InstallChineseQtTexts());
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), "确定");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "取消");
}

}  // namespace
}  // namespace qz
