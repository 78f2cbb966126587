#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The workshop's picture, or the course's own "splash.bmp": shown without a button
// while the workshop starts, and with an OK button as the About box.
class Splash final : public QDialog {
    Q_OBJECT
public:
    // `courseDir` may be empty; `withOk` makes it the About box.
    Splash(const QString& courseDir, bool withOk, QWidget* parent = nullptr);

    // True when the picture came from the course directory.
    bool CoursePicture() const { return m_coursePicture; }
    // The picture drawn for the workshop itself, used when a course has none.
    static QPixmap WorkshopPicture();

private:
    QLabel* m_image = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_coursePicture = false;
};
