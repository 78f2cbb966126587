#pragma once

#include <QString>
#include <QVariant>

enum class ColumnKind { Number, Flag, Date, Text, Other };

// An engine failure: its number (3000 and up, see ErrorTexts.h) and what the engine said.
struct EngineError {
    int number = 0;
    QString detail;
    bool failed() const { return number != 0; }
};

// One prepared statement of an engine, the same whichever engine runs it. Values are
// bound by position (1 and up); a run is stepped row by row and ended by reset(), which
// also forgets the values bound.
class Statement {
public:
    enum class Step { Row, Done, Failed };

    virtual ~Statement() = default;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    virtual int parameterCount() const = 0;
    // Null for an invalid QVariant; a bool as -1 or 0; dates as stored.
    virtual void bind(int position, const QVariant& value) = 0;
    virtual Step step() = 0;
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The kind a result column was declared with, Number when it was computed.
    virtual ColumnKind columnKind(int column) const = 0;
    // Columns of the current row; Null is an invalid QVariant, or 0 and "".
    virtual QVariant value(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual QString text(int column) const = 0;

    // Why the last step failed.
    const EngineError& error() const { return m_error; }

protected:
    EngineError m_error;
};
