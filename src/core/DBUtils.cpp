/*
 * Wraps the program's Database and Recordset objects so that each failure reaches the user as a
 * message and callers get plain values back. DBOpenDatabase opens through DatabaseLocation.
 * DBOpenRecordset and DBExecute retry through DBRecoverLostServer, which asks the student to retry
 * and logs back in before it reconnects. Field getters pass through readField and then convert the
 * raw variant; setters pass through writeField. Field reads and writes that fail add to one
 * counter that DBFailureCount returns, while open, run and move failures are reported but not
 * counted.
 */
#include "core/DBUtils.h"

#include "core/DatabaseLocation.h"
#include "core/Screen.h"
#include "core/db/ServerLock.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"

#include <limits>

namespace {

// Grows by one for each field read or write that showed an error, and is never reset here.
int failures = 0;

QString getterContext(const QString& column)
{
    return QStringLiteral("Unable to get value from field ") + column;
}

QString setterContext(const QString& column, const QString& value)
{
    return QStringLiteral("Trying to set ") + column + QStringLiteral(" to ") + value;
}

// Reads a raw value; on failure shows the getter's message and returns false.
bool readField(Recordset* rs, const QString& column, QVariant& value)
{
    // A missing recordset is shown as ObjectNotSet rather than dereferenced.
    if (!rs) {
        ++failures;
        UtilsShowError(Err::ObjectNotSet, getterContext(column));
        return false;
    }
    if (!rs->value(column, value)) {
        ++failures;
        UtilsShowError(rs->lastError().number, getterContext(column));
        return false;
    }
    return true;
}

void failGetter(int number, const QString& column)
{
    ++failures;
    UtilsShowError(number, getterContext(column));
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// Whole numbers come from the engine as 64-bit integers: read them without a conversion.
const qlonglong* wholeNumber(const QVariant& value)
{
    // The pointer aims into the variant's own storage, so it is valid only while `value` lives
    // unchanged.
    return value.typeId() == QMetaType::LongLong ? static_cast<const qlonglong*>(value.constData()) : nullptr;
}

bool writeField(Recordset* rs, const QString& column, const QVariant& value, const QString& valueText)
{
    if (!rs) {
        ++failures;
        UtilsShowError(Err::ObjectNotSet, setterContext(column, valueText));
        return false;
    }
    if (!rs->setValue(column, value)) {
        ++failures;
        UtilsShowError(rs->lastError().number, setterContext(column, valueText));
        return false;
    }
    return true;
}

QDateTime parseStoredDate(const QString& text)
{
    // Tries a full ISO date-time first, then an ISO date alone at midnight; the result is invalid
    // when neither form parses.
    QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        when = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    return when;
}

// "MM/dd/yy", written out by hand: formatting through the locale costs more than
// reading the rest of a row.
QString shortDate(const QDate& day)
{
    const int parts[] = {day.month(), day.day(), day.year() % 100};
    // Starts as eight slashes; the loop overwrites positions 0-1, 3-4 and 6-7 with two digits
    // each, leaving the slashes at 2 and 5, so month 3 becomes "03".
    QString text(8, QLatin1Char('/'));
    for (int i = 0; i < 3; ++i) {
        text[i * 3] = QLatin1Char(char('0' + parts[i] / 10));
        text[i * 3 + 1] = QLatin1Char(char('0' + parts[i] % 10));
    }
    return text;
}

} // namespace

bool DBOpenDatabase(const QString& path, std::unique_ptr<Database>& db, bool readOnly)
{
    const DatabaseLocation location = DatabaseLocation::Of(path);
    EngineError error;
    db = location.open(readOnly, error);
    if (!db) {
        // A refused centre setting is the administrator's to fix: the seat says so.
        if (location.kind() == DatabaseLocation::Kind::Refused)
            UtilsMessage(location.refusal());
        UtilsReportError(error.number, location.onServer() ? location.describe() : QString());
        return false;
    }
    return true;
}

ServerRecovery DBRecoverLostServer(Database* db)
{
    // Inside a transaction this reports NotLost, so the caller's failure stands instead of a
    // single statement being retried on a fresh connection.
    if (!db || !db->onServer() || db->inTransaction() || !db->connectionLost())
        return ServerRecovery::NotLost;
    for (;;) {
        // The loop ends only when the student cancels, the login is held elsewhere, or the login
        // is taken and the reconnect succeeds.
        if (UtilsAsk(QStringLiteral("The connection to the training centre's server was lost.  Nothing you have done is "
                                    "lost: check the network, then choose Retry to go on."),
                     // Without anyone to choose, the work stops rather than asks for ever.
                     MsgBox::RetryCancel | MsgBox::DefaultButton2)
            != MsgBox::Retry)
            return ServerRecovery::Cancelled;
        // The login first: a journal another seat holds now is not written from here.
        EngineError error;
        const ServerLock::Outcome login = ServerLock::KeepAll(error);
        if (login == ServerLock::Outcome::HeldElsewhere) {
            UtilsMessage(QStringLiteral("While the connection to the training centre's server was lost, the student was "
                                        "logged in to another Corvantis Workshop.  Work here stops; log the student out "
                                        "there to go on here."));
            return ServerRecovery::TakenElsewhere;
        }
        // An outcome other than Taken or HeldElsewhere, or a failed reconnect, leads back to the
        // question.
        if (login == ServerLock::Outcome::Taken && db->reconnect(error))
            return ServerRecovery::Reconnected;
        // The server is out of reach still: the student is asked again.
    }
}

// `work` runs again in full after each reconnect, so it must be safe to repeat. Any failure that
// recovery does not turn into a reconnect, including one with no lost connection, returns false.
bool DBRunAgainAfterLoss(Database* db, const std::function<bool()>& work)
{
    for (;;) {
        if (work())
            return true;
        if (DBRecoverLostServer(db) != ServerRecovery::Reconnected)
            return false;
    }
}

bool DBOpenRecordset(Database* db, const QString& source, std::unique_ptr<Recordset>& rs, const QString& indexName,
                     const QVariantList& params)
{
    // Cleared first, so that every failure path leaves `rs` null.
    rs.reset();
    if (!db) {
        UtilsReportError(Err::ObjectNotSet);
        return false;
    }
    EngineError error;
    rs = db->openRecordset(source, error, params);
    // A read of its own is a unit of its own.
    while (!rs && DBRecoverLostServer(db) == ServerRecovery::Reconnected)
        rs = db->openRecordset(source, error, params);
    if (!rs) {
        UtilsReportError(error, QStringLiteral("reading ") + source);
        return false;
    }
    // The index is set after the open succeeds. If setting it fails, the recordset is dropped, so
    // the caller never holds one without the index it asked for.
    if (!indexName.isEmpty() && !rs->setIndex(indexName)) {
        UtilsReportError(rs->lastError(), QStringLiteral("reading ") + source + QStringLiteral(" by ") + indexName);
        rs.reset();
        return false;
    }
    return true;
}

bool DBExecute(Database* db, const QString& sql, const QVariantList& params)
{
    if (!db) {
        UtilsReportError(Err::ObjectNotSet);
        return false;
    }
    EngineError error;
    bool done = db->execute(sql, error, params);
    // The same retry as for reading: the statement runs again only after a successful reconnect.
    while (!done && DBRecoverLostServer(db) == ServerRecovery::Reconnected)
        done = db->execute(sql, error, params);
    if (!done) {
        UtilsReportError(error, QStringLiteral("running ") + sql);
        return false;
    }
    return true;
}

qint32 DBGetLong(Recordset* rs, const QString& column)
{
    QVariant value;
    // A null field reads as 0 and is not counted as a failure.
    if (!readField(rs, column, value) || value.isNull())
        return 0;
    if (const qlonglong* whole = wholeNumber(value)) {
        // Whole numbers are range-checked against 32 bits before narrowing; an out-of-range value
        // counts as Overflow and yields 0.
        if (*whole > std::numeric_limits<qint32>::max() || *whole < std::numeric_limits<qint32>::min()) {
            failGetter(Err::Overflow, column);
            return 0;
        }
        return qint32(*whole);
    }
    bool ok = false;
    const double number = isText(value) ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    if (!ok) {
        failGetter(Err::TypeMismatch, column);
        return 0;
    }
    // The half-unit margin accepts values that round into range: 2147483647.4 rounds to the
    // maximum, while 2147483647.6 overflows.
    if (number > std::numeric_limits<qint32>::max() + 0.5 || number < std::numeric_limits<qint32>::min() - 0.5) {
        failGetter(Err::Overflow, column);
        return 0;
    }
    return qint32(qRound64(number));
}

QString DBGetText(Recordset* rs, const QString& column)
{
    QVariant value;
    if (!readField(rs, column, value) || value.isNull())
        return {};
    // A Flag column held as a number reads as "True" for any non-zero value and "False" for zero.
    if (rs->kind(column) == ColumnKind::Flag && !isText(value))
        return value.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

bool DBGetBool(Recordset* rs, const QString& column)
{
    QVariant value;
    if (!readField(rs, column, value) || value.isNull())
        return false;
    if (const qlonglong* whole = wholeNumber(value))
        return *whole != 0;
    // Text matches "True" or "False" in any case; otherwise it must parse as a number, so "2" is
    // true and "yes" is a TypeMismatch that yields false.
    if (isText(value)) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok) {
            failGetter(Err::TypeMismatch, column);
            return false;
        }
        return number != 0;
    }
    return value.toDouble() != 0;
}

