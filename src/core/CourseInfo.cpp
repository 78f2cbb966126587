#include "core/CourseInfo.h"

#include "core/DBUtils.h"
#include "core/DatabaseLocation.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Screen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

const QString kCourseDatabase = QStringLiteral("Course.mdb");

} // namespace

bool StartupReadCourseInfo(const QString& dir, QString& courseId, QString& name)
{
    courseId.clear();
    name.clear();
    const QString path = UtilsFindFile(dir, kCourseDatabase);

    // The copy gets a directory of its own so that two workshops reading courses at the
    // same moment never share, or delete, each other's copy; the file keeps its name.
    // Declared before the database so that the database is closed before it goes.
    std::optional<QTemporaryDir> copyDir;
    std::unique_ptr<Database> db;
    if (!DBOpenDatabase(path, db, true)) {
        if (DatabaseLocation::Of(path).kind() != DatabaseLocation::Kind::File) {
            UtilsMessage(QStringLiteral("Error opening course database: ") + Globals().lineBreak + path);
            return false;
        }
        copyDir.emplace(QDir::tempPath() + QStringLiteral("/corvantis-course-XXXXXX"));
        const QString copy = copyDir->isValid() ? copyDir->filePath(kCourseDatabase) : QString();
        if (copy.isEmpty() || !QFile::copy(path, copy) || !DBOpenDatabase(copy, db, true)) {
            UtilsMessage(QStringLiteral("Error opening course database: ") + Globals().lineBreak + path);
            return false;
        }
    }

    std::unique_ptr<Recordset> rs;
    if (DBOpenRecordset(db.get(), QStringLiteral("Course"), rs)) {
        if (!rs->eof()) {
            courseId = DBGetText(rs.get(), QStringLiteral("CourseID"));
            name = DBGetText(rs.get(), QStringLiteral("Name"));
        }
        rs.reset();
    } else {
        UtilsMessage(QStringLiteral("Error opening course table in database: ") + Globals().lineBreak + path);
    }
    db.reset();
    copyDir.reset();
    return !courseId.isEmpty();
}
