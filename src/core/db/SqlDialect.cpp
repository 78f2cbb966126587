#include "core/db/SqlDialect.h"

#include "core/db/Database.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

enum class TokenType { Word, Quoted, String, Placeholder, Number, Symbol, Space };

struct Token {
    TokenType type;
    QString text;
};

QVector<Token> tokenize(const QString& sql)
{
    QVector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        int j = i + 1;
        TokenType type = TokenType::Symbol;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            while (j < n) {
                if (sql[j] == close) {
                    // A doubled quote stands for itself inside the quotes.
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(n, j + 1);
            type = c == QLatin1Char('\'') ? TokenType::String : TokenType::Quoted;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            type = TokenType::Word;
        } else if (c.isDigit()) {
            while (j < n && (sql[j].isDigit() || sql[j] == QLatin1Char('.')))
                ++j;
            type = TokenType::Number;
        } else if (c == QLatin1Char('?')) {
            while (j < n && sql[j].isDigit())
                ++j;
            type = TokenType::Placeholder;
        } else if (c.isSpace()) {
            while (j < n && sql[j].isSpace())
                ++j;
            type = TokenType::Space;
        }
        tokens.append({type, sql.mid(i, j - i)});
        i = j;
    }
    return tokens;
}

bool isWord(const Token& token, const char* word)
{
    return token.type == TokenType::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// A quoted identifier as the server stores it.
QString serverIdentifier(const QString& quoted)
{
    QString inner = quoted.mid(1, quoted.size() - 2);
    if (quoted.startsWith(QLatin1Char('"')))
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    return QLatin1Char('"') + inner.toLower().replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The server's type for a declared column type; `primaryKey`: an INTEGER PRIMARY KEY,
// which numbers new rows by itself.
QString serverType(const QString& declared, bool primaryKey)
{
    int size = 0;
    const QString upper = declared.toUpper();
    switch (SqlDialect::kindOfDeclaredType(declared, size)) {
    case ColumnKind::Flag:
        return QStringLiteral("cv_flag");
    case ColumnKind::Date:
        return QStringLiteral("cv_date");
    case ColumnKind::Text:
        return size > 0 ? QStringLiteral("varchar(%1)").arg(size) : QStringLiteral("text");
    case ColumnKind::Number:
        if (upper.contains(QLatin1String("REAL")) || upper.contains(QLatin1String("DOUB")) || upper.contains(QLatin1String("FLOA"))
            || upper.contains(QLatin1String("DEC")) || upper.contains(QLatin1String("NUMERIC")))
            return QStringLiteral("double precision");
        return primaryKey ? QStringLiteral("bigserial") : QStringLiteral("bigint");
    case ColumnKind::Other:
        break;
    }
    return declared;
}

// A name as the program spelled it, for a comment on the server's object: the server
// keeps names in lower case, the program's statements and reports in their own.
QString spellingLiteral(const QString& name)
{
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString unquoted(const Token& token)
{
    if (token.type != TokenType::Quoted)
        return token.text;
    QString inner = token.text.mid(1, token.text.size() - 2);
    if (token.text.startsWith(QLatin1Char('"')))
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    return inner;
}

// One column's definition (its tokens other than space) in the server's terms: the
// declared type up to the first constraint keyword translated. `spelled` gets its name
// when that is not all lower case.
QString serverColumn(const QVector<Token>& parts, QStringList& spelled)
{
    // The declared type: words and a parenthesised size after the name, up to a
    // constraint keyword.
    QString name = parts[0].type == TokenType::Quoted ? serverIdentifier(parts[0].text) : parts[0].text.toLower();
    const QString declaredName = unquoted(parts[0]);
    if (declaredName != declaredName.toLower())
        spelled.append(declaredName);
    QString declared;
    int k = 1;
    static const QStringList keywords = {QStringLiteral("PRIMARY"), QStringLiteral("NOT"), QStringLiteral("NULL"),
                                         QStringLiteral("DEFAULT"), QStringLiteral("UNIQUE"), QStringLiteral("CHECK"),
                                         QStringLiteral("REFERENCES"), QStringLiteral("COLLATE"),
                                         QStringLiteral("AUTOINCREMENT"), QStringLiteral("CONSTRAINT")};
    while (k < parts.size() && !(parts[k].type == TokenType::Word && keywords.contains(parts[k].text.toUpper()))) {
        declared += parts[k].text;
        if (parts[k].type == TokenType::Word && k + 1 < parts.size() && parts[k + 1].type == TokenType::Word)
            declared += QLatin1Char(' ');
        ++k;
    }
    declared = declared.trimmed();
    bool primaryKey = false;
    QString rest;
    for (int r = k; r < parts.size(); ++r) {
        if (isWord(parts[r], "AUTOINCREMENT"))
            continue;
        if (isWord(parts[r], "PRIMARY"))
            primaryKey = true;
        rest += QLatin1Char(' ') + parts[r].text;
    }
    const bool integerKey = primaryKey && declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    return QLatin1Char(' ') + name + QLatin1Char(' ') + (declared.isEmpty() ? QStringLiteral("text") : serverType(declared, integerKey))
           + rest;
}

// The column list of a CREATE TABLE: each definition's type translated, and the row
// number added. `from` is the token after the opening parenthesis. `spelled` gets the
// columns whose names are not all lower case, as declared.
QString serverColumns(const QVector<Token>& tokens, int from, int& end, QStringList& spelled)
{
    QString out;
    int depth = 1;
    int i = from;
    while (i < tokens.size() && depth > 0) {
        // One column definition: its name, then its type up to the next keyword.
        QVector<Token> definition;
        while (i < tokens.size()) {
            const Token& t = tokens[i];
            if (t.type == TokenType::Symbol && t.text == QLatin1String("(")) {
                ++depth;
            } else if (t.type == TokenType::Symbol && t.text == QLatin1String(")")) {
                if (--depth == 0)
                    break;
            } else if (depth == 1 && t.type == TokenType::Symbol && t.text == QLatin1String(",")) {
                break;
            }
            definition.append(t);
            ++i;
        }
        QVector<Token> parts;
        for (const Token& t : definition) {
            if (t.type != TokenType::Space)
                parts.append(t);
        }
        const bool constraint = !parts.isEmpty()
                                && (isWord(parts[0], "PRIMARY") || isWord(parts[0], "UNIQUE") || isWord(parts[0], "CHECK")
                                    || isWord(parts[0], "FOREIGN") || isWord(parts[0], "CONSTRAINT"));
        if (parts.isEmpty() || constraint) {
            for (const Token& t : definition)
                out += t.type == TokenType::Quoted ? serverIdentifier(t.text) : t.text;
        } else {
            out += serverColumn(parts, spelled);
        }
        if (i < tokens.size() && tokens[i].text == QLatin1String(",")) {
            out += QLatin1Char(',');
            ++i;
        }
    }
    end = i; // the closing parenthesis
    out += QStringLiteral(", rowid bigserial UNIQUE");
    return out;
}

// SQLite sorts Null before every value; the server after, unless told. An ORDER BY
// item, and the column of an index (so that the index serves that order), is told.
class NullOrder {
public:
    // Called for each token before it is copied; returns what goes before it.
    QString before(const QVector<Token>& tokens, int i)
    {
        const Token& t = tokens[i];
        if (!m_active)
            return {};
        if (t.type == TokenType::Symbol && t.text == QLatin1String("(")) {
            ++m_depth;
            return {};
        }
        if (t.type == TokenType::Symbol && t.text == QLatin1String(")")) {
            if (m_depth-- > 0)
                return {};
            return closeItem(true);
        }
        if (m_depth > 0)
            return {};
        if (t.type == TokenType::Symbol && t.text == QLatin1String(","))
            return closeItem(false);
        if (isWord(t, "LIMIT") || isWord(t, "OFFSET") || isWord(t, "UNION") || isWord(t, "FOR"))
            return closeItem(true);
        if (isWord(t, "DESC"))
            m_descending = true;
        if (isWord(t, "NULLS"))
            m_told = true;
        return {};
    }
    void start()
    {
        m_active = true;
        m_depth = 0;
        m_descending = m_told = false;
    }
    QString end() { return closeItem(true); }

private:
    QString closeItem(bool last)
    {
        if (!m_active)
            return {};
        const QString suffix = m_told ? QString() : m_descending ? QStringLiteral(" NULLS LAST ") : QStringLiteral(" NULLS FIRST ");
        m_descending = m_told = false;
        if (last)
            m_active = false;
        return suffix;
    }

    bool m_active = false;
    int m_depth = 0;
    bool m_descending = false;
    bool m_told = false;
};

int nextWord(const QVector<Token>& tokens, int i)
{
    for (++i; i < tokens.size(); ++i) {
        if (tokens[i].type != TokenType::Space)
            return i;
    }
    return -1;
}

QString statementToServer(const QVector<Token>& tokens)
{
    QVector<int> words; // positions of the tokens that are not space
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].type != TokenType::Space)
            words.append(i);
    }
    const bool createTable = words.size() > 2 && isWord(tokens[words[0]], "CREATE") && isWord(tokens[words[1]], "TABLE");
    // A unique index stays unique in its own columns.
    const bool createIndex = words.size() > 2 && isWord(tokens[words[0]], "CREATE") && isWord(tokens[words[1]], "INDEX");
    const bool insert = words.size() > 1 && isWord(tokens[words[0]], "INSERT");
    // A column added to a table is declared as one in a new table is.
    int addedColumn = -1; // the position of the added column's name
    if (words.size() > 4 && isWord(tokens[words[0]], "ALTER") && isWord(tokens[words[1]], "TABLE") && isWord(tokens[words[3]], "ADD"))
        addedColumn = isWord(tokens[words[4]], "COLUMN") && words.size() > 5 ? words[5] : words[4];
    // A file takes its write lock when asked at BEGIN; a server locks row by row, and the
    // word is not its own.
    const bool begin = words.size() > 1 && isWord(tokens[words[0]], "BEGIN");
    // A cursor orders by an index's column, then by row number: an index that holds both
    // serves the whole order.
    bool indexOpen = false;
    QString out;
    QStringList spelled; // a new table's columns spelled otherwise than in lower case
    QString tableName;
    int placeholder = 0;
    bool columnsDone = false;
    NullOrder nullOrder;
    for (int i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (i == addedColumn) {
            QVector<Token> parts;
            for (int k = i; k < tokens.size(); ++k) {
                if (tokens[k].type != TokenType::Space)
                    parts.append(tokens[k]);
            }
            out += serverColumn(parts, spelled).mid(1);
            tableName = unquoted(tokens[words[2]]);
            break;
        }
        out += nullOrder.before(tokens, i);
        switch (t.type) {
        case TokenType::Quoted:
            out += serverIdentifier(t.text);
            break;
        case TokenType::Word:
            if (isWord(t, "ORDER")) {
                const int by = nextWord(tokens, i);
                if (by > 0 && isWord(tokens[by], "BY")) {
                    out += QStringLiteral("order by");
                    i = by;
                    nullOrder.start();
                    break;
                }
            }
            if (begin && isWord(t, "IMMEDIATE"))
                break;
            out += t.text.toLower();
            break;
        case TokenType::Placeholder:
            out += QLatin1Char('$') + (t.text.size() > 1 ? t.text.mid(1) : QString::number(++placeholder));
            break;
        case TokenType::Symbol:
            if (createTable && !columnsDone && t.text == QLatin1String("(")) {
                int end = i;
                // The table's name is the last name before its columns.
                for (int back = i - 1; back >= 0 && tableName.isEmpty(); --back) {
                    if (tokens[back].type == TokenType::Word || tokens[back].type == TokenType::Quoted)
                        tableName = unquoted(tokens[back]);
                }
                out += QLatin1Char('(') + serverColumns(tokens, i + 1, end, spelled);
                i = end - 1; // the closing parenthesis is copied next
                columnsDone = true;
                break;
            }
            if (createIndex && !columnsDone && t.text == QLatin1String("(")) {
                columnsDone = true;
                indexOpen = true;
                out += t.text;
                nullOrder.start();
                break;
            }
            if (indexOpen && t.text == QLatin1String(")")) {
                indexOpen = false;
                out += QStringLiteral(", rowid");
            }
            out += t.text;
            break;
        default:
            out += t.text;
        }
    }
    out += nullOrder.end();
    if (insert)
        out += QStringLiteral(" RETURNING rowid");
    if ((createTable || addedColumn >= 0) && !tableName.isEmpty()) {
        const QString table = serverIdentifier(Database::quoteIdentifier(tableName));
        if (createTable && tableName != tableName.toLower())
            out += QStringLiteral("; COMMENT ON TABLE %1 IS %2").arg(table, spellingLiteral(tableName));
        for (const QString& column : std::as_const(spelled))
            out += QStringLiteral("; COMMENT ON COLUMN %1.%2 IS %3")
                       .arg(table, serverIdentifier(Database::quoteIdentifier(column)), spellingLiteral(column));
    }
    return out;
}

} // namespace

