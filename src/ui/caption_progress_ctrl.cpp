#include "ui/caption_progress_ctrl.h"

#include <QPainter>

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

void CCaptionProgressCtrl::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    if (m_strCaption.isEmpty())
        return;

    QPainter painter(this);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    // Centred horizontally on x with the text's top at y = 0; drawn a second time one pixel to
    // the right, which makes the thin default font readable over the bar.
    const int x = width() / 2;
    const int half = width() + 1;
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    painter.drawText(QRect(x - half, 0, 2 * half, height()), flags, m_strCaption);
    painter.drawText(QRect(x + 1 - half, 0, 2 * half, height()), flags, m_strCaption);
}

} // namespace ravelin
