/*
 * Shows the assistant's window with its message and an optional recorded voice. The constructor
 * lays out the picture, the message and one button per reply code; each button stores its code in
 * Globals().dialogResult and accepts. Open takes one of two paths. With no codes, the window shows
 * modeless, stays up for the voice or the reading time, and closes, returning REPLY_CANCEL. With
 * codes, Open starts the voice, waits modally for a button, then plays stop.wav or stops the
 * sound.
 */
#include "shell/dialogs/DBAssistant.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "shell/ShowForm.h"
#include "shell/dialogs/AssistantPicture.h"
#include "shell/dialogs/SoundPlayer.h"
#include "tutor/Assistant.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The recording of `voice`, "" when there is none to play (reported when it is missing).
QString waveFile(const QString& voice, const QString& waveDir)
{
    // No voice name or no wave folder means silence with nothing logged; only a named recording
    // that cannot be found is reported.
    if (voice.isEmpty() || waveDir.isEmpty())
        return {};
    const QString path = UtilsFindFile(waveDir, voice + QStringLiteral(".wav"));
    if (!QFileInfo(path).isFile()) {
        UtilsDebugMessage(QStringLiteral("Unable to locate wave file: ") + path);
        return {};
    }
    return path;
}

} // namespace

QString DBAssistant::CaptionOf(int code)
{
    switch (code) {
    case REPLY_YES:
        return QStringLiteral("Yes");
    case REPLY_NO:
        return QStringLiteral("No");
    case REPLY_OK:
        return QStringLiteral("OK");
    case REPLY_SKIP_PRETEST:
        return QStringLiteral("Skip Pretest");
    case REPLY_CANCEL:
        return QStringLiteral("Cancel");
    default:
        return {};
    }
}

int DBAssistant::ReadingTime(const QString& message)
{
    // 55 ms per character plus 550 ms: a 20-character message gives 20 * 55 + 550 = 1650 ms.
    return int(message.size()) * 55 + 550;
}

DBAssistant::DBAssistant(const QString& message, const QList<int>& codes, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DBAssistant"));
    setWindowTitle(QStringLiteral("Corvantis Tutor"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* picture = new AssistantPicture(this);
    m_message = new QLabel(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setMinimumWidth(280);
    m_message->setMaximumWidth(360);
    QFont font = m_message->font();
    font.setPointSize(12);
    font.setBold(true);
    m_message->setFont(font);

    auto* right = new QVBoxLayout;
    right->addWidget(m_message);
    right->addStretch(1);
    // The gap above the buttons is only added when there are buttons.
    right->addSpacing(codes.isEmpty() ? 0 : 7);
    for (int i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        QString caption = CaptionOf(code);
        // An unknown code still gets a button, captioned OK but carrying its own code.
        if (caption.isEmpty()) {
            UtilsDebugMessage(QStringLiteral("Unknown response: %1").arg(code));
            caption = QStringLiteral("OK");
        }
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QStringLiteral("Response%1").arg(i));
        button->setProperty("code", code);
        button->setMinimumWidth(110);
        // The first button answers Enter.
        if (i == 0)
            button->setDefault(true);
        connect(button, &QPushButton::clicked, this, [this, code] {
            Globals().dialogResult = code;
            accept();
        });
        right->addWidget(button, 0, Qt::AlignLeft);
        m_response.append(button);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(14);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(right, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The layout fixes the window to its contents' size; this minimum keeps the picture and the
    // 14-pixel margins above and below it in view.
    setMinimumHeight(picture->sizeHint().height() + 28);
}

Reply DBAssistant::Open(const Prompt& prompt, SoundPlayer& sound, const QString& waveDir)
{
    QList<int> codes;
    // An absent or non-list "buttons" input gives no codes, which makes this a message.
    for (const QVariant& code : prompt.inputs.value(QStringLiteral("buttons")).toList())
        codes.append(code.toInt());
    const QString voice = prompt.inputs.value(QStringLiteral("voice")).toString();
    DBAssistant window(prompt.text, codes);
    if (!prompt.title.isEmpty())
        window.setWindowTitle(prompt.title);
    Reply reply{REPLY_CANCEL, {}};

    if (codes.isEmpty()) {
        // A message: the window shows, the voice speaks to its end (or the student reads),
        // and the window goes by itself.
        UtilsShowForm(&window, false);
        // Nothing runs the event loop while the voice plays or the clock sleeps, so the window is
        // painted now; user input is held back, so no click is handled before the window closes.
        window.repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const int reading = ReadingTime(prompt.text);
        const QString wave = waveFile(voice, waveDir);
        if (!wave.isEmpty()) {
            const std::int64_t start = UtilsClock().tickCount();
            sound.playToEnd(wave);
            // Example: with a reading time of 1650 ms, a recording that returns after 50 ms leaves
            // 1600 ms of sleep; one that plays 900 ms (at least 110 ms and at least half of 1650)
            // adds no wait.
            const std::int64_t played = UtilsClock().tickCount() - start;
            // A recording that did not sound (no audio device, a cut-off file) leaves
            // the student the time to read.
            if (played < 110 || played < reading / 2)
                UtilsClock().sleep(int(std::max<std::int64_t>(1, reading - played)));
        } else {
            UtilsClock().sleep(reading);
        }
        window.close();
        // A message takes no answer, so the reply stays REPLY_CANCEL.
        return reply;
    }

    const QString wave = waveFile(voice, waveDir);
    if (!wave.isEmpty())
        sound.play(wave);
    const int result = UtilsShowForm(&window, true);
    // Only a code this window offered is passed on; any other result becomes REPLY_CANCEL.
    reply.button = codes.contains(result) ? result : REPLY_CANCEL;
    // Closing stops a voice that is still speaking.
    const QString stop = waveDir.isEmpty() ? QString() : UtilsFindFile(waveDir, QStringLiteral("stop.wav"));
    if (!stop.isEmpty() && QFileInfo(stop).isFile())
        sound.play(stop);
    else
        sound.stop();
    return reply;
}
