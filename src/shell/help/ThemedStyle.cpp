/*
 * Rewrites the colours in CSS and inline HTML styles to suit a palette. ThemedHtml sends each
 * <style> block through ThemedStyleSheet, which strips comments and hands every innermost brace
 * block to fittedDeclarations; style attributes go straight to fittedDeclarations. That function
 * splits a block into declarations, substitutes palette(role) calls, mirrors grounds, turns
 * borders that vanish against the ground and fixes or adds the text colour. It then joins the
 * pieces back with their original spacing.
 */
#include "shell/help/ThemedStyle.h"

#include "shell/ThemeColours.h"

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace {

QString paletteColour(const QString& role, const QPalette& palette)
{
    static const QHash<QString, QPalette::ColorRole> roles = {
        {QStringLiteral("text"), QPalette::Text},
        {QStringLiteral("base"), QPalette::Base},
        {QStringLiteral("window"), QPalette::Window},
        {QStringLiteral("window-text"), QPalette::WindowText},
        {QStringLiteral("link"), QPalette::Link},
        {QStringLiteral("link-visited"), QPalette::LinkVisited},
        {QStringLiteral("highlight"), QPalette::Highlight},
        {QStringLiteral("highlighted-text"), QPalette::HighlightedText},
        {QStringLiteral("button"), QPalette::Button},
        {QStringLiteral("button-text"), QPalette::ButtonText},
        {QStringLiteral("mid"), QPalette::Mid},
        {QStringLiteral("alternate-base"), QPalette::AlternateBase},
        {QStringLiteral("placeholder-text"), QPalette::PlaceholderText},
    };
    // Roles match after trimming and lower-casing, so palette( Link ) works; an unknown role
    // yields an empty string, which the caller treats as no match. The Active group's colour is
    // written as #rrggbb.
    const auto it = roles.constFind(role.trimmed().toLower());
    return it == roles.constEnd() ? QString() : palette.color(QPalette::Active, it.value()).name();
}

// Every palette(role) becomes the theme's colour; an unknown role is left for the
// engine, which ignores it.
QString withPaletteColours(QString value, const QPalette& palette)
{
    static const QRegularExpression call(QStringLiteral(R"(palette\(\s*([A-Za-z-]+)\s*\))"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m;
    qsizetype from = 0;
    while ((m = call.match(value, from)).hasMatch()) {
        const QString colour = paletteColour(m.captured(1), palette);
        if (colour.isEmpty()) {
            // An unknown role is stepped over, so the next search starts past it and the loop
            // cannot match it again.
            from = m.capturedEnd();
            continue;
        }
        value.replace(m.capturedStart(), m.capturedLength(), colour);
        from = m.capturedStart() + colour.size();
    }
    return value;
}

struct ColourToken {
    qsizetype start = 0;
    qsizetype length = 0;
    QColor colour;
};

// The first colour written in a declaration's value (#hex, rgb(), a colour name).
std::optional<ColourToken> firstColour(const QString& value)
{
    // Tokens are tried left to right and the first valid colour wins. In "1px solid rgb(200, 200,
    // 200)" the digit keeps px from matching as a word, solid is not a colour and is skipped, and
    // the rgb() call gives grey (200, 200, 200).
    static const QRegularExpression token(QStringLiteral(R"(#[0-9A-Fa-f]{3,8}\b|rgba?\([^)]*\)|\b[A-Za-z]+\b)"));
    auto it = token.globalMatch(value);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString text = m.captured(0);
        QColor colour;
        if (text.startsWith(QLatin1String("rgb"), Qt::CaseInsensitive)) {
            // Only the first three comma parts count, so an rgba() alpha is dropped and the colour
            // is taken as opaque.
            const QStringList parts = text.mid(text.indexOf(QLatin1Char('(')) + 1).chopped(1).split(QLatin1Char(','));
            if (parts.size() >= 3)
                colour = QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt());
        } else if (text.compare(QLatin1String("transparent"), Qt::CaseInsensitive) != 0) {
            colour = QColor::fromString(text);
        }
        if (colour.isValid())
            return ColourToken{m.capturedStart(), m.capturedLength(), colour};
    }
    return std::nullopt;
}

bool isDark(const QColor& colour)
{
    // Where black and white stand out from it equally.
    return ThemeColours::Contrast(colour, Qt::black) < ThemeColours::Contrast(colour, Qt::white);
}

// A ground of the other lightness than the theme's, mirrored: same hue, lightness turned over.
QColor fittedGround(const QColor& ground, const QColor& base)
{
    if (isDark(ground) == isDark(base))
        return ground;
    const QColor hsl = ground.toHsl();
    // For a light ground on a dark base, #f0f0f0 has a lightness of about 0.94 and comes back with
    // about 0.06, near #0f0f0f.
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 1.0f - hsl.lightnessF()).toRgb();
}

