/*
 * Gives the application its look from a style sheet in the Qt resources and a palette built in
 * code. ApplyVisualStyle registers the resources, reads the whole sheet, and only then changes
 * style, palette and sheet, so a failed read leaves the application as it was.
 */
#include "ui/qt/uVisualStyle.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

// Resources of a static library must be registered by name, outside any namespace.
static void InitQuorvaneResources() { Q_INIT_RESOURCE(quorvane); }

namespace quorvane {

namespace {

// The two-argument setColor sets a role for all colour groups, so the loop that mutes disabled
// text has to come last.
QPalette CopperDarkPalette() {
    const QColor Surface(0x1f, 0x1b, 0x18);
    const QColor Field(0x2a, 0x24, 0x20);
    const QColor Text(0xec, 0xe0, 0xd2);
    const QColor Muted(0x7d, 0x6f, 0x63);
    const QColor Copper(0xb8, 0x6b, 0x34);
    QPalette P;
    P.setColor(QPalette::Window, Surface);
    P.setColor(QPalette::WindowText, Text);
    P.setColor(QPalette::Base, Field);
    P.setColor(QPalette::AlternateBase, Surface);
    P.setColor(QPalette::Text, Text);
    P.setColor(QPalette::Button, QColor(0x8f, 0x54, 0x2b));
    P.setColor(QPalette::ButtonText, QColor(0xff, 0xf4, 0xe8));
    P.setColor(QPalette::Highlight, Copper);
    P.setColor(QPalette::HighlightedText, Qt::white);
    P.setColor(QPalette::ToolTipBase, Field);
    P.setColor(QPalette::ToolTipText, Text);
    P.setColor(QPalette::PlaceholderText, Muted);
    for (QPalette::ColorRole Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        P.setColor(QPalette::Disabled, Role, Muted);
    return P;
}

}  // namespace

bool ApplyVisualStyle(QApplication& App, const QString& ResourcePath) {
    // Must run before the open: a ":/" path is found only once its resource is registered.
    InitQuorvaneResources();
    QFile Sheet(ResourcePath);
    if (!Sheet.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    const QString Text = QString::fromUtf8(Sheet.readAll());
    // An empty sheet counts as a failure, like one that cannot be opened.
    if (Text.isEmpty()) return false;
    // Fusion draws every control from the palette, so the sheet and palette decide the look on every system.
    if (QStyle* Fusion = QStyleFactory::create(QStringLiteral("Fusion"))) App.setStyle(Fusion);
    // Set after the style, because a change of style can reset the application's palette.
    App.setPalette(CopperDarkPalette());
    App.setStyleSheet(Text);
    return true;
}

}  // namespace quorvane
