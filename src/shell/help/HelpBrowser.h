#pragma once

#include <QTextBrowser>

// Shows the workshop's help documents: HTML files (Markdown when the name ends in
// ".md") with their local images. Nothing is fetched from the network and nothing in a
// document runs. Topic N of a document is the element whose id, or <a name>, is N;
// the document's top is its contents.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    // Shows the top of `file`, or topic `topic` when it is not 0. False, with the view
    // as it was, when the file cannot be read.
    bool openDocument(const QString& file, int topic = 0);
    // The document shown ("" before the first).
    QString documentFile() const;
    // Shows topic `topic` of the document shown; false when it has no such topic
    // (the view then stays where it was).
    bool showTopic(int topic);
    // Whether the document shown holds an anchor of this name.
    bool hasAnchor(const QString& name) const;

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    // Nothing off the computer is ever shown, however the viewer is asked.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    void follow(const QUrl& link);
};

// A local file that a document names (relative to `base`), or "" when the link leads
// elsewhere: another scheme, a host, or nothing at all.
QString HelpLocalFile(const QUrl& base, const QUrl& link);
