#include "LabFixture.h"

#include "core/DBUtils.h"
#include "students/StartupTutor.h"
#include "support/FakeControlCenter.h"
#include "tutor/Assistant.h"
#include "tutor/Tutor.h"

namespace {

// The tutor's lab on task 110: the platform starts with the lab, and the lab's end
// (Mark As Skipped or Mark As Done) saves it when the student wants that, then quits it.
class TutorLabTest : public LabFixture {
protected:
    void SetUp() override
    {
        LabFixture::SetUp();
        Workshop().appBar = &bar;
        Workshop().CurrentAssistant = std::make_unique<Assistant>();
        Student& student = *Workshop().CurrentStudent;
        student.PreTest = false;
        student.PostTest = false;
        student.Labs = true;
        student.Results = false;
        windowsAppear();
        syllabus = std::make_unique<Syllabus>(&course());
        syllabus->List = {task};
    }
    void TearDown() override
    {
        StartupStopTutor();
        Workshop().CurrentAssistant.reset();
        LabFixture::TearDown();
    }

    FakeControlCenter bar;
    std::unique_ptr<Syllabus> syllabus;
};

TEST_F(TutorLabTest, EndingTheLabSavesWhenAskedAndQuitsThePlatform)
{
    for (bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave ? "auto-save" : "no auto-save");
        Workshop().CurrentStudent->AutoSave = autoSave;
        desktop.typed.clear();
        ASSERT_TRUE(StartupStartTutor(syllabus.get()));
        ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
        EXPECT_TRUE(sheet->InUse);
        EXPECT_TRUE(bar.topMost);

        screen.expect(kAssistantDialog, QStringLiteral("Congratulations!  You have completed your syllabus."),
                      Reply{REPLY_CANCEL, {}});
        StartupSkipTask();
        QList<QList<KeyStroke>> sent;
        for (const auto& typed : desktop.typed)
            sent.append(typed.keys);
        QList<QList<KeyStroke>> expected;
        if (autoSave)
            expected.append(keys(QStringLiteral("^s")));
        expected.append(keys(QStringLiteral("%{F4}")));
        EXPECT_EQ(sent, expected);
        EXPECT_FALSE(sheet->InUse);
        EXPECT_FALSE(bar.topMost);
        EXPECT_FALSE(Workshop().TutorRunning);
        EXPECT_TRUE(task->Done());
        EXPECT_TRUE(task->Skipped);
        screen.verify();

        // Again from the start for the second round.
        task->InitDone(false, QString());
        task->Skipped = false;
        ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("UPDATE Task SET Done = 0, TaskSkipped = 0 WHERE ID = 110")));
    }
}

} // namespace