namespace SqlDialect {

QString programToCommon(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    for (const Token& t : tokenize(sql)) {
        if (isWord(t, "True"))
            out += QLatin1String("-1");
        else if (isWord(t, "False"))
            out += QLatin1String("0");
        else
            out += t.text;
    }
    return out;
}

QString commonToServer(const QString& sql)
{
    const QVector<Token> tokens = tokenize(sql);
    QString out;
    QVector<Token> statement;
    auto flush = [&] {
        bool empty = true;
        for (const Token& t : statement)
            empty = empty && t.type == TokenType::Space;
        if (!empty)
            out += statementToServer(statement);
        statement.clear();
    };
    for (const Token& t : tokens) {
        if (t.type == TokenType::Symbol && t.text == QLatin1String(";")) {
            flush();
            out += QLatin1Char(';');
            continue;
        }
        statement.append(t);
    }
    flush();
    return out;
}

QString serverDomainsSql()
{
    return QStringLiteral("CREATE DOMAIN cv_flag AS smallint; CREATE DOMAIN cv_date AS text;");
}

ColumnKind kindOfDeclaredType(const QString& declared, int& size)
{
    const QString type = declared.toUpper();
    size = 0;
    static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    if (type.contains(QLatin1String("BOOL")) || type.contains(QLatin1String("BIT"))
        || type.contains(QLatin1String("YESNO")) || type.contains(QLatin1String("FLAG"))
        || type.contains(QLatin1String("LOGICAL")))
        return ColumnKind::Flag;
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return ColumnKind::Date;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT"))
        || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("MEMO"))) {
        const auto match = sizePattern.match(type);
        if (match.hasMatch())
            size = match.captured(1).toInt();
        return ColumnKind::Text;
    }
    if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("LONG"))
        || type.contains(QLatin1String("COUNTER")) || type.contains(QLatin1String("NUM"))
        || type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("DOUB"))
        || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DEC"))
        || type.contains(QLatin1String("SERIAL")))
        return ColumnKind::Number;
    return ColumnKind::Other;
}

} // namespace SqlDialect
