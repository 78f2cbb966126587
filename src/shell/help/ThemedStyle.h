#pragma once

#include <QString>

class QPalette;

// Course content (learning files, workbooks, a course's help) is written by course
// authors with colours picked on a light desktop, while the viewer paints its ground and
// plain text from the desktop's theme. Before a document or its style sheet reaches the
// viewer its colours are fitted to the theme:
// - `palette(role)` names a colour of the theme (text, base, window, window-text, link,
//   link-visited, highlight, highlighted-text, button, button-text, mid, alternate-base,
//   placeholder-text), the way an author says "the theme's own";
// - a fixed ground (background) of the other lightness than the theme's is mirrored,
//   keeping its hue: a pale key cap turns dark in a dark theme;
// - a text colour that does not stand out from its ground by 4.5:1 is moved lighter or
//   darker, keeping its hue; a rule that sets a ground gets a readable text colour with it.
// Colours that already read well are left exactly as written.

// A style sheet's rules, fitted to `palette`.
QString ThemedStyleSheet(const QString& css, const QPalette& palette);
// An HTML document's <style> blocks and style attributes, fitted to `palette`.
QString ThemedHtml(const QString& html, const QPalette& palette);
