#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <QApplication>

#include "bench/result_text.h"
#include "platform/qt/dialog_builder.h"
#include "text/strings.h"
#include "ui/bench_dlg_template.h"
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

// Where the caption's two copies cover a pixel to at least three quarters, drawn alone on a transparent image in the
// control's font: the pixels that must stand out from the bar under them.
QList<QPoint> CaptionCore(const CCaptionProgressCtrl& bar)
{
    QImage mask(bar.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setFont(bar.font());
        painter.setPen(Qt::black);
        const int x = bar.width() / 2;
        const int half = bar.width() + 1;
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        painter.drawText(QRect(x - half, 0, 2 * half, bar.height()), flags, bar.Caption());
        painter.drawText(QRect(x + 1 - half, 0, 2 * half, bar.height()), flags, bar.Caption());
    }
    QList<QPoint> core;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (qAlpha(mask.pixel(x, y)) >= 192)
                core.append(QPoint(x, y));
    return core;
}

int ChannelDistance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

TEST(CaptionProgressCtrl, CaptionStandsOutFromTheBarAtEveryPosition)
{
    for (Language language : { Language::English, Language::Japanese }) {
        SetProcessLanguageForTesting(language);
        // The main dialog's bar: the template's font and rectangle.
        const DialogTemplate& dialogTemplate = BenchDlgTemplate(language);
        const QFont font = TemplateFont(dialogTemplate);
        const DialogUnits units = UnitsForFont(font);
        QSize size;
        for (const ControlTemplate& control : dialogTemplate.controls)
            if (control.id == IDC_PROGRESS)
                size = units.Rect(control.x, control.y, control.width, control.height).size();
        ASSERT_FALSE(size.isEmpty());
        // What the runner writes there: the condition counter and a loop run's elapsed time.
        for (const QString& caption : { QStringLiteral("2 / 5"), QString::fromStdString(FormatDuration(3725, 0, 1)) }) {
            for (int position : { 0, 200, 500, 1000 }) {
                SCOPED_TRACE(::testing::Message() << (language == Language::Japanese ? "Japanese " : "English ")
                                                  << caption.toStdString() << " at " << position);
                CCaptionProgressCtrl captioned;
                CCaptionProgressCtrl bare;
                for (CCaptionProgressCtrl* bar : { &captioned, &bare }) {
                    bar->setFont(font);
                    bar->setRange(0, 1000);
                    bar->setValue(position);
                    bar->resize(size);
                }
                captioned.SetCaption(caption);
                const QImage withCaption = captioned.grab().toImage();
                const QImage without = bare.grab().toImage();
                const QList<QPoint> core = CaptionCore(captioned);
                ASSERT_GT(core.size(), 10);
                int faint = 0;
                for (const QPoint& p : core)
                    if (ChannelDistance(withCaption.pixel(p), without.pixel(p)) < 64)
                        ++faint;
                EXPECT_EQ(faint, 0) << "of " << core.size() << " caption pixels";
            }
        }
    }
    SetProcessLanguageForTesting(Language::English);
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
