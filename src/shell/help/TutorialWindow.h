#pragma once

#include <QStringList>
#include <QWidget>

class HelpBrowser;
class QCheckBox;
class QLabel;
class QPushButton;

// One of the workshop's tutorials: a short walk-through of illustrated pages with Back
// and Next. The pages of tutorial N are the files "N-1.html", "N-2.html", ... of the
// tutorial directory, with their pictures beside them.
class TutorialWindow : public QWidget {
    Q_OBJECT
public:
    // The tutorials by number (5001 to 5004); "" for any other number.
    static QString TutorialTitle(int number);
    // The page files of tutorial `number` in `directory`, in order.
    static QStringList TutorialPages(const QString& directory, int number);

    TutorialWindow(const QString& title, const QStringList& pages, QWidget* parent = nullptr);

    int page() const { return m_page; }
    // The text of the page shown, without its markup.
    QString pageText() const;
    void showPage(int page);
    // Whether the pages are read aloud: the student's choice, off from the start when a
    // screen reader runs, so that two voices never talk at once.
    bool readAloud() const;

signals:
    // Text to read aloud now: each page shown while reading aloud, and the page shown
    // when reading aloud is turned on.
    void speak(const QString& text);
    // Reading aloud was turned off: whatever is being said stops.
    void hush();

private:
    QStringList m_pages;
    int m_page = -1;
    HelpBrowser* m_view;
    QLabel* m_position;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_close;
    QCheckBox* m_readAloud;
};
