#include "shell/help/LegendClient.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/desktop/ProcessLauncher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QThread>

namespace {

// How long a freshly started legend program may take to appear on the bus.
constexpr int kStartWaitMs = 10000;
constexpr int kPollMs = 50;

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
    m_legend = std::move(legend);
    return true;
}

bool LegendClient::Create()
{
    if (m_legend || connect())
        return true;
    const QString program = UtilsJoinPath(Globals().programDir, QStringLiteral("CVLegend"));
    const LaunchResult started = UtilsLauncher().start(program, {}, Globals().programDir);
    if (started.processId == 0) {
        UtilsReportError(started.error ? started.error : Err::FileNotFound, program);
        return false;
    }
    // The bus is asked without running the program's events, so no click lands in the
    // middle of the roadmap's button handler.
    const std::int64_t deadline = UtilsClock().tickCount() + kStartWaitMs;
    while (!legendOnBus() && UtilsClock().tickCount() < deadline)
        QThread::msleep(kPollMs);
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
