#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The course the crash session works on: two goals of two skills of three tasks. An ID
// names its parent: task 113 belongs to skill 11, which belongs to goal 1.
struct CrashCourse {
    static QList<qint32> goals() { return {1, 2}; }
    static QList<qint32> skills() { return {11, 12, 21, 22}; }
    static QList<qint32> tasks();
    // The tasks below an object of the given type (1 course, 2 goal, 3 skill, 4 task).
    static QList<qint32> tasksBelow(int objType, qint32 id);
    // Four questions per task.
    static qint32 question(qint32 task, int n) { return task * 10 + n; }
    // The settings the session writes: values of one key of the store.
    static QString settingsKey() { return QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ZKM\\Corvantis\\Crash"); }
    static QStringList settingNames() { return {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")}; }
};

struct StoredAnswer {
    qint32 task = 0;
    bool correct = false;
    bool sure = false;
    int answer = 0;
    bool operator==(const StoredAnswer&) const = default;
};

// What the journal and the settings store must hold after the steps acknowledged so far.
// Steps travel as text lines ("answer 1 113 1132 2 1 0", "done 113 0", ...), the same
// lines the session prints, so the runner replays exactly what was acknowledged.
struct CrashModel {
    QMap<qint32, StoredAnswer> answers[2]; // [0] post-test, [1] pretest; by question
    QSet<qint32> done;
    QMap<qint32, QList<QPair<int, qint32>>> syllabi; // by ID: (type, ID) in order
    QMap<QString, QString> settings;                 // by value name; absent: deleted

    bool operator==(const CrashModel&) const = default;

    // Applies one step. `ack` is the acknowledgement's text (a new syllabus's ID), or for
    // a step under way at a kill the ID the store gave a new syllabus; without one a new
    // syllabus takes the next ID after the last. False when the step is not understood.
    bool apply(const QString& step, const QString& ack);
    // The differences, one line each, for a failure report.
    QStringList differences(const CrashModel& stored) const;
};

// The state of a journal and a settings store as stored.
struct CrashStoreState {
    CrashModel model;
    QStringList problems; // integrity and roll-up faults
};

// Reads the journal in `journalPath` and the store at `registryPath`: their integrity,
// whether every parent's figures are the sums of its children's, and the model's data.
CrashStoreState ReadCrashState(const QString& journalPath, const QString& registryPath);
