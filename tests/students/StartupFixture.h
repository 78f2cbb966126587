#pragma once

#include "core/DatabaseLocation.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/SettingsStore.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"
#include "course/Course.h"
#include "course/CourseSchema.h"
#include "students/Startup.h"
#include "students/Student.h"
#include "students/StudentDialogs.h"
#include "students/Workshop.h"
#include "support/CourseBuilder.h"
#include "support/FakeClock.h"
#include "support/FakeControlCenter.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"
#include "support/TestCentre.h"
#include "support/TestServer.h"
#include "syllabus/Syllabus.h"
#include "tutor/Assistant.h"
#include "tutor/Tutor.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

inline Reply ok(const QVariantMap& outputs = {})
{
    return Reply{MsgBox::Ok, outputs};
}

inline Reply cancelled()
{
    return Reply{MsgBox::Cancel, {}};
}

// A course "SHEETS" registered in a settings store of the test's own, a Control Center
// that records, a fake clock, and the workshop state cleared afterwards. Students live
// under dir/students. A suite that keeps students runs on both engines (OnBothEngines):
// on the server the test runs in centre mode, the course, the roster and the journals
// on the private test server, as its administrator.
class StartupFixture : public ::testing::Test {
protected:
    virtual TestEngine engine() const { return TestEngine::File; }

    void SetUp() override
    {
        savedRegistry = qgetenv("CORVANTIS_REGISTRY");
        qputenv("CORVANTIS_REGISTRY", dir.file(QStringLiteral("registry.db")).toUtf8());
        Globals().programDir = dir.file(QStringLiteral("program"));
        dir.write(QStringLiteral("program/Waves/stop.wav"), {});
        Globals().debugMode = false;
        UtilsResetErrorCount();
        courseDir = dir.file(QStringLiteral("course"));
        CourseBuilder(courseDir)
            .goal(1, QStringLiteral("Cells"))
            .skill(10, 1, QStringLiteral("Typing"))
            .task(100, 10, QStringLiteral("Numbers"))
            .task(101, 10, QStringLiteral("Text"))
            .build();
        if (engine() == TestEngine::Server) {
            centre = std::make_unique<TestCentre>();
            ASSERT_TRUE(courseOnCentre());
        }
        Registry().AddCourse(QStringLiteral("SHEETS"), QStringLiteral("Spreadsheets"), courseDir,
                             UtilsJoinPath(courseDir, QStringLiteral("LabFiles")),
                             UtilsJoinPath(courseDir, QStringLiteral("Answers")));
        setCourseValue(QStringLiteral("DefaultStudentPath"), students());
        // The program directory holds no backdrop program: tests that want it say so.
        setCourseValue(QStringLiteral("Backdrop"), QStringLiteral("False"));
        screen.allow(kProgressDialog).allow(kAssistantDialog);
        Workshop().appBar = &bar;
    }
    void TearDown() override
    {
        WorkshopState& w = Workshop();
        WorkshopFreeCourse();
        w.CurrentStudent.reset();
        w.CurrentAssistant.reset();
        w.CurrentTutor.reset();
        w.TutorRunning = false;
        w.StudentLoggedIn = false;
        w.GuestLoggedIn = false;
        w.MultiUserMode = false;
        w.appBar = nullptr;
        w.BackdropWindow = 0;
        w.BackdropUnavailable = false;
        w.backdrop = nullptr;
        w.assistantVerbose = nullptr;
        ProgramGlobals& g = Globals();
        g.debugMode = false;
        g.loadedCourseId.clear();
        g.commandLineCourseKey.clear();
        g.courseDir.clear();
        g.labsDir.clear();
        g.currentCourseName.clear();
        g.loggedInStudentId.clear();
        // In the test's own settings store, which names it.
        centre.reset();
        qputenv("CORVANTIS_REGISTRY", savedRegistry);
    }

    QString students() const { return dir.file(QStringLiteral("students")); }

    // The course's database copied onto the centre, as `cvcourse register --centre` puts
    // it there; null, with the test failed, when it could not be.
    std::unique_ptr<Database> courseOnCentre()
    {
        const QString course = UtilsJoinPath(courseDir, QStringLiteral("Course.mdb"));
        EngineError error;
        auto file = Database::open(course, true, error);
        auto onServer = file ? DatabaseLocation::Of(course).create(error) : nullptr;
        if (onServer && CourseSchemaCopy(*file, *onServer, error))
            return onServer;
        ADD_FAILURE() << "the course was not put on the centre: " << error.detail.toStdString();
        return nullptr;
    }

