#pragma once

#include <QList>
#include <QString>

inline const QString kAssistantDialog = QStringLiteral("DBAssistant");

constexpr int REPLY_YES = 501;
constexpr int REPLY_NO = 502;
constexpr int REPLY_OK = 503;
constexpr int REPLY_SKIP_PRETEST = 516;
constexpr int REPLY_CANCEL = 590;

// The workshop's spoken and written companion: numbered messages (no buttons),
// requests (with reply buttons), help offered once per student, and the tutorials.
class Assistant {
public:
    // Optional messages show only in the verbose manner; on until a student says otherwise.
    bool VerboseMessages = true;

    void message(int number, const QString& data = {});
    // The reply code; 0 when nothing was shown.
    int Request(int number, const QString& data = {});
    int ShowAssistant(const QString& text, const QString& voice, QList<int> buttons);
    void OfferHelp(int help);
    void Tutorial(int number, bool ask);

    bool Unavailable() const { return m_unavailable; }
    qint64 TutorialProcess() const { return m_tutorialProcess; }

private:
    bool m_unavailable = false;
    QString m_tutorialDir;
    qint64 m_tutorialProcess = 0;
};
