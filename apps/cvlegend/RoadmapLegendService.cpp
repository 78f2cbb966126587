#include "RoadmapLegendService.h"

#include "shell/help/LegendWindow.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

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
    if (calledFromDBus() && !m_callers.watchedServices().contains(message().service()))
        m_callers.addWatchedService(message().service());
}
