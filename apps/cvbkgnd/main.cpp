#include "students/Backdrop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

// A calm, even ground with the workshop's name in a corner, so the student knows what
// covers the desktop.
class Backdrop : public QWidget {
public:
    Backdrop()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus)
    {
        setWindowTitle(QStringLiteral("Corvantis Workshop Backdrop"));
        setFocusPolicy(Qt::NoFocus);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient ground(0, 0, 0, height());
        ground.setColorAt(0, QColor(0x2f, 0x4f, 0x6f));
        ground.setColorAt(1, QColor(0x1b, 0x30, 0x45));
        painter.fillRect(rect(), ground);
        QFont font = painter.font();
        font.setPointSize(20);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 90));
        painter.drawText(rect().adjusted(32, 32, -32, -32), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Corvantis Workshop"));
    }
};

} // namespace

// CVBkgnd: the backdrop behind the workshop. It ends when its window is asked to close.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The window class comes from the application's name, set before the window exists.
    QApplication::setApplicationName(QString::fromLatin1(kBackdropClass));
    Backdrop backdrop;
    backdrop.show();
    return app.exec();
}
