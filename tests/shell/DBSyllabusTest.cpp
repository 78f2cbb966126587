/*
 * Drives the DBSyllabus dialog, which lists the course's stored syllabi below an "<Entire Course>"
 * entry. From it the student makes one current, creates, edits, views, deletes, exports or imports
 * them. The fixture adds two syllabi, IDs 5 and 6, to the course builder. It stands in for the
 * roadmap with a callback that records the mode it was opened in, may edit the Syllabus it was
 * given, and returns roadmapOk as the roadmap's answer. File dialogs and questions are answered
 * through the scripted screen. The results are checked in the list, in the Workshop's current
 * syllabus and in the course database.
 */
#include "ShellCourseFixture.h"

#include "shell/roadmap/DBSyllabus.h"
#include "syllabus/StoredSyllabi.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

class DBSyllabusTest : public ShellCourseFixture {
protected:
    void SetUp() override
    {
        ShellCourseFixture::SetUp();
        // Syllabus 5, "Basics", holds skill 10 and task 200; syllabus 6, "Formats", holds skill
        // 11. Both are added before login, so the course opens with them.
        builder->syllabus(5, QStringLiteral("Basics"), {{OBJ_SKILL, 10}, {OBJ_TASK, 200}});
        builder->syllabus(6, QStringLiteral("Formats"), {{OBJ_SKILL, 11}});
    }
    void openDialog()
    {
        dialog = std::make_unique<DBSyllabus>();
        // The roadmap is played by the test: it records what it was shown and answers.
        dialog->SetRoadmapOpener([this](int mode, Syllabus* syllabus) {
            // Every opening is recorded, so tests can check which mode New, Edit and View use.
            roadmapModes.append(mode);
            if (editInRoadmap)
                editInRoadmap(*syllabus);
            // true plays the student pressing OK in the roadmap, false plays cancelling.
            return roadmapOk;
        });
        ASSERT_TRUE(dialog->SetUp());
        dialog->show();
    }
    // The list's texts in display order.
    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < dialog->List()->count(); ++i)
            texts.append(dialog->List()->item(i)->text());
        return texts;
    }
    // The file dialog answers with `chosenFile`.
    void expectFileDialog()
    {
        // The file dialog answers OK with `chosenFile` and the temporary directory.
        screen.expect(kFileDialog, QString(),
                      Reply{MsgBox::Ok,
                            {{QStringLiteral("fileName"), chosenFile}, {QStringLiteral("directory"), dir.path()}}});
    }
    // Returns the inputs of the first file dialog shown with this title, or records a failure and
    // returns an empty map.
    QVariantMap fileDialogInputs(const QString& title)
    {
        for (const Prompt& prompt : screen.shown()) {
            if (prompt.kind == kFileDialog && prompt.title == title)
                return prompt.inputs;
        }
        ADD_FAILURE() << "no file dialog " << title.toStdString();
        return {};
    }
    void select(const QString& text)
    {
        const QList<QListWidgetItem*> found = dialog->List()->findItems(text, Qt::MatchExactly);
        // Exactly one entry must match, so selecting by text is unambiguous.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        dialog->List()->setCurrentItem(found.first());
    }
    void press(const char* button) { QTest::mouseClick(dialog->Button(QString::fromLatin1(button)), Qt::LeftButton); }
    // The names stored in the course's database; "<Entire Course>" is never among them.
    QStringList storedNames()
    {
        QList<StoredSyllabus> stored;
        EXPECT_TRUE(SyllabusListStored(&course(), stored));
        QStringList names;
        for (const StoredSyllabus& s : stored)
            names.append(s.Name);
        return names;
    }

    std::unique_ptr<DBSyllabus> dialog;
    QList<int> roadmapModes;
    std::function<void(Syllabus&)> editInRoadmap;
    bool roadmapOk = true;
    QString chosenFile;
};