QDateTime DBGetDateTime(Recordset* rs, const QString& column)
{
    QVariant value;
    if (!readField(rs, column, value) || value.isNull())
        return {};
    // Whatever type the engine returns is turned into text and parsed as an ISO date, with or
    // without a time.
    const QDateTime when = parseStoredDate(value.toString());
    if (!when.isValid())
        failGetter(Err::TypeMismatch, column);
    return when;
}

QString DBGetDate(Recordset* rs, const QString& column)
{
    QVariant value;
    if (!readField(rs, column, value) || value.isNull())
        return {};
    // A date as the program stores it needs no time zone to show its day, and looking
    // the zone up costs more than the rest of reading a row.
    const QString text = value.toString();
    // The quick path takes exactly 19 characters with 'T' at index 10, a valid date whose year is
    // not negative, and a valid time. Everything else goes through the general parse below.
    if (text.size() == 19 && text[10] == QLatin1Char('T')) {
        const QDate day = QDate::fromString(QStringView(text).left(10), Qt::ISODate);
        if (day.isValid() && day.year() >= 0 && QTime::fromString(QStringView(text).mid(11), Qt::ISODate).isValid())
            return shortDate(day);
    }
    const QDateTime when = parseStoredDate(text);
    if (!when.isValid()) {
        failGetter(Err::TypeMismatch, column);
        return {};
    }
    return when.toString(QStringLiteral("MM/dd/yy"));
}

