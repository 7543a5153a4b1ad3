/*
 * Steps the number in a separate line edit from two arrow buttons. Clicks and the Up and Down
 * keys, caught by an event filter on the edit, all end in Step, which reads the text afresh each
 * time, so the number is kept nowhere else.
 */
#include "platform/qt/up_down_control.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace ravelin {

CUpDownControl::CUpDownControl(QWidget* parent)
    : QWidget(parent)
    , m_pUp(new QToolButton(this))
    , m_pDown(new QToolButton(this))
{
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    for (QToolButton* button : { m_pUp, m_pDown }) {
        // Holding an arrow repeats its clicks, and without a focus policy the click leaves the
        // focus in the edit.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_pUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDownControl::SetBuddy(QLineEdit* buddy)
{
    if (m_pBuddy)
        m_pBuddy->removeEventFilter(this);
    m_pBuddy = buddy;
    if (m_pBuddy)
        m_pBuddy->installEventFilter(this);
}

void CUpDownControl::SetRange(int minimum, int maximum)
{
    m_nMinimum = minimum;
    m_nMaximum = maximum;
}

void CUpDownControl::Step(int delta)
{
    if (!m_pBuddy || !isEnabled())
        return;
    bool ok = false;
    int value = m_pBuddy->text().trimmed().toInt(&ok);
    // Text that is no int becomes the minimum, without the delta. Otherwise, in the range 0 to
    // 100, 99 steps up to 100 and stays there. Ordering the bounds lets a reversed range work, as
    // std::clamp needs the lower one first.
    if (!ok)
        value = m_nMinimum;
    else
        value = std::clamp(value + delta, std::min(m_nMinimum, m_nMaximum), std::max(m_nMinimum, m_nMaximum));
    m_pBuddy->setText(QString::number(value));
}

bool CUpDownControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pBuddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Keeps the edit from handling the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CUpDownControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    m_pUp->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: a height of 15 splits into 7 and 8.
    m_pDown->setGeometry(0, half, width(), height() - half);
}

void CUpDownControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        m_pUp->setEnabled(isEnabled());
        m_pDown->setEnabled(isEnabled());
    }
}

} // namespace ravelin
