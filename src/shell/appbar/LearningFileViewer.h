#pragma once

#include <QTextBrowser>

// The learning file of the current task, shown inside the tutor bar: an HTML (or, for
// names ending in ".md", Markdown) document from the course's lab files. Only local
// documents and images are read; links to anything else lead nowhere, and nothing in
// a document runs.
class LearningFileViewer final : public QTextBrowser {
    Q_OBJECT
public:
    explicit LearningFileViewer(QWidget* parent = nullptr);

    // Shows `file` from its top; false (the old document stays) when it cannot be read.
    bool Open(const QString& file);
    QString File() const { return m_file; }

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    static bool isLocal(const QUrl& url);
    QString m_file;
};
