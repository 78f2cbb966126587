#pragma once

#include <QLabel>

class QTimer;

// A short note to the student beside the Control Center. It never takes the focus (the
// student may be typing into a lab), stays long enough to be read at a slow pace, and
// is announced to screen readers as an alert.
class NoticeWindow final : public QLabel {
    Q_OBJECT
public:
    explicit NoticeWindow(QWidget* owner);

    // Shows `text` above `anchor` (below it when there is no room within `area`), both in
    // screen pixels, aligned with the anchor's right edge. It goes by itself after the
    // text's reading time, or stays until Dismiss when `untilDismissed` (a note on work
    // under way, replaced by the next one).
    void Show(const QString& text, const QRect& anchor, const QRect& area, bool untilDismissed = false);
    void Dismiss();
    // How long a slow reader needs for `text`, in milliseconds.
    static int ReadingTime(const QString& text);
    QTimer* Timer() const { return m_timer; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTimer* m_timer = nullptr;
};
