#pragma once

// A plain drawing surface: the window's logic computes what to draw, this
// box draws it and reports mouse presses.

#include <QWidget>
#include <functional>

#include "ui/uPaintOps.h"

class QPainter;

namespace quorvane {

// Draws the shapes in order with 1-pixel pens and no antialiasing.
void DrawPaintOps(QPainter& Canvas, const TPaintOps& Ops);

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* Parent);

    std::function<void(QPainter&)> OnPaint;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
};

}  // namespace quorvane
