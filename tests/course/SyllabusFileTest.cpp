/*
 * Exercises export and import of syllabus files. The text form is a quoted course name and
 * version, a quoted syllabus name, then one "type,id" line per object. The fixture builds the
 * standard course with syllabus 5, opens course on the journal in "ab", and sets path as the
 * export target. Import may first ask whether to go on when the file is for another course or
 * version or names missing objects, then asks for a name, and it stores the syllabus only when
 * every answer allows it. The tests script these dialogs and count Syllabus rows to see whether
 * anything was stored. Malformed, oversized, blocking or random inputs must end in a message and
 * store nothing.
 */
#include "CourseFixture.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "course/Course.h"
#include "syllabus/Syllabus.h"

#include <QFile>

#include <random>

#include <sys/stat.h>

namespace {

// Import asks this question before storing, and the scripted dialogs are matched by this exact
// text.
const QString kNameQuestion = QStringLiteral("What would you like to name the imported syllabus?");

// Answer to the name question: Ok, with name as the typed text.
Reply named(const QString& name)
{
    return Reply{MsgBox::Ok, {{QStringLiteral("text"), name}}};
}

// Answers No (or Cancel) to everything: for inputs whose questions cannot be foreseen.
class RefusingScreen final : public Screen {
public:
    // Answers each prompt without looking at its text. It returns No when buttons masked with 0xff
    // equals YesNo and Cancel otherwise, and counts each prompt in shown.
    Reply show(const Prompt& prompt) override
    {
        ++shown;
        return Reply{(prompt.buttons & 0xff) == MsgBox::YesNo ? MsgBox::No : MsgBox::Cancel, {}};
    }
    int shown = 0;
};

class SyllabusFileFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        builder->syllabus(5, QStringLiteral("Basics"), {{OBJ_SKILL, 10}, {OBJ_TASK, 200}});
        builder->build();
        journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        screen.allow(kProgressDialog);
        // Opens the course on the journal made for "ab"; imports are stored in its database, which
        // syllabusCount reads.
        ASSERT_TRUE(course.Init(dir.file(QStringLiteral("ab")), {}));
        path = dir.file(QStringLiteral("basics.syl"));
    }

    // The message every unreadable file gets, with the file's path placed between two fixed texts.
    QString readError(const QString& file) const
    {
        return QStringLiteral("Error reading syllabus: ") + file
            + QStringLiteral("\r\nFile may be corrupt or exported by a different version of Corvantis Workshop.");
    }
    int syllabusCount()
    {
        std::unique_ptr<Recordset> rs;
        EXPECT_TRUE(DBOpenRecordset(course.DB(), QStringLiteral("SELECT COUNT(*) AS N FROM Syllabus"), rs));
        // -1 stands for a count that could not be read, so a failed query shows up as a mismatch.
        return rs ? DBGetLong(rs.get(), QStringLiteral("N")) : -1;
    }
    // Turns (type, id) pairs into the course's objects; a course pair becomes the course itself
    // whatever its id.
    QList<TreeObject*> objects(const QList<QPair<qint16, qint32>>& refs)
    {
        QList<TreeObject*> list;
        for (const auto& ref : refs)
            list.append(ref.first == OBJ_COURSE ? &course : course.GetObject(ref.first, ref.second));
        return list;
    }

    ScriptedScreen screen;
    Course course;
    QString path;
};

class SyllabusFileTest : public OnBothEngines<SyllabusFileFixture> {};

