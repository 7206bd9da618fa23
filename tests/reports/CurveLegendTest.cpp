// The legend and the sensor colours on the real picture, with the picture's own font metrics:
// rows never overlap each other or the panel's edge, and no curve takes a colour of the sheet.
#include "reports/CurveDrawing.h"
#include "core/Globals.h"

#include "reports/CurveSurface.h"
#include "tests/reports/CurveDataset.h"

#include <QGuiApplication>
#include <QPalette>
#include <QRect>

#include <gtest/gtest.h>

#include <set>

namespace qz {
namespace {

using testing::CurveDataset;

// The picture, keeping where each text and outline went.
class MeasuredPicture : public PictureSurface {
 public:
  MeasuredPicture() : PictureSurface(20000, 6135) {}
  void Text(double x, double y, const QString& text) override {
    texts.push_back({text, QRectF(x, y, TextWidth(text), TextHeight(text))});
    PictureSurface::Text(x, y, text);
  }
  void Box(double x1, double y1, double x2, double y2, const QColor& c) override {
    if (c == QColor(0, 0, 255) && outlines.empty()) outlines.push_back(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
    PictureSurface::Box(x1, y1, x2, y2, c);
  }
  struct Placed {
    QString text;
    QRectF rect;
  };
  std::vector<Placed> texts;
  std::vector<QRectF> outlines;
};

TEST(CurveLegend, RowsStayApartAndInsideThePanelForEverySensorCount) {
  const struct {
    int sensors;
    int rows;
  } cases[] = {{1, 0}, {8, 8}, {15, 15}, {16, 0}, {32, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sensors);
    CurveDataset ds(QStringLiteral("SN_12345678_SD2025011008%1.mdb").arg(c.sensors, 2, 10, QChar('0')),
                    {{"20250110080000", "", {"1"}}, {"20250110090000", "", {"2"}}});
    MeasuredPicture pic;
    DrawCurvePic({.source = {CurMdbName, CurveSensorFlags},
                  .devNo = QStringLiteral("SN_12345678"),
                  .leftUnits = 20,
                  .topY = 0,
                  .days = 2,
                  .hourW = 200,
                  .startDate = QDateTime(QDate(2025, 1, 1), QTime()),
                  .chCount = static_cast<quint8>(c.sensors)},
                 pic);

    std::vector<QRectF> rows;
    QRectF title;
    for (const auto& t : pic.texts) {
      if (t.rect.x() == 2000) rows.push_back(t.rect);
      if (t.text == QStringLiteral("图  例")) title = t.rect;
    }
    ASSERT_EQ(static_cast<int>(rows.size()), c.rows);
    ASSERT_FALSE(title.isNull());
    if (c.rows == 0) continue;

    // The legend's outline is the first blue box; its shadow reaches 100 twips lower.
    ASSERT_FALSE(pic.outlines.empty());
    const QRectF panel = pic.outlines.front();
    EXPECT_LE(panel.bottom() + 100, 6135);
    EXPECT_LE(title.bottom(), rows.front().top());
    for (size_t n = 0; n < rows.size(); ++n) {
      SCOPED_TRACE(n + 1);
      EXPECT_TRUE(panel.contains(rows[n])) << "row leaves the panel";
      if (n + 1 < rows.size()) {
        EXPECT_LE(rows[n].bottom(), rows[n + 1].top()) << "row overlaps the next";
      }
    }
  }
}

TEST(CurveLegend, NoCurveTakesTheColourOfTheGridFrameOrBackground) {
  const QColor sheet[] = {
      QColor(192, 192, 192),                                                 // grid
      QColor(0, 0, 0),                                                       // frame lines and texts
      QColor(0, 0, 255),                                                     // hour lines and the legend's outline
      QColor(255, 0, 0),                                                     // axis band, zero line, newest-record line
      QColor(255, 255, 255),                                                 // background and legend panel
      QGuiApplication::palette().color(QPalette::Active, QPalette::Button),  // legend shadow
  };
  for (int chCount : {1, 8, 15, 16, 32}) {
    std::set<QRgb> distinct;
    for (int k = 1; k <= chCount; ++k) {
      const QColor c = CurveSensorColor(k, chCount);
      for (const QColor& s : sheet) EXPECT_NE(c, s) << "sensor " << k << " of " << chCount;
      distinct.insert(c.rgb());
    }
    // Up to 16 sensors every curve has a colour of its own; with 32, k + 16 shares k's row.
    EXPECT_EQ(static_cast<int>(distinct.size()), std::min(chCount, 16)) << chCount;
  }
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(CurveSensorColor(k + 16, 32), CurveSensorColor(k, 32)) << k;
}

}  // namespace
}  // namespace qz
