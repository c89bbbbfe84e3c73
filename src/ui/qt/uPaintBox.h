#pragma once

// A plain drawing surface: the window's logic computes what to draw, this
// box draws it and reports the mouse.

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
    // Unset, a double-click is a second press.
    std::function<void(int X, int Y)> OnDoubleClick;
    // Set, the box follows the mouse even with no button down (mouse tracking).
    std::function<void(int X, int Y, bool LeftButtonDown)> OnMouseMove;
    std::function<void(int X, int Y)> OnMouseUp;
    // Unset, the wheel goes to the parent.
    std::function<void(int Delta, Qt::KeyboardModifiers, int X)> OnWheel;
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
};

}  // namespace quorvane