TEST_P(SyllabusFileTest, ExportThenImportGivesTheSameListUnderTheConfirmedName)
{
    Syllabus basics(&course);
    ASSERT_TRUE(basics.Load(5));
    ASSERT_TRUE(basics.Export(path));
    // Export writes the course name and version, the syllabus name, then one "type,id" line per
    // object, each line ending in CRLF. Skill 10 and task 200 appear as 3,10 and 4,200.
    EXPECT_EQ(readFile(path), QByteArray("\"Spreadsheets\",\"1.0\"\r\n\"Basics\"\r\n3,10\r\n4,200\r\n"));

    screen.expect(kAskDialog, kNameQuestion, named(QStringLiteral("Basics for Bob")));
    Syllabus imported(&course);
    ASSERT_TRUE(imported.Import(path));
    // The last prompt shown is the name question: titled "Syllabus Name", proposing the name from
    // the file, limited to 50 characters and unmasked.
    const Prompt& ask = screen.shown().last();
    EXPECT_EQ(ask.title, QStringLiteral("Syllabus Name"));
    EXPECT_EQ(ask.inputs.value(QStringLiteral("text")).toString(), QStringLiteral("Basics"));
    EXPECT_EQ(ask.inputs.value(QStringLiteral("maxLength")).toInt(), 50);
    EXPECT_FALSE(ask.inputs.value(QStringLiteral("masked")).toBool());
    // The import is stored as a new syllabus, so its ID lies past the fixture's 5.
    EXPECT_GT(imported.ID, 5);
    EXPECT_EQ(imported.Name, QStringLiteral("Basics for Bob"));
    EXPECT_EQ(imported.List, basics.List);

    // Loading by that ID shows that the name and list were written to the database, not only held
    // in the object.
    Syllabus reloaded(&course);
    ASSERT_TRUE(reloaded.Load(imported.ID));
    EXPECT_EQ(reloaded.Name, QStringLiteral("Basics for Bob"));
    EXPECT_EQ(reloaded.List, basics.List);

    // The default syllabus is the course alone; a name's quotes cannot be written.
    Syllabus whole(&course);
    ASSERT_TRUE(whole.Load(0));
    whole.Name = QStringLiteral("\"Entire\" Course");
    // An existing file is overwritten only after Yes; answering No leaves the earlier export
    // unchanged byte for byte.
    screen.expectMessage(QStringLiteral("Export file already exists:\r\n") + path + QStringLiteral("\r\nDo you want to overwrite it?"),
                         MsgBox::No);
    EXPECT_FALSE(whole.Export(path));
    EXPECT_EQ(readFile(path), QByteArray("\"Spreadsheets\",\"1.0\"\r\n\"Basics\"\r\n3,10\r\n4,200\r\n"));
    screen.expectMessage(QStringLiteral("Export file already exists:\r\n") + path + QStringLiteral("\r\nDo you want to overwrite it?"),
                         MsgBox::Yes);
    ASSERT_TRUE(whole.Export(path));
    EXPECT_EQ(readFile(path), QByteArray("\"Spreadsheets\",\"1.0\"\r\n\"'Entire' Course\"\r\n1,1\r\n"));

    // A directory in the way is not asked about, and the export fails.
    EXPECT_FALSE(whole.Export(dir.path()));
}