TEST_F(DBSyllabusTest, TheDefaultSyllabusIsSelectedAndCannotBeEditedOrDeleted)
{
    login();
    openDialog();
    // "<Entire Course>" always comes first, followed by the stored syllabi.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("<Entire Course>"), QStringLiteral("Basics"), QStringLiteral("Formats")}));
    EXPECT_EQ(dialog->List()->currentRow(), 0);
    // The current syllabus's name is shown without the angle brackets.
    EXPECT_EQ(dialog->CurrentName()->text(), QStringLiteral("Entire Course"));
    // The whole-course entry cannot be edited or deleted.
    EXPECT_FALSE(dialog->Button(QStringLiteral("Edit"))->isEnabled());
    EXPECT_FALSE(dialog->Button(QStringLiteral("Delete"))->isEnabled());
    Syllabus* before = Workshop().CurrentSyllabus.get();
    // Comparing pointers shows that the current syllabus was not reloaded.
    press("MakeCurrent");
    EXPECT_EQ(Workshop().CurrentSyllabus.get(), before) << "already current: nothing happens";

    // The Down key moves the selection to "Basics", which enables Edit.
    QTest::keyClick(dialog->List(), Qt::Key_Down);
    EXPECT_TRUE(dialog->Button(QStringLiteral("Edit"))->isEnabled());
    press("MakeCurrent");
    EXPECT_EQ(Workshop().CurrentSyllabus->ID, 5);
    EXPECT_EQ(dialog->CurrentName()->text(), QStringLiteral("Basics"));
    // The bar counts how often the status was shown, and making a syllabus current must show it
    // again.
    EXPECT_GT(bar.statusShown, 0) << "the Control Center shows the new syllabus";
}

TEST_F(DBSyllabusTest, DeletingTheCurrentSyllabusMakesTheWholeCourseCurrent)
{
    login();
    // "Basics" is made current before the dialog opens, so the dialog selects it.
    StartupSetSyllabus(Workshop().CurrentStudent->LoadSyllabus(5));
    openDialog();
    EXPECT_EQ(dialog->List()->currentItem()->text(), QStringLiteral("Basics"));
    press("Delete");
    // ID 0 is the whole course, which becomes current when the current syllabus is deleted.
    EXPECT_EQ(Workshop().CurrentSyllabus->ID, 0);
    EXPECT_EQ(dialog->CurrentName()->text(), QStringLiteral("Entire Course"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("<Entire Course>"), QStringLiteral("Formats")}));
    // The selection keeps its row, 1, which now holds "Formats".
    EXPECT_EQ(dialog->List()->currentItem()->text(), QStringLiteral("Formats")) << "the entry now at the same place";
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Formats")}));
    EXPECT_TRUE(rowsOf(course(), QStringLiteral("SELECT * FROM ToDo WHERE SyllabusID = 5")).isEmpty());
}

TEST_F(DBSyllabusTest, NewAndEditGoThroughTheRoadmapAndAreSavedOnlyOnOk)
{
    login();
    openDialog();
    editInRoadmap = [this](Syllabus& s) {
        s.Name = QStringLiteral("Sums first");
        s.List = {object(OBJ_SKILL, 20)};
    };
    press("New");
    // New opens the roadmap in mode 2; the result is listed and stored at the end.
    EXPECT_EQ(roadmapModes, (QList<int>{2}));
    EXPECT_EQ(entries().last(), QStringLiteral("Sums first"));
    EXPECT_EQ(storedNames().last(), QStringLiteral("Sums first"));

    // The roadmap now answers cancel, so this edit must not be saved.
    roadmapOk = false;
    select(QStringLiteral("Formats"));
    press("Edit");
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Basics"), QStringLiteral("Formats"), QStringLiteral("Sums first")}))
        << "cancelled in the roadmap: nothing saved";

    roadmapOk = true;
    // OK with a rename: the edited syllabus is saved and listed under its new name.
    editInRoadmap = [](Syllabus& s) { s.Name = QStringLiteral("Formats and more"); };
    press("Edit");
    EXPECT_TRUE(entries().contains(QStringLiteral("Formats and more")));
    EXPECT_TRUE(storedNames().contains(QStringLiteral("Formats and more")));

    select(QStringLiteral("Basics"));
    press("View");
    // View opens the roadmap in mode 3.
    EXPECT_EQ(roadmapModes.last(), 3);
}

