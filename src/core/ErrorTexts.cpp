/*
 * Maps error numbers to the descriptions users see, using one table built on the first call. The
 * keys mix run-time numbers below 1000, the cancel number 32755, and database engine numbers from
 * 3000 up. Most keys come from the Err constants; the rest are written as literals with their
 * texts beside them. Any number not in the table, zero and negatives included, gets one generic
 * description, so callers always receive some text.
 */
#include "core/ErrorTexts.h"

#include <QHash>

// Used by the report routines of the error log, whose lines read "Error N: " followed by this
// text; for example, 53 gives "Error 53: File not found".
QString UtilsErrorDescription(int number)
{
    // As a function-local static, the table is filled once on the first call and shared by later
    // calls. Entries are keyed by number, so their order here does not matter, and supporting a
    // new number means adding one more pair. Texts with and without a final full stop are returned
    // exactly as written, so the stop belongs to the text.
    static const QHash<int, QString> texts = {
        {3, QStringLiteral("Return without GoSub")},
        {Err::InvalidCall, QStringLiteral("Invalid procedure call or argument")},
        {Err::Overflow, QStringLiteral("Overflow")},
        {Err::OutOfMemory, QStringLiteral("Out of memory")},
        {9, QStringLiteral("Subscript out of range")},
        {11, QStringLiteral("Division by zero")},
        {Err::TypeMismatch, QStringLiteral("Type mismatch")},
        {Err::BadFileName, QStringLiteral("Bad file name or number")},
        {Err::FileNotFound, QStringLiteral("File not found")},
        {54, QStringLiteral("Bad file mode")},
        {55, QStringLiteral("File already open")},
        {57, QStringLiteral("Device I/O error")},
        {Err::FileAlreadyExists, QStringLiteral("File already exists")},
        {Err::DiskFull, QStringLiteral("Disk full")},
        {62, QStringLiteral("Input past end of file")},
        {67, QStringLiteral("Too many files")},
        {68, QStringLiteral("Device unavailable")},
        {Err::PermissionDenied, QStringLiteral("Permission denied")},
        {Err::DiskNotReady, QStringLiteral("Disk not ready")},
        {74, QStringLiteral("Can't rename with different drive")},
        {Err::PathFileAccess, QStringLiteral("Path/File access error")},
        {Err::PathNotFound, QStringLiteral("Path not found")},
        {Err::ObjectNotSet, QStringLiteral("Object variable or With block variable not set")},
        {Err::InvalidUseOfNull, QStringLiteral("Invalid use of Null")},
        {Err::ObjectUnloaded, QStringLiteral("Object was unloaded")},
        {380, QStringLiteral("Invalid property value")},
        {Err::CannotCreateObject, QStringLiteral("ActiveX component can't create object")},
        {438, QStringLiteral("Object doesn't support this property or method")},
        {Err::CancelSelected, QStringLiteral("Cancel was selected.")},

        {Err::EngineReserved, QStringLiteral("Reserved error; there is no message for this error.")},
        {Err::NotAnIndex, QStringLiteral("The name isn't an index in this table.")},
        {Err::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit.")},
        {Err::NoCurrentRecord, QStringLiteral("No current record.")},
        {Err::DuplicateKey, QStringLiteral("The changes you requested to the table were not successful because they would create duplicate values in the index, primary key, or relationship.")},
        {Err::CannotFindFile, QStringLiteral("Couldn't find file.")},
        {Err::ReadOnlyDatabase, QStringLiteral("Can't update.  Database or object is read-only.")},
        {Err::DiskOrNetwork, QStringLiteral("Disk or network error.")},
        {Err::FileInUse, QStringLiteral("Couldn't use the file; file already in use.")},
        {Err::CannotOpenFile, QStringLiteral("Couldn't open file.")},
        {Err::TooFewParameters, QStringLiteral("Too few parameters.")},
        {Err::QuerySyntax, QStringLiteral("Syntax error in query expression.")},
        {Err::NoSuchTable, QStringLiteral("Couldn't find input table or query.")},
        {Err::InvalidSql, QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.")},
        {Err::FieldTooSmall, QStringLiteral("The field is too small to accept the amount of data you attempted to add.  Try inserting or pasting less data.")},
        {Err::DataChanged, QStringLiteral("Data has changed; operation stopped.")},
        {Err::NotSupported, QStringLiteral("Operation is not supported for this type of object.")},
        {Err::Locked, QStringLiteral("Couldn't update; currently locked by another session.")},
        {Err::ItemNotFound, QStringLiteral("Item not found in this collection.")},
        {Err::UnrecognizedFormat, QStringLiteral("Unrecognized database format.")},
        {Err::ConversionError, QStringLiteral("Data type conversion error.")},
    };
    // constFind looks the number up without inserting anything, so an unknown number leaves the
    // table unchanged.
    const auto it = texts.constFind(number);
    // Example: 9 gives "Subscript out of range", while 4 or 9999, absent from the table, give
    // "Application-defined or object-defined error".
    return it != texts.constEnd() ? *it : QStringLiteral("Application-defined or object-defined error");
}
