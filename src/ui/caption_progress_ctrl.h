#pragma once
#include <QProgressBar>
#include <QString>
#include <string>

namespace ravelin {

// A progress bar with a short caption written across it ("3 / 20", an elapsed time): white over
// the filled part, the window's text colour over the empty part. Range and position are the
// bar's own; the owner sets them.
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
    // The part of the bar's groove that the current position leaves unfilled.
    QRect EmptyPartRect() const;

    QString m_strCaption;
};

} // namespace ravelin