    static void setValue(const QString& below, const QString& name, const QString& text)
    {
        SettingsStore store;
        SettingsStore::Key key = SettingsStore::kTop;
        bool created = false;
        ASSERT_EQ(store.createKey(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ZKM\\Corvantis\\") + below, key, created),
                  SettingsStore::Success);
        QByteArray data = text.toUtf8();
        data.append('\0');
        ASSERT_EQ(store.setValue(key, name, data), SettingsStore::Success);
    }
    static void setCourseValue(const QString& name, const QString& text)
    {
        setValue(QStringLiteral("SHEETS"), name, text);
    }

    // The state start-up leaves before the first login, without the dialogs before it.
    void startedOn(bool multiUser = false)
    {
        Globals().commandLineCourseKey = QStringLiteral("SHEETS");
        Globals().courseDir = courseDir;
        Workshop().StudentRootDir = students();
        Workshop().MultiUserMode = multiUser;
        Workshop().CurrentAssistant = std::make_unique<Assistant>();
    }

    // A student on the roster with a journal of their own in students/<id> (or, on the
    // server, named after it).
    QString rosterStudent(const QString& id, const QString& name, const QByteArray& storedPassword = {})
    {
        const QString studentDir = UtilsJoinPath(students(), id);
        QDir().mkpath(studentDir);
        // As the workshop marks a directory it made for a student.
        QFile mark(UtilsJoinPath(studentDir, QStringLiteral(".corvantis-student")));
        EXPECT_TRUE(mark.open(QIODevice::WriteOnly) && mark.write(id.toUtf8()) > 0);
        const QString course = UtilsJoinPath(courseDir, QStringLiteral("Course.mdb"));
        EngineError error;
        if (engine() == TestEngine::Server) {
            auto from = Database::open(course, true, error);
            auto to = DatabaseLocation::JournalIn(studentDir).create(error);
            EXPECT_TRUE(from && to && CourseSchemaCopy(*from, *to, error)) << error.detail.toStdString();
        } else {
            QFile::copy(course, UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb")));
        }
        auto db = openJournal(studentDir, false);
        EXPECT_TRUE(db);
        if (db) {
            db->execute(QStringLiteral("UPDATE Student SET StudentID = ?1, Name = ?2, Inited = -1, Password = ?3"), error,
                        {id, name, QString::fromLatin1(storedPassword)});
        }
        Registry registry;
        registry.LetCourseID(QStringLiteral("SHEETS"));
        EXPECT_TRUE(registry.AddStudent(id, name, studentDir));
        return studentDir;
    }

    static QStringList rosterIds()
    {
        Registry registry;
        registry.LetCourseID(QStringLiteral("SHEETS"));
        QStringList ids;
        for (int n = 1; !registry.GetStudentID(n).isEmpty(); ++n)
            ids.append(registry.GetStudentID(n));
        return ids;
    }

    static QString lastStudent()
    {
        Registry registry;
        registry.LetCourseID(QStringLiteral("SHEETS"));
        return registry.LastStudentID();
    }

    // The journal of the student in `studentDir`, where the engine keeps it.
    static std::unique_ptr<Database> openJournal(const QString& studentDir, bool readOnly)
    {
        EngineError error;
        return DatabaseLocation::JournalIn(studentDir).open(readOnly, error);
    }

    // One column of the Student record of the journal in `studentDir`.
    static QString journalValue(const QString& studentDir, const QString& column)
    {
        EngineError error;
        auto db = openJournal(studentDir, true);
        if (!db)
            return QStringLiteral("<no journal>");
        auto rs = db->openRecordset(QStringLiteral("SELECT * FROM Student"), error);
        QVariant value;
        if (!rs || rs->eof() || !rs->value(column, value))
            return QStringLiteral("<no record>");
        return value.toString();
    }

    QString studentId() const
    {
        return Workshop().CurrentStudent ? Workshop().CurrentStudent->ID : QString();
    }

    TempDir dir;
    QString courseDir;
    FakeClock clock;
    ScriptedScreen screen;
    FakeControlCenter bar;
    std::unique_ptr<TestCentre> centre; // on the server only
    QByteArray savedRegistry;
};
