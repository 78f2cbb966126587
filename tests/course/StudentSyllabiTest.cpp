/*
 * Checks the workshop's syllabus operations for a logged-in student: deleting a syllabus, with the
 * current one and the student record falling back to the whole course when it is the one deleted,
 * and editing the current syllabus through a copy. The fixture adds syllabi 5 and 6 to the
 * standard course and a fake control center that counts status refreshes. login rebuilds student
 * and course from the journal, so the syllabus a login starts on comes from the student record.
 * The fault tests add triggers that refuse writes and require a failed delete or edit to leave
 * memory and journal unchanged.
 */
#include "CourseFixture.h"

#include "core/DBUtils.h"
#include "core/ErrorTexts.h"
#include "students/StudentSyllabi.h"
#include "support/FakeControlCenter.h"

namespace {

class StudentSyllabiFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        builder->syllabus(5, QStringLiteral("Basics"), {{OBJ_SKILL, 10}, {OBJ_TASK, 200}});
        builder->syllabus(6, QStringLiteral("Formats"), {{OBJ_SKILL, 11}});
        builder->build();
        journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        screen.allow(kProgressDialog);
        Workshop().appBar = &bar;
    }
    void login()
    {
        // Drops the loaded course first, so everything is read again from the journal as on a real
        // login.
        WorkshopFreeCourse();
        Workshop().CurrentStudent = std::make_unique<Student>();
        ASSERT_TRUE(Workshop().CurrentStudent->Init(QStringLiteral("ab"), {}, dir.file(QStringLiteral("ab")), false));
        Workshop().CourseLoaded = true;
    }
    Course& course() { return *Workshop().CurrentCourse; }
    // -1 when there is no current syllabus, to tell that apart from DefaultID.
    qint32 currentId() const { return Workshop().CurrentSyllabus ? Workshop().CurrentSyllabus->ID : -1; }
    // The current syllabus the student record names.
    qint32 journalsChoice()
    {
        std::unique_ptr<Recordset> rs;
        EXPECT_TRUE(DBOpenRecordset(course().DB(), QStringLiteral("Student"), rs));
        // -1 when the Student table has no row; only the first row is read.
        return rs && !rs->eof() ? DBGetLong(rs.get(), QStringLiteral("SyllabusID")) : -1;
    }
    QStringList stored()
    {
        QList<StoredSyllabus> syllabi;
        EXPECT_TRUE(SyllabiRead(syllabi));
        QStringList names;
        for (const StoredSyllabus& s : syllabi)
            names.append(QStringLiteral("%1 %2").arg(s.ID).arg(s.Name));
        return names;
    }
    int rowsOfSyllabus(qint32 id)
    {
        return int(rowsOf(course(), QStringLiteral("SELECT * FROM ToDo WHERE SyllabusID = %1").arg(id)).size());
    }
    // Makes `id` current and has the student record say so, as the workshop does when it
    // saves the window state.
    void chooseAndRecord(qint32 id, const QString& name)
    {
        ASSERT_TRUE(SyllabiMakeCurrent(id, name));
        ASSERT_TRUE(Workshop().CurrentStudent->SaveSettings(Student::WindowState));
        ASSERT_EQ(journalsChoice(), id);
    }

    ScriptedScreen screen;
    FakeControlCenter bar;
};

class StudentSyllabiTest : public OnBothEngines<StudentSyllabiFixture> {};
// Faults made with the file engine's own triggers.
class StudentSyllabiFaultTest : public StudentSyllabiFixture {};

// In a journal whose Syllabus.ID the engine does not number, the number of a removed
// syllabus is given again: were the journal still to name it, the next login would start
// on whatever syllabus is stored under it next.
TEST_P(StudentSyllabiTest, DeletingTheCurrentSyllabusMakesTheWholeCourseCurrentInTheJournalToo)
{
    login();
    // Rebuilds Syllabus with a plain integer ID and an ordinary index, so the engine no longer
    // assigns numbers on insert.
    for (const char* sql : {"DROP TABLE Syllabus", "CREATE TABLE Syllabus (ID INTEGER, Name VARCHAR(50))",
                            "CREATE INDEX IDIndex ON Syllabus (ID)",
                            "INSERT INTO Syllabus (ID, Name) VALUES (5, 'Basics')",
                            "INSERT INTO Syllabus (ID, Name) VALUES (6, 'Formats')"})
        ASSERT_TRUE(DBExecute(course().DB(), QString::fromLatin1(sql)));
    chooseAndRecord(6, QStringLiteral("Formats"));
    // statusShown counts Control Center status refreshes; deleting the current syllabus must add
    // at least one.
    const int statusBefore = bar.statusShown;

    ASSERT_TRUE(SyllabiDelete(6));
    EXPECT_EQ(currentId(), Syllabus::DefaultID);
    EXPECT_EQ(SyllabiCurrent().Name, QStringLiteral("Entire Course"));
    EXPECT_GT(bar.statusShown, statusBefore) << "the Control Center shows the whole course";
    EXPECT_EQ(journalsChoice(), Syllabus::DefaultID);
    // The whole course is stored as a syllabus of its own, listed as "0 Entire Course".
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("0 Entire Course"), QStringLiteral("5 Basics")}));
    EXPECT_EQ(rowsOfSyllabus(6), 0);

    Syllabus next(&course());
    next.Name = QStringLiteral("Sums");
    next.List = {course().GetObject(OBJ_SKILL, 20)};
    ASSERT_TRUE(next.Save());
    ASSERT_EQ(next.ID, 6);
    login();
    EXPECT_EQ(currentId(), Syllabus::DefaultID) << "the next login starts on the whole course, not on syllabus " << next.ID;
}

