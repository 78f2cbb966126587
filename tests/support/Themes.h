/*
 * Builds a dark QPalette for tests that check how widgets look under a theme with light text on
 * dark grounds.
 */
#pragma once

#include <QColor>
#include <QPalette>

// A dark desktop theme as a student may have chosen it: light text on dark grounds.
inline QPalette DarkPalette()
{
    // Starts from the default palette and sets every role listed below; any role not named keeps
    // its default.
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x23, 0x23, 0x23);
    const QColor text(0xee, 0xee, 0xee);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    // Alternate rows and the bevel roles below are greys a little lighter or darker than the
    // window, so edges stay visible on a dark ground.
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    // BrightText is a light red, so it stands out against both the dark grounds and the light
    // text.
    dark.setColor(QPalette::BrightText, QColor(0xff, 0x60, 0x60));
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    dark.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    dark.setColor(QPalette::Shadow, QColor(0x0a, 0x0a, 0x0a));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xc2));
    dark.setColor(QPalette::HighlightedText, QColor(Qt::white));
    dark.setColor(QPalette::Link, QColor(0x7a, 0xb4, 0xff));
    dark.setColor(QPalette::LinkVisited, QColor(0xc0, 0x9a, 0xff));
    // Disabled text of all three kinds is a middle grey, readable on the dark grounds but dimmer
    // than enabled text.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return dark;
}
