#pragma once

#include <QList>
#include <QString>

#include <optional>

// Keys that have a name in key texts ({ENTER}, {F4}, ...). Characters are not named:
// they travel as the characters themselves.
enum class NamedKey {
    None,
    Enter,
    Tab,
    Escape,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    Up,
    Down,
    Left,
    Right,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16,
    CapsLock,
    NumLock,
    ScrollLock,
    Break,
    PrintScreen,
    Help,
    KeypadAdd,
    KeypadSubtract,
    KeypadMultiply,
    KeypadDivide,
};

struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool operator==(const KeyModifiers&) const = default;
};

// One key pressed and released with the given modifiers held. Exactly one of
// `character` and `key` is set. A character that needs Shift on the keyboard (an
// upper-case letter, say) gets it when it is typed; `modifiers` are the ones the key
// text asked for.
struct KeyStroke {
    char32_t character = 0;
    NamedKey key = NamedKey::None;
    KeyModifiers modifiers;
    bool operator==(const KeyStroke&) const = default;
};

// Reads a key text: characters stand for themselves; "+", "^" and "%" hold Shift, Ctrl
// and Alt for the next key or parenthesised group; "~" is Enter; braces name a key or
// a character ({TAB}, {+}, {}}), optionally with a repeat count after a blank
// ({LEFT 3}). Nothing when the text is malformed; `error` then says what and where.
std::optional<QList<KeyStroke>> ParseKeySequence(const QString& text, QString* error = nullptr);

// A key text that types `text` literally, every special character braced.
QString KeySequenceLiteral(const QString& text);

// The name a key is written with in braces ("ENTER", "F4"); empty for NamedKey::None.
QString NamedKeyName(NamedKey key);
