#include "syllabus/Syllabus.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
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
    if (!rs->seek(QStringLiteral("="), id)) {
        UtilsReportError(rs->lastError().number, QStringLiteral("Unable to load syllabus ID %1.").arg(id));
        return false;
    }
    if (rs->noMatch()) {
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

bool Syllabus::Save()
{
    if (ID == DefaultID) {
        UtilsDebugMessage(QStringLiteral("Can't modify the default syllabus."));
        return false;
    }
    Database* db = m_course->DB();
    if (!db) {
        UtilsReportError(Err::ObjectNotSet);
        return false;
    }
    // Nothing of the syllabus changes until it is stored: an attempt rolled back is
    // whole to do again.
    return DBRunAgainAfterLoss(db, [&] { return store(*db); });
}

bool Syllabus::store(Database& database)
{
    Database* db = &database;
    // The record and its rows change together: a save that fails part-way leaves the
    // syllabus as it was, never with some of its rows gone.
    Transaction transaction(*db);
    if (!transaction.active()) {
        UtilsReportError(transaction.error().number);
        return false;
    }

    std::unique_ptr<Recordset> record;
    if (!DBOpenRecordset(db, QStringLiteral("Syllabus"), record, QStringLiteral("IDIndex")))
        return false;
    bool existed = false;
    if (ID != NewID) {
        if (!record->seek(QStringLiteral("="), ID)) {
            UtilsReportError(record->lastError());
            return false;
        }
        existed = !record->noMatch();
        if (!existed)
            UtilsDebugMessage(QStringLiteral("Unable to locate syllabus ID: %1").arg(ID));
    }
    if (!(existed ? record->edit() : record->addNew())) {
        UtilsReportError(record->lastError());
        return false;
    }
    if (!DBSetText(record.get(), QStringLiteral("Name"), Name))
        return false;
    if (!record->update()) {
        UtilsReportError(record->lastError());
        return false;
    }
    qint32 savedId = ID;
    if (!existed) {
        if (!record->moveToLastModified()) {
            UtilsReportError(record->lastError());
            return false;
        }
        savedId = DBGetLong(record.get(), QStringLiteral("ID"));
        // A journal whose Syllabus.ID is not numbered by the engine leaves the new
        // record without an ID (Null, 0): it gets the next free one, so that its rows
        // do not land under 0, shared with every other such syllabus.
        if (savedId <= 0) {
            std::unique_ptr<Recordset> highest;
            if (!DBOpenRecordset(db, QStringLiteral("SELECT MAX(ID) AS Highest FROM Syllabus"), highest))
                return false;
            savedId = std::max<qint32>(0, DBGetLong(highest.get(), QStringLiteral("Highest"))) + 1;
            if (!record->edit()) {
                UtilsReportError(record->lastError());
                return false;
            }
            if (!DBSetLong(record.get(), QStringLiteral("ID"), savedId))
                return false;
            if (!record->update()) {
                UtilsReportError(record->lastError());
                return false;
            }
        }
    }
    record.reset();

    // Rows of a record that did not exist before are cleared too: a journal may hold
    // rows left behind by a syllabus deleted without them.
    if (!DBExecute(db, QStringLiteral("DELETE FROM ToDo WHERE SyllabusID = %1").arg(savedId)))
        return false;
    std::unique_ptr<Recordset> rows;
    if (!DBOpenRecordset(db, QStringLiteral("ToDo"), rows))
        return false;
    qint32 number = 0;
    for (const TreeObject* object : List) {
        if (!rows->addNew()) {
            UtilsReportError(rows->lastError());
            return false;
        }
        if (!DBSetLong(rows.get(), QStringLiteral("SyllabusID"), savedId)
            || !DBSetLong(rows.get(), QStringLiteral("ObjType"), object->ObjType())
            || !DBSetLong(rows.get(), QStringLiteral("ObjID"), object->ID)
            || !DBSetLong(rows.get(), QStringLiteral("Number"), ++number))
            return false;
        if (!rows->update()) {
            UtilsReportError(rows->lastError());
            return false;
        }
    }
    rows.reset();
    if (!transaction.commit()) {
        UtilsReportError(transaction.error().number);
        return false;
    }
    ID = savedId;
    return true;
}
