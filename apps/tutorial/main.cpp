#include "shell/help/TutorialWindow.h"

#include <QApplication>
#include <QTextStream>
#include <QTextToSpeech>

// Tutorial N: shows tutorial N (5001 to 5004) from the directory this program lives in,
// reading each page aloud when the computer has a voice. Any other number is refused.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tutorial"));
    const QStringList arguments = QApplication::arguments();
    bool isNumber = false;
    const int number = arguments.size() == 2 ? arguments[1].toInt(&isNumber) : 0;
    const QString title = isNumber ? TutorialWindow::TutorialTitle(number) : QString();
    if (title.isEmpty()) {
        QTextStream(stderr) << "usage: Tutorial NUMBER (5001 to 5004)\n";
        return 2;
    }
    const QStringList pages = TutorialWindow::TutorialPages(QApplication::applicationDirPath(), number);
    if (pages.isEmpty()) {
        QTextStream(stderr) << "Tutorial: the pages of tutorial " << number << " are missing\n";
        return 1;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("Corvantis Workshop Tutorial"));

    TutorialWindow window(title, pages);
    // Without a speech engine or voice the tutorial is simply read.
    QTextToSpeech* voice = nullptr;
    if (!QTextToSpeech::availableEngines().isEmpty()) {
        voice = new QTextToSpeech(&app);
        if (voice->state() == QTextToSpeech::Error) {
            delete voice;
            voice = nullptr;
        }
    }
    if (voice) {
        QObject::connect(&window, &TutorialWindow::speak, voice, [voice](const QString& text) {
            voice->stop();
            voice->say(text);
        });
        QObject::connect(&window, &TutorialWindow::hush, voice, [voice] { voice->stop(); });
        if (window.readAloud())
            voice->say(window.pageText());
    }
    window.show();
    return app.exec();
}
