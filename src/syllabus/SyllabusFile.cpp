// The exchange file: a syllabus written as text for other students of the same course.
//
//   "Budgeting","1.0"      course name and version
//   "Basics"               syllabus name
//   3,12                   one line per object: type and ID
//   4,57
//
// Written in UTF-8 with CR LF line ends. Read loosely: fields end at a comma or a line
// end, blanks around them and the quotes around texts are optional, and a line short of
// fields continues on the next one.

#include "syllabus/SyllabusFile.h"

#include "syllabus/Syllabus.h"

#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Globals.h"
#include "core/Screen.h"
#include "core/db/Database.h"
#include "course/Course.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <limits>
#include <optional>

namespace {

// A syllabus of a large course is a few kilobytes; anything far beyond is not one.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
constexpr int kMaxNameLength = 50;

// UTF-8, with a line that is not valid UTF-8 read as Latin-1 (files from older copies
// of the program were written in an 8-bit code page).
QString decodeText(const QByteArray& bytes)
{
    QStringDecoder whole(QStringDecoder::Utf8);
    QString text = whole.decode(bytes);
    if (!whole.hasError())
        return text;
    text.clear();
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line(bytes.constData() + start, end - start);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8.decode(line);
        text += utf8.hasError() ? QString::fromLatin1(line) : decoded;
        start = end;
    }
    return text;
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Hands out the fields of the file one by one, whatever line they are on.
class FieldReader {
public:
    explicit FieldReader(QString text)
        : m_text(std::move(text))
    {
    }

    // The next field; nothing at the end of the file.
    std::optional<QString> next()
    {
        const qsizetype size = m_text.size();
        while (m_pos < size && (isBlank(at()) || isLineEnd(at())))
            ++m_pos;
        if (m_pos >= size)
            return std::nullopt;
        QString field;
        if (at() == QLatin1Char('"')) {
            const qsizetype start = ++m_pos;
            while (m_pos < size && at() != QLatin1Char('"') && !isLineEnd(at()))
                ++m_pos;
            field = m_text.mid(start, m_pos - start);
            // Whatever stands between the closing quote and the delimiter is dropped.
            while (m_pos < size && at() != QLatin1Char(',') && !isLineEnd(at()))
                ++m_pos;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < size && at() != QLatin1Char(',') && !isLineEnd(at()))
                ++m_pos;
            field = m_text.mid(start, m_pos - start).trimmed();
        }
        if (m_pos < size && at() == QLatin1Char(','))
            ++m_pos;
        return field;
    }

private:
    QChar at() const { return m_text.at(m_pos); }

    QString m_text;
    qsizetype m_pos = 0;
};

template <class Int>
std::optional<Int> toNumber(const QString& field)
{
    bool ok = false;
    const qlonglong value = field.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
        return std::nullopt;
    return Int(value);
}

// A quote cannot stand inside a quoted field, and a line end would split the record.
QString writable(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1Char('\''));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + writable(text) + QLatin1Char('"');
}

int fileErrorNumber(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::PermissionsError:
        return Err::PermissionDenied;
    case QFileDevice::ResourceError:
        return Err::DiskFull;
    default:
        return Err::PathFileAccess;
    }
}

void showReadError(const QString& fileName)
{
    UtilsMessage(QStringLiteral("Error reading syllabus: ") + fileName + Globals().lineBreak
                 + QStringLiteral("File may be corrupt or exported by a different version of Corvantis Workshop."));
}

bool askYes(const QString& question)
{
    return UtilsAsk(question, MsgBox::YesNo | MsgBox::DefaultButton2) == MsgBox::Yes;
}

} // namespace

bool Syllabus::Export(const QString& fileName)
{
    const QString& lineBreak = Globals().lineBreak;
    const QFileInfo info(fileName);
    if (info.exists() && !info.isDir()
        && !askYes(QStringLiteral("Export file already exists:") + lineBreak + fileName + lineBreak
                   + QStringLiteral("Do you want to overwrite it?")))
        return false;

    // Written beside the old file and put in its place at the end, so a failed export
    // leaves the old file whole instead of a part of the new one.
    QString text = quoted(m_course->Name) + QLatin1Char(',') + quoted(m_course->Version) + lineBreak;
    text += quoted(Name) + lineBreak;
    for (const TreeObject* object : List)
        text += QStringLiteral("%1,%2").arg(object->ObjType()).arg(object->ID) + lineBreak;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        UtilsReportError(fileErrorNumber(file.error()), fileName);
        return false;
    }
    return true;
}

