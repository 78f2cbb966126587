#pragma once

#include <QTextBrowser>

// A window that shows one course document (a task's learning file or a workbook),
// read from the local disk only: links to other local documents are followed, nothing
// is fetched from the network and nothing runs. One window serves every document.
class WorkbookWindow final : public QTextBrowser {
    Q_OBJECT
public:
    // Shows `file` in the window (made when needed), titled with `title`. False when
    // the file cannot be read.
    static bool Open(const QString& file, const QString& title);
    // The window while it is open.
    static WorkbookWindow* Current();

private:
    WorkbookWindow();
    QVariant loadResource(int type, const QUrl& name) override;
};