TEST_P(SyllabusFileTest, HandWrittenFilesImport)
{
    struct Case {
        const char* what;
        QByteArray content;
        QString proposed;
        QList<QPair<qint16, qint32>> objects;
        // Left empty when Import asks nothing before the name question.
        QString question = {};
    };
    // The "loosely" case shows that spaces around fields, LF endings, blank lines and a record
    // split over two lines are all accepted. In "fields across lines", fields are paired in order
    // regardless of line breaks, and a lone trailing field adds nothing. The 8-bit name is read
    // although it is not UTF-8, and a leading byte-order mark is skipped. A file with only the
    // header stores an empty list.
    const Case cases[] = {
        {"as exported, skill 12 unknown", "\"Spreadsheets\",\"1.0\"\r\n\"Basics\"\r\n3,12\r\n4,101\r\n", QStringLiteral("Basics"),
         {{OBJ_TASK, 101}}, QStringLiteral("Unable to find 1 of 2 objects in the imported syllabus.\r\nDo you want to save it anyway?")},
        {"loosely", "  Spreadsheets , 1.0\n Week one  \n3,10\n 4 ,\n200\n\n2,2\n\n", QStringLiteral("Week one"),
         {{OBJ_SKILL, 10}, {OBJ_TASK, 200}, {OBJ_GOAL, 2}}},
        {"fields across lines", "\"Spreadsheets\"\r\n\"1.0\",\"Mixed\",1,1\r\n4,100,4", QStringLiteral("Mixed"),
         {{OBJ_COURSE, 1}, {OBJ_TASK, 100}}},
        {"an 8-bit line", "\"Spreadsheets\",\"1.0\"\r\n\"Caf\xe9 \xfc\"\r\n\"4\",\"110\"\r\n", QStringLiteral("Caf\u00e9 \u00fc"),
         {{OBJ_TASK, 110}}},
        {"UTF-8 with a mark", "\xef\xbb\xbf\"Spreadsheets\",\"1.0\"\r\n\"\xc3\x9c" "ben\"\r\n3,11\r\n", QStringLiteral("\u00dcben"),
         {{OBJ_SKILL, 11}}},
        {"only the header", "\"Spreadsheets\",\"1.0\"\r\n\"Nothing\"\r\n", QStringLiteral("Nothing"), {}},
    };
    // Each case rewrites the same file. Only a case with a question expects the missing-objects
    // question, answered Yes, before the name.
    for (const Case& c : cases) {
        dir.write(QStringLiteral("hand.syl"), c.content);
        if (!c.question.isEmpty())
            screen.expectMessage(c.question, MsgBox::Yes);
        // The case's own description is typed as the name, so the check on imported.Name also
        // tells the cases apart.
        screen.expect(kAskDialog, kNameQuestion, named(QString::fromLatin1(c.what)));
        Syllabus imported(&course);
        ASSERT_TRUE(imported.Import(dir.file(QStringLiteral("hand.syl")))) << c.what;
        // The text proposed in the name dialog is the file's name line after its quotes and
        // surrounding spaces are removed.
        EXPECT_EQ(screen.shown().last().inputs.value(QStringLiteral("text")).toString(), c.proposed) << c.what;
        EXPECT_EQ(imported.Name, QString::fromLatin1(c.what));
        EXPECT_EQ(imported.List, objects(c.objects)) << c.what;
        // An empty syllabus is stored, but cannot be loaded again.
        Syllabus reloaded(&course);
        EXPECT_EQ(reloaded.Load(imported.ID), !c.objects.isEmpty()) << c.what;
        // Each case must have shown all of its own dialogs before the next case queues new ones.
        screen.verify();
    }
}

