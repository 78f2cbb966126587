/*
 * Builds a workbook's full path under the lab files directory and stores its parent, id, name and
 * file name.
 */
#include "course/Workbook.h"

#include "core/Globals.h"
#include "core/Paths.h"

QString Workbook::File() const
{
    // No file name yields an empty path instead of the bare labs directory.
    return m_file.isEmpty() ? QString() : UtilsJoinPath(Globals().labsDir, m_file);
}

bool Workbook::Init(CourseObject* parent, qint32 id, const QString& name, const QString& file)
{
    m_parent = parent;
    ID = id;
    Name = name;
    m_file = file;
    return true;
}
