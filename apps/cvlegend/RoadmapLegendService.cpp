#include "RoadmapLegendService.h"

#include "shell/help/LegendWindow.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

RoadmapLegendService::RoadmapLegendService(LegendWindow* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_callers(QString(), QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForUnregistration)
{
    connect(&m_callers, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& caller) {
        m_callers.removeWatchedService(caller);
        if (m_callers.watchedServices().isEmpty())
            QCoreApplication::quit();
    });
}

bool RoadmapLegendService::visible() const
{
    return m_window->isVisible();
}

void RoadmapLegendService::Show(int mode)
{
    holdCaller();
    m_window->setMode(mode);
    m_window->show();
    m_window->raise();
}

void RoadmapLegendService::Hide()
{
    holdCaller();
    m_window->hide();
}

void RoadmapLegendService::holdCaller()
{
    if (calledFromDBus())
        holdCaller(message().service());
}

void RoadmapLegendService::holdCaller(const QString& caller)
{
    if (caller.isEmpty() || m_callers.watchedServices().contains(caller))
        return;
    m_callers.addWatchedService(caller);
    // A call may arrive after its caller has left the bus (a program's last call as it
    // exits): its leaving was never seen, and nothing else would end the legend.
    if (!QDBusConnection::sessionBus().interface()->isServiceRegistered(caller).value()) {
        m_callers.removeWatchedService(caller);
        // Queued: the program may not have entered its event loop yet.
        if (m_callers.watchedServices().isEmpty())
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
}