TEST_F(DBSyllabusTest, AnImportFileThatIsNotASyllabusChangesNothing)
{
    login();
    openDialog();
    // A .syl file holding plain text, which cannot be read as a syllabus.
    chosenFile = dir.file(QStringLiteral("notes.syl"));
    {
        QFile file(chosenFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just some notes");
    }
    expectFileDialog();
    // The error names the file and suggests it may be corrupt or from another version.
    screen.expectMessage(QStringLiteral("Error reading syllabus: ") + chosenFile
                         + QStringLiteral("\r\nFile may be corrupt or exported by a different version of Corvantis Workshop."));
    press("Import");
    screen.verify();
    const QVariantMap inputs = fileDialogInputs(QStringLiteral("Import Syllabus"));
    // The import dialog starts in the course directory, with the second filter of
    // SyllabusFileFilter selected.
    EXPECT_EQ(inputs.value(QStringLiteral("filterIndex")).toInt(), 2);
    EXPECT_EQ(inputs.value(QStringLiteral("filter")).toString(), SyllabusFileFilter());
    EXPECT_EQ(inputs.value(QStringLiteral("directory")).toString(), Globals().courseDir);
    // A failed import adds nothing: still three entries and two stored syllabi.
    EXPECT_EQ(entries().size(), 3);
    EXPECT_EQ(storedNames().size(), 2);
}

TEST_F(DBSyllabusTest, AnExportedSyllabusImportsUnderItsNewName)
{
    login();
    openDialog();
    select(QStringLiteral("Basics"));
    chosenFile = dir.file(QStringLiteral("basics.syl"));
    expectFileDialog();
    press("Export");
    // The export dialog proposes the syllabus name with a .syl extension.
    EXPECT_EQ(fileDialogInputs(QStringLiteral("Export Syllabus")).value(QStringLiteral("fileName")).toString(),
              QStringLiteral("Basics.syl"));
    ASSERT_TRUE(QFile::exists(chosenFile));

    expectFileDialog();
    // The import asks for a name, and the answer becomes the new syllabus's name.
    screen.expect(kAskDialog, QStringLiteral("What would you like to name the imported syllabus?"),
                  Reply{MsgBox::Ok, {{QStringLiteral("text"), QStringLiteral("Basics again")}}});
    press("Import");
    screen.verify();
    EXPECT_EQ(entries().last(), QStringLiteral("Basics again"));
    // The imported syllabus is added at the end and selected.
    EXPECT_EQ(dialog->List()->currentItem()->text(), QStringLiteral("Basics again"));
}

TEST_F(DBSyllabusTest, ASyllabusThatDoesNotLoadStaysOutOfTheWorkshop)
{
    // Task 999 is never built, so loading this syllabus must fail.
    builder->syllabus(7, QStringLiteral("Gone"), {{OBJ_TASK, 999}});
    login();
    openDialog();
    select(QStringLiteral("Gone"));
    // Two messages in order: first the object that could not load, then the syllabus.
    screen.expectMessage(QStringLiteral("Unable to load course object: Task id 999"));
    screen.expectMessage(QStringLiteral("Unable to load syllabus: Gone"));
    press("MakeCurrent");
    screen.verify();
    // The workshop stays on the whole course.
    EXPECT_EQ(Workshop().CurrentSyllabus->ID, 0);
    EXPECT_EQ(dialog->CurrentName()->text(), QStringLiteral("Entire Course"));
}

} // namespace