TEST_P(StudentSyllabiTest, DeletingAnotherSyllabusLeavesTheCurrentOneAlone)
{
    login();
    chooseAndRecord(5, QStringLiteral("Basics"));
    Syllabus* current = Workshop().CurrentSyllabus.get();
    ASSERT_TRUE(SyllabiDelete(6));
    // The same object stays current, not a reloaded copy.
    EXPECT_EQ(Workshop().CurrentSyllabus.get(), current);
    EXPECT_EQ(journalsChoice(), 5);
    EXPECT_EQ(rowsOfSyllabus(6), 0);
    // Syllabus 5's list of skill 10 and task 200 is untouched.
    EXPECT_EQ(rowsOfSyllabus(5), 2);
    EXPECT_FALSE(SyllabiDelete(Syllabus::DefaultID)) << "the whole course is never deleted";
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("0 Entire Course"), QStringLiteral("5 Basics")}));
}

// The roadmap edits a copy: the workshop's syllabus takes the changes with the journal.
TEST_F(StudentSyllabiFaultTest, AnEditOfTheCurrentSyllabusThatCannotBeStoredLeavesItAsItWas)
{
    login();
    chooseAndRecord(5, QStringLiteral("Basics"));
    Syllabus* current = Workshop().CurrentSyllabus.get();
    // Builds the edit callback SyllabiEdit runs; it expects mode 2 and a syllabus other than the
    // workshop's, since the edit is made on a copy.
    const auto rename = [this](const QString& name) {
        return [this, name](int mode, Syllabus* syllabus) {
            EXPECT_EQ(mode, 2);
            EXPECT_NE(syllabus, Workshop().CurrentSyllabus.get());
            syllabus->Name = name;
            syllabus->List = {course().GetObject(OBJ_GOAL, 2)};
            return true;
        };
    };
    ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("CREATE TRIGGER NoRows BEFORE INSERT ON ToDo "
                                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    StoredSyllabus saved;
    EXPECT_FALSE(SyllabiEdit(5, rename(QStringLiteral("Formulas")), saved));
    // The failed save must not reach the current syllabus: it is still Basics with its two
    // objects.
    EXPECT_EQ(current->Name, QStringLiteral("Basics"));
    EXPECT_EQ(current->List.size(), 2);

    ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("DROP TRIGGER NoRows")));
    const int statusBefore = bar.statusShown;
    ASSERT_TRUE(SyllabiEdit(5, rename(QStringLiteral("Formulas")), saved));
    EXPECT_EQ(saved.ID, 5);
    EXPECT_EQ(saved.Name, QStringLiteral("Formulas"));
    EXPECT_EQ(Workshop().CurrentSyllabus.get(), current) << "the current syllabus is changed, not replaced";
    EXPECT_EQ(current->Name, QStringLiteral("Formulas"));
    // The list is now goal 2 alone, as the callback set it.
    EXPECT_EQ(current->List, QList<TreeObject*>{course().GetObject(OBJ_GOAL, 2)});
    EXPECT_GT(bar.statusShown, statusBefore);
}

// A delete whose removal or whose record of the whole course cannot be written changes
// nothing: the syllabus, its list, the current one and the journal's choice stay.
TEST_F(StudentSyllabiFaultTest, ADeleteThatCannotBeWrittenWholeChangesNothing)
{
    // Both triggers are named Refused, so each one is dropped before the next is made.
    const struct {
        const char* what;
        const char* trigger;
    } faults[] = {
        {"its list", "CREATE TRIGGER Refused BEFORE DELETE ON ToDo BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"the student record", "CREATE TRIGGER Refused BEFORE UPDATE ON Student BEGIN SELECT RAISE(ABORT, 'refused'); END"},
    };
    login();
    chooseAndRecord(6, QStringLiteral("Formats"));
    Syllabus* current = Workshop().CurrentSyllabus.get();
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        ASSERT_TRUE(DBExecute(course().DB(), QString::fromLatin1(fault.trigger)));
        Globals().debugMode = true; // each report shows, so that it is seen
        // The trigger's abort comes back under the DuplicateKey code.
        screen.expectMessage(QStringLiteral("Error %1: %2").arg(Err::DuplicateKey).arg(UtilsErrorDescription(Err::DuplicateKey)),
                             MsgBox::Ok, QStringLiteral("Debug Error"));
        EXPECT_FALSE(SyllabiDelete(6));
        screen.verify();
        Globals().debugMode = false;
        EXPECT_EQ(Workshop().CurrentSyllabus.get(), current);
        EXPECT_EQ(SyllabiCurrent().Name, QStringLiteral("Formats"));
        EXPECT_EQ(journalsChoice(), 6);
        EXPECT_EQ(stored(), (QStringList{QStringLiteral("0 Entire Course"), QStringLiteral("5 Basics"), QStringLiteral("6 Formats")}));
        EXPECT_EQ(rowsOfSyllabus(6), 1);
        ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("DROP TRIGGER Refused")));
    }
    // With the triggers gone the same delete succeeds and the record falls back to the whole
    // course.
    EXPECT_TRUE(SyllabiDelete(6)) << "the journal is usable afterwards";
    EXPECT_EQ(journalsChoice(), Syllabus::DefaultID);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, StudentSyllabiTest, BothEngines(), TestEngineName);

} // namespace