bool DBSetLong(Recordset* rs, const QString& column, qint32 value)
{
    // The text form is used only in the message shown on failure.
    return writeField(rs, column, value, QString::number(value));
}

bool DBSetBool(Recordset* rs, const QString& column, int value)
{
    // The stored truth value is -1, whatever non-zero value the caller holds.
    return writeField(rs, column, value != 0, value != 0 ? QStringLiteral("-1") : QStringLiteral("0"));
}

bool DBSetDate(Recordset* rs, const QString& column, const QDateTime& value)
{
    return writeField(rs, column, value, value.toString(QStringLiteral("MM/dd/yy")));
}

int DBFailureCount()
{
    return failures;
}

bool DBSetText(Recordset* rs, const QString& column, const QString& value)
{
    if (!rs) {
        ++failures;
        UtilsShowError(Err::ObjectNotSet, setterContext(column, value));
        return false;
    }
    QString tried = value;
    // The full text is tried first. On FieldTooSmall with a known field size, it is cut to that
    // size and tried again: with a size of 10, a 14-character value stores its first 10 characters
    // and returns true.
    if (rs->setValue(column, tried))
        return true;
    int number = rs->lastError().number;
    if (number == Err::FieldTooSmall) {
        const int size = rs->fieldSize(column);
        if (size > 0) {
            tried = value.left(size);
            if (rs->setValue(column, tried))
                return true;
            number = rs->lastError().number;
        } else {
            // When the size is unknown, the newest error number is kept, falling back to
            // FieldTooSmall if that number is zero.
            number = rs->lastError().number ? rs->lastError().number : number;
        }
    }
    ++failures;
    // The message shows the text last tried, which is the truncated one when the cut was
    // attempted.
    UtilsShowError(number, setterContext(column, tried));
    return false;
}

bool DBMoveNext(Recordset* rs)
{
    if (!rs) {
        UtilsReportError(Err::ObjectNotSet);
        return false;
    }
    if (rs->moveNext())
        return true;
    // A failed move is reported to the user but not added to the failure count.
    UtilsReportError(rs->lastError());
    return false;
}
