/*
 * Reads a flat ODF text document (.fodt) into an ordered list of paragraphs, recording each one's
 * text, heading level, list membership, alignment, page break and boldness for paragraph checks. A
 * single streaming pass fills a style table from style and default-style elements and walks the
 * office:text body. Each paragraph's properties are resolved through its style's parent chain at
 * the moment it is read. A style that appears after the body is therefore never seen by its
 * paragraphs. Find then picks a paragraph by position or by text it contains.
 */
#include "labs/LabCheckDocument.h"

#include <QHash>
#include <QXmlStreamReader>

#include <optional>

namespace {

// Elements are matched by namespace URI, so the prefixes a file uses do not matter.
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");

// What one style sets itself; unset values come from its parent.
struct StyleDef {
    QString parent;
    std::optional<bool> bold;
    std::optional<QString> align;
    std::optional<bool> pageBreakBefore;
    // Taken only from the style itself, never inherited.
    bool startsPage = false; // names a page style: the paragraph opens a page of it
};

// Styles by family ("paragraph", "text") and name; the default style of a family is
// under the empty name.
using StyleTable = QHash<QString, StyleDef>;

// For example "paragraph/Heading" or, for a family's default style, "paragraph/".
QString key(const QString& family, const QString& name)
{
    return family + QLatin1Char('/') + name;
}

bool isBoldWeight(QStringView weight)
{
    // A numeric weight counts from 600 up: "700" is bold, "500" and "normal" are not.
    if (weight == QLatin1String("bold"))
        return true;
    bool ok = false;
    const int value = weight.toInt(&ok);
    return ok && value >= 600;
}

QString normalAlign(const QString& align)
{
    // Left and right map to start and end so both spellings compare equal; "center" and "justify"
    // pass through unchanged.
    if (align == QLatin1String("left"))
        return QStringLiteral("start");
    if (align == QLatin1String("right"))
        return QStringLiteral("end");
    return align;
}

// The walk follows parents until some style sets the member. A parent left empty leads to the
// family default, because the next lookup is under the empty name. The depth limit of 32 ends a
// chain that loops.
template <typename T>
std::optional<T> inherited(const StyleTable& styles, const QString& family, QString name,
                           std::optional<T> StyleDef::*member)
{
    // A parent chain that goes round ends the walk.
    for (int depth = 0; depth < 32; ++depth) {
        const auto it = styles.constFind(key(family, name));
        if (it == styles.constEnd())
            break;
        if ((*it.*member).has_value())
            return *it.*member;
        // The default style itself has no parent to follow.
        if (name.isEmpty())
            break;
        name = it->parent;
    }
    // A name is still set here only when a named style was missing from the table or 32 steps ran
    // out. In that case the family default is consulted directly.
    if (!name.isEmpty()) {
        const auto fallback = styles.constFind(key(family, QString()));
        if (fallback != styles.constEnd() && (*fallback.*member).has_value())
            return *fallback.*member;
    }
    return std::nullopt;
}

class Reader {
public:
    explicit Reader(const QByteArray& data)
        : xml(data)
    {
    }

    bool read(QList<LabCheckDocument::Paragraph>& out, QString& why)
    {
        // This becomes true only once an office:text body has been read.
        bool isText = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.namespaceUri() == kStyle && (xml.name() == QLatin1String("style") || xml.name() == QLatin1String("default-style")))
                readStyle();
            else if (xml.namespaceUri() == kOffice && xml.name() == QLatin1String("text"))
                isText = readBody(out);
        }
        // A parse error is reported ahead of a missing body, together with the line where the
        // parser stopped.
        if (xml.hasError()) {
            why = QStringLiteral("it is not a text document saved in the flat format (line %2: %1)")
                      .arg(xml.errorString())
                      .arg(xml.lineNumber());
            return false;
        }
        if (!isText) {
            why = QStringLiteral("it is not a text document saved in the flat format");
            return false;
        }
        return true;
    }

