#pragma once
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ravelin {

// A small pair of arrows that steps the number in its buddy edit within a range. The edit
// keeps free text; whoever reads it validates it.
class CUpDownControl final : public QWidget {
    Q_OBJECT
public:
    explicit CUpDownControl(QWidget* parent = nullptr);
    void SetBuddy(QLineEdit* buddy);
    QLineEdit* Buddy() const { return m_pBuddy; }
    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_nMinimum; }
    int Maximum() const { return m_nMaximum; }
    // Moves the buddy's number by delta, clamped to the range.
    void Step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLineEdit* m_pBuddy = nullptr;
    QToolButton* m_pUp = nullptr;
    QToolButton* m_pDown = nullptr;
    int m_nMinimum = 0;
    int m_nMaximum = 100;
};

} // namespace ravelin
