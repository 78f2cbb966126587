#pragma once

#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>

class LegendWindow;

// The legend as the roadmap reaches it on the session bus. It stays while a program
// that used it is on the bus, and ends the legend program once the last has gone.
class RoadmapLegendService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zkm.CVLegend.RoadmapLegend")
    Q_PROPERTY(bool Visible READ visible)
public:
    explicit RoadmapLegendService(LegendWindow* window, QObject* parent = nullptr);
    bool visible() const;
    // Stays while `caller` (a unique bus name) is on the bus: the program that started
    // the legend holds it before its first call, and one gone already ends it.
    void holdCaller(const QString& caller);

public slots:
    void Show(int mode);
    void Hide();

private:
    void holdCaller();

    LegendWindow* m_window;
    QDBusServiceWatcher m_callers;
};
