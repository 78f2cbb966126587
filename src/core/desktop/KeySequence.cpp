#include "core/desktop/KeySequence.h"


namespace {

struct KeyName {
    const char* name;
    NamedKey key;
};

// Several keys answer to more than one name; the first name of a key is how it is written.
constexpr KeyName kKeyNames[] = {
    {"ENTER", NamedKey::Enter},
    {"TAB", NamedKey::Tab},
    {"ESC", NamedKey::Escape},
    {"ESCAPE", NamedKey::Escape},
    {"BACKSPACE", NamedKey::Backspace},
    {"BS", NamedKey::Backspace},
    {"BKSP", NamedKey::Backspace},
    {"DELETE", NamedKey::Delete},
    {"DEL", NamedKey::Delete},
    {"INSERT", NamedKey::Insert},
    {"INS", NamedKey::Insert},
    {"HOME", NamedKey::Home},
    {"END", NamedKey::End},
    {"PGUP", NamedKey::PageUp},
    {"PGDN", NamedKey::PageDown},
    {"UP", NamedKey::Up},
    {"DOWN", NamedKey::Down},
    {"LEFT", NamedKey::Left},
    {"RIGHT", NamedKey::Right},
    {"F1", NamedKey::F1},
    {"F2", NamedKey::F2},
    {"F3", NamedKey::F3},
    {"F4", NamedKey::F4},
    {"F5", NamedKey::F5},
    {"F6", NamedKey::F6},
    {"F7", NamedKey::F7},
    {"F8", NamedKey::F8},
    {"F9", NamedKey::F9},
    {"F10", NamedKey::F10},
    {"F11", NamedKey::F11},
    {"F12", NamedKey::F12},
    {"F13", NamedKey::F13},
    {"F14", NamedKey::F14},
    {"F15", NamedKey::F15},
    {"F16", NamedKey::F16},
    {"CAPSLOCK", NamedKey::CapsLock},
    {"NUMLOCK", NamedKey::NumLock},
    {"SCROLLLOCK", NamedKey::ScrollLock},
    {"BREAK", NamedKey::Break},
    {"PRTSC", NamedKey::PrintScreen},
    {"HELP", NamedKey::Help},
    {"ADD", NamedKey::KeypadAdd},
    {"SUBTRACT", NamedKey::KeypadSubtract},
    {"MULTIPLY", NamedKey::KeypadMultiply},
    {"DIVIDE", NamedKey::KeypadDivide},
};

NamedKey keyNamed(const QString& name)
{
    const QString upper = name.toUpper();
    for (const KeyName& entry : kKeyNames) {
        if (upper == QLatin1String(entry.name))
            return entry.key;
    }
    return NamedKey::None;
}

// A repeat count beyond this is surely a typing error in a course, not a request to
// press a key ten thousand times.
constexpr int kMaxRepeat = 9999;

class Parser {
public:
    explicit Parser(const QString& text)
        : m_text(text.toUcs4())
    {
    }

    bool parse(QList<KeyStroke>& out, QString& error)
    {
        if (sequence(out, {}, 0))
            return true;
        error = QStringLiteral("%1 at position %2").arg(m_error).arg(m_errorPos + 1);
        return false;
    }

private:
    bool error(const QString& reason, qsizetype at)
    {
        m_error = reason;
        m_errorPos = at;
        return false;
    }

    static QString quoted(char32_t c) { return QLatin1Char('\'') + QString::fromUcs4(&c, 1) + QLatin1Char('\''); }

    // Reads keys until the end of the text or a ')' that closes the group at `depth`.
    bool sequence(QList<KeyStroke>& out, KeyModifiers held, int depth)
    {
        while (m_pos < m_text.size()) {
            char32_t c = m_text[m_pos];
            if (c == U')') {
                if (depth > 0)
                    return true;
                return error(QStringLiteral("')' without '('"), m_pos);
            }
            KeyModifiers own;
            while (c == U'+' || c == U'^' || c == U'%') {
                bool& flag = c == U'+' ? own.shift : c == U'^' ? own.control : own.alt;
                if (flag)
                    return error(quoted(c) + QStringLiteral(" given twice for one key"), m_pos);
                flag = true;
                ++m_pos;
                if (m_pos >= m_text.size())
                    return error(quoted(c) + QStringLiteral(" with no key after it"), m_pos - 1);
                c = m_text[m_pos];
            }
            if (c == U')' && own != KeyModifiers{})
                return error(QStringLiteral("a modifier with no key before ')'"), m_pos);
            const KeyModifiers mods{held.shift || own.shift, held.control || own.control, held.alt || own.alt};
            if (!unit(out, c, mods, depth))
                return false;
        }
        return true;
    }