TEST_P(SyllabusFileTest, QuestionsAboutTheCourseTheVersionAndMissingObjects)
{
    const QString otherCourse = QStringLiteral("This syllabus is for not for course Spreadsheets.\r\nDo you want to import it anyway?");
    const QString otherVersion = QStringLiteral(
        "This syllabus is for version 2.0 of this course.\r\nYou are running version 1.0.\r\nDo you want to import it anyway?");
    const QString twoOfFive =
        QStringLiteral("Unable to find 2 of 5 objects in the imported syllabus.\r\nDo you want to save it anyway?");
    // Five object lines, of which tasks 998 and 999 are not in the course, which gives "2 of 5".
    const QByteArray body = "\"Mine\"\r\n4,100\r\n4,998\r\n3,11\r\n4,999\r\n2,2\r\n";
    struct Case {
        QByteArray header;
        QList<QPair<QString, int>> answers; // questions in order, with the answer given
        bool stored;
    };
    // The course name is compared without regard to case, so "spreadsheets" asks nothing about the
    // course. The version is asked about only when the course name matches, and a No to any
    // question stops the import before the name is asked for.
    const Case cases[] = {
        {"\"Budgets\",\"1.0\"", {{otherCourse, MsgBox::No}}, false},
        {"\"Budgets\",\"2.0\"", {{otherCourse, MsgBox::Yes}, {twoOfFive, MsgBox::No}}, false},
        {"\"SPREADSHEETS\",\"2.0\"", {{otherVersion, MsgBox::No}}, false},
        {"\"spreadsheets\",\"1.0\"", {{twoOfFive, MsgBox::Yes}}, true},
        {"\"Spreadsheets\",\"2.0\"", {{otherVersion, MsgBox::Yes}, {twoOfFive, MsgBox::Yes}}, true},
    };
    for (const Case& c : cases) {
        dir.write(QStringLiteral("other.syl"), c.header + "\r\n" + body);
        // Each question is expected with the application title as its caption, in the order
        // listed.
        for (const auto& [question, answer] : c.answers)
            screen.expectMessage(question, answer, Globals().appTitle);
        if (c.stored)
            screen.expect(kAskDialog, kNameQuestion, named(QString()));
        const int before = syllabusCount();
        Syllabus imported(&course);
        EXPECT_EQ(imported.Import(dir.file(QStringLiteral("other.syl"))), c.stored) << c.header.constData();
        // The row count rises by one exactly when Import reports success.
        EXPECT_EQ(syllabusCount(), before + (c.stored ? 1 : 0)) << c.header.constData();
        if (c.stored) {
            // The empty answer is taken as it stands; the three objects found are kept.
            EXPECT_EQ(imported.Name, QString());
            EXPECT_EQ(imported.List, objects({{OBJ_TASK, 100}, {OBJ_SKILL, 11}, {OBJ_GOAL, 2}}));
        } else {
            // A refused import leaves the syllabus unsaved, with its ID still NewID.
            EXPECT_EQ(imported.ID, Syllabus::NewID);
        }
        screen.verify();
    }

    // The version is compared without regard to case, and a course line stands for
    // the course whatever its ID.
    course.Version = QStringLiteral("1.0b");
    dir.write(QStringLiteral("course.syl"), "\"Spreadsheets\",\"1.0B\"\r\n\"Mine\"\r\n1,77\r\n");
    screen.expect(kAskDialog, kNameQuestion, named(QStringLiteral("All of it")));
    Syllabus whole(&course);
    EXPECT_TRUE(whole.Import(dir.file(QStringLiteral("course.syl"))));
    EXPECT_EQ(whole.List, QList<TreeObject*>({&course}));
    screen.verify();
    // The version is restored so the rest of this test compares against 1.0.
    course.Version = QStringLiteral("1.0");

    // Cancelling the name stores nothing either.
    screen.expect(kAskDialog, kNameQuestion, Reply{MsgBox::Cancel, {}});
    dir.write(QStringLiteral("plain.syl"), "\"Spreadsheets\",\"1.0\"\r\n\"Mine\"\r\n4,100\r\n");
    const int before = syllabusCount();
    Syllabus cancelled(&course);
    EXPECT_FALSE(cancelled.Import(dir.file(QStringLiteral("plain.syl"))));
    EXPECT_EQ(syllabusCount(), before);
}

