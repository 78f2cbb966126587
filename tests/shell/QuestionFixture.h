/*
 * Fixture for the question window tests. It builds the standard course and gives task 100 a
 * true/false, a multiple-choice and a short-answer question, then initialises student "ab" with
 * every tutor phase off, so each test turns on only the pretest or post-test it needs. Helpers
 * start task 100 under the tutor, run the tutor's steps after a window closes, read back a stored
 * answer row and check the colour of a result label. TearDown stops the tutor before deleting any
 * question window still open.
 */
#pragma once

#include "DialogDriver.h"

#include "course/CourseFixture.h"
#include "students/StartupTutor.h"
#include "support/FakeControlCenter.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/TutorDialogs.h"
#include "shell/dialogs/DBQuestion.h"
#include "shell/ThemeColours.h"

#include <QApplication>
#include <QLabel>

// Task 100 asks a true/false question (True is right), a multiple-choice one (B, "=", is
// right) and a short-answer one ("Paris", proposed as "type here").
class QuestionWindows : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        // Placeholders in order: ID, Number, Type, AnswerInt, Name, Question text, InitAnswer and
        // AnswerText; the Annotation is always empty.
        const QString question = QStringLiteral("INSERT INTO Question (ID, TaskID, Number, Type, AnswerInt, Name, Question, "
                                                "Annotation, InitAnswer, AnswerText) VALUES (?1, 100, ?2, ?3, ?4, ?5, ?6, '', ?7, ?8)");
        builder->sql(question, {1001, 1, QUESTION_TRUE_FALSE, 1, QStringLiteral("Sums"),
                                QStringLiteral("The SUM function adds the values of a range of cells."), QString(), QString()});
        // AnswerInt 2 names the second choice, "=", since the choices are numbered from 1 below.
        builder->sql(question, {1002, 2, QUESTION_MULTI_CHOICE, 2, QStringLiteral("Formulas"),
                                QStringLiteral("Which character starts a formula?"), QString(), QString()});
        // The short answer is judged by its AnswerText, so AnswerInt is 0; "type here" is the text
        // proposed in the box.
        builder->sql(question, {1003, 3, QUESTION_SHORT_ANSWER, 0, QStringLiteral("Capitals"),
                                QStringLiteral("What is the capital of France?"), QStringLiteral("type here"), QStringLiteral("Paris")});
        const QStringList choices = {QStringLiteral("+"), QStringLiteral("="), QStringLiteral("@"), QStringLiteral("#")};
        for (int i = 0; i < choices.size(); ++i)
            builder->sql(QStringLiteral("INSERT INTO Choice (ID, QuestionID, Number, Value) VALUES (?1, 1002, ?2, ?3)"),
                         {5000 + i, i + 1, choices[i]});
        builder->sql(QStringLiteral("UPDATE Task SET Questions = 3 WHERE ID = 100"));
        builder->build();
        builder->journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        screen.scripted.insert(kAssistantDialog, Reply{REPLY_OK, {}});
        Workshop().appBar = &bar;
        Workshop().CurrentAssistant = std::make_unique<Assistant>();
        Workshop().CurrentStudent = std::make_unique<Student>();
        ASSERT_TRUE(Workshop().CurrentStudent->Init(QStringLiteral("ab"), {}, dir.file(QStringLiteral("ab")), false));
        student().PreTest = false;
        student().Labs = false;
        student().PostTest = false;
        student().Results = false;
        // A passing score of 70 is set for every test.
        student().PassingScore = 70;
    }
    void TearDown() override
    {
        StartupStopTutor();
        // dynamic_cast yields null for windows that are not question windows, and deleting null
        // does nothing, so only question windows go.
        for (QWidget* window : QApplication::topLevelWidgets())
            delete dynamic_cast<DBQuestion*>(window);
        Workshop().CurrentAssistant.reset();
        CourseFixture::TearDown();
    }

    Student& student() { return *Workshop().CurrentStudent; }
    Course& course() { return *Workshop().CurrentCourse; }
    bool startTask100()
    {
        // Held by the fixture so the pointer handed to the tutor stays valid until TearDown.
        syllabus = std::make_unique<Syllabus>(&course());
        syllabus->List.append(course().GetObject(OBJ_TASK, 100));
        return StartupStartTutor(syllabus.get());
    }
    // The window is gone; the Control Center's timer runs the tutor's next step.
    void stepAfterClose()
    {
        // The closed window is deleted first, so ShownWindow finds the next one; up to 100 steps,
        // ending when the tutor stops or a new window turns the timer off.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int i = 0; i < 100 && Workshop().TutorRunning && bar.timer; ++i)
            StartupNextStep();
    }
    QVariantMap answerRow(const char* table, qint32 questionId)
    {
        // Yields the first row for that question ID, or an empty map when no answer was stored.
        return rowsOf(course(), QStringLiteral("SELECT * FROM %1 WHERE ID = %2").arg(QLatin1String(table)).arg(questionId)).value(0);
    }
    static QColor colourOf(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
    // The result is written in a shade of `hue` that can be read on the window's colour.
    static bool readableIn(const QLabel* label, Qt::GlobalColor hue)
    {
        const QColor text = colourOf(label).toRgb();
        // The hue's channel must be more than twice the larger of the other two: (200, 60, 40)
        // counts as red since 200 > 120. Any hue but red is tested as green.
        const bool ofHue = hue == Qt::red ? text.red() > 2 * std::max(text.green(), text.blue())
                                          : text.green() > 2 * std::max(text.red(), text.blue());
        return ofHue && ThemeColours::Contrast(text, label->palette().color(QPalette::Window)) >= ThemeColours::kTextContrast;
    }

    RecordedSound sound;
    WindowScreen screen{&sound};
    FakeControlCenter bar;
    std::unique_ptr<Syllabus> syllabus;
};
