/*
 * A QTextBrowser that only ever shows local files. loadResource, doSetSource and follow each
 * resolve a URL with HelpLocalFile against the current source and drop anything that is not a
 * plain local file. HTML passes through anchorTopicIds as it loads, so element ids become anchors.
 * openDocument loads a file, then jumps to a topic through showTopic, which checks hasAnchor
 * before setting the URL fragment. Since the browser's own link handling is off, every clicked
 * link arrives at follow.
 */
#include "shell/help/HelpBrowser.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

namespace {

bool isMarkdown(const QString& file)
{
    return file.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive);
}

// The rich-text engine knows anchors only as <a name>: an element that carries its
// topic as id gets such an anchor of the same name as its first child.
QString anchorTopicIds(const QString& html)
{
    // The captures are the tag name, the attributes before the id, the id value (quoted or not)
    // and the rest of the tag. The anchor goes straight after the opening tag, so <h2
    // id="1046">Title becomes <h2 id="1046"><a name="1046"></a>Title.
    static const QRegularExpression element(
        QStringLiteral(R"(<([A-Za-z][A-Za-z0-9]*)(\s[^>]*?)?\sid\s*=\s*["']?([^"'\s>]+)["']?([^>]*)>)"));
    QString out;
    out.reserve(html.size() + 256);
    // `last` is the end of the text already copied to `out`.
    qsizetype last = 0;
    auto it = element.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(last, m.capturedEnd() - last);
        out += QStringLiteral("<a name=\"%1\"></a>").arg(m.captured(3).toHtmlEscaped());
        last = m.capturedEnd();
    }
    // This copies the text after the last match, or the whole input when nothing matched.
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
    // With link opening off, a click only emits anchorClicked, so follow decides where every link
    // goes.
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::follow);
}

bool HelpBrowser::openDocument(const QString& file, int topic)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // The file is reloaded only when it differs, fragment aside, so a topic change within the
    // shown file is just a jump.
    if (url != source().adjusted(QUrl::RemoveFragment))
        setSource(url, isMarkdown(file) ? QTextDocument::MarkdownResource : QTextDocument::HtmlResource);
    if (topic == 0)
        verticalScrollBar()->setValue(0);
    else
        showTopic(topic);
    return true;
}

QString HelpBrowser::documentFile() const
{
    return source().isLocalFile() ? source().toLocalFile() : QString();
}

bool HelpBrowser::showTopic(int topic)
{
    const QString name = QString::number(topic);
    // A missing document, topic 0 or a number with no anchor returns false before the source is
    // touched, so the view stays put.
    if (topic == 0 || source().isEmpty() || !hasAnchor(name))
        return false;
    QUrl url = source();
    url.setFragment(name);
    // The fragment-bearing URL still resolves to the same local file, so doSetSource lets it
    // through.
    setSource(url, isMarkdown(documentFile()) ? QTextDocument::MarkdownResource : QTextDocument::HtmlResource);
    return true;
}

bool HelpBrowser::hasAnchor(const QString& name) const
{
    // An anchor can sit on a block's own format or on any fragment inside it, so both are searched
    // across every block.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.charFormat().anchorNames().contains(name))
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(name))
                return true;
        }
    }
    return false;
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Resources, including the document itself and its images, resolve against the current source;
    // anything not local gives an empty QVariant and is not shown.
    const QString file = HelpLocalFile(source(), name);
    if (file.isEmpty())
        return QVariant();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QVariant();
    const QByteArray bytes = in.readAll();
    // HTML files get their anchors added, and a Markdown file asked for as HTML comes back as
    // plain text. Other resources, such as images, go back as raw bytes.
    if (type == QTextDocument::HtmlResource && !isMarkdown(file))
        return anchorTopicIds(QString::fromUtf8(bytes));
    if (type == QTextDocument::MarkdownResource || type == QTextDocument::HtmlResource)
        return QString::fromUtf8(bytes);
    return bytes;
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    // A URL that does not resolve to a local file is dropped here, before the base class loads
    // anything, and the view stays unchanged.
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
    // Inside the same document, a link moves the view only when it has a fragment; a bare link to
    // the document itself does nothing.
    if (target.adjusted(QUrl::RemoveFragment) == source().adjusted(QUrl::RemoveFragment)) {
        if (target.hasFragment())
            setSource(target, isMarkdown(file) ? QTextDocument::MarkdownResource : QTextDocument::HtmlResource);
        return;
    }
    // A link to a file that does not exist is ignored.
    if (QFileInfo(file).isFile())
        setSource(target, isMarkdown(file) ? QTextDocument::MarkdownResource : QTextDocument::HtmlResource);
}
