#include "syllabus/Syllabus.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "core/Screen.h"
#include "course/Course.h"

bool Syllabus::Load(qint32 id)
{
    List.clear();
    if (id == DefaultID) {
        List.append(m_course);
        Name = QStringLiteral("Entire Course");
        ID = DefaultID;
        return true;
    }
    Database* db = m_course->DB();
    std::unique_ptr<Recordset> rs;
    if (!DBOpenRecordset(db, QStringLiteral("Syllabus"), rs, QStringLiteral("IDIndex"))) {
        UtilsDebugMessage(QStringLiteral("Unable to load syllabus ID %1.").arg(id));
        return false;
    }
    if (!rs->seek(QStringLiteral("="), id) || rs->noMatch()) {
        UtilsDebugMessage(QStringLiteral("Unable to locate syllabus ID %1.").arg(id));
        return false;
    }
    Name = DBGetText(rs.get(), QStringLiteral("Name"));
    ID = id;

    std::unique_ptr<Recordset> items;
    if (!DBOpenRecordset(db, QStringLiteral("SELECT * FROM ToDo WHERE SyllabusID = %1 ORDER BY Number").arg(id), items)) {
        UtilsDebugMessage(QStringLiteral("Unable to load syllabus items."));
        return false;
    }
    for (; !items->eof(); items->moveNext()) {
        const qint16 objType = qint16(DBGetLong(items.get(), QStringLiteral("ObjType")));
        const qint32 objId = DBGetLong(items.get(), QStringLiteral("ObjID"));
        TreeObject* object = objType >= OBJ_COURSE && objType <= OBJ_TASK ? m_course->GetObject(objType, objId) : nullptr;
        if (object)
            List.append(object);
        else
            UtilsMessage(QStringLiteral("Unable to load course object: ") + m_course->ObjToStr(objType, objId));
    }
    return !List.isEmpty();
}
