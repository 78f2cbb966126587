#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A Flat ODF text document (.fodt) read for checking: its paragraphs and headings in
// order, those in lists and tables included, each with the formatting a check asks
// about, worked out through the styles the document names and their parents.
class LabCheckDocument {
public:
    struct Paragraph {
        QString text;
        int headingLevel = 0; // 0: not a heading
        bool bold = false;    // every letter of it bold (and it has letters)
        QString align;        // "start", "center", "end" or "justify"
        bool inList = false;
        bool pageBreakBefore = false;
    };

    // False with `why` when the data is not a text document in the flat format.
    bool Read(const QByteArray& data, QString& why);

    const QList<Paragraph>& Paragraphs() const { return m_paragraphs; }
    // By position from 1 when `locator` is a number, else the first paragraph whose
    // text contains it (letter case aside); nullptr when there is none.
    const Paragraph* Find(const QString& locator) const;

private:
    QList<Paragraph> m_paragraphs;
};
