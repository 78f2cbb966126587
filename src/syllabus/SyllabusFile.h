#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What an exchange file holds, read without the course: its course name and version,
// the syllabus name and the objects as (type, ID). `fault` tells where reading stopped
// on something that is not the format; what was read before it is kept.
struct SyllabusFileContents {
    enum Fault { None, Header, Name, Objects };
    QString courseName;
    QString version;
    QString name;
    QList<QPair<qint16, qint32>> objects;
    Fault fault = None;
};

SyllabusFileContents SyllabusReadFile(const QByteArray& bytes);
