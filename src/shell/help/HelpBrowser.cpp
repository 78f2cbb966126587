#include "shell/help/HelpBrowser.h"

#include "shell/help/ThemedStyle.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

bool isMarkdown(const QString& file)
{
    return file.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive);
}

// The rich-text engine knows anchors only as <a name>: an element that carries its
// topic as id gets such an anchor of the same name as its first child.
QString anchorTopicIds(const QString& html)
{
    static const QRegularExpression element(
        QStringLiteral(R"(<([A-Za-z][A-Za-z0-9]*)(\s[^>]*?)?\sid\s*=\s*["']?([^"'\s>]+)["']?([^>]*)>)"));
    QString out;
    out.reserve(html.size() + 256);
    qsizetype last = 0;
    auto it = element.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(last, m.capturedEnd() - last);
        out += QStringLiteral("<a name=\"%1\"></a>").arg(m.captured(3).toHtmlEscaped());
        last = m.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

} // namespace

QString HelpLocalFile(const QUrl& base, const QUrl& link)
{
    const QUrl resolved = base.resolved(link);
    if (!resolved.isLocalFile() || !resolved.host().isEmpty())
        return QString();
    return resolved.toLocalFile();
}

HelpBrowser::HelpBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    // Links are followed here, so that one leading off the computer goes nowhere.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setAccessibleName(tr("Help"));
    document()->setDocumentMargin(10);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::follow);
}

bool HelpBrowser::openDocument(const QString& file, int topic)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (url != source().adjusted(QUrl::RemoveFragment))
        setSource(url, isMarkdown(file) ? QTextDocument::MarkdownResource : QTextDocument::HtmlResource);
    if (topic == 0) {
        verticalScrollBar()->setValue(0);
        placeCaret(0);
    } else {
        showTopic(topic);
    }
    return true;
}

QString HelpBrowser::documentFile() const
{
    return source().isLocalFile() ? source().toLocalFile() : QString();
}

bool HelpBrowser::showTopic(int topic)
{
    const QString name = QString::number(topic);
    if (topic == 0 || source().isEmpty() || !hasAnchor(name))
        return false;
    QUrl url = source();
    url.setFragment(name);
    setSource(url, isMarkdown(documentFile()) ? QTextDocument::MarkdownResource : QTextDocument::HtmlResource);
    const int scrolled = verticalScrollBar()->value();
    placeCaret(anchorPosition(name));
    verticalScrollBar()->setValue(scrolled);
    return true;
}

bool HelpBrowser::hasAnchor(const QString& name) const
{
    return anchorPosition(name) >= 0;
}

int HelpBrowser::anchorPosition(const QString& name) const
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.charFormat().anchorNames().contains(name))
            return block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(name))
                return it.fragment().position();
        }
    }
    return -1;
}

void HelpBrowser::placeCaret(int position)
{
    // The reading position goes with the view: a screen reader reads on from the topic,
    // and is told the caret moved.
    QTextCursor caret(document());
    caret.setPosition(std::clamp(position, 0, std::max(0, document()->characterCount() - 1)));
    setTextCursor(caret);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    const QString file = HelpLocalFile(source(), name);
    if (file.isEmpty())
        return QVariant();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QVariant();
    const QByteArray bytes = in.readAll();
    // Course content is written in fixed colours, the viewer's ground is the theme's.
    if (type == QTextDocument::HtmlResource && !isMarkdown(file))
        return anchorTopicIds(ThemedHtml(QString::fromUtf8(bytes), palette()));
    if (type == QTextDocument::StyleSheetResource)
        return ThemedStyleSheet(QString::fromUtf8(bytes), palette());
    if (type == QTextDocument::MarkdownResource || type == QTextDocument::HtmlResource)
        return QString::fromUtf8(bytes);
    return bytes;
}

void HelpBrowser::changeEvent(QEvent* event)
{
    QTextBrowser::changeEvent(event);
    // A theme changed while a document is up: its colours are fitted again.
    if (event->type() == QEvent::PaletteChange && !source().isEmpty()) {
        const int position = verticalScrollBar()->value();
        reload();
        verticalScrollBar()->setValue(position);
    }
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    if (HelpLocalFile(source(), name).isEmpty())
        return;
    QTextBrowser::doSetSource(name, type);
}

void HelpBrowser::follow(const QUrl& link)
{
    const QString file = HelpLocalFile(source(), link);
    if (file.isEmpty())
        return;
    const QUrl target = source().resolved(link);
    if (target.adjusted(QUrl::RemoveFragment) == source().adjusted(QUrl::RemoveFragment)) {
        if (target.hasFragment())
            setSource(target, isMarkdown(file) ? QTextDocument::MarkdownResource : QTextDocument::HtmlResource);
        return;
    }
    if (QFileInfo(file).isFile())
        setSource(target, isMarkdown(file) ? QTextDocument::MarkdownResource : QTextDocument::HtmlResource);
}
