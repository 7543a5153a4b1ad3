#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/caption_progress_ctrl.h"

namespace ravelin {
namespace {

QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

void Configure(QProgressBar& bar, int width)
{
    bar.setTextVisible(false);
    bar.setRange(0, 1000);
    // Full, so that the white caption lies on the bar's chunk rather than its light groove.
    bar.setValue(1000);
    bar.resize(width, 24);
}

// Pixels where the captioned bar differs from the bar alone: the caption's ink.
struct Ink {
    int count = 0;
    int left = 0;
    int right = -1;
    int pureWhite = 0;
    bool onlyLighter = true;
};

Ink CaptionInk(const QImage& withCaption, const QImage& bare)
{
    Ink ink;
    ink.left = withCaption.width();
    for (int y = 0; y < withCaption.height(); ++y) {
        for (int x = 0; x < withCaption.width(); ++x) {
            if (withCaption.pixel(x, y) == bare.pixel(x, y))
                continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            // Antialiased edges blend white into the bar; fully inked pixels are pure white.
            const QColor inked(withCaption.pixel(x, y));
            const QColor under(bare.pixel(x, y));
            if (inked.red() < under.red() || inked.green() < under.green() || inked.blue() < under.blue())
                ink.onlyLighter = false;
            if (inked.rgb() == qRgb(255, 255, 255))
                ++ink.pureWhite;
        }
    }
    return ink;
}

TEST(CaptionProgressCtrl, EmptyCaptionPaintsExactlyTheSystemBar)
{
    CCaptionProgressCtrl captioned;
    QProgressBar plain;
    Configure(captioned, 160);
    Configure(plain, 160);
    EXPECT_TRUE(captioned.Caption().isEmpty());
    EXPECT_EQ(Render(captioned), Render(plain));
}

TEST(CaptionProgressCtrl, CaptionIsWhiteAndCentredAtEveryWidth)
{
    for (int width : { 120, 161, 300 }) {
        SCOPED_TRACE(width);
        CCaptionProgressCtrl captioned;
        QProgressBar plain;
        Configure(captioned, width);
        Configure(plain, width);
        captioned.SetCaption(QStringLiteral("3 / 20"));
        EXPECT_EQ(captioned.Caption(), QStringLiteral("3 / 20"));

        const Ink ink = CaptionInk(Render(captioned), Render(plain));
        ASSERT_GT(ink.count, 20);
        EXPECT_TRUE(ink.onlyLighter);
        EXPECT_GT(ink.pureWhite, 0);
        // Two copies one pixel apart: the ink's middle sits half a pixel right of the centre.
        const double middle = (ink.left + ink.right + 1) / 2.0;
        EXPECT_NEAR(middle, width / 2 + 0.5, 1.5);
    }
}

TEST(CaptionProgressCtrl, SecondCopyWidensTheInkByOnePixel)
{
    CCaptionProgressCtrl captioned;
    QProgressBar plain;
    Configure(captioned, 200);
    Configure(plain, 200);
    captioned.SetCaption(QStringLiteral("|"));
    const QImage bare = Render(plain);
    const Ink twice = CaptionInk(Render(captioned), bare);

    // The same glyph painted once, in the same font and colour, on the bare bar.
    QImage once = bare;
    {
        QPainter painter(&once);
        painter.setFont(captioned.font());
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 200, 24), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("|"));
    }
    const Ink single = CaptionInk(once, bare);
    ASSERT_GT(single.count, 0);
    EXPECT_EQ(twice.right - twice.left, single.right - single.left + 1);
}

// Counts paint events delivered to the control.
class PaintCounter final : public QObject {
public:
    int m_nPaints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

TEST(CaptionProgressCtrl, NewCaptionRepaintsWithoutPositionChange)
{
    CCaptionProgressCtrl captioned;
    Configure(captioned, 160);
    captioned.show();
    QApplication::processEvents();
    PaintCounter counter;
    captioned.installEventFilter(&counter);

    captioned.SetCaption(std::string("1 / 5"));
    QApplication::processEvents();
    EXPECT_GE(counter.m_nPaints, 1);
    EXPECT_EQ(captioned.value(), 1000);
    EXPECT_EQ(captioned.Caption(), QStringLiteral("1 / 5"));
}

} // namespace
} // namespace ravelin
