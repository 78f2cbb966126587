#include "shell/help/LegendClient.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/desktop/ProcessLauncher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

namespace {

// How long a freshly started legend program may take to appear on the bus, and how
// long it may take to answer once there.
constexpr int kStartWaitMs = 10000;
constexpr int kCallTimeoutMs = 5000;

bool s_starting = false;

bool legendOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(kLegendService)).value();
}

} // namespace

LegendClient::LegendClient() = default;

LegendClient::~LegendClient()
{
    if (m_legend)
        m_legend->call(QDBus::NoBlock, QStringLiteral("Hide"));
}

bool LegendClient::connect()
{
    if (!legendOnBus())
        return false;
    auto legend = std::make_unique<QDBusInterface>(QString::fromLatin1(kLegendService), QString::fromLatin1(kLegendPath),
                                                   QString::fromLatin1(kLegendInterface), QDBusConnection::sessionBus());
    if (!legend->isValid())
        return false;
    legend->setTimeout(kCallTimeoutMs);
    m_legend = std::move(legend);
    return true;
}

bool LegendClient::Create()
{
    if (m_legend || connect())
        return true;
    const QString program = UtilsJoinPath(Globals().programDir, QStringLiteral("CVLegend"));
    // The legend ends with the workshop's bus connection, whether or not it ever calls.
    const QString self = QDBusConnection::sessionBus().baseService();
    const LaunchResult started = UtilsLauncher().start(program, self.isEmpty() ? QStringList() : QStringList{self},
                                                       Globals().programDir);
    if (started.processId == 0) {
        UtilsReportError(started.error ? started.error : Err::FileNotFound, program);
        return false;
    }
    // The workshop keeps drawing and its timers keep ticking while the legend comes up;
    // the student's input waits, so that no click lands in the middle of the roadmap's
    // button handler, and a second start is refused while the first one waits.
    if (s_starting)
        return false;
    s_starting = true;
    {
        QEventLoop wait;
        QDBusServiceWatcher watcher(QString::fromLatin1(kLegendService), QDBusConnection::sessionBus(),
                                    QDBusServiceWatcher::WatchForRegistration);
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &wait, &QEventLoop::quit);
        QTimer::singleShot(kStartWaitMs, &wait, &QEventLoop::quit);
        // Watched first, then looked at: a legend that came in between is not missed.
        if (!legendOnBus())
            wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    s_starting = false;
    if (connect())
        return true;
    UtilsReportError(Err::CannotCreateObject, QStringLiteral("CVLegend.RoadmapLegend"));
    return false;
}

bool LegendClient::Show(int mode)
{
    return m_legend && QDBusReply<void>(m_legend->call(QStringLiteral("Show"), mode)).isValid();
}

bool LegendClient::Hide()
{
    return m_legend && QDBusReply<void>(m_legend->call(QStringLiteral("Hide"))).isValid();
}

bool LegendClient::Visible()
{
    return m_legend && m_legend->property("Visible").toBool();
}
