#pragma once

#include <QObject>

#include <functional>

class QWidget;

// F1 anywhere in the workshop opens the user guide at the topic of the place the student
// is in: the nearest "helpContext" property from the focused control up to its window,
// or the guide's contents where none is recorded. Installed once on the application.
class HelpKey : public QObject {
public:
    // Opens the guide at a topic (0: its contents); by default in the help viewer program.
    using Opener = std::function<void(int topic)>;

    explicit HelpKey(Opener opener = {});

    static int TopicOf(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Opener m_opener;
    bool m_opening = false;
};