// One declaration as written (`name` with its spacing), its property in lower case.
struct Declaration {
    // Empty for a piece with no colon, such as the spacing after the last semicolon; `name` keeps
    // the text up to and including the colon, so the rule is rebuilt as written.
    QString property;
    QString name;
    QString value;
};

QString fittedDeclarations(const QString& block, const QPalette& palette)
{
    QList<Declaration> declarations;
    for (const QString& part : block.split(QLatin1Char(';'))) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0)
            declarations.append({QString(), part, QString()});
        else
            declarations.append({part.left(colon).trimmed().toLower(), part.left(colon + 1), withPaletteColours(part.mid(colon + 1), palette)});
    }

    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    Declaration* textColour = nullptr;
    std::optional<QColor> ground;
    for (Declaration& d : declarations) {
        // When a block sets color more than once, the last one is the one adjusted.
        if (d.property == QLatin1String("color")) {
            textColour = &d;
        } else if (d.property == QLatin1String("background") || d.property == QLatin1String("background-color")) {
            if (const auto token = firstColour(d.value)) {
                // The fitted ground is kept, so borders and text are measured against what will be
                // painted; a later background declaration overrides an earlier one.
                ground = fittedGround(token->colour, base);
                d.value.replace(token->start, token->length, ground->name());
            }
        }
    }
    const QColor behind = ground.value_or(base);
    for (Declaration& d : declarations) {
        // A frame that no longer stands out from its ground (3:1, as for any control) turns with it.
        if (!d.property.startsWith(QLatin1String("border")))
            continue;
        // A border is mirrored only when it contrasts below 3:1 with the ground and its lightness
        // differs from the base's, since fittedGround leaves it alone otherwise.
        if (const auto token = firstColour(d.value); token && ThemeColours::Contrast(token->colour, behind) < 3.0)
            d.value.replace(token->start, token->length, fittedGround(token->colour, base).name());
    }
    if (textColour) {
        if (const auto token = firstColour(textColour->value)) {
            const QColor readable = ThemeColours::ReadableOn(token->colour, behind);
            if (readable != token->colour)
                textColour->value.replace(token->start, token->length, readable.name());
        }
    } else if (ground) {
        // After the last declaration written, before the spacing that closes the rule.
        qsizetype at = declarations.size();
        // For "background: #fff; " the pieces are the declaration and a trailing space, so at = 1
        // and the result reads "background: …; color: …; " with the closing spacing kept last.
        while (at > 0 && declarations[at - 1].property.isEmpty() && declarations[at - 1].name.trimmed().isEmpty())
            --at;
        const QString colour = ThemeColours::ReadableOn(palette.color(QPalette::Active, QPalette::Text), behind).name();
        declarations.insert(at, {QStringLiteral("color"), QStringLiteral(" color:"), QLatin1Char(' ') + colour});
    }

    QStringList out;
    for (const Declaration& d : std::as_const(declarations))
        out.append(d.name + d.value);
    return out.join(QLatin1Char(';'));
}

// `text` with capture `group` of each match of `pattern` replaced by what `fitted` makes of it.
QString replaceCaptured(const QString& text, const QRegularExpression& pattern, int group,
                        const std::function<QString(const QString&)>& fitted)
{
    QString out;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Only the captured group is replaced; text around it within the match is copied through,
        // and text with no match comes back unchanged.
        out += QStringView(text).mid(last, m.capturedStart(group) - last);
        out += fitted(m.captured(group));
        last = m.capturedEnd(group);
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString ThemedStyleSheet(const QString& css, const QPalette& palette)
{
    static const QRegularExpression comment(QStringLiteral(R"(/\*.*?\*/)"), QRegularExpression::DotMatchesEverythingOption);
    // The pattern matches only brace pairs with no braces inside, so in an @media block just the
    // inner rules are fitted and the wrapper is copied as it stands.
    static const QRegularExpression rule(QStringLiteral(R"(\{([^{}]*)\})"));
    QString text = css;
    // Comments go first, so that braces or colours inside them are not taken for rules.
    text.remove(comment);
    return replaceCaptured(text, rule, 1, [&palette](const QString& block) { return fittedDeclarations(block, palette); });
}

QString ThemedHtml(const QString& html, const QPalette& palette)
{
    static const QRegularExpression styleBlock(QStringLiteral(R"((<style\b[^>]*>)(.*?)(</style\s*>))"),
                                               QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression styleAttribute(QStringLiteral(R"((\sstyle\s*=\s*)(["'])(.*?)\2)"),
                                                   QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString blocksDone =
        replaceCaptured(html, styleBlock, 2, [&palette](const QString& css) { return ThemedStyleSheet(css, palette); });
    // Attributes are handled after the blocks, on the already rewritten text; the backreference
    // lets either kind of quote delimit a value.
    return replaceCaptured(blocksDone, styleAttribute, 3, [&palette](const QString& block) { return fittedDeclarations(block, palette); });
}
