#include "ui/caption_progress_ctrl.h"

#include <algorithm>

#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace ravelin {

CCaptionProgressCtrl::CCaptionProgressCtrl(QWidget* parent)
    : QProgressBar(parent)
{
    // The caption replaces the style's own percentage text.
    setTextVisible(false);
}

void CCaptionProgressCtrl::SetCaption(const QString& caption)
{
    m_strCaption = caption;
    update();
}

void CCaptionProgressCtrl::SetCaption(const std::string& caption)
{
    SetCaption(QString::fromStdString(caption));
}

QRect CCaptionProgressCtrl::EmptyPartRect() const
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    // The chunk's width as the styles compute it, in 64 bits so that wide ranges cannot overflow.
    const qint64 steps = std::max<qint64>(1, qint64(maximum()) - minimum());
    const qint64 done = std::clamp<qint64>(qint64(value()) - minimum(), 0, steps);
    const int filled = static_cast<int>(done * contents.width() / steps);
    return contents.adjusted(filled, 0, 0, 0);
}

void CCaptionProgressCtrl::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    if (m_strCaption.isEmpty())
        return;

    QPainter painter(this);
    // Centred horizontally on x with the text's top at y = 0; drawn a second time one pixel to
    // the right, which makes the thin default font readable over the bar.
    const int x = width() / 2;
    const int half = width() + 1;
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    const auto drawCaption = [&] {
        painter.drawText(QRect(x - half, 0, 2 * half, height()), flags, m_strCaption);
        painter.drawText(QRect(x + 1 - half, 0, 2 * half, height()), flags, m_strCaption);
    };
    // White shows on the fill but vanishes on the light empty groove, so the part of the
    // caption over the groove is drawn in the window's text colour, cut at the fill's edge.
    const QRect empty = EmptyPartRect();
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(empty)));
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    drawCaption();
    if (!empty.isEmpty()) {
        painter.setClipRect(empty);
        painter.setPen(palette().color(QPalette::WindowText));
        drawCaption();
    }
}

} // namespace ravelin