TEST_P(SyllabusFileTest, FilesThatAreNotSyllabiAreRefused)
{
    struct Case {
        const char* what;
        QByteArray content;
    };
    // Each case breaks the format in a different way: no content at all, only blank lines, no name
    // line, a word or a decimal where a number goes, numbers too large for the 16-bit type or the
    // 32-bit ID, and bytes that are not text. Each must end in the read error.
    const Case cases[] = {
        {"empty", ""},
        {"blank lines", "\r\n  \r\n\n"},
        {"no name", "\"Spreadsheets\",\"1.0\"\r\n"},
        {"a word for a type", "\"Spreadsheets\",\"1.0\"\r\n\"Mine\"\r\n4,100\r\nfour,101\r\n"},
        {"a word for an ID", "\"Spreadsheets\",\"1.0\"\r\n\"Mine\"\r\n4,one\r\n"},
        {"an ID beyond 32 bits", "\"Spreadsheets\",\"1.0\"\r\n\"Mine\"\r\n4,4294967397\r\n"},
        {"a type beyond 16 bits", "\"Spreadsheets\",\"1.0\"\r\n\"Mine\"\r\n65540,100\r\n"},
        {"a decimal number", "\"Spreadsheets\",\"1.0\"\r\n\"Mine\"\r\n4.0,100\r\n"},
        {"binary after the header", QByteArray("\"Spreadsheets\",\"1.0\"\r\n\"Mine\"\r\n") + QByteArray("\x00\x01\xff,\x7f", 5)},
    };
    for (const Case& c : cases) {
        // dir.write returns the file's path, which the expected message must contain.
        const QString file = dir.write(QStringLiteral("bad.syl"), c.content);
        screen.expectMessage(readError(file), MsgBox::Ok, Globals().appTitle);
        Syllabus imported(&course);
        EXPECT_FALSE(imported.Import(file)) << c.what;
        screen.verify();
    }

    // Too large to be a syllabus: refused before it is read.
    const QString large = dir.write(QStringLiteral("large.syl"), "\"Spreadsheets\",\"1.0\"\r\n\"Mine\"\r\n");
    QFile grow(large);
    // Growing the file to 5 MiB makes its size alone the reason it is refused.
    ASSERT_TRUE(grow.resize(5 * 1024 * 1024));
    screen.expectMessage(readError(large));
    Syllabus imported(&course);
    EXPECT_FALSE(imported.Import(large));

    // Nothing that could keep the reader waiting is read.
    const QString pipe = dir.file(QStringLiteral("pipe.syl"));
    // mkfifo makes a named pipe with no writer. It and /dev/zero, which never ends, must each give
    // the read error.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& device : {pipe, QStringLiteral("/dev/zero")}) {
        screen.expectMessage(readError(device));
        EXPECT_FALSE(imported.Import(device));
    }

    // A missing file and a directory both get the "not found" message, answered with Cancel.
    for (const QString& absent : {dir.file(QStringLiteral("none.syl")), dir.path()}) {
        screen.expectMessage(QStringLiteral("Import file not found:\r\n") + absent, MsgBox::Cancel);
        EXPECT_FALSE(imported.Import(absent));
    }
    // One verify covers every dialog queued since the fixed cases above.
    screen.verify();
}

TEST_P(SyllabusFileTest, AnyBytesEndTheImportWithoutStoringAnything)
{
    const QByteArray valid = "\"Spreadsheets\",\"1.0\"\r\n\"Basics\"\r\n3,10\r\n4,200\r\n4,999\r\n";
    QList<QByteArray> inputs;
    // Every proper prefix of a valid file, from empty up to all but its last byte.
    for (int n = 0; n < valid.size(); ++n)
        inputs.append(valid.left(n));
    // A fixed seed keeps the random inputs the same on every run.
    std::mt19937 random(20261213);
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes(int(random() % 300), '\0');
        for (char& b : bytes)
            b = char(random() % 5 == 0 ? ",\"\r\n"[random() % 4] : random() % 256);
        // Odd i gives random bytes alone; even i appends them to a random prefix of the valid
        // file.
        inputs.append(i % 2 ? bytes : valid.left(int(random() % valid.size())) + bytes);
    }

    // The refusing screen answers every confirmation and the name question with No or Cancel, so
    // even inputs that parse can never be stored.
    RefusingScreen refusing;
    UtilsSetScreen(&refusing);
    const int before = syllabusCount();
    for (const QByteArray& input : inputs) {
        const QString file = dir.write(QStringLiteral("random.syl"), input);
        const int prompts = refusing.shown;
        Syllabus imported(&course);
        EXPECT_FALSE(imported.Import(file));
        // Every input must show at least one prompt, whether an error or a question.
        EXPECT_GT(refusing.shown, prompts) << "every way out tells the user";
        EXPECT_TRUE(imported.List.isEmpty());
    }
    // The scripted screen is put back for the rest of the fixture.
    UtilsSetScreen(&screen);
    // No input among all of them added a Syllabus row.
    EXPECT_EQ(syllabusCount(), before);
}

} // namespace

// Runs each SyllabusFileTest once per engine.
INSTANTIATE_TEST_SUITE_P(BothEngines, SyllabusFileTest, BothEngines(), TestEngineName);