    bool unit(QList<KeyStroke>& out, char32_t c, KeyModifiers mods, int depth)
    {
        switch (c) {
        case U'(': {
            const qsizetype open = m_pos++;
            if (!sequence(out, mods, depth + 1))
                return false;
            if (m_pos >= m_text.size())
                return error(QStringLiteral("'(' without ')'"), open);
            ++m_pos;
            return true;
        }
        case U'~':
            out.append(KeyStroke{0, NamedKey::Enter, mods});
            ++m_pos;
            return true;
        case U'{':
            return braced(out, mods);
        case U'}':
            return error(QStringLiteral("'}' without '{'"), m_pos);
        default:
            out.append(KeyStroke{c, NamedKey::None, mods});
            ++m_pos;
            return true;
        }
    }

    // {X} for any single character X (so "{}}" is a closing brace), {NAME}, and either
    // with a blank and a repeat count.
    bool braced(QList<KeyStroke>& out, KeyModifiers mods)
    {
        const qsizetype open = m_pos;
        qsizetype close = -1;
        for (qsizetype i = open + 2; i < m_text.size(); ++i) {
            if (m_text[i] == U'}') {
                close = i;
                break;
            }
        }
        if (close < 0)
            return error(QStringLiteral("'{' without '}'"), open);
        const QString content = QString::fromUcs4(reinterpret_cast<const char32_t*>(m_text.constData()) + open + 1, close - open - 1);
        QString name = content;
        int count = 1;
        const qsizetype blank = content.lastIndexOf(QLatin1Char(' '));
        if (content.size() > 1 && blank > 0) {
            name = content.left(blank);
            const QString countText = content.mid(blank + 1);
            bool numeric = !countText.isEmpty();
            for (QChar digit : countText)
                numeric = numeric && digit >= QLatin1Char('0') && digit <= QLatin1Char('9');
            if (!numeric)
                return error(QStringLiteral("repeat count \"%1\" is not a number").arg(countText), open);
            if (countText.size() > 4)
                return error(QStringLiteral("repeat count %1 is larger than %2").arg(countText).arg(kMaxRepeat), open);
            count = countText.toInt();
        }
        KeyStroke stroke{0, NamedKey::None, mods};
        const QList<uint> chars = name.toUcs4();
        if (chars.size() == 1) {
            stroke.character = chars.first();
        } else {
            stroke.key = keyNamed(name);
            if (stroke.key == NamedKey::None)
                return error(QStringLiteral("unknown key name {%1}").arg(name), open);
        }
        for (int i = 0; i < count; ++i)
            out.append(stroke);
        m_pos = close + 1;
        return true;
    }

    QList<uint> m_text;
    qsizetype m_pos = 0;
    QString m_error;
    qsizetype m_errorPos = 0;
};

} // namespace

std::optional<QList<KeyStroke>> ParseKeySequence(const QString& text, QString* error)
{
    QList<KeyStroke> strokes;
    QString reason;
    if (!Parser(text).parse(strokes, reason)) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return strokes;
}

QString KeySequenceLiteral(const QString& text)
{
    static const QString special = QStringLiteral("+^%~(){}[]");
    QString out;
    for (QChar c : text) {
        if (special.contains(c))
            out += QLatin1Char('{') + c + QLatin1Char('}');
        else
            out += c;
    }
    return out;
}

QString NamedKeyName(NamedKey key)
{
    for (const KeyName& entry : kKeyNames) {
        if (entry.key == key)
            return QLatin1String(entry.name);
    }
    return {};
}
