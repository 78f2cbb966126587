#pragma once

#include <QString>

#include <memory>

class QDBusInterface;

// Where the symbol legend program serves its legend on the session bus.
inline constexpr char kLegendService[] = "org.zkm.CVLegend";
inline constexpr char kLegendPath[] = "/RoadmapLegend";
inline constexpr char kLegendInterface[] = "org.zkm.CVLegend.RoadmapLegend";

// The roadmap's handle on the symbol legend, which another program shows.
class LegendClient {
public:
    LegendClient();
    LegendClient(const LegendClient&) = delete;
    LegendClient& operator=(const LegendClient&) = delete;
    // Dropping the handle puts the legend away.
    ~LegendClient();

    // Reaches the legend; when no legend program is on the bus, starts the one in the
    // program directory and tries once more. A second failure is reported.
    bool Create();
    bool Created() const { return m_legend != nullptr; }
    bool Show(int mode);
    bool Hide();
    // False when the student closed the legend, or it cannot be asked.
    bool Visible();

private:
    bool connect();

    std::unique_ptr<QDBusInterface> m_legend;
};