SyllabusFileContents SyllabusReadFile(const QByteArray& bytes)
{
    SyllabusFileContents contents;
    FieldReader reader(decodeText(bytes));
    const std::optional<QString> courseName = reader.next();
    const std::optional<QString> version = reader.next();
    if (!courseName || !version) {
        contents.fault = SyllabusFileContents::Header;
        return contents;
    }
    contents.courseName = *courseName;
    contents.version = *version;
    const std::optional<QString> proposedName = reader.next();
    if (!proposedName) {
        contents.fault = SyllabusFileContents::Name;
        return contents;
    }
    contents.name = *proposedName;
    for (;;) {
        const std::optional<QString> typeField = reader.next();
        if (!typeField)
            break;
        const std::optional<QString> idField = reader.next();
        const std::optional<qint16> type = toNumber<qint16>(*typeField);
        const std::optional<qint32> id = idField ? toNumber<qint32>(*idField) : std::nullopt;
        if (!type || (idField && !id)) {
            contents.fault = SyllabusFileContents::Objects;
            return contents;
        }
        if (!idField)
            break;
        contents.objects.append({*type, *id});
    }
    return contents;
}

bool Syllabus::Import(const QString& fileName)
{
    const QString& lineBreak = Globals().lineBreak;
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir()) {
        UtilsAsk(QStringLiteral("Import file not found:") + lineBreak + fileName, MsgBox::OkCancel);
        return false;
    }
    QFile file(fileName);
    if (!info.isFile() || info.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) {
        showReadError(fileName);
        return false;
    }
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    file.close();
    if (bytes.size() > kMaxFileSize) {
        showReadError(fileName);
        return false;
    }
    const SyllabusFileContents contents = SyllabusReadFile(bytes);

    // The course questions come before a fault further down the file is reported, as
    // when the file is read line by line.
    if (contents.fault == SyllabusFileContents::Header) {
        showReadError(fileName);
        return false;
    }
    if (contents.courseName.compare(m_course->Name, Qt::CaseInsensitive) != 0) {
        if (!askYes(QStringLiteral("This syllabus is for not for course ") + m_course->Name + QLatin1Char('.') + lineBreak
                    + QStringLiteral("Do you want to import it anyway?")))
            return false;
    } else if (contents.version.compare(m_course->Version, Qt::CaseInsensitive) != 0) {
        if (!askYes(QStringLiteral("This syllabus is for version ") + contents.version + QStringLiteral(" of this course.") + lineBreak
                    + QStringLiteral("You are running version ") + m_course->Version + QLatin1Char('.') + lineBreak
                    + QStringLiteral("Do you want to import it anyway?")))
            return false;
    }
    if (contents.fault != SyllabusFileContents::None) {
        showReadError(fileName);
        return false;
    }

    QList<TreeObject*> objects;
    // Objects the course lacks are looked for once: the store reports each miss.
    QSet<QPair<qint16, qint32>> absent;
    int missing = 0;
    int read = 0;
    // The look-ups only read the journal: one read transaction holds its lock for all.
    std::optional<Transaction> lookups;
    if (Database* db = m_course->DB())
        lookups.emplace(*db);
    for (const auto& [type, id] : contents.objects) {
        TreeObject* object = nullptr;
        // There is one course: a course line stands for it whatever its ID, as the
        // lookup of the course level does.
        if (type == OBJ_COURSE)
            object = m_course;
        else if (type > OBJ_COURSE && type <= OBJ_TASK && !absent.contains({type, id}))
            object = m_course->GetObject(type, id);
        if (object) {
            objects.append(object);
        } else {
            absent.insert({type, id});
            ++missing;
        }
        ++read;
    }
    if (lookups)
        lookups->commit();

    if (missing > 0
        && !askYes(QStringLiteral("Unable to find %1 of %2 objects in the imported syllabus.").arg(missing).arg(read) + lineBreak
                   + QStringLiteral("Do you want to save it anyway?")))
        return false;
    QString name = contents.name.left(kMaxNameLength);
    if (!DialogsAsk(QStringLiteral("Syllabus Name"), QStringLiteral("What would you like to name the imported syllabus?"),
                    kMaxNameLength, false, name))
        return false;
    Name = name;
    ID = NewID;
    List = objects;
    return Save();
}
