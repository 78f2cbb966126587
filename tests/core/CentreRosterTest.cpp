#include "core/DatabaseLocation.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"
#include "support/TestCentre.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// A seat of the centre: a settings store of its own, naming the same server. The
// test program's store is put back afterwards.
class Seat {
public:
    Seat(const TempDir& dir, const QString& name, const QString& centre)
        : m_store(dir.file(name + QStringLiteral(".db")))
    {
        use();
        SetCentreServer(centre);
    }
    // Everything the settings are asked from now on goes to this seat's store.
    void use() const { qputenv("CORVANTIS_REGISTRY", m_store.toUtf8()); }

private:
    QString m_store;
};

class RestoredStore {
public:
    RestoredStore() : m_old(qgetenv("CORVANTIS_REGISTRY")) {}
    ~RestoredStore() { qputenv("CORVANTIS_REGISTRY", m_old); }

private:
    QByteArray m_old;
};

QStringList studentsOf(const QString& courseId)
{
    Registry registry;
    registry.LetCourseID(courseId);
    QStringList ids;
    for (int n = 1;; ++n) {
        const QString id = registry.GetStudentID(n);
        if (id.isEmpty())
            return ids;
        ids.append(id);
    }
}

} // namespace

TEST(CentreRoster, EverySeatSeesTheSameCoursesAndStudentsButKeepsItsOwnSettings)
{
    TestCentre centre;
    RestoredStore restored;
    TempDir dir;
    const QString courseId = QStringLiteral("Office%1").arg(QCoreApplication::applicationPid());
    const Seat first(dir, QStringLiteral("seat1"), centre.connection());
    const Seat second(dir, QStringLiteral("seat2"), centre.connection());

    first.use();
    {
        Registry registry;
        ASSERT_TRUE(registry.AddCourse(courseId, QStringLiteral("Office Basics"), QStringLiteral("/srv/office"),
                                       QStringLiteral("/srv/office/LabFiles"), QStringLiteral("/srv/office/Answers")));
        ASSERT_TRUE(registry.AddStudent(QStringLiteral("ab"), QStringLiteral("Anna Berg"), QStringLiteral("/home/seat1/ab")));
        registry.SetLastStudentID(QStringLiteral("ab"));
        registry.SetBackdrop(false);
    }

    second.use();
    {
        Registry registry;
        ASSERT_TRUE(registry.SetCourseID(courseId.toUpper()));
        EXPECT_EQ(registry.CourseID(), courseId.toUpper());
        EXPECT_EQ(registry.CourseName(), QStringLiteral("Office Basics"));
        EXPECT_EQ(registry.MultiUser(), false);
        ASSERT_TRUE(registry.SetStudentID(QStringLiteral("AB")));
        EXPECT_EQ(registry.StudentName(), QStringLiteral("Anna Berg"));
        EXPECT_EQ(registry.StudentPath(), QStringLiteral("/home/seat1/ab"));
        // What the first seat remembers for itself stays there.
        EXPECT_EQ(registry.LastStudentID(), QString());
        EXPECT_TRUE(registry.Backdrop());
        ScriptedScreen screen;
        screen.expectMessage(QStringLiteral("Anna Berg is already using the student ID: AB"));
        EXPECT_FALSE(registry.AddStudent(QStringLiteral("AB"), QStringLiteral("Someone Else"), QStringLiteral("/x")));
        screen.verify();
        ASSERT_TRUE(registry.AddStudent(QStringLiteral("cd"), QStringLiteral("Carl Dahl"), QStringLiteral("/home/seat2/cd")));
        registry.SetStudentName(QStringLiteral("Carl Dahl-Berg"));
    }

    first.use();
    EXPECT_EQ(studentsOf(courseId), QStringList({QStringLiteral("ab"), QStringLiteral("cd")}));
    {
        Registry registry;
        ASSERT_TRUE(registry.SetCourseID(courseId));
        EXPECT_EQ(registry.LastStudentID(), QStringLiteral("ab"));
        EXPECT_FALSE(registry.Backdrop());
        ASSERT_TRUE(registry.SetStudentID(QStringLiteral("cd")));
        EXPECT_EQ(registry.StudentName(), QStringLiteral("Carl Dahl-Berg"));
        EXPECT_TRUE(registry.DelStudent(QStringLiteral("AB")));
    }
    second.use();
    EXPECT_EQ(studentsOf(courseId), QStringList({QStringLiteral("cd")}));

    // Without the centre the seat's own store holds no course of the centre's.
    SetCentreServer(QString());
    {
        Registry registry;
        registry.LetCourseID(courseId);
        EXPECT_EQ(registry.CourseName(), QString());
    }
    first.use();
    {
        Registry registry;
        EXPECT_TRUE(registry.DelCourse(courseId));
        EXPECT_FALSE(registry.SetCourseID(courseId));
    }
    EXPECT_EQ(studentsOf(courseId), QStringList());
}
