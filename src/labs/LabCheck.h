#pragma once

#include <QString>

// One check on a file the student saves in a task's lab directory. Checks are data,
// never code: a course from a stranger must not run anything on the student's machine.
// Each check asserts one thing and carries the message the student reads when it fails.
struct LabCheck {
    enum class Kind {
        Invalid,
        // Plain text files.
        Contains,  // the file holds `expected`
        Matches,   // the regular expression `expected` matches somewhere (^ and $ per line)
        LineEquals, // line `locator` (from 1) reads `expected`, ignoring blanks at either end
        // Flat ODF spreadsheets (.fods); `locator` is a cell such as B7 or Sheet2.B7.
        CellValue,   // the cell's value: a number compared as a number, else its text
        CellFormula, // the cell's formula, compared in a normal form (=SUM(B2:B6))
        RangeSum,    // `locator` is a range such as B2:B6; its numbers add up to `expected`
        // Flat ODF text documents (.fodt); `locator` is a paragraph: its position from 1,
        // or a text that the paragraph contains (the first such one).
        ParagraphText,     // reads `expected`, ignoring blanks at either end
        ParagraphBold,     // every letter bold: "true" or "false"
        ParagraphHeading,  // heading level, "0" for a paragraph that is no heading
        ParagraphAlign,    // left, center, right or justify
        ParagraphList,     // an item of a list: "true" or "false"
        ParagraphPageBreak, // starts a new page: "true" or "false"
    };

    qint32 taskId = 0;
    int number = 0;
    QString file; // a file name inside the lab directory
    Kind kind = Kind::Invalid;
    QString locator;
    QString expected;
    QString message;
    // A failure of a required check cannot be passed over by marking the task done anyway.
    bool required = true;

    // The name a kind is stored under ("contains", "cell-formula", ...); "" for Invalid.
    static QString KindName(Kind kind);
    static Kind KindFromName(const QString& name);
    // What the file must be for a kind: "text", "spreadsheet" or "document".
    static QString FileKindOf(Kind kind);
    // The kind of file a name stands for: ".fods" a spreadsheet, ".fodt" a document,
    // anything else plain text.
    static QString FileKindOfName(const QString& fileName);

    // Whether the locator and the expected value make sense for the kind and the file
    // fits it; `why` says what is wrong.
    bool Validate(QString& why) const;
};