private:
    void readStyle()
    {
        const QXmlStreamAttributes a = xml.attributes();
        const bool isDefault = xml.name() == QLatin1String("default-style");
        const QString family = a.value(kStyle, QStringLiteral("family")).toString();
        // A default style is stored under the empty name, which is where inherited looks for it.
        const QString name = isDefault ? QString() : a.value(kStyle, QStringLiteral("name")).toString();
        StyleDef def;
        def.parent = a.value(kStyle, QStringLiteral("parent-style-name")).toString();
        // Any non-empty master page name marks the style as opening a page.
        def.startsPage = !a.value(kStyle, QStringLiteral("master-page-name")).isEmpty();
        // Each child is skipped whole after its attributes are read, so only direct property
        // children count.
        while (xml.readNextStartElement()) {
            const QXmlStreamAttributes p = xml.attributes();
            // Bold is set only when the attribute is present, so a style without it still inherits
            // its parent's weight.
            if (xml.name() == QLatin1String("text-properties") && p.hasAttribute(kFo, QStringLiteral("font-weight")))
                def.bold = isBoldWeight(p.value(kFo, QStringLiteral("font-weight")));
            if (xml.name() == QLatin1String("paragraph-properties")) {
                if (p.hasAttribute(kFo, QStringLiteral("text-align")))
                    def.align = normalAlign(p.value(kFo, QStringLiteral("text-align")).toString());
                if (p.hasAttribute(kFo, QStringLiteral("break-before")))
                    def.pageBreakBefore = p.value(kFo, QStringLiteral("break-before")) == QLatin1String("page");
            }
            xml.skipCurrentElement();
        }
        // A later style with the same family and name replaces the earlier one.
        styles.insert(key(family, name), def);
    }

    // The body: every paragraph and heading, at any depth, in order.
    bool readBody(QList<LabCheckDocument::Paragraph>& out)
    {
        // The depth starts at 1 for office:text, so the loop ends at that element's end tag.
        int listDepth = 0;
        int depth = 1;
        while (!xml.atEnd() && depth > 0) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                --depth;
                if (xml.namespaceUri() == kText && xml.name() == QLatin1String("list"))
                    --listDepth;
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            ++depth;
            if (xml.namespaceUri() != kText)
                continue;
            if (xml.name() == QLatin1String("list")) {
                ++listDepth;
            } else if (xml.name() == QLatin1String("p") || xml.name() == QLatin1String("h")) {
                // The first paragraph is flagged so that its page style does not count as a page
                // break.
                out.append(readParagraph(listDepth > 0, out.isEmpty()));
                // readParagraph reads through its own end tag, so this loop never sees that
                // EndElement and undoes the count here.
                --depth; // readParagraph consumed its end
            } else if (xml.name() == QLatin1String("sequence-decls") || xml.name() == QLatin1String("tracked-changes")) {
                // These are skipped whole, so paragraphs held inside tracked changes do not appear
                // in the list.
                xml.skipCurrentElement();
                --depth;
            }
        }
        return true;
    }

    LabCheckDocument::Paragraph readParagraph(bool inList, bool first)
    {
        LabCheckDocument::Paragraph paragraph;
        const QXmlStreamAttributes a = xml.attributes();
        const QString style = a.value(kText, QStringLiteral("style-name")).toString();
        if (xml.name() == QLatin1String("h")) {
            bool ok = false;
            const int level = a.value(kText, QStringLiteral("outline-level")).toInt(&ok);
            // A text:h element with a missing or non-positive outline level counts as level 1.
            paragraph.headingLevel = ok && level > 0 ? level : 1;
        }
        paragraph.inList = inList;
        // A paragraph whose style chain sets no alignment is taken as "start".
        paragraph.align = inherited<QString>(styles, QStringLiteral("paragraph"), style, &StyleDef::align)
                              .value_or(QStringLiteral("start"));
        paragraph.pageBreakBefore =
            inherited<bool>(styles, QStringLiteral("paragraph"), style, &StyleDef::pageBreakBefore).value_or(false);
        // Only the paragraph's own style is checked for a master page, not its parents. A style
        // missing from the table yields a default StyleDef, which does not start a page.
        if (!first && styles.value(key(QStringLiteral("paragraph"), style)).startsPage)
            paragraph.pageBreakBefore = true;
        const bool paragraphBold =
            inherited<bool>(styles, QStringLiteral("paragraph"), style, &StyleDef::bold).value_or(false);

        // Spans nest; the innermost one that says something about the weight decides.
        QList<std::optional<bool>> spans;
        // The innermost span that sets a weight decides. If none does, the paragraph's own
        // boldness applies.
        const auto boldNow = [&] {
            for (qsizetype i = spans.size() - 1; i >= 0; --i) {
                if (spans[i].has_value())
                    return *spans[i];
            }
            return paragraphBold;
        };
        // Whitespace never affects boldness, and a paragraph with no other characters is not bold.
        bool letters = false;
        bool allBold = true;
        const auto add = [&](const QString& text) {
            paragraph.text += text;
            for (const QChar c : text) {
                if (!c.isSpace()) {
                    letters = true;
                    allBold = allBold && boldNow();
                }
            }
        };
        // The depth starts at 1 for the paragraph element itself.
        int depth = 1;
        while (!xml.atEnd() && depth > 0) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                const bool textNs = xml.namespaceUri() == kText;
                if (textNs && xml.name() == QLatin1String("span")) {
                    const QString spanStyle = xml.attributes().value(kText, QStringLiteral("style-name")).toString();
                    // An unset weight is pushed as nullopt, so an outer span or the paragraph
                    // decides.
                    spans.append(inherited<bool>(styles, QStringLiteral("text"), spanStyle, &StyleDef::bold));
                } else if (textNs && (xml.name() == QLatin1String("note") || xml.name() == QLatin1String("note-citation"))) {
                    // Notes hold paragraphs and citations of their own, and their text stays out
                    // of this paragraph.
                    xml.skipCurrentElement();
                    --depth;
                } else if (!textNs) {
                    // Frames and drawings inside a paragraph hold text of their own.
                    xml.skipCurrentElement();
                    --depth;
                } else if (xml.name() == QLatin1String("s")) {
                    bool ok = false;
                    const int count = xml.attributes().value(kText, QStringLiteral("c")).toInt(&ok);
                    // text:s stands for c spaces, capped at 1000. A missing or bad count gives one
                    // space.
                    add(QString(ok && count > 0 ? qMin(count, 1000) : 1, QLatin1Char(' ')));
                } else if (xml.name() == QLatin1String("tab")) {
                    add(QStringLiteral("\t"));
                } else if (xml.name() == QLatin1String("line-break")) {
                    add(QStringLiteral("\n"));
                } else {
                    // Other text elements, such as links, push an empty entry so that the pop at
                    // their end tag stays matched.
                    spans.append(std::nullopt);
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
                // The pop happens for every text-namespace end tag except s, tab and line-break,
                // which pushed nothing. Depth 0 is the paragraph's own end tag. Non-text elements
                // were skipped whole, so their end tags never reach here.
                if (depth > 0 && xml.namespaceUri() == kText && xml.name() != QLatin1String("s")
                    && xml.name() != QLatin1String("tab") && xml.name() != QLatin1String("line-break") && !spans.isEmpty())
                    spans.removeLast();
            } else if (token == QXmlStreamReader::Characters) {
                add(xml.text().toString());
            }
        }
        // Whitespace-only paragraphs are not bold.
        paragraph.bold = letters && allBold;
        return paragraph;
    }

    QXmlStreamReader xml;
    StyleTable styles;
};

} // namespace

bool LabCheckDocument::Read(const QByteArray& data, QString& why)
{
    m_paragraphs.clear();
    // If the read fails, m_paragraphs keeps whatever paragraphs were appended before the error.
    return Reader(data).read(m_paragraphs, why);
}

const LabCheckDocument::Paragraph* LabCheckDocument::Find(const QString& locator) const
{
    bool isNumber = false;
    const int position = locator.trimmed().toInt(&isNumber);
    // A numeric locator is only ever a position: "2" is the second paragraph, and "0" or a number
    // past the end finds nothing rather than searching the text.
    if (isNumber)
        return position >= 1 && position <= m_paragraphs.size() ? &m_paragraphs[position - 1] : nullptr;
    for (const Paragraph& paragraph : m_paragraphs) {
        // Otherwise the first paragraph that contains the trimmed locator, ignoring case, is
        // returned.
        if (paragraph.text.contains(locator.trimmed(), Qt::CaseInsensitive))
            return &paragraph;
    }
    return nullptr;
}
