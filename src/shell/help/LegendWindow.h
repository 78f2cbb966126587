#pragma once

#include <QWidget>

class QGridLayout;

// The symbol legend: the icons of the roadmap's trees in one of its modes (1 browsing
// the course, 2 editing a syllabus, 3 viewing a syllabus, 4 choosing what to reset),
// each with its meaning. Closing it only hides it.
class LegendWindow : public QWidget {
    Q_OBJECT
public:
    explicit LegendWindow(QWidget* parent = nullptr);

    // Fills the legend for `mode`; an unknown mode shows the course-browsing legend.
    void setMode(int mode);
    int mode() const { return m_mode; }
    // The meanings listed, top to bottom (headings included).
    QStringList meanings() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addHeading(const QString& text);
    void addRow(const QPixmap& icon, const QString& meaning);

    QWidget* m_body = nullptr;
    QGridLayout* m_rows = nullptr;
    int m_nextRow = 0;
    QStringList m_meanings;
    int m_mode = 0;
};
