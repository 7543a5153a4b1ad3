#pragma once
#include <QProgressBar>
#include <QString>
#include <string>

namespace ravelin {

// A progress bar with a short caption written across it in white ("3 / 20", an elapsed time).
// Range and position are the bar's own; the owner sets them.
class CCaptionProgressCtrl : public QProgressBar {
    Q_OBJECT
public:
    explicit CCaptionProgressCtrl(QWidget* parent = nullptr);

    // Stores the caption and repaints the whole control, even when the position is unchanged.
    void SetCaption(const QString& caption);
    void SetCaption(const std::string& caption);
    QString Caption() const { return m_strCaption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strCaption;
};

} // namespace ravelin
