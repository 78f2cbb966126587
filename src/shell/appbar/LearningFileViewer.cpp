#include "shell/appbar/LearningFileViewer.h"

#include <QFileInfo>

LearningFileViewer::LearningFileViewer(QWidget* parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("LearningFile"));
    setAccessibleName(tr("Learning file"));
    setOpenExternalLinks(false);
    setOpenLinks(true);
}

bool LearningFileViewer::isLocal(const QUrl& url)
{
    return url.isLocalFile() || url.scheme().isEmpty();
}

bool LearningFileViewer::Open(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    const auto type = info.suffix().compare(QStringLiteral("md"), Qt::CaseInsensitive) == 0 ? QTextDocument::MarkdownResource
                                                                                           : QTextDocument::HtmlResource;
    // A new file starts a new history: Back never returns to the previous task.
    clearHistory();
    setSource(url, type);
    m_file = info.absoluteFilePath();
    return true;
}

QVariant LearningFileViewer::loadResource(int type, const QUrl& name)
{
    if (!isLocal(name))
        return {};
    return QTextBrowser::loadResource(type, name);
}

void LearningFileViewer::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    // A link within the document, or to another local document, is followed; a web
    // link is not.
    if (!isLocal(name))
        return;
    if (type == QTextDocument::UnknownResource && name.path().endsWith(QStringLiteral(".md"), Qt::CaseInsensitive))
        type = QTextDocument::MarkdownResource;
    QTextBrowser::doSetSource(name, type);
}
