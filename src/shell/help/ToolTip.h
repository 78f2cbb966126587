#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

// What a relayed mouse event tells the tips: the window-system message number, the
// key-state flags and the pointer position packed as x + y * 65536 (pixels).
struct ToolTipRelay {
    int message = 0;
    int keyState = 0;
    qint32 position = 0;
};

enum class ToolTipEvent { Move, Down, Up };

// The relay for a mouse event of a tool at (x, y) twips; none for a button other than
// left (1), right (2) or middle (4), after the debug message "Unknown button: " + number.
std::optional<ToolTipRelay> ToolTipRelayMessage(ToolTipEvent event, int button, int shift, int x, int y);

// The pop-up names of a window's tool buttons. A tool's text is the one given, else its
// "Tag" property when not empty, else its object name.
class ToolTip : public QObject {
    Q_OBJECT
public:
    ToolTip();
    ~ToolTip() override;

    bool Inited() const { return m_created; }
    bool Enabled() const { return m_created && m_enabled; }
    void SetEnabled(bool on);

    // Creates the tips for the tools of `hParent`'s window; with `vAlwaysTip` true they
    // show even while that window is not active.
    bool Init(QWidget* hParent, std::optional<bool> vAlwaysTip = std::nullopt,
              std::optional<QString> vName = std::nullopt);
    bool AddTool(QWidget* cTool, std::optional<QString> vToolTip = std::nullopt);
    void MouseMove(QWidget* cTool, int button, int shift, int x, int y);
    void MouseDown(QWidget* cTool, int button, int shift, int x, int y);
    void MouseUp(QWidget* cTool, int button, int shift, int x, int y);

    int ToolCount() const { return int(m_tools.size()); }
    // The text registered for `cTool` ("" when it is no tool).
    QString ToolText(const QWidget* cTool) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tool {
        QPointer<QWidget> widget;
        QString text;
    };
    void relay(ToolTipEvent event, QWidget* cTool, int button, int shift, int x, int y);

    bool m_created = false;
    bool m_enabled = false;
    QList<Tool> m_tools;
};
